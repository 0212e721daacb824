#pragma once
// "tavix/macos_presentation": what an output window asks of its host to become
// a projector window over one display. Window ids are the platform's native
// window numbers (on X11 the window's XID, `QWidget::winId()`).
//
// Arguments arrive as loosely typed maps because the caller may send anything;
// numbers may be integers or doubles. A "windowId" that is absent or not an
// integer means "the active window, else the first top-level window". None of
// the methods throws or answers with an error: a request that cannot be
// carried out answers false (cover) or does nothing (begin, end).
//
// Threading: UI thread only.
#include "core/json.h"

#include <QRectF>

#include <optional>

namespace tavix::core {

inline constexpr const char *kPresentationChannelName = "tavix/macos_presentation";

inline constexpr const char *kBeginProjectorModeMethod = "beginProjectorMode";
inline constexpr const char *kEndProjectorModeMethod = "endProjectorMode";
inline constexpr const char *kCoverDisplayMethod = "coverDisplay";

class PresentationChannel {
public:
    virtual ~PresentationChannel() = default;

    // {"windowId": integer}: counts a projector-mode session and strips the
    // window's frame, keeps it above other windows and re-covers its display
    // when the screens change. Without a matching window only the count moves.
    virtual void beginProjectorMode(const OJson &arguments) = 0;
    // {"windowId": integer}: undoes beginProjectorMode for that window (its
    // own flags back, no longer on top) and lowers the session count (not
    // below 0). A window never begun still loses its on-top state.
    virtual void endProjectorMode(const OJson &arguments) = 0;
    // {"windowId", "x", "y", "width", "height"}: the rectangle in global
    // logical coordinates (origin top-left of the primary screen, y down, as
    // the display list gives it). True when the window now covers the whole
    // screen that overlaps the rectangle most; false for an unknown window, a
    // rectangle that is empty, not finite, or off every screen.
    virtual bool coverDisplay(const OJson &arguments) = 0;
};

// Argument readers shared by implementations and fakes.
namespace PresentationArguments {
// The integer under "windowId"; none when the argument is not a map or the
// value is absent or not an integer.
std::optional<qint64> windowId(const OJson &arguments);
// x, y, width and height; each 0 when absent or not a number.
QRectF rect(const OJson &arguments);
} // namespace PresentationArguments

} // namespace tavix::core
