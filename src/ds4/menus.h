#pragma once
// The one menu of the program: a keyboard-driven list on the popover surface
// with check marks, destructive and disabled entries and an optional filter
// field; the context-menu entry point and the pop-up button.
//
// Values are QVariants (callers put their own enumerations, strings or
// numbers in them); an invalid QVariant means "nothing chosen".
#include "ds4/popover.h"
#include "ds4/pressable.h"

#include <QVariant>

class QLineEdit;
class QScrollArea;

namespace tavix::ds4 {

enum class TavixContextMenuActionTone { normal, danger };

struct TavixContextMenuEntry {
    bool divider = false;
    QVariant value;
    QString label;
    char16_t icon = 0; // only the platform fallback menu shows it
    bool checked = false;
    bool enabled = true;
    TavixContextMenuActionTone tone = TavixContextMenuActionTone::normal;

    static TavixContextMenuEntry action(QVariant value, QString label, bool checked = false, bool enabled = true,
                                        TavixContextMenuActionTone tone = TavixContextMenuActionTone::normal)
    {
        return {false, std::move(value), std::move(label), 0, checked, enabled, tone};
    }
    static TavixContextMenuEntry separator() { return {true}; }
};

// The menu's state without widgets: highlight, filter and the single choice.
class Ds4MenuModel {
public:
    explicit Ds4MenuModel(QList<TavixContextMenuEntry> entries) : m_entries(std::move(entries)) {}
    const QList<TavixContextMenuEntry> &entries() const { return m_entries; }
    int highlighted() const { return m_highlighted; }
    void setHighlighted(int index) { m_highlighted = index; }
    QString query() const { return m_query; }
    // Lower-cases the query and highlights the first matching enabled action.
    void setQuery(const QString &text);
    bool isShown(int index) const;
    bool isEnabledAndShown(int index) const;
    // Steps the highlight by `delta`, wrapping, over enabled shown actions.
    void move(int delta);
    // The value of `index` the first time an enabled shown action is chosen.
    std::optional<QVariant> choose(int index);
    bool anyChecked() const;

private:
    QList<TavixContextMenuEntry> m_entries;
    int m_highlighted = -1;
    QString m_query;
    bool m_chosen = false;
};

// Where a menu of `size` opens for the position `p` (window coordinates).
QPointF ds4PlaceMenu(const QSizeF &viewport, const QPointF &p, const QSizeF &size);

// Colours of a menu row.
struct Ds4MenuItemColors {
    QColor text;
    QColor background;
};
Ds4MenuItemColors ds4MenuItemColors(const Ds4Colors &c, bool destructive, bool highlighted, bool enabled);
// The label colour of an action in the platform fallback menu: grey when
// disabled whatever its tone, red for danger, else near white.
QColor tavixFallbackMenuLabelColor(bool enabled, TavixContextMenuActionTone tone);

class Ds4MenuBody : public QWidget {
    Q_OBJECT
public:
    Ds4MenuBody(QList<TavixContextMenuEntry> entries, const QString &filterHint, double width,
                std::function<void(const QVariant &)> onChosen, std::function<void()> onDismiss,
                QWidget *parent = nullptr);
    Ds4MenuModel &model() { return m_model; }
    QLineEdit *filterField() const { return m_filter; }
    QWidget *row(int index) const;
    void setQuery(const QString &text);
    // The menu's key handling; true when the key was handled.
    bool handleKey(QKeyEvent *event);
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseIndex(int index);
    Ds4MenuModel m_model;
    double m_width;
    std::optional<double> m_frozenWidth;
    std::function<void(const QVariant &)> m_onChosen;
    std::function<void()> m_onDismiss;
    QLineEdit *m_filter = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QMap<int, QWidget *> m_rows;
    QList<QWidget *> m_dividers;
};

// Opens the menu with its top-left corner at `globalPos`.
Ds4OverlayRoute *showDs4Menu(QWidget *context, const QPoint &globalPos, const QList<TavixContextMenuEntry> &entries,
                             std::function<void(const QVariant &)> onChosen, const QString &filterHint = {},
                             double width = 232);
// The design-system menu inside a Ds4Scope, a styled platform menu elsewhere
// (a QMenu, child of `context`, that deletes itself when closed).
void showTavixContextMenu(QWidget *context, const QPoint &globalPos, const QList<TavixContextMenuEntry> &entries,
                          std::function<void(const QVariant &)> onChosen);
// The menu of a pop-up button, below its bottom-left corner; a "Filter"
// field above 8 choices.
Ds4OverlayRoute *showDs4PopUpMenu(QWidget *button, const std::function<QString(const QVariant &)> &labelOf,
                                  const QVariant &current, const QList<QVariant> &choices,
                                  std::function<void(const QVariant &)> onChosen);
// Makes Ds4FormPicker open its choices in the design-system menu.
void ds4InstallMenuPresenter();

class Ds4PopUpButton : public Ds4Pressable {
    Q_OBJECT
public:
    // The press handler gets the button and a callback to call when its menu is
    // done; the button counts as open until then.
    using OnPressed = std::function<void(Ds4PopUpButton *button, std::function<void()> done)>;
    Ds4PopUpButton(const QString &label, OnPressed onPressed, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setIcon(char16_t glyph);
    void setSize(Ds4ControlSize size);
    void setBold(bool bold);
    bool isOpen() const { return m_open; }
    QColor currentFill() const;
    QSize sizeHint() const override;

    struct Metrics {
        double font, height, padLeft, padRight, radius;
    };
    static Metrics metrics(Ds4ControlSize size, bool bold);

protected:
    void activate() override;
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return metrics(m_size, m_bold).radius; }

private:
    QString m_label;
    OnPressed m_onPressed;
    char16_t m_icon = 0;
    Ds4ControlSize m_size = Ds4ControlSize::medium;
    bool m_bold = false;
    bool m_open = false;
    Ds4DecorationAnimator m_box;
};

} // namespace tavix::ds4
