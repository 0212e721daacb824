#pragma once
// Rows of the operator's lists and the small containers around them.
//
// Tree rows share one press model with the tiles (tiles.h): a press selects at
// once (the tap handler), a second press within 275 ms is a double press that
// also acts (onDoubleTap), and a right press reports its global position for a
// context menu. Space and Enter press a focused row. A row without a tap
// handler is not interactive but still reports right presses.
#include "ds4/hold_button.h"
#include "ds4/live_indicators.h"
#include "ds4/switch.h"

#include <QHBoxLayout>

namespace tavix::ds4 {

enum class Ds4TreeItemStatus { none, current, live, next };

// Background of a row frame; the first rule that holds wins: selected
// (accentSubtle), pressed (fillPressed), expanded and not flat (fill), hovered
// (surfaceAlt), else transparent.
QColor ds4RowFrameBackground(const Ds4Colors &c, bool selected, bool pressed, bool expanded, bool flat, bool hovered);

// The frame shared by tree rows: background by state (radius 8), a dashed
// accent outline while a drop target, and the press model above.
class Ds4RowFrame : public Ds4Pressable {
    Q_OBJECT
public:
    std::function<void()> onDoubleTap;
    std::function<void(const QPoint &globalPos)> onSecondaryTap;

    void setDropTarget(bool dropTarget);
    bool isSelected() const { return m_selected; }
    bool isDropTarget() const { return m_dropTarget; }
    QColor currentBackground() const;
    QSize sizeHint() const override;

protected:
    explicit Ds4RowFrame(QWidget *parent);
    void activate() override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return ds4InnerRadius(16, 8); }
    // The row's content over the background.
    virtual void paintRow(QPainter &p) = 0;

    bool m_selected = false;
    bool m_expanded = false;
    bool m_flat = false;
    bool m_dropTarget = false;

private:
    Ds4DoubleTapGate m_gate;
};

// A group row: a chevron that turns a quarter clockwise when expanded (on the
// press spring, so rapid toggles keep turning from where they are), the
// group's icon, its title, an optional count and trailing icon. Never shown
// selected. Object name "ds4-tree-row-<id>".
class Ds4TreeRow : public Ds4RowFrame {
    Q_OBJECT
public:
    struct Fields {
        QString id;
        char16_t icon = 0;
        std::optional<QColor> iconColor;
        QString title;
        QString count;
        char16_t trailingIcon = 0;
        bool expanded = false;
        bool leaf = false;
        bool flat = false;
        bool dropTarget = false;
    };
    explicit Ds4TreeRow(const Fields &fields, QWidget *parent = nullptr);

    // The chevron's press handler; without one the chevron is drawn but a press
    // on it goes to the row.
    void setOnToggle(std::function<void()> onToggle);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // The chevron slot ("ds4-tree-row-toggle-<id>"), hidden for a leaf.
    Ds4Pressable *toggle() const;
    // 0 collapsed .. 1 expanded (a quarter turn).
    double chevronTurn() const;

protected:
    void paintRow(QPainter &p) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Fields m_f;
    class Toggle;
    Toggle *m_toggle;
};

// An item under a group: an optional group-colour bar, the icon, the title and
// the status ("LIVE" chip or "Up next"). Object name "ds4-tree-child-<id>".
class Ds4TreeChildRow : public Ds4RowFrame {
    Q_OBJECT
public:
    struct Fields {
        QString id;
        QString title;
        char16_t icon = 0;
        std::optional<QColor> groupColor;
        Ds4TreeItemStatus status = Ds4TreeItemStatus::none;
        bool indented = false;
        bool selected = false;
    };
    explicit Ds4TreeChildRow(const Fields &fields, QWidget *parent = nullptr);
    void setSelected(bool selected);
    // Where the group-colour bar is drawn (empty without a group colour).
    QRectF barRect() const;

protected:
    void paintRow(QPainter &p) override;

private:
    Fields m_f;
};

// The 2 px selection pill at a selected row's left edge, 6 px from its top and
// bottom. Object name "ds4-selected-bar". Follows its parent's height.
class Ds4SelectedBar : public QWidget {
    Q_OBJECT
public:
    explicit Ds4SelectedBar(QWidget *row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
};

// A plain selectable row around caller content (a QLabel inside gets the
// 13 px row font, semibold when selected). A press and release inside calls
// onTap; hover shows only while a tap handler is set.
class Ds4SelectableRow : public QWidget {
    Q_OBJECT
public:
    Ds4SelectableRow(QWidget *content, double height, double radius, const QMargins &padding,
                     QWidget *parent = nullptr);
    std::function<void()> onTap;
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QColor currentFill() const;
    Ds4SelectedBar *selectedBar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double m_radius;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressed = false;
    Ds4SelectedBar *m_bar;
};

// A sidebar navigation row, 28 high. Object name "ds4-nav-row-<id>".
class Ds4NavRow : public Ds4Pressable {
    Q_OBJECT
public:
    Ds4NavRow(const QString &id, char16_t icon, const QString &label, bool selected, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The fill the row animates toward (120 ms) for its current state.
    QColor targetFill() const { return m_box.target().fill; }
    Ds4SelectedBar *selectedBar() const { return m_bar; }
    QSize sizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return ds4InnerRadius(16, 8); }

private:
    void syncBox();
    char16_t m_icon;
    QString m_label;
    bool m_selected;
    Ds4DecorationAnimator m_box;
    Ds4SelectedBar *m_bar;
};

// A whole-row switch: title and optional detail at the left, the switch track
// at the right; a press reports the inverted value through onChanged. Always
// enabled and focusable.
class Ds4ToggleRow : public Ds4Pressable {
    Q_OBJECT
public:
    Ds4ToggleRow(const QString &title, const QString &detail, bool value, QWidget *parent = nullptr);
    std::function<void(bool)> onChanged;
    void setValue(bool value);
    bool value() const { return m_value; }
    double knobPosition() const { return m_position.value(); }
    QSize sizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return 4; }

private:
    QString m_title, m_detail;
    bool m_value;
    Ds4Animator m_position;
};

// A glass pill, 36 high, holding a row of tools 2 px apart.
class Ds4ToolbarGroup : public QWidget {
    Q_OBJECT
public:
    explicit Ds4ToolbarGroup(const QList<QWidget *> &children = {}, QWidget *parent = nullptr);
    void addWidget(QWidget *child);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
};

// A 1 px line in the separator colour across its width, named `key`.
class Ds4Divider : public QWidget {
    Q_OBJECT
public:
    explicit Ds4Divider(const QString &key, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One layer of what is on screen. An absent content means the layer is empty.
struct Ds4LayerRow {
    QString label;
    QString shortcut;
    char16_t icon = 0;
    std::optional<QString> content;
    std::function<void()> onClear;
};

// "Press again to clear all", or "Press <shortcut> again to clear all".
QString clearAllArmedLabel(const QString &shortcut = {});

// The clear button of a layer row ("Clear", and the shortcut's keycap);
// enabled only while the layer is occupied.
class Ds4LayerClearButton : public Ds4Pressable {
    Q_OBJECT
public:
    Ds4LayerClearButton(const QString &label, const QString &shortcut, bool occupied, std::function<void()> onClear,
                        QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return 5; }

private:
    QString m_shortcut;
    bool m_occupied;
};

// The layers on screen, top to bottom, each with its clear button, under a
// header with "Clear text" and "Clear media". Rows are "ds4-layer-<label>".
class Ds4LayerStack : public QWidget {
    Q_OBJECT
public:
    Ds4LayerStack(const QList<Ds4LayerRow> &rows, std::function<void()> onClearText, std::function<void()> onClearMedia,
                  QWidget *parent = nullptr);
    void setRows(const QList<Ds4LayerRow> &rows);

private:
    QVBoxLayout *m_rows;
};

// "Clear all" as a hold button (one second, or two presses) with a caption
// that tells what to do while armed.
class Ds4ClearAllButton : public QWidget {
    Q_OBJECT
public:
    explicit Ds4ClearAllButton(std::function<void()> onClear, const QString &shortcut = {}, QWidget *parent = nullptr);
    Ds4HoldButton *holdButton() const { return m_hold; }
    QString caption() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncCaption();
    QString m_shortcut;
    Ds4HoldButton *m_hold;
    Ds4Label *m_caption;
};

} // namespace tavix::ds4
