/*
 * Pure functions that turn layout state and the body width into visible rails, clamped rail widths
 * and drag widths; nothing is kept between calls.
 */
#include "shell/shell_layout.h"

#include <algorithm>
#include <limits>

namespace tavix::shell {

ShellPanes shellPanes(const core::AppLayoutState &layout, bool slideEditorOpen, bool stageEditorOpen)
{
    const core::ActivityId activity = layout.selectedActivity;
    ShellPanes panes;
    panes.editorOpen = activity == core::ActivityId::tavix && (slideEditorOpen || stageEditorOpen);
    panes.showLeft = !panes.editorOpen && layout.isSideBarVisible;
    panes.showRight = !panes.editorOpen &&
                      (activity == core::ActivityId::tavix || activity == core::ActivityId::scripture) &&
                      layout.isRightBarVisible;
    return panes;
}

ResolvedRailWidths resolveRailWidths(double bodyWidth, double sideBarWidth, double rightBarWidth, bool showLeft,
                                     bool showRight)
{
    // Width left for both rails after the centre's minimum, never negative: a 1000 px body gives
    // 480.
    const double available = std::max(0.0, bodyWidth - kCentreMinWidth);
    ResolvedRailWidths r;
    // Each limit leaves the other shown rail its minimum and is then kept in the rail's own range:
    // with 480 available and both rails shown, maxLeft 200 rises to 220 and maxRight 260 rises to
    // 280, so the centre gets 500.
    r.maxLeft = std::clamp(showRight ? available - kRightRailMin : available, kLeftRailMin, kLeftRailMax);
    r.maxRight = std::clamp(showLeft ? available - kLeftRailMin : available, kRightRailMin, kRightRailMax);
    r.left = std::clamp(sideBarWidth, kLeftRailMin, r.maxLeft);
    r.right = std::clamp(rightBarWidth, kRightRailMin, r.maxRight);
    return r;
}

double dividerDragWidth(double startWidth, double startX, double currentX, bool reversed, double minWidth,
                        double maxWidth)
{
    double delta = currentX - startX;
    if (reversed)
        delta = -delta;
    // Raising the upper bound to minWidth keeps std::clamp's bounds ordered when maxWidth is below
    // minWidth; the result is then minWidth.
    return std::clamp(startWidth + delta, minWidth, std::max(minWidth, maxWidth));
}

} // namespace tavix::shell
