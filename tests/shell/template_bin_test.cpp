// What the template strip shows and offers, and the stored template list.
#include "shell/template_bin.h"

#include "core/database/tavix_database.h"
#include "core/library/library_test_support.h"

#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

using tavix::test::await;

// Slide i is created with i and is named and identified counting from 1, so a three-slide deck "d"
// holds "d-s1" to "d-s3".
slides::SlideDeck deck(const QString &id, const QString &name, int slides)
{
    slides::SlideDeck d = slides::SlideDeck::create(id, name);
    for (int i = 0; i < slides; ++i) {
        slides::Slide s = slides::Slide::create(i, QStringLiteral("Slide %1").arg(i + 1));
        s.id = id + QStringLiteral("-s%1").arg(i + 1);
        d.slides.append(s);
    }
    return d;
}

TEST(TemplateBin, TargetIsTheOpenListedDeck)
{
    // With no open deck there is no target, whatever slide is named.
    EXPECT_EQ(templateTargetFor(std::nullopt, QStringLiteral("x")), std::nullopt);
    // Unlisted decks (the scripture scratch deck, templates themselves) give none.
    for (const QString &id : {QStringLiteral("transient_scripture_deck"), QStringLiteral("slide_template_1"),
                              QStringLiteral("scripture_template_2")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(templateTargetFor(deck(id, "T", 1), std::nullopt), std::nullopt);
    }
    slides::SlideDeck open = deck(QStringLiteral("d1"), QStringLiteral("Sunday"), 2);
    open.templateId = QStringLiteral("slide_template_9");
    // A listed deck gives a target carrying its template id. The selected slide is looked up by id
    // among the deck's slides.
    const auto target = templateTargetFor(open, QStringLiteral("d1-s2"));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->templateId, QStringLiteral("slide_template_9"));
    ASSERT_TRUE(target->selectedSlide());
    EXPECT_EQ(target->selectedSlide()->id, QStringLiteral("d1-s2"));
    // An unknown slide id still yields a target, only without a selected slide.
    EXPECT_FALSE(templateTargetFor(open, QStringLiteral("elsewhere"))->selectedSlide());
}

TEST(TemplateBin, FilterAndWords)
{
    const QList<slides::SlideDeck> kept{deck("a", "Lower Third", 1), deck("b", "Title", 1), deck("c", "THIRD act", 0)};
    const auto names = [](const QList<slides::SlideDeck> &decks) {
        QStringList out;
        for (const auto &d : decks)
            out << d.name;
        return out;
    };
    // A blank query keeps every template in order. The query is matched after trimming and without
    // regard to case, so " third " finds both "Lower Third" and "THIRD act".
    EXPECT_EQ(names(filterTemplates(kept, QStringLiteral("   "))), names(kept));
    EXPECT_EQ(names(filterTemplates(kept, QStringLiteral(" third "))), (QStringList{"Lower Third", "THIRD act"}));
    EXPECT_TRUE(filterTemplates(kept, QStringLiteral("zzz")).isEmpty());

    // The tooltip asks for a slide to be selected first when none is selected.
    EXPECT_EQ(templateTileTooltip(QStringLiteral("Title"), false),
              QStringLiteral("Title · select a slide, then double-click to apply"));
    EXPECT_EQ(templateTileTooltip(QStringLiteral("Title"), true),
              QStringLiteral("Title · double-click to apply to the selected slide"));
    EXPECT_EQ(templateAccessibleLabel(QStringLiteral("Title"), true),
              QStringLiteral("Title, slide template, used by this presentation"));
}

// "Apply to selected slide" is enabled only while a slide is selected. The apply-all entry counts
// the slides, calls a single one "the slide" and is disabled for an empty deck. There are nine
// entries in all: the fourth is a divider without an action and the last a dangerous remove.
TEST(TemplateBin, MenuFollowsTheTarget)
{
    const struct {
        int slides;
        std::optional<QString> selected;
        const char *applyAll;
        bool applyAllEnabled;
        bool applyEnabled;
    } cases[] = {
        {0, std::nullopt, "Apply to all 0 slides", false, false},
        {1, std::nullopt, "Apply to the slide", true, false},
        {3, QStringLiteral("d-s2"), "Apply to all 3 slides", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.applyAll);
        const auto target = templateTargetFor(deck(QStringLiteral("d"), "D", c.slides), c.selected);
        ASSERT_TRUE(target);
        const QList<TemplateMenuItem> items = templateMenuItems(*target);
        ASSERT_EQ(items.size(), 9);
        EXPECT_EQ(items[0].label, QStringLiteral("Apply to selected slide"));
        EXPECT_EQ(items[0].enabled, c.applyEnabled);
        EXPECT_EQ(items[1].label, QString::fromUtf8(c.applyAll));
        EXPECT_EQ(items[1].enabled, c.applyAllEnabled);
        EXPECT_FALSE(items[3].action) << "divider";
        EXPECT_EQ(items[8].action, TemplateAction::remove);
        EXPECT_TRUE(items[8].danger);
    }
}

class TemplateList : public tavix::test::DatabaseTest {};

TEST_F(TemplateList, WritesOnlyItsKeyAndReadsTextEntries)
{
    // The key combines the setting name with the workspace id, so "ws2" below reads a different
    // row.
    const QString key =
        core::TavixDatabase::workspaceSettingKey(QStringLiteral("presentation.settings"), QStringLiteral("ws1"));
    // Other settings of the document survive; entries that are not text are skipped.
    await(db->setRawAppSetting(key, QStringLiteral(R"({"defaultTransitionType":"fade","includeSystemFonts":true,)"
                                                   R"("slideTemplateDeckIds":["a",3,"b"]})")));
    // The list calls this function for the current workspace.
    SettingsSlideTemplateList list(db.get(), [] { return std::optional<QString>(QStringLiteral("ws1")); });
    // Entries that are not strings, such as 3, are dropped when reading.
    EXPECT_EQ(await(list.templateDeckIds()), (QStringList{"a", "b"}));

    // Writing replaces only the template list inside the stored object; the transition and font
    // settings are kept.
    await(list.setTemplateDeckIds({QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(await(list.templateDeckIds()), (QStringList{"b", "c"}));
    const auto stored = await(db->getRawAppSetting(key));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains(QStringLiteral(R"("defaultTransitionType":"fade")"))) << stored->toStdString();
    EXPECT_TRUE(stored->contains(QStringLiteral(R"("includeSystemFonts":true)")));

    // Another library's list is its own.
    SettingsSlideTemplateList other(db.get(), [] { return std::optional<QString>(QStringLiteral("ws2")); });
    EXPECT_TRUE(await(other.templateDeckIds()).isEmpty());

    // A document that is not an object is replaced by one with the list.
    await(db->setRawAppSetting(key, QStringLiteral("[1,2]")));
    // A stored array reads as no templates, and the next write replaces it with an object holding
    // the list.
    EXPECT_TRUE(await(list.templateDeckIds()).isEmpty());
    await(list.setTemplateDeckIds({QStringLiteral("z")}));
    EXPECT_EQ(await(list.templateDeckIds()), (QStringList{"z"}));
    // Text that is not JSON also reads as no templates.
    EXPECT_TRUE(SettingsSlideTemplateList::idsOf(QStringLiteral("not json")).isEmpty());
}

} // namespace
} // namespace tavix::shell
