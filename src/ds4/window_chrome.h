#pragma once
// Window-level helpers of editor windows and the top bar.
//
//  - Ds4WindowChrome tells what lies inside it how much room the window's own
//    buttons need at the leading edge and how to make a region drag the window.
//  - Ds4EditorMinWidth keeps an editor laid out at least 960 wide, clipping it
//    on the right in a narrower window.
//  - TavixWindowControls are the minimise / maximise / close buttons of a
//    frameless top bar.
#include "ds4/buttons.h"

#include <QPointer>

namespace tavix::ds4 {

class Ds4WindowChrome : public QWidget {
    Q_OBJECT
public:
    // Makes `region` drag the window (a press on it starts a system move).
    using DragArea = std::function<void(QWidget *region)>;
    Ds4WindowChrome(QWidget *child, double leadingInset, DragArea dragArea = {}, QWidget *parent = nullptr);
    // The nearest chrome above `widget` (or `widget` itself), else nullptr.
    static Ds4WindowChrome *maybeOf(const QWidget *widget);
    double leadingInset() const { return m_leadingInset; }
    const DragArea &dragArea() const { return m_dragArea; }
    void setDragArea(DragArea dragArea);
    // A press with the left button on `region` moves its window through the
    // window system (the default drag area).
    static void makeWindowDragArea(QWidget *region);

signals:
    // Dependants re-apply the drag area.
    void dragAreaChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_child;
    double m_leadingInset;
    DragArea m_dragArea;
};

// Lays its child out exactly 960 design units wide (start-aligned, clipped)
// when less than that is available; otherwise the child fills it.
class Ds4EditorMinWidth : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinWidth = 960;
    explicit Ds4EditorMinWidth(QWidget *child, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_child;
};

// Minimise, maximise (restore while maximised) and close, 46 x 44 each. The
// operations act on the window this control is in unless replaced; the
// maximised glyph follows that window's state, or what setMaximized says.
class TavixWindowControls : public QWidget {
    Q_OBJECT
public:
    struct Operations {
        std::function<void()> minimize;
        std::function<void()> maximize;
        std::function<void()> unmaximize;
        std::function<void()> close;
    };
    explicit TavixWindowControls(QWidget *parent = nullptr);
    // Replaces the window operations (a missing one falls back to the window's).
    void setOperations(Operations operations);
    void setMaximized(bool maximized);
    bool isMaximized() const { return m_maximized; }
    TavixWindowButton *minimizeButton() const { return m_min; }
    TavixWindowButton *maximizeButton() const { return m_max; }
    TavixWindowButton *closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void watchWindow();
    void applyMaximized(bool maximized);
    Operations m_ops;
    bool m_maximized = false;
    bool m_driven = false; // setMaximized was called: the caller tells the state
    QPointer<QWidget> m_window;
    TavixWindowButton *m_min, *m_max, *m_close;
};

} // namespace tavix::ds4
