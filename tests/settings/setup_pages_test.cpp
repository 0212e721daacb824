// The Setup activity's map: pages, their sections and labels, and the search
// over them.
#include "settings/setup_pages.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavix::settings {
namespace {

// Fourteen sections are each mapped to one page; the per-page tab lists must add up to the same
// count.
TEST(SetupPages, EverySectionBelongsToExactlyOnePage)
{
    using S = SettingsSection;
    const std::pair<S, Ds4SetupPage> cases[] = {
        {S::general, Ds4SetupPage::general},
        {S::features, Ds4SetupPage::general},
        {S::displays, Ds4SetupPage::outputs},
        {S::network, Ds4SetupPage::outputs},
        {S::keyboardShortcuts, Ds4SetupPage::keyboard},
        {S::macros, Ds4SetupPage::keyboard},
        {S::data, Ds4SetupPage::data},
        {S::advanced, Ds4SetupPage::data},
        {S::appearance, Ds4SetupPage::appearance},
        {S::audio, Ds4SetupPage::audio},
        {S::presentation, Ds4SetupPage::presentation},
        {S::scripture, Ds4SetupPage::scripture},
        {S::performance, Ds4SetupPage::performance},
        {S::account, Ds4SetupPage::account},
    };
    int sections = 0;
    for (const auto &[section, page] : cases) {
        EXPECT_EQ(ds4SetupPageFor(section), page) << settingsSectionTabLabel(section).toStdString();
        ++sections;
    }
    int listed = 0;
    for (Ds4SetupPage page : ds4SetupPages())
        listed += int(ds4SetupPageTabs(page).size());
    // A section listed under two pages, or a listed section missing from the map, would make these
    // totals differ.
    EXPECT_EQ(listed, sections);
    // The outputs page opens on its displays section.
    EXPECT_EQ(ds4SetupPagePrimary(Ds4SetupPage::outputs), S::displays);
    EXPECT_EQ(settingsSectionTabLabel(S::network), "NDI & Remote");
    EXPECT_EQ(ds4SetupPageLabel(Ds4SetupPage::keyboard), "Keyboard & Macros");
}

// Queries are trimmed and matched case-insensitively; a blank query matches every page, in
// ds4SetupPages order.
TEST(SetupPages, SearchMatchesTrimmedLowerCasedText)
{
    const struct {
        const char *text;
        QList<Ds4SetupPage> pages;
    } cases[] = {
        {"", ds4SetupPages()},
        {"   ", ds4SetupPages()},
        {"  NDI ", {Ds4SetupPage::outputs}},
        {"macros", {Ds4SetupPage::keyboard}},
        {"booth", {Ds4SetupPage::appearance}},
        {"zzz", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QList<Ds4SetupPage> found;
        for (Ds4SetupPage page : ds4SetupPages())
            if (ds4SetupPageMatches(page, QString::fromUtf8(c.text)))
                found.append(page);
        // The comparison includes order, so matches must keep the page order.
        EXPECT_EQ(found, c.pages);
    }
}

TEST(SetupPages, SectionControllerSignalsRealChangesOnly)
{
    SettingsSectionController controller;
    QSignalSpy spy(&controller, &SettingsSectionController::changed);
    controller.setSection(SettingsSection::general);
    controller.setSection(SettingsSection::network);
    controller.setSection(SettingsSection::network);
    // Only the switch to network emits: the repeated network call emits nothing, and general, as
    // the starting section, emits nothing either.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(controller.section(), SettingsSection::network);
}

} // namespace
} // namespace tavix::settings
