#pragma once
// The settings kit: a scrolling page of limited width, titled sections drawn
// as rounded cards whose rows are separated by hairlines, form rows that put a
// right-aligned label beside a control (or above it below 400 px), a toggle
// row, a value row, a pop-up picker row and the themed slider.
#include "ds4/buttons.h"
#include "ds4/switch.h"

#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QVariant>

class QVBoxLayout;

namespace tavix::ds4 {

class Ds4SettingsPage : public QScrollArea {
    Q_OBJECT
public:
    explicit Ds4SettingsPage(double maxWidth = 720, QWidget *parent = nullptr);
    void addChild(QWidget *child); // 20 px apart, at the content width, left-aligned
    double contentWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_maxWidth;
    QWidget *m_content;
    QVBoxLayout *m_layout;
};

// Returns a column of the children that are not hidden: a child is hidden when
// it is a Ds4SettingsSection whose title is in `hidden`, or when its
// "ds4Key" property holds a text in `hidden`. 20 px between children.
QWidget *ds4SettingsBody(const QList<QWidget *> &children, const QSet<QString> &hidden, QWidget *parent = nullptr);

class Ds4SectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit Ds4SectionLabel(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    QWidget *m_trailing;
};

class Ds4SettingsFooter : public Ds4Label {
    Q_OBJECT
public:
    explicit Ds4SettingsFooter(const QString &note, QWidget *parent = nullptr);
};

class Ds4SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit Ds4SettingsSection(const QString &title = {}, const QString &footer = {}, QWidget *trailing = nullptr,
                                QWidget *parent = nullptr);
    QString title() const { return m_title; }
    void addRow(QWidget *row);
    QWidget *card() const { return m_card; }

private:
    QString m_title;
    QWidget *m_card;
    QVBoxLayout *m_rows;
    int m_count = 0;
};

// Label beside (>= 400 px: a 148 px right-aligned column, 12 px gap) or above
// (< 400 px) its control. Minimum height 40, padding 8/6/8/6.
class Ds4FormRowFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideFrom = 400;
    static constexpr double kLabelColumn = 148;
    Ds4FormRowFrame(const QString &label, QWidget *child, QWidget *parent = nullptr);
    bool isWide() const;
    QRectF labelRect() const; // empty when no label is drawn
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_label;
    QWidget *m_child;
};

class Ds4FormRow : public Ds4FormRowFrame {
    Q_OBJECT
public:
    Ds4FormRow(const QString &label, QWidget *control, const QString &detail = {}, QWidget *parent = nullptr);
};

class Ds4FormValue : public Ds4Label {
    Q_OBJECT
public:
    explicit Ds4FormValue(const QString &content, bool selectable = false, std::optional<QColor> color = {},
                          QWidget *parent = nullptr);
};

class Ds4FormToggle : public Ds4Pressable {
    Q_OBJECT
public:
    Ds4FormToggle(const QString &label, const QString &title, bool value, QWidget *parent = nullptr);
    std::function<void(bool)> onChanged;
    void setValue(bool value);
    bool value() const { return m_value; }
    void setDetail(const QString &detail);
    double knobPosition() const { return m_position.value(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return 4; }

private:
    QString m_label, m_title, m_detail;
    bool m_value;
    Ds4Animator m_position;
};

// A row with a pop-up choice. The menu is shown by the presenter (the design
// system's pop-up menu installs itself there; the default is a plain QMenu);
// it answers the chosen index or -1 when dismissed.
class Ds4FormPicker : public Ds4FormRow {
    Q_OBJECT
public:
    using MenuPresenter = std::function<void(QWidget *anchor, const QStringList &labels, int current,
                                             std::function<void(int chosen)> done)>;
    // nullptr restores the plain QMenu.
    static void setMenuPresenter(MenuPresenter presenter);

    Ds4FormPicker(const QString &label, const QStringList &options, int current, const QString &placeholder,
                  QWidget *parent = nullptr);
    std::function<void(int index)> onChanged;
    Ds4Button *button() const { return m_button; }
    void open();

private:
    QStringList m_options;
    int m_current;
    Ds4Button *m_button;
};

enum class Ds4SliderStyle { kit, transport, mediaScrub, mediaSize };

class Ds4Slider : public QWidget {
    Q_OBJECT
public:
    Ds4Slider(double value, double min, double max, Ds4SliderStyle style = Ds4SliderStyle::kit,
              QWidget *parent = nullptr);
    std::function<void(double)> onChanged; // absent = disabled
    void setValue(double value);
    void setDivisions(std::optional<int> divisions) { m_divisions = divisions; }
    void setHovered(bool hovered); // preview of the hover halo
    double shownValue() const;     // value clamped into [min, max]
    bool isInteractive() const { return bool(onChanged); }
    QRectF trackRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    double valueAt(double x) const;
    void report(double v);
    double m_value, m_min, m_max;
    Ds4SliderStyle m_style;
    std::optional<int> m_divisions;
    bool m_dragging = false, m_hovered = false;
};

} // namespace tavix::ds4
