#pragma once
// What the toolbar shows, as plain values: the page tabs and the command each
// runs, the account button's initials and tooltip, the End show hints by the
// room the row has, where the search goes beside the tabs and in which form.
#include "core/layout/app_layout_state.h"
#include "core/library/library_services.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavix::shell {

inline constexpr double kToolbarHeight = 52;

struct ToolbarPageTab {
    core::ActivityId activity;
    QString label;
    QString commandId;
};
// Show, Scripture, Media, Setup.
const QList<ToolbarPageTab> &toolbarPageTabs();
// The tab of the activity; none for account and audio.
std::optional<core::ActivityId> selectedToolbarTab(core::ActivityId activity);

// "Hold 1 s · <key> ×2", or "Hold 1 s" without a key.
QString endShowHint(const std::optional<QString> &keyLabel);
// "Press <key> again", or "Press again" without a key.
QString pressAgainHint(const std::optional<QString> &keyLabel);
struct EndShowHints {
    std::optional<QString> hint;
    std::optional<QString> armedHint;
    bool operator==(const EndShowHints &) const = default;
};
// Full hints from a row of 760 on, short ones from 680, none below.
EndShowHints endShowHints(const std::optional<QString> &keyLabel, double rowWidth);
// "Go Live (<key>)", or "Go Live" without a key.
QString goLiveTooltip(const std::optional<QString> &keyLabel);

// Upper-cased first letters of the first two words of the name, else the
// email's first character upper-cased, else "".
QString accountInitials(const QString &name, const QString &email);
// "Account: not signed in", "Account: <name or email>", or "Account".
QString accountTooltip(const std::optional<core::AccountSession> &session);

enum class ToolbarSearchForm { capsule, icon, none };
// A capsule from 120 wide, an icon button from 32, else nothing.
ToolbarSearchForm toolbarSearchForm(double width);
// The capsule shows the shortcut keycaps from 160 wide.
inline constexpr double kSearchKeycapsMinWidth = 160;

struct TabsThenSearch {
    double searchX = 0;     // left edge of the search
    double searchWidth = 0; // the width it is given (its maximum)
    bool operator==(const TabsThenSearch &) const = default;
};
// The search starts 8 after the tabs, has the room left less 8 (at most
// 280) and sits centred in that room.
TabsThenSearch layoutTabsThenSearch(double areaWidth, double tabsWidth, double searchPreferredWidth);

// The rectangle popovers of the toolbar's tools stay in: the window less the
// right rail while it shows (its stored width clamped to 280..520).
double toolPopoverBoundsWidth(double windowWidth, bool rightBarVisible, double rightBarWidth);

} // namespace tavix::shell
