// What the palette finds: the query language, ranking and caps over the real
// catalogue and keymap, and the rows each source makes.
#include "catalogue_commands.h"
#include "commands/command_catalogue.h"
#include "commands/palette_model.h"
#include "commands/shortcuts_service.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;
using core::ShortcutPlatform;
using core::ShortcutScope;

namespace {

using tavix::test::catalogueCommands;

// The catalogue's keymap with Toggle Side Bar moved to Ctrl+Alt+Y by the user.
ShortcutsService keymap()
{
    // The moved binding is for Windows, global scope and no context. keystrokeFromSerialized reads
    // the lowercase "ctrl+alt+y" form, which the action row later shows verbatim as its keysText.
    const ShortcutBinding moved{ShortcutPlatform::windows, keystrokeFromSerialized(QStringLiteral("ctrl+alt+y")),
                                ShortcutScope::global, std::nullopt};
    // upsert returns a new override set and leaves the empty one unchanged. Its entry, keyed by
    // command id and platform, gives Toggle Side Bar the single moved binding, which is why the
    // is:custom and key:ctrl+alt cases find that command.
    const KeyboardShortcutOverrides user = KeyboardShortcutOverrides{}.upsert(
        {QStringLiteral("layout.toggleSideBar"), ShortcutPlatform::windows, {moved}});
    // The keymap is built for Windows, the same platform as the override entry, and the same
    // override set is passed in two argument positions.
    return ShortcutsService(catalogueCommands(), user, ShortcutPlatform::windows, {}, user);
}

// Every presentation sits in one library with id "lib" and name "Songs". The source test expects
// the row id "presentation-lib-<id>" and expects the library name in both the subtitle and the
// search text. The type defaults to song.
PalettePresentation presentation(const QString &id, const QString &title,
                                 core::PresentationType type = core::PresentationType::song)
{
    core::ContentPresentation p;
    p.id = id;
    p.title = title;
    p.type = type;
    return {core::ContentLibrary{QStringLiteral("lib"), QStringLiteral("Songs"), {}, {}}, p};
}

// Every media item gets 1920×1080, so its row subtitle shows a size unless a test resets widthPx,
// as the unsized Logo below does.
core::MediaItemRecord media(const char *key, core::MediaItemType type, const char *name)
{
    core::MediaItemRecord m;
    m.mediaKey = QString::fromLatin1(key);
    m.type = type;
    m.displayName = QString::fromLatin1(name);
    m.widthPx = 1920;
    m.heightPx = 1080;
    return m;
}

// Returns the titles of the first group with that kind, in result order. A missing group gives an
// empty list, which is why every case also compares groupsOf.
QStringList titles(const QList<PaletteGroupRows> &groups, PaletteGroup group)
{
    for (const PaletteGroupRows &g : groups)
        if (g.group == group) {
            QStringList out;
            for (const PaletteResult &r : g.results)
                out << r.title;
            return out;
        }
    return {};
}

// Gives the group kinds in the order returned, so a comparison against a whole expected list fails
// on a missing, extra or reordered group.
QList<PaletteGroup> groupsOf(const QList<PaletteGroupRows> &groups)
{
    QList<PaletteGroup> out;
    for (const PaletteGroupRows &g : groups)
        out << g.group;
    return out;
}

// Members are initialised in declaration order, so shortcuts must stay declared before actions,
// which is built from it.
struct Library {
    ShortcutsService shortcuts = keymap();
    QList<PaletteResult> actions = paletteActionResults(shortcuts);
    QList<PaletteResult> presentations;
    QList<core::MediaItemRecord> mediaItems;

    Library()
    {
        // Eight presentations in source order. p4 has a blank title and p5 is an announcement, and
        // p3, p6, p7 and p8 all start with "Song", so ties in the ranking show up as source order.
        for (const PalettePresentation &p :
             {presentation("p1", "Amazing Grace"), presentation("p2", "Morning Song"),
              presentation("p3", "Songs of Praise"), presentation("p4", "   "),
              presentation("p5", "Welcome", core::PresentationType::announcement), presentation("p6", "Song Six"),
              presentation("p7", "Song Seven"), presentation("p8", "Song Eight")})
            presentations << palettePresentationResult(p.library, p.presentation);
        // There is one video, one audio and one image item, and all three names contain "Grace".
        // The quick open case expects the audio item to be left out.
        mediaItems = {media("v1", core::MediaItemType::video, "Grace loop"),
                      media("a1", core::MediaItemType::audio, "Grace hymn"),
                      media("i1", core::MediaItemType::image, "Grace still")};
    }

    // The inputs hold pointers to this Library's lists, not copies, so the Library must still
    // exist while paletteGroupsFor runs.
    QList<PaletteGroupRows> groups(PaletteMode mode, const char *query) const
    {
        PaletteInputs in;
        in.mode = mode;
        in.query = QString::fromUtf8(query);
        in.actions = &actions;
        in.presentations = &presentations;
        // The media search finds the Grace items only.
        if (in.query.contains(QLatin1String("grace")))
            in.media = &mediaItems;
        return paletteGroupsFor(in);
    }
};

// Each case gives a mode, a query, the exact list of groups expected in order, and an optional
// extra check. An empty group list means nothing is shown at all.
TEST(PaletteQuery, TokensFiltersAndRanking)
{
    const Library lib;
    struct Case {
        const char *name;
        PaletteMode mode;
        const char *query;
        QList<PaletteGroup> groups;
        std::function<void(const QList<PaletteGroupRows> &)> check;
    };
    const auto P = PaletteMode::commandPalette;
    const auto Q = PaletteMode::quickOpen;
    using G = PaletteGroup;
    const QList<Case> cases{
        {"empty palette: every action but the modal ones and the palette itself, five presentations",
         P,
         "  ",
         {G::actions, G::presentations},
         [&](const auto &g) {
             // The expected count comes from the catalogue itself: every command outside the
             // "Modal" category, minus the palette's own show command. No cap applies while the
             // query is blank.
             const qsizetype expected = std::count_if(
                 lib.shortcuts.commands().begin(), lib.shortcuts.commands().end(),
                 [](const CommandDefinition &c) { return c.category != "Modal" && c.id != "commandPalette.show"; });
             // g[0] is the actions group, because the group list was already checked to be actions
             // then presentations.
             EXPECT_EQ(g[0].results.size(), expected);
             EXPECT_FALSE(titles(g, G::actions).contains("Show Command Palette"));
             // Eight presentations exist but only five are listed, the same cap of five that the
             // ranking test below runs into.
             EXPECT_EQ(titles(g, G::presentations).size(), 5);
         }},
        {"one word caps actions at six and ranks titles that start with it first",
         P,
         "song",
         {G::actions, G::presentations},
         [](const auto &g) {
             // Every row's search text holds the library name "songs", so all eight match. Titles
             // starting with the word come first in source order (p3, p6, p7, p8), Morning Song
             // comes next, and the cap of five drops the rest.
             EXPECT_EQ(titles(g, G::presentations),
                       (QStringList{"Songs of Praise", "Song Six", "Song Seven", "Song Eight", "Morning Song"}));
         }},
        {"a word that is everywhere caps actions at six",
         P,
         "e",
         {G::actions, G::presentations, G::setup},
         [](const auto &g) {
             // A single letter reaches the Setup rows as well. The blank query above shows no
             // Setup group, but this one shows four Setup rows.
             EXPECT_EQ(titles(g, G::actions).size(), 6);
             EXPECT_EQ(titles(g, G::setup).size(), 4);
         }},
        {"key: keeps commands whose key labels contain the needle",
         P,
         "key:ctrl+alt",
         {G::actions},
         [](const auto &g) {
             // Only three commands have key labels containing "ctrl+alt". Toggle Side Bar is among
             // them only because of the user's moved binding.
             EXPECT_EQ(titles(g, G::actions),
                       (QStringList{"Toggle Side Bar", "Toggle Keyboard Shortcuts Page", "Toggle Booth Mode"}));
         }},
        {"key: alone matches nothing", P, "key:", {}, {}},
        {"is:custom and a ranking word after it",
         P,
         "is:custom side",
         {G::actions},
         [](const auto &g) { EXPECT_EQ(titles(g, G::actions), QStringList{"Toggle Side Bar"}); }},
        {"is:unassigned keeps commands without keys",
         P,
         "is:unassigned lower",
         {G::actions},
         [](const auto &g) { EXPECT_EQ(titles(g, G::actions), QStringList{"Focus Panel"}); }},
        {"is:assigned and is:default",
         P,
         "is:assigned is:default black",
         {G::actions},
         [](const auto &g) { EXPECT_EQ(titles(g, G::actions), QStringList{"Toggle Black"}); }},
        {"an unknown is: word is a plain word", P, "is:nothing", {}, {}},
        {"a blank title reads Untitled item and is found by it",
         P,
         "untitled",
         {G::presentations},
         [](const auto &g) { EXPECT_EQ(titles(g, G::presentations), QStringList{"Untitled item"}); }},
        {"quick open with a reference: one scripture row, no actions or Setup",
         Q,
         "john 3:16",
         {G::scripture},
         [](const auto &g) { EXPECT_EQ(titles(g, G::scripture), QStringList{"John 3:16"}); }},
        {"quick open lists visual media only",
         Q,
         "grace",
         {G::presentations, G::media},
         [](const auto &g) {
             // Grace hymn is audio and is not listed. The other two keep the source order of
             // mediaItems. The presentations group is here because Amazing Grace matches.
             EXPECT_EQ(titles(g, G::media), (QStringList{"Grace loop", "Grace still"}));
         }},
        {"the palette never lists media", P, "grace", {G::presentations}, {}},
        {"500 typed characters match nothing and do not fail", P, nullptr, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A null query in a case stands for this 500-character string, which a const char* table
        // entry cannot hold inline.
        const QByteArray longQuery(500, 'x');
        const auto g = lib.groups(c.mode, c.query ? c.query : longQuery.constData());
        // The group list is always compared first, and check runs only when a case sets one.
        EXPECT_EQ(groupsOf(g), c.groups);
        if (c.check)
            c.check(g);
    }
}

TEST(PaletteQuery, EqualRanksKeepSourceOrderAndCapsApplyAfterRanking)
{
    QList<PaletteResult> results;
    // Six titles start with "b", "a b" contains it only as a later word, and "c" never matches.
    for (const char *title : {"b one", "a b", "b two", "c", "b three", "b four", "b five", "b six"}) {
        PaletteResult r;
        r.group = PaletteGroup::presentations;
        r.title = QString::fromLatin1(title);
        r.searchText = r.title;
        results << r;
    }
    // The upper-case "B" still matches the lower-case titles. The six titles starting with "b"
    // outrank "a b", equal ranks keep source order, and the cap of five applies after ranking, so
    // "b six" and "a b" are cut even though "a b" is second in the source.
    const auto g = groupPaletteResults(results, QStringLiteral("B"), {});
    EXPECT_EQ(titles(g, PaletteGroup::presentations), (QStringList{"b one", "b two", "b three", "b four", "b five"}));
    // Naming presentations in the third argument lifts that group's cap, so all seven matches
    // appear and "a b" ranks last.
    const auto all = groupPaletteResults(results, QStringLiteral("b"), {PaletteGroup::presentations});
    EXPECT_EQ(titles(all, PaletteGroup::presentations).size(), 7);
    EXPECT_EQ(titles(all, PaletteGroup::presentations).last(), "a b");
}

TEST(PaletteSources, RowsOfEachSource)
{
    const ShortcutsService shortcuts = keymap();
    const QList<PaletteResult> actions = paletteActionResults(shortcuts);
    // Looks up the row whose id is "command-" plus the command id. The result is dereferenced
    // directly, so the id must be in the catalogue.
    const auto action = [&](const QString &id) {
        return *std::find_if(actions.begin(), actions.end(),
                             [&](const PaletteResult &r) { return r.id == "command-" + id; });
    };
    const PaletteResult sideBar = action("layout.toggleSideBar");
    EXPECT_EQ(sideBar.keys, QStringList{"Ctrl+Alt+Y"});
    // keys holds the display form, while keysText holds the lowercase serialized form that the
    // key: filter searches.
    EXPECT_EQ(sideBar.keysText, "ctrl+alt+y");
    EXPECT_EQ(sideBar.assignment, PaletteAssignment::custom);
    // The search text is lowercase and joins the title, the description, the category, the command
    // id and keysText, in that order.
    EXPECT_EQ(sideBar.searchText,
              "toggle side bar show or hide the main left side bar. view layout.togglesidebar ctrl+alt+y");
    // Default keys keep their catalogue order when there is more than one.
    EXPECT_EQ(action("presentation.nextSlide").keys, (QStringList{"Right", "Page Down"}));
    EXPECT_EQ(action("layout.focusPanel").assignment, PaletteAssignment::unassigned);

    // The title is padded on purpose: the search text below shows it trimmed.
    const PalettePresentation p = presentation("p1", " Amazing Grace ");
    const PaletteResult row = palettePresentationResult(p.library, p.presentation);
    EXPECT_EQ(row.id, "presentation-lib-p1");
    // The subtitle joins the type label and the library name with a middle dot.
    EXPECT_EQ(row.subtitle, "Song · Songs");
    EXPECT_EQ(row.searchText, "amazing grace songs");

    // A blank query and a plain word both give no scripture row. A reference such as "john 3:16"
    // gives one.
    EXPECT_FALSE(scripturePaletteResult("   "));
    EXPECT_FALSE(scripturePaletteResult("grace"));

    core::MediaItemRecord unsized = media("i2", core::MediaItemType::image, "Logo");
    unsized.widthPx.reset();
    // With widthPx reset, the size part of the subtitle is dropped and only the type label
    // remains.
    EXPECT_EQ(paletteMediaResult(unsized, "lo").subtitle, "Image");
    EXPECT_EQ(paletteMediaResult(media("v1", core::MediaItemType::video, "Loop"), "lo").subtitle, "Video · 1920×1080");

    const QList<PaletteResult> setup = paletteSetupResults();
    // There are exactly twelve Setup rows, and index 5 must be Keyboard Shortcuts.
    // paletteSetupSection maps that row's id back to its section, and gives nothing for
    // "setup-account".
    ASSERT_EQ(setup.size(), 12);
    EXPECT_EQ(setup[5].id, "setup-keyboardShortcuts");
    EXPECT_EQ(setup[5].title, "Setup › Keyboard Shortcuts");
    EXPECT_EQ(paletteSetupSection(setup[5].id), settings::SettingsSection::keyboardShortcuts);
    EXPECT_FALSE(paletteSetupSection("setup-account"));
}

} // namespace
