#pragma once
// Text inputs: the six-box verification code field, the numeric field with
// keyboard stepping, the field that commits on Enter or focus loss, the
// search field with its clear button, and the inset well of labelled rows.
//
// Each wraps a frameless QLineEdit (reach it with editor()) and draws its own
// chrome from the theme; focus shows the shared focus ring or a focus glow.
// Callbacks are plain std::function members, called on the UI thread.
#include "ds4/buttons.h"

#include <QLineEdit>
#include <array>

class QVBoxLayout;

namespace tavix::ds4 {

// A QLineEdit without frame or base, in the theme's text colours.
class Ds4Editor : public QLineEdit {
    Q_OBJECT
public:
    explicit Ds4Editor(QWidget *parent = nullptr);
    std::function<bool(QKeyEvent *)> keyHandler; // true = handled
    std::function<void(bool focused)> onFocusChange;
    // Text and hint colours by role, taken from the theme the editor is drawn
    // in; disabled text is textQuaternary.
    void setRoles(Ds4Role text, Ds4Role hint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Ds4Role m_text = &Ds4Colors::text;
    Ds4Role m_hint = &Ds4Colors::textTertiary;
};

class Ds4CodeField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDigits = 6;
    explicit Ds4CodeField(QWidget *parent = nullptr);

    std::function<void(const QString &code)> onCompleted;
    std::function<void(const QString &text)> onChanged;
    void setError(bool error);
    void setFieldEnabled(bool enabled);
    QString code() const;
    Ds4Editor *box(int index) const { return m_boxes.at(size_t(index)); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void edited(int index, const QString &text);
    void textChanged();
    std::array<Ds4Editor *, kDigits> m_boxes{};
    std::array<QString, kDigits> m_old;
    QString m_lastReported;
    bool m_error = false;
    bool m_enabled = true;
    bool m_focusedOnce = false;
};

class Ds4NumberField : public QWidget {
    Q_OBJECT
public:
    explicit Ds4NumberField(const QString &label = {}, QWidget *parent = nullptr);

    std::function<void(double)> onChanged;
    // The parent's value; the shown value follows, the text only while the
    // field is not focused.
    void setValue(double value);
    double value() const { return m_value; }
    double shownValue() const { return m_shown; }
    void setUnit(const QString &unit);
    void setDecimals(int decimals);
    void setRange(std::optional<double> min, std::optional<double> max);
    void setStep(double step) { m_step = step; }
    void setFieldEnabled(bool enabled);
    void setCompact(bool compact);
    void setLeading(QWidget *leading);
    void setBackground(std::optional<QColor> background);
    void setRadius(std::optional<double> radius);
    void setPadding(std::optional<double> horizontal);
    void setTextAlignment(Qt::Alignment align);
    Ds4Editor *editor() const { return m_editor; }
    QString format(double v) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double clamp(double v) const;
    void set(double v);
    void commit();
    void restore();
    bool handleKey(QKeyEvent *event);
    void layoutEditor();
    double boxHeight() const { return m_compact ? 24 : 28; }

    QString m_label, m_unit;
    double m_value = 0, m_shown = 0, m_step = 1;
    int m_decimals = 0;
    std::optional<double> m_min, m_max;
    bool m_enabled = true, m_compact = false;
    QWidget *m_leading = nullptr;
    std::optional<QColor> m_background;
    std::optional<double> m_radius, m_padding;
    Ds4Editor *m_editor;
    Ds4FocusRing *m_ring;
};

class Ds4CommitField : public QWidget {
    Q_OBJECT
public:
    explicit Ds4CommitField(const QString &value = {}, const QString &hint = {}, QWidget *parent = nullptr);
    std::function<void(const QString &)> onCommit;
    // Replaces the text unless the field has focus.
    void setValue(const QString &value);
    Ds4Editor *editor() const { return m_editor; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void commit();
    QString m_value, m_lastCommitted;
    Ds4Editor *m_editor;
    Ds4FocusRing *m_ring;
};

class Ds4SearchField : public QWidget {
    Q_OBJECT
public:
    explicit Ds4SearchField(const QString &hint = {}, const QString &initialText = {}, QWidget *parent = nullptr);
    std::function<void(const QString &)> onChanged;
    Ds4Editor *editor() const { return m_editor; }
    Ds4IconButton *clearButton() const { return m_clear; }
    void clear();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();
    Ds4Editor *m_editor;
    Ds4IconButton *m_clear;
    Ds4FocusRing *m_ring;
};

// A labelled row inside a well; obscure rows get a show/hide password button.
class Ds4WellField : public QWidget {
    Q_OBJECT
public:
    explicit Ds4WellField(const QString &label, QWidget *parent = nullptr);
    std::function<void(const QString &)> onSubmitted;
    void setObscure(bool obscure);
    void setFieldEnabled(bool enabled);
    void setRevealed(bool revealed);
    bool isRevealed() const { return m_revealed; }
    Ds4Editor *editor() const { return m_editor; }
    Ds4IconButton *revealButton() const { return m_reveal; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutChildren();
    void applyEcho();
    QString m_label;
    bool m_obscure = false, m_enabled = true, m_revealed = false;
    Ds4Editor *m_editor;
    Ds4IconButton *m_reveal;
};

// An inset tray of rows separated by hairlines ("ds4-well-divider-<i>").
class Ds4Well : public QWidget {
    Q_OBJECT
public:
    explicit Ds4Well(QWidget *parent = nullptr);
    void addRow(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    int m_rows = 0;
};

} // namespace tavix::ds4
