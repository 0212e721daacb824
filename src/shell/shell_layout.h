#pragma once
// The arithmetic of the operator window's layout: which rails show, how wide
// they may be, and how a divider drag turns into a rail width. The view
// applies these; nothing here knows about widgets.
//
// The centre keeps at least 520 px while both rails fit at their minimums
// (220 left, 280 right); on a narrower window the rails keep their minimums
// and the centre gets less. Stored widths are never rewritten by the
// resolution, only by a drag.
#include "core/layout/app_layout_state.h"

namespace tavix::shell {

inline constexpr double kCentreMinWidth = 520;
inline constexpr double kLeftRailMin = 220, kLeftRailMax = 460;
inline constexpr double kRightRailMin = 280, kRightRailMax = 520;

struct ShellPanes {
    bool editorOpen = false;
    bool showLeft = false;
    bool showRight = false;
    bool operator==(const ShellPanes &) const = default;
};

// An editor counts only in the show activity. The right rail shows only for
// the show and scripture activities.
ShellPanes shellPanes(const core::AppLayoutState &layout, bool slideEditorOpen, bool stageEditorOpen);

struct ResolvedRailWidths {
    double left = kLeftRailMin;
    double right = kRightRailMin;
    double maxLeft = kLeftRailMin;
    double maxRight = kRightRailMin;
    bool operator==(const ResolvedRailWidths &) const = default;
};

ResolvedRailWidths resolveRailWidths(double bodyWidth, double sideBarWidth, double rightBarWidth, bool showLeft,
                                     bool showRight);

// The width a divider drag asks for: the width at the start plus the pointer
// travel (negated for a rail that widens to the left), within the limits.
double dividerDragWidth(double startWidth, double startX, double currentX, bool reversed, double minWidth,
                        double maxWidth);

} // namespace tavix::shell
