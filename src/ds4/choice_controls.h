#pragma once
// Choice controls: the segmented control, the choice card of radio rows and
// the page tabs that switch the main activities. Segments and tabs stand in a
// row above a sliding indicator (the thumb or pill) that follows the selected
// item on the press spring, and jumps under reduced motion.
#include "ds4/pressable.h"

#include <QVariant>

class QHBoxLayout;
class QVBoxLayout;

namespace tavix::ds4 {

// The rectangle under the selected item of a row, animated from the previous
// one (left, top, right and bottom together).
class Ds4SlidingIndicator {
public:
    explicit Ds4SlidingIndicator(std::function<void()> onTick);
    // nullopt hides the indicator. The first rectangle is placed, later ones animate.
    void setTarget(std::optional<QRectF> rect);
    std::optional<QRectF> current() const;
    bool measured() const { return m_measured; }

private:
    std::optional<QRectF> m_from, m_to;
    bool m_measured = false;
    Ds4Animator m_t;
};

struct Ds4Segment {
    QVariant value;
    QString label;
    char16_t icon = 0;
    std::optional<int> count;
    bool reserveCountSpace = false;
};

class Ds4SegmentedControl : public QWidget {
    Q_OBJECT
public:
    Ds4SegmentedControl(const QList<Ds4Segment> &segments, const QVariant &selected,
                        Ds4ControlSize size = Ds4ControlSize::medium, QWidget *parent = nullptr);
    // Called with the segment's value when a segment other than the selected one is tapped.
    std::function<void(const QVariant &)> onChanged;
    void setSelected(const QVariant &selected);
    QVariant selected() const { return m_selected; }
    void setExpand(bool expand);
    void setGap(double gap);
    int selectedIndex() const;
    std::optional<QRectF> thumbRect() const { return m_indicator.current(); }
    Ds4Pressable *segmentWidget(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class Ds4SegmentButton;
    void measure();
    bool small() const { return m_size == Ds4ControlSize::small; }
    QList<Ds4Segment> m_segments;
    QVariant m_selected;
    Ds4ControlSize m_size;
    double m_gap = 4;
    bool m_expand = false;
    QHBoxLayout *m_row;
    QList<Ds4Pressable *> m_buttons;
    Ds4SlidingIndicator m_indicator;
};

class Ds4ChoiceRow : public Ds4Pressable {
    Q_OBJECT
public:
    Ds4ChoiceRow(const QString &title, const QString &subtitle, bool selected, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setTrailing(QWidget *trailing);
    QColor currentBackground() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return 4; }
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title, m_subtitle;
    bool m_selected;
    QWidget *m_trailing = nullptr;
};

// A card of radio rows; Up and Down arrows (repeats included) move focus
// between its rows.
class Ds4ChoiceCard : public QWidget {
    Q_OBJECT
public:
    explicit Ds4ChoiceCard(const QString &label, QWidget *parent = nullptr);
    void addRow(Ds4ChoiceRow *row);
    QList<Ds4ChoiceRow *> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QList<Ds4ChoiceRow *> m_rows;
};

// The activity switcher: "Show", "Scripture", "Media", "Setup" for the shell's
// activity ids "tavix", "scripture", "media" and "settings".
class Ds4PageTabs : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        QString id;
        QString label;
    };
    static const QList<Tab> &tabs();
    explicit Ds4PageTabs(const QString &selectedId, QWidget *parent = nullptr);
    // Called with the tab's id on every tap, the selected tab included.
    std::function<void(const QString &)> onSelected;
    void setSelected(const QString &id);
    std::optional<QRectF> pillRect() const { return m_indicator.current(); }
    Ds4Pressable *tabWidget(int index) const { return m_buttons.value(index); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class Ds4PageTabButton;
    void measure();
    QString m_selected;
    QList<Ds4Pressable *> m_buttons;
    Ds4SlidingIndicator m_indicator;
};

} // namespace tavix::ds4
