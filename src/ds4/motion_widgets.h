#pragma once
// Small wrappers that move content with the shared motions (motion.h):
//
//  - Ds4Spinner: the busy ring, one turn every 0.8 s (still under reduced motion).
//  - Ds4Expand: content that grows open from the top and fades in, on the
//    content spring (120 ms linear under reduced motion).
//  - Ds4RailReveal: a side rail sliding its slot open to its full width on the
//    rail spring (instant under reduced motion); the rail keeps its full-width
//    layout while sliding and is offstage once narrower than half a pixel.
//  - Ds4Switcher: swaps content with a fade, the incoming content rising 6 px
//    into place (only the fade under reduced motion).
//
// Collapsed or closing content ignores the pointer and gives up focus.
#include "ds4/animation.h"
#include "ds4/scope.h"

#include <QPointer>

class QGraphicsOpacityEffect;

namespace tavix::ds4 {

class Ds4Spinner : public QWidget {
    Q_OBJECT
public:
    Ds4Spinner(double size, const QColor &color, const QColor &trackColor, QWidget *parent = nullptr);
    double angle() const { return m_angle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_size;
    QColor m_color, m_track;
    double m_angle = 0, m_startMs = 0;
    Ds4Ticker m_ticker;
};

class Ds4Expand : public QWidget {
    Q_OBJECT
public:
    // With animateIn, a new expanded Ds4Expand grows in from 0.
    Ds4Expand(QWidget *child, bool expanded, bool animateIn = false, QWidget *parent = nullptr);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    double progress() const { return std::clamp(m_t.value(), 0.0, 1.0); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();
    QWidget *m_child;
    bool m_expanded;
    Ds4Animator m_t;
    QGraphicsOpacityEffect *m_opacity;
};

class Ds4RailReveal : public QWidget {
    Q_OBJECT
public:
    Ds4RailReveal(QWidget *rail, double width, bool open, Qt::Alignment alignment = Qt::AlignLeft,
                  QWidget *parent = nullptr);
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // The rail's width in design units (a resized rail, a new zoom).
    void setWidth(double width);
    bool isCollapsed() const;
    double slotWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();
    QWidget *m_rail;
    double m_width;
    bool m_open;
    Qt::Alignment m_alignment;
    Ds4Animator m_t;
};

class Ds4Switcher : public QWidget {
    Q_OBJECT
public:
    explicit Ds4Switcher(QWidget *parent = nullptr);
    // Takes ownership; the previous child fades out and is deleted.
    void setChild(QWidget *child);
    QWidget *child() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QPointer<QWidget> m_current, m_outgoing;
    Ds4Timeline m_in, m_out;
    bool m_reduced = false;
};

} // namespace tavix::ds4
