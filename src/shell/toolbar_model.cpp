/*
 * Pure functions that turn toolbar inputs into display values: the tab list and which tab is
 * selected, the End show and Go Live texts for an optional key label, the account initials and
 * tooltip, the search form and placement by width, and the width that popovers may use. Apart from
 * the static tab list, nothing here keeps state.
 */
#include "shell/toolbar_model.h"

#include "shell/shell_layout.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace tavix::shell {

// Built once on first use, and every caller gets a reference to the same list.
const QList<ToolbarPageTab> &toolbarPageTabs()
{
    static const QList<ToolbarPageTab> tabs{
        {core::ActivityId::tavix, QStringLiteral("Show"), QStringLiteral("activity.switchTavix")},
        {core::ActivityId::scripture, QStringLiteral("Scripture"), QStringLiteral("activity.switchScripture")},
        {core::ActivityId::media, QStringLiteral("Media"), QStringLiteral("activity.switchMedia")},
        {core::ActivityId::settings, QStringLiteral("Setup"), QStringLiteral("activity.switchSettings")},
    };
    return tabs;
}

// Returns the activity itself when one of the tabs carries it, so callers can compare it directly;
// an activity without a tab selects none.
std::optional<core::ActivityId> selectedToolbarTab(core::ActivityId activity)
{
    for (const auto &tab : toolbarPageTabs())
        if (tab.activity == activity)
            return activity;
    return std::nullopt;
}

// An empty label counts as no key, so "" gives the text without a key.
QString endShowHint(const std::optional<QString> &keyLabel)
{
    if (!keyLabel || keyLabel->isEmpty())
        return QStringLiteral("Hold 1 s");
    return QStringLiteral("Hold 1 s · %1 ×2").arg(*keyLabel);
}

QString pressAgainHint(const std::optional<QString> &keyLabel)
{
    if (!keyLabel || keyLabel->isEmpty())
        return QStringLiteral("Press again");
    return QStringLiteral("Press %1 again").arg(*keyLabel);
}

// Thresholds are checked from the widest down. At 700 the short texts without a key show even when
// a key exists, and below 680 both hints are absent.
EndShowHints endShowHints(const std::optional<QString> &keyLabel, double rowWidth)
{
    if (rowWidth >= 760)
        return {endShowHint(keyLabel), pressAgainHint(keyLabel)};
    if (rowWidth >= 680)
        return {QStringLiteral("Hold 1 s"), QStringLiteral("Press again")};
    return {};
}

QString goLiveTooltip(const std::optional<QString> &keyLabel)
{
    if (!keyLabel || keyLabel->isEmpty())
        return QStringLiteral("Go Live");
    return QStringLiteral("Go Live (%1)").arg(*keyLabel);
}

namespace {

// The first user-perceived character (grapheme) of the text.
QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Grapheme boundaries keep a base letter together with its combining marks. If no boundary
    // follows, one code unit is taken.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const int end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1);
}

} // namespace

// Each of the first two words split on whitespace gives one grapheme, so "mary  ann lee" gives
// "MA". A name with no words falls back to the trimmed email's first grapheme.
QString accountInitials(const QString &name, const QString &email)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList words = name.split(whitespace, Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        QString initials;
        for (int i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
            initials += firstGrapheme(words.at(i)).toUpper();
        return initials;
    }
    return firstGrapheme(email.trimmed()).toUpper();
}

// The name is preferred over the email. Both are trimmed first, so a field that holds only
// whitespace counts as empty.
QString accountTooltip(const std::optional<core::AccountSession> &session)
{
    if (!session)
        return QStringLiteral("Account: not signed in");
    const QString name = session->displayName.trimmed();
    const QString email = session->email.trimmed();
    if (!name.isEmpty())
        return QStringLiteral("Account: ") + name;
    if (!email.isEmpty())
        return QStringLiteral("Account: ") + email;
    return QStringLiteral("Account");
}

ToolbarSearchForm toolbarSearchForm(double width)
{
    if (width >= 120)
        return ToolbarSearchForm::capsule;
    if (width >= 32)
        return ToolbarSearchForm::icon;
    return ToolbarSearchForm::none;
}

// Example: area 600, tabs 200 and preferred width 240 give start 208, room 384, width 240 and
// searchX 208 + 72 = 280. room never goes below zero, so a narrow area gives width 0 at the start.
TabsThenSearch layoutTabsThenSearch(double areaWidth, double tabsWidth, double searchPreferredWidth)
{
    const double start = tabsWidth + 8;
    const double room = std::max(0.0, areaWidth - start - 8);
    const double maxWidth = std::min(room, 280.0);
    const double width = std::min(searchPreferredWidth, maxWidth);
    return {start + (room - width) / 2, width};
}

double toolPopoverBoundsWidth(double windowWidth, bool rightBarVisible, double rightBarWidth)
{
    // The rail's stored width is clamped to the shell layout's limits before it is subtracted. A
    // hidden rail takes nothing, and the result never goes below zero.
    const double rail = rightBarVisible ? std::clamp(rightBarWidth, kRightRailMin, kRightRailMax) : 0.0;
    return std::max(0.0, windowWidth - rail);
}

} // namespace tavix::shell
