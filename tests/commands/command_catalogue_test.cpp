/*
 * Tests the command catalogue through CatalogueFixture. One test checks the registered count,
 * order, default keys and safety levels. Another runs a table of single commands, each on a fresh
 * fixture. A third toggles black three times on a live slide. Table cases follow a given, command,
 * expected, then pattern, and each Result is compared whole, so status and message text must match
 * word for word.
 */
#include "catalogue_fixture.h"

#include "commands/shortcut_model.h"

using namespace tavix;
using namespace tavix::commands;
using namespace tavix::commands::test;
using core::ActivityId;
using Result = core::CommandExecutionResult;
using live::PresentationOutputChannel;
using settings::SettingsSection;

namespace {

// Success with no message; comparing against it also requires that the handler attached no
// message.
const Result executed = Result::executed();

// Success carrying a message, which must match the handler's text exactly.
Result executedWith(const char *message)
{
    return Result::executed(QString::fromUtf8(message));
}

// Blocked result with a message; the exact text is part of what each case checks.
Result blocked(const char *message)
{
    return Result::blocked(QString::fromUtf8(message));
}

TEST(CommandCatalogue, ListsTheCommandsInOrderWithTheirKeys)
{
    CatalogueFixture f;
    // The service keeps the registry's list in registration order, which the index checks below
    // rely on.
    const QList<core::CommandDefinition> &commands = f.service->commands();
    // Forty-nine commands in all. Index 22 pins a point mid-list, so an insertion or reorder
    // before it fails here as well as at the ends.
    ASSERT_EQ(commands.size(), 49);
    EXPECT_EQ(commands.first().id, "commandPalette.show");
    EXPECT_EQ(commands[22].id, "show.selectPreviousCue");
    EXPECT_EQ(commands.last().id, "view.toggleBoothMode");

    // Default keys of the Linux (Ctrl) keymap, serialised, in binding order.
    const struct {
        const char *id;
        QStringList keys;
        core::CommandSafetyLevel safety;
    } cases[] = {
        {"commandPalette.show", {"ctrl+shift+k"}, core::CommandSafetyLevel::safe},
        {"layout.toggleInspector", {"ctrl+\\"}, core::CommandSafetyLevel::safe},
        {"presentation.nextSlide", {"arrowright", "pagedown"}, core::CommandSafetyLevel::safe},
        {"presentation.goLive", {"ctrl+l"}, core::CommandSafetyLevel::liveImpact},
        {"presentation.clearLive", {"ctrl+shift+backspace"}, core::CommandSafetyLevel::guarded},
        {"presentation.toggleBlack", {"b"}, core::CommandSafetyLevel::liveImpact},
        {"modal.close", {"escape", "escape"}, core::CommandSafetyLevel::safe},
        {"scripture.goLive", {}, core::CommandSafetyLevel::liveImpact},
        {"view.toggleBoothMode", {"ctrl+alt+b"}, core::CommandSafetyLevel::safe},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // A missing id ends the whole test here, since ASSERT returns from the test body.
        const auto command = f.service->command(c.id);
        ASSERT_TRUE(command);
        QStringList keys;
        // Keeps only the bindings whose platform is windows, serialised in the order they were
        // bound. An empty list means no binding for that platform, as with scripture.goLive.
        for (const auto &b : command->defaultBindings)
            if (b.platform == core::ShortcutPlatform::windows)
                keys << serializedKeystroke(b.keystroke);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(command->safetyLevel, c.safety);
    }
    // The two escape bindings differ: the second applies only in the modal scope, for the context
    // modal.quickOpen.
    const auto close = *f.service->command("modal.close");
    EXPECT_EQ(close.defaultBindings[1].scope, core::ShortcutScope::modal);
    EXPECT_EQ(close.defaultBindings[1].contextId, "modal.quickOpen");
    // The title ends in a single ellipsis character rather than three dots, and the comparison is
    // exact.
    EXPECT_EQ(f.service->command("import.propresenter")->title, "Import from ProPresenter…");
}

// Each case: the state before, the command and its arguments, the result, and
// what must hold afterwards.
struct Case {
    const char *name;
    // May be empty; the loop skips an empty given or then.
    std::function<void(CatalogueFixture &)> given;
    const char *command;
    Result expected;
    std::function<void(CatalogueFixture &)> then;
    // Passed to the command as its arguments. It is empty in most cases, so it sits last with a
    // default.
    QVariantMap arguments = {};
};

// Deck deck-1 with slides s1, s2 and s3 at orders 0, 1 and 2. With no slotList set, FakeTransport
// turns this into one slot per slide.
slides::SlideDeck threeSlides()
{
    slides::SlideDeck deck;
    deck.id = QStringLiteral("deck-1");
    deck.slides = {slide("s1", 0), slide("s2", 1), slide("s3", 2)};
    return deck;
}

TEST(CommandCatalogue, HandlersAgainstTheirCollaborators)
{
    // Each case starts from a fresh fixture, so no state leaks between cases. The workspace cases
    // show cycling that wraps: previous from Show reaches Settings, next from Settings reaches
    // tavix, and Account is treated as Show in both directions.
    const Case cases[] = {
        {"an id nobody registered", {}, "presentation.doesNotExist", Result::notFound(), {}},
        {"modal.close with no modal open", {}, "modal.close", blocked("No modal is open."), {}},
        {"modal.close closes the palette when nothing handles cancel", [](auto &f) { f.layout.showCommandPalette(); },
         "modal.close", executed, [](auto &f) { EXPECT_EQ(f.layout.state().overlay, core::OverlayType::none); }},
        {"modal.cancel leaves the overlay to a cancel action that acted",
         [](auto &f) {
             f.layout.showQuickOpen();
             // Registers a Quick Open cancel callback that returns true. Since it reports having
             // acted, modal.cancel succeeds but leaves the Quick Open overlay in place.
             f.modalActions.registerCallback(
                 "modal.quickOpen", std::make_shared<ModalActionBinding>(ModalActionBinding{{}, [] { return true; }}));
         },
         "modal.cancel", executed, [](auto &f) { EXPECT_EQ(f.layout.state().overlay, core::OverlayType::quickOpen); }},
        {"modal.confirm without a confirm action",
         [](auto &f) { f.layout.showCommandPalette(); },
         "modal.confirm",
         blocked("No confirm action is available for this modal."),
         {}},
        {"search.focus in Show opens Quick Open",
         {},
         "search.focus",
         executedWith("Opened Quick Open because no workspace search is active."),
         [](auto &f) { EXPECT_EQ(f.layout.state().overlay, core::OverlayType::quickOpen); }},
        {"search.focus in Media reaches the registered field",
         [](auto &f) {
             f.layout.selectActivity(ActivityId::media);
             // A Media search field whose focus callback returns true, so search.focus uses it
             // instead of opening Quick Open as in the Show case.
             f.workspaceSearch.registerCallback(ActivityId::media,
                                                std::make_shared<WorkspaceSearchFocus>([] { return true; }));
         },
         "search.focus", executed, [](auto &f) { EXPECT_EQ(f.layout.state().overlay, core::OverlayType::none); }},
        {"layout.toggleInspector outside Show and Scripture",
         [](auto &f) { f.layout.selectActivity(ActivityId::media); }, "layout.toggleInspector",
         blocked("The inspector is on Show and Scripture."),
         [](auto &f) { EXPECT_TRUE(f.layout.state().isRightBarVisible); }},
        {"layout.toggleInspector in Show",
         {},
         "layout.toggleInspector",
         executed,
         [](auto &f) { EXPECT_FALSE(f.layout.state().isRightBarVisible); }},
        {"layout.focusWorkspace without a focus region records the panel",
         {},
         "layout.focusWorkspace",
         executed,
         [](auto &f) { EXPECT_EQ(f.shortcutContext.state().focusedPanelId, "panel.shell.centerWorkspace"); }},
        {"layout.focusSideBar with a region moves focus there",
         [](auto &f) {
             f.layout.toggleSideBar();
             // With a focus callback for the left sidebar, the command calls it once and leaves
             // focusedPanelId unset. The previous case, with no callback, instead records the
             // centre workspace panel.
             f.panelFocus.registerCallback("panel.shell.leftSidebar",
                                           std::make_shared<PanelFocusAction>([&f] { ++f.focusRequests; }));
         },
         "layout.focusSideBar", executed,
         [](auto &f) {
             EXPECT_TRUE(f.layout.state().isSideBarVisible);
             EXPECT_EQ(f.focusRequests, 1);
             EXPECT_EQ(f.shortcutContext.state().focusedPanelId, std::nullopt);
         }},
        {"workspace.previous from Show",
         {},
         "workspace.previous",
         executed,
         [](auto &f) { EXPECT_EQ(f.layout.state().selectedActivity, ActivityId::settings); }},
        {"workspace.next from Settings", [](auto &f) { f.layout.selectActivity(ActivityId::settings); },
         "workspace.next", executed, [](auto &f) { EXPECT_EQ(f.layout.state().selectedActivity, ActivityId::tavix); }},
        {"workspace.next from Account counts as from Show",
         [](auto &f) { f.layout.selectActivity(ActivityId::account); }, "workspace.next", executed,
         [](auto &f) { EXPECT_EQ(f.layout.state().selectedActivity, ActivityId::scripture); }},
        {"workspace.previous from Account", [](auto &f) { f.layout.selectActivity(ActivityId::account); },
         "workspace.previous", executed,
         [](auto &f) { EXPECT_EQ(f.layout.state().selectedActivity, ActivityId::settings); }},
        {"activity.switchMedia",
         {},
         "activity.switchMedia",
         executed,
         [](auto &f) { EXPECT_EQ(f.layout.state().selectedActivity, ActivityId::media); }},
        {"settings.openKeyboardShortcutsPage with a blank command id",
         [](auto &f) { f.layout.showCommandPalette(); },
         "settings.openKeyboardShortcutsPage",
         executed,
         [](auto &f) {
             // The palette that was open beforehand is closed. A commandId of one space focuses no
             // command, while the next case shows that a non-blank id is passed on with its
             // leading space kept.
             EXPECT_EQ(f.layout.state().selectedActivity, ActivityId::settings);
             EXPECT_EQ(f.settingsSection, SettingsSection::keyboardShortcuts);
             EXPECT_EQ(f.focusedShortcutCommand, std::nullopt);
             EXPECT_EQ(f.layout.state().overlay, core::OverlayType::none);
         },
         {{"commandId", " "}}},
        {"settings.openKeyboardShortcutsPage focuses the command, untrimmed",
         {},
         "settings.openKeyboardShortcutsPage",
         executed,
         [](auto &f) { EXPECT_EQ(f.focusedShortcutCommand, " presentation.goLive"); },
         {{"commandId", " presentation.goLive"}}},
        {"settings.toggleKeyboardShortcutsPage leaves the open page",
         [](auto &f) {
             // Starts on the shortcuts page itself, so the toggle moves away to the tavix activity
             // instead of opening the page.
             f.layout.selectActivity(ActivityId::settings);
             f.settingsSection = SettingsSection::keyboardShortcuts;
         },
         "settings.toggleKeyboardShortcutsPage", executed,
         [](auto &f) { EXPECT_EQ(f.layout.state().selectedActivity, ActivityId::tavix); }},
        {"show.selectNextCue without a deck",
         [](auto &f) { f.transport.deck.reset(); },
         "show.selectNextCue",
         blocked("Open a presentation before selecting cues."),
         {}},
        {"show.selectNextCue steps to the next slot",
         [](auto &f) {
             // Selects s1 with slot key s1, the first of the three one-slide slots, so the next
             // slot is s2.
             f.transport.deck = threeSlides();
             f.runtime.selectSlide("s1", QStringLiteral("s1"));
         },
         "show.selectNextCue", executed,
         [](auto &f) {
             EXPECT_EQ(f.runtime.state().selectedSlideId, "s2");
             EXPECT_EQ(f.runtime.state().previewSlideId, std::nullopt); // preview untouched
         }},
        {"show.selectNextCue stays on the last slot",
         [](auto &f) {
             // On s3, the last slot, the step has nowhere to go, yet it still reports success and
             // keeps s3.
             f.transport.deck = threeSlides();
             f.runtime.selectSlide("s3", QStringLiteral("s3"));
         },
         "show.selectNextCue", executed, [](auto &f) { EXPECT_EQ(f.runtime.state().selectedSlideId, "s3"); }},
        {"show.selectPreviousCue with no slots takes the first slide",
         [](auto &f) {
             // Slides are listed out of order with an explicit empty slot list. The command picks
             // early, order 1, over late, order 5, even though early is listed second, and it sets
             // no slot key.
             slides::SlideDeck deck = threeSlides();
             deck.slides = {slide("late", 5), slide("early", 1)};
             f.transport.deck = deck;
             f.transport.slotList = QList<songs::SongSlot>{};
         },
         "show.selectPreviousCue", executed,
         [](auto &f) {
             EXPECT_EQ(f.runtime.state().selectedSlideId, "early");
             EXPECT_EQ(f.runtime.state().selectedSlotKey, std::nullopt);
         }},
        {"show.previewSelectedCue without a selection",
         {},
         "show.previewSelectedCue",
         blocked("Select a cue before sending Preview."),
         [](auto &f) { EXPECT_TRUE(f.transport.calls.isEmpty()); }},
        {"presentation.nextSlide without an open deck",
         {},
         "presentation.nextSlide",
         blocked("Open a presentation before stepping slides."),
         {}},
        {"presentation.nextSlide with an open deck",
         [](auto &f) {
             // Opening a presentation through the workflow is what lets the step reach the
             // transport here; the transport deck itself stays unset.
             live::PresentationRef ref;
             ref.id = "p1";
             ref.deckId = "deck-1";
             ref.kind = live::PresentationKind::presentation;
             f.workflow.openPresentation(ref);
         },
         "presentation.nextSlide", executed, [](auto &f) { EXPECT_EQ(f.transport.calls, QStringList{"next"}); }},
        {"presentation.goLive with nothing staged",
         {},
         "presentation.goLive",
         blocked("Preview or select a slide before going live."),
         {}},
        {"presentation.goLive with a selection", [](auto &f) { f.runtime.selectSlide("s1", std::nullopt); },
         "presentation.goLive", executed, [](auto &f) { EXPECT_EQ(f.transport.calls, QStringList{"goLive"}); }},
        {"presentation.retriggerLive with nothing live",
         {},
         "presentation.retriggerLive",
         blocked("No live cue is active."),
         {}},
        {"presentation.clearLive with the selected output clear",
         [](auto &f) {
             // The audience is live but the stage output is selected, so clearLive finds the
             // selected output already clear and leaves the audience scene up.
             f.goLiveWith("s1");
             f.runtime.selectOutputChannel(PresentationOutputChannel::stage);
         },
         "presentation.clearLive", blocked("The selected output is already clear."),
         [](auto &f) {
             EXPECT_TRUE(f.transport.calls.isEmpty());
             EXPECT_TRUE(f.runtime.state().activeAudienceScene());
         }},
        {"presentation.clearSlide clears the audience while the stage is selected",
         [](auto &f) {
             // Same setup as the previous case, but clearSlide clears the audience even though the
             // stage is selected, logged as clearLive:audience.
             f.goLiveWith("s1");
             f.runtime.selectOutputChannel(PresentationOutputChannel::stage);
         },
         "presentation.clearSlide", executed,
         [](auto &f) {
             EXPECT_EQ(f.transport.calls, QStringList{"clearLive:audience"});
             EXPECT_FALSE(f.runtime.state().activeAudienceScene());
         }},
        {"presentation.clearAll through the shell",
         {},
         "presentation.clearAll",
         executed,
         [](auto &f) { EXPECT_EQ(f.shell.calls, QStringList{"clearAll"}); }},
        {"presentation.clearAll without a shell",
         [](auto &f) { f.withShell = false; },
         "presentation.clearAll",
         blocked("Not available in this version."),
         {}},
        {"presentation.clearMessages empties the message layer",
         [](auto &f) { f.layers.showMessage("Welcome", live::AudienceMessageStylePreset::standard); },
         "presentation.clearMessages", executed, [](auto &f) { EXPECT_FALSE(f.layers.state().message); }},
        {"presentation.toggleBlack on a black frame sent without a stash",
         [](auto &f) {
             // A black-named frame is set directly rather than through sendBlackFrame, so no slide
             // is kept to return to. Toggling black then just clears the audience.
             f.runtime.setLiveFrame(frame("black_9"), QStringLiteral("black_9"), std::nullopt, std::nullopt);
         },
         "presentation.toggleBlack", executedWith("Cleared black frame."),
         [](auto &f) { EXPECT_EQ(f.transport.calls, QStringList{"clearLive:audience"}); }},
        {"presentation.toggleLogo with the stage selected, even with a logo",
         [](auto &f) {
             // An image is available, yet selecting the stage channel alone blocks logo hold, and
             // no media goes up.
             f.media.recent = {mediaItem(1, core::MediaItemType::image, "Logo")};
             f.runtime.selectOutputChannel(PresentationOutputChannel::stage);
         },
         "presentation.toggleLogo", blocked("Select the Audience output before toggling logo hold."),
         [](auto &f) { EXPECT_FALSE(f.layers.state().media); }},
        {"presentation.toggleLogo without a picture",
         [](auto &f) { f.media.recent = {mediaItem(2, core::MediaItemType::video, "Walk-in")}; },
         "presentation.toggleLogo",
         blocked("Import an image into Media before using logo hold."),
         {}},
        {"presentation.toggleLogo puts the first picture up",
         [](auto &f) {
             // A video comes first, then two images. Logo hold uses the first image, id 3, passing
             // over the video and ignoring the later image.
             f.media.recent = {mediaItem(2, core::MediaItemType::video, "Walk-in"),
                               mediaItem(3, core::MediaItemType::image, "Logo"),
                               mediaItem(4, core::MediaItemType::image, "Other")};
         },
         "presentation.toggleLogo", executedWith("Sent logo hold to audience output."),
         [](auto &f) { EXPECT_EQ(f.layers.state().media->mediaItemId, 3); }},
        {"presentation.toggleLogo takes the logo down again",
         [](auto &f) {
             // The logo is already on the audience media layer, so the same command takes it down.
             f.media.recent = {mediaItem(3, core::MediaItemType::image, "Logo")};
             f.layers.sendMediaItem(f.media.recent.first());
         },
         "presentation.toggleLogo", executedWith("Cleared logo hold."),
         [](auto &f) { EXPECT_FALSE(f.layers.state().media); }},
        {"scripture.preview without a resolved passage", [](auto &f) { f.scripture.resolved = false; },
         "scripture.preview", blocked("Resolve a scripture passage first."),
         [](auto &f) { EXPECT_TRUE(f.scripture.ran.isEmpty()); }},
        {"scripture.goLive without the scripture workspace",
         [](auto &f) { f.withScripture = false; },
         "scripture.goLive",
         blocked("Resolve a scripture passage first."),
         {}},
        {"scripture.goLive failing without a message",
         [](auto &f) {
             // A failing outcome with no message, which the command reports as blocked with a
             // generic text.
             f.scripture.outcome = {true, std::nullopt};
         },
         "scripture.goLive",
         blocked("Scripture go live failed."),
         {}},
        {"scripture.createSlides passes its message on",
         [](auto &f) {
             // A succeeding outcome with a message; createSlides reports that message as its own
             // success text.
             f.scripture.outcome = {false, QStringLiteral("Created John 3:16.")};
         },
         "scripture.createSlides", executedWith("Created John 3:16."),
         [](auto &f) { EXPECT_EQ(f.scripture.ran, QList<ScriptureCommand>{ScriptureCommand::createSlides}); }},
        {"import.propresenter while an import runs opens Setup all the same",
         [](auto &f) {
             // A running import blocks a new pick. The command still closes the palette and opens
             // the data section of Settings.
             f.import.busy = true;
             f.layout.showCommandPalette();
         },
         "import.propresenter", blocked("A ProPresenter import is already running."),
         [](auto &f) {
             EXPECT_EQ(f.layout.state().selectedActivity, ActivityId::settings);
             EXPECT_EQ(f.settingsSection, SettingsSection::data);
             EXPECT_EQ(f.layout.state().overlay, core::OverlayType::none);
             EXPECT_EQ(f.import.picks, 0);
         }},
        {"media.import of nothing", {}, "media.import", blocked("No media files were imported."), {}},
        {"media.import of one file",
         [](auto &f) { f.media.imported = {mediaItem(7, core::MediaItemType::image, "Sunrise")}; },
         "media.import",
         executedWith("Imported Sunrise."),
         {}},
        {"media.import of three files",
         [](auto &f) {
             // With three items the message gives a count, while with a single item the message
             // names it by display name, as in the case above.
             f.media.imported = {mediaItem(7, core::MediaItemType::image, "a"),
                                 mediaItem(8, core::MediaItemType::image, "b"),
                                 mediaItem(9, core::MediaItemType::video, "c")};
         },
         "media.import",
         executedWith("Imported 3 media files."),
         {}},
        {"media.setSelectedAsBackground without a selection",
         {},
         "media.setSelectedAsBackground",
         blocked("Select a media item first."),
         {}},
        {"media.setSelectedAsBackground without a Show cue",
         [](auto &f) {
             // A selection exists, but setAsBackground answers false, which the command reports as
             // needing a Show cue.
             f.media.selected = mediaItem(7, core::MediaItemType::image, "Sunrise");
             f.media.backgroundApplies = false;
         },
         "media.setSelectedAsBackground",
         blocked("Select a Show cue before applying a media background."),
         {}},
        {"media.sendSelectedToAudience",
         [](auto &f) { f.media.selected = mediaItem(7, core::MediaItemType::image, "Sunrise"); },
         "media.sendSelectedToAudience", executedWith("Sent Sunrise to audience media."),
         [](auto &f) { EXPECT_EQ(f.media.sent, QStringList{"Sunrise"}); }},
        {"window.toggleFullScreen",
         {},
         "window.toggleFullScreen",
         executed,
         [](auto &f) { EXPECT_TRUE(f.window.fullScreen); }},
        {"view.toggleBoothMode",
         {},
         "view.toggleBoothMode",
         executed,
         [](auto &f) { EXPECT_TRUE(f.settings.settings().appearance.booth); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueFixture f;
        // Cases that start from the fixture defaults leave given empty.
        if (c.given)
            c.given(f);
        // run() also expects the future to be finished; the whole Result, status and message, is
        // compared.
        EXPECT_EQ(f.run(QString::fromLatin1(c.command), c.arguments), c.expected);
        if (c.then)
            c.then(f);
    }
}

TEST(CommandCatalogue, ToggleBlackThreeTimesOnALiveSlide)
{
    CatalogueFixture f;
    // s1 is live on the audience before the first toggle.
    f.goLiveWith("s1");
    // Toggles alternate between sending black and restoring the slide. FakeShell numbers the black
    // frames, so the third step shows black_2 rather than black_1, and the middle step brings s1
    // back.
    const struct {
        const char *message;
        const char *liveSlide;
    } steps[] = {
        {"Sent black frame.", "black_1"},
        {"Brought back the slide.", "s1"},
        {"Sent black frame.", "black_2"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.message);
        EXPECT_EQ(f.run("presentation.toggleBlack"), executedWith(step.message));
        EXPECT_EQ(f.runtime.state().activeAudienceScene()->frame.slideId, step.liveSlide);
    }
    // The last step sent a black frame, so the audience output counts as blacked out.
    EXPECT_TRUE(f.runtime.state().isBlackedOut(PresentationOutputChannel::audience));
}

} // namespace
