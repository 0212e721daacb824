// Selecting, previewing, going live, opening and editing through the shell's
// action facade, against the real runtime, workflow, transport and store.
#include "shell_fixture.h"

#include "live/live_test_util.h"

#include <gtest/gtest.h>

namespace tavix::shell::test {
namespace {

using live::PresentationKind;
using live::WorkflowCollectionKind;

// Creates a "Welcome" presentation of the given type, stores a three-slide deck under its deckId
// and opens it through the actions from library "lib" named "Songs"; the stored deck is kept in
// deck for later slide lookups.
class ShellActionsTest : public ShellFixture {
protected:
    // A presentation with a three-slide deck, open from its folder.
    core::ContentPresentation openDeck(core::PresentationType type = core::PresentationType::presentation)
    {
        core::CreatePresentationOptions o;
        o.type = type;
        const auto p = createPresentation(QStringLiteral("Welcome"), o);
        deck = storeDeck(p.deckId, 3);
        actions->openLibraryPresentation({QStringLiteral("lib"), QStringLiteral("Songs")}, p);
        return p;
    }
    slides::SlideDeck deck;
};

TEST_F(ShellActionsTest, SelectingPreviewsAndGoesLiveOnlyWithLiveOnSelect)
{
    openDeck();
    for (const bool liveOnSelectOn : {false, true}) {
        SCOPED_TRACE(liveOnSelectOn);
        // Clearing audience Live before each pass stops a live slide left by an earlier pass from
        // satisfying the check.
        runtime.clearLive(live::PresentationOutputChannel::audience);
        wait(liveOnSelect.setEnabled(liveOnSelectOn));
        // Selection and preview follow the chosen slide in both passes; only the liveOnSelect pass
        // also fills the live slide.
        wait(actions->selectSlide(deck.slides.at(1)));
        EXPECT_EQ(runtime.state().selectedSlideId, deck.slides.at(1).id);
        EXPECT_EQ(runtime.state().previewSlideId, deck.slides.at(1).id);
        EXPECT_EQ(runtime.state().liveSlideId.has_value(), liveOnSelectOn);
    }
}

// selectSlot looks a slide up by its id in the open deck; an unknown key changes nothing, so
// preview stays on slide 2.
TEST_F(ShellActionsTest, SelectingASlotFindsItByKeyAndIgnoresUnknownKeys)
{
    openDeck();
    wait(actions->selectSlot(deck.slides.at(2).id));
    EXPECT_EQ(runtime.state().previewSlideId, deck.slides.at(2).id);
    wait(actions->selectSlot(QStringLiteral("no-such-slide")));
    EXPECT_EQ(runtime.state().previewSlideId, deck.slides.at(2).id);
}

// The selected output role picks the channel: stage goes to the stage channel and audience to the
// audience one. Without an open presentation the frame is named "Black" and has empty presentation
// and deck ids. With one open, the frame takes its title and ids.
TEST_F(ShellActionsTest, BlackFrameGoesToTheSelectedChannelWithOrWithoutAPresentation)
{
    const struct {
        bool open;
        live::ManagedOutputRole role;
        QString title;
    } cases[] = {
        {false, live::ManagedOutputRole::stage, QStringLiteral("Black")},
        {true, live::ManagedOutputRole::audience, QStringLiteral("Welcome")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.open);
        std::optional<core::ContentPresentation> p;
        if (c.open)
            p = openDeck();
        actions->selectOutput(c.role);
        actions->sendBlackFrame();
        // Maps the role picked for this case to the runtime channel the black frame should land
        // on.
        const auto channel = c.role == live::ManagedOutputRole::stage ? live::PresentationOutputChannel::stage
                                                                      : live::PresentationOutputChannel::audience;
        const auto scene = runtime.state().activeSceneFor(channel);
        ASSERT_TRUE(scene);
        EXPECT_TRUE(live::isBlackOn(runtime.state(), channel));
        EXPECT_EQ(scene->frame.slideName, c.title);
        EXPECT_EQ(scene->frame.label, "Black frame");
        EXPECT_TRUE(scene->frame.slideId.startsWith("black_"));
        EXPECT_EQ(scene->frame.presentationId, p ? p->id : QString());
        EXPECT_EQ(scene->frame.deckId, p ? p->deckId : QString());
        EXPECT_EQ(scene->frame.slideJson["background"]["colorValue"], 0xFF000000);
        EXPECT_TRUE(scene->frame.slideJson["elements"].empty());
        // The activation token is the fixture clock's current microseconds as text, which keeps it
        // predictable in the test.
        EXPECT_EQ(scene->frame.activationToken, QString::number(clock.nowUs()));
    }
}

// Sets up a live slide, an audience message and a stage black frame, then checks that clearAll
// removes the live slide, every channel's scene and the message.
TEST_F(ShellActionsTest, ClearAllEmptiesBothChannelsAndEveryLayer)
{
    openDeck();
    wait(liveOnSelect.setEnabled(true));
    wait(actions->selectSlide(deck.slides.at(0)));
    layers.showMessage(QStringLiteral("Doors close"), live::AudienceMessageStylePreset::standard);
    actions->selectOutput(live::ManagedOutputRole::stage);
    actions->sendBlackFrame();
    actions->clearAll();
    // clearAll hands back nothing to await, so the event loop is spun briefly before the state is
    // checked.
    QTest::qWait(10);
    EXPECT_FALSE(runtime.state().liveSlideId);
    EXPECT_TRUE(runtime.state().activeOutputSceneByChannel.empty());
    EXPECT_FALSE(layers.state().message);
}

// The title comes from the trimmed label override when it is non-blank, else the trimmed
// presentation title, else "Untitled item". The subtitle is the playlist name, the collection
// becomes a playlist, and the layout switches to the tavix activity. A scripture-type record still
// opens as kind presentation.
TEST_F(ShellActionsTest, OpeningAPlaylistEntryTakesItsLabelTitleAndKind)
{
    core::CreatePresentationOptions scripture;
    scripture.type = core::PresentationType::scripture;
    const auto john = createPresentation(QStringLiteral("  John 3  "), scripture);
    // The store names a blank title "New Presentation"; a record read from
    // elsewhere may still carry one.
    auto blank = john;
    blank.title = QStringLiteral("   ");
    const core::ContentPlaylist playlist{QStringLiteral("pl"), QStringLiteral("Sunday")};

    const struct {
        const char *name;
        std::optional<core::ContentPresentation> presentation;
        std::optional<QString> label;
        QString title;
        PresentationKind kind;
    } cases[] = {
        {"label wins", john, QStringLiteral(" Reading "), QStringLiteral("Reading"), PresentationKind::presentation},
        {"empty label gives the title", john, QStringLiteral("  "), QStringLiteral("John 3"),
         PresentationKind::presentation},
        {"nothing gives Untitled item", blank, std::nullopt, QStringLiteral("Untitled item"),
         PresentationKind::presentation},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        core::ContentPlaylistEntryRecord record;
        // The case name goes into the entry id so each case sets a distinct active entry.
        record.entry.id = QStringLiteral("entry-%1").arg(c.name);
        record.entry.labelOverride = c.label;
        record.presentation = c.presentation;
        // Starting each case from the media activity makes the switch to tavix visible every time.
        layout->selectActivity(core::ActivityId::media);
        actions->openPlaylistEntry(record, playlist);
        const auto &state = workflow.state();
        EXPECT_EQ(layout->state().selectedActivity, core::ActivityId::tavix);
        EXPECT_EQ(state.activePresentation.title, c.title);
        EXPECT_EQ(state.activePresentation.kind, c.kind);
        EXPECT_EQ(state.activePresentation.subtitle, "Sunday");
        EXPECT_EQ(state.activePlaylistEntryId, record.entry.id);
        ASSERT_TRUE(state.activeCollection);
        EXPECT_EQ(state.activeCollection->kind, WorkflowCollectionKind::playlist);
    }

    // A header entry opens nothing.
    const auto before = workflow.state();
    core::ContentPlaylistEntryRecord header;
    header.entry.id = QStringLiteral("header");
    header.entry.type = core::PlaylistEntryType::header;
    actions->openPlaylistEntry(header, playlist);
    EXPECT_EQ(workflow.state(), before);
}

TEST_F(ShellActionsTest, PresentationKindsFollowTheContentType)
{
    using T = core::PresentationType;
    // Scripture and lyrics have no kind of their own and map to presentation.
    const std::pair<T, PresentationKind> cases[] = {
        {T::song, PresentationKind::song},
        {T::presentation, PresentationKind::presentation},
        {T::announcement, PresentationKind::announcement},
        {T::countdown, PresentationKind::countdown},
        {T::media, PresentationKind::media},
        {T::scripture, PresentationKind::presentation},
        {T::lyrics, PresentationKind::presentation},
    };
    for (const auto &[type, kind] : cases) {
        SCOPED_TRACE(int(type));
        EXPECT_EQ(presentationKindFor(type), kind);
    }
}

TEST_F(ShellActionsTest, FocusingNamesTheDefaultFolderUnsortedAndSkipsCategoriesWithoutTypes)
{
    // The "library_default_ws1" library is shown as "Unsorted"; any other library keeps its own
    // name.
    actions->focusLibrary({QStringLiteral("library_default_ws1"), QStringLiteral("Default")});
    ASSERT_TRUE(workflow.state().activeCollection);
    EXPECT_EQ(workflow.state().activeCollection->name, "Unsorted");
    actions->focusLibrary({QStringLiteral("lib-2"), QStringLiteral("Hymns")});
    EXPECT_EQ(workflow.state().activeCollection->name, "Hymns");

    actions->focusCategory(core::LibraryCategory::songs);
    EXPECT_EQ(workflow.state().activeCollection,
              (live::WorkflowCollectionRef{QStringLiteral("songs"), QStringLiteral("Songs"),
                                           WorkflowCollectionKind::category}));
    // Each of these categories leaves the active collection on songs, so it is skipped.
    for (auto category : {core::LibraryCategory::media, core::LibraryCategory::props,
                          core::LibraryCategory::stageLayouts, core::LibraryCategory::audio}) {
        actions->focusCategory(category);
        EXPECT_EQ(workflow.state().activeCollection->id, "songs");
    }
    // Opening in a category needs a category to be active.
    const auto p = createPresentation(QStringLiteral("Amazing"));
    // Succeeds while a category is active and takes its name as the subtitle; once a library is
    // focused instead it returns false.
    EXPECT_TRUE(actions->openCategoryPresentation(p));
    EXPECT_EQ(workflow.state().activePresentation.subtitle, "Songs");
    actions->focusLibrary({QStringLiteral("lib-2"), QStringLiteral("Hymns")});
    EXPECT_FALSE(actions->openCategoryPresentation(p));
}

// Opening a slide switches to the tavix activity, opens the slide editor on that slide and selects
// it in the runtime; closing returns to the activity it was opened from.
TEST_F(ShellActionsTest, OpeningTheSlideEditorRemembersWhereToReturn)
{
    const auto p = openDeck();
    const struct {
        core::ActivityId from;
        core::ActivityId afterClose;
    } cases[] = {
        {core::ActivityId::media, core::ActivityId::media},
        {core::ActivityId::scripture, core::ActivityId::scripture},
        {core::ActivityId::tavix, core::ActivityId::tavix},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.from));
        layout->selectActivity(c.from);
        actions->openSlide(deck.slides.at(1), p.deckId);
        EXPECT_EQ(layout->state().selectedActivity, core::ActivityId::tavix);
        ASSERT_TRUE(slideEditor.state());
        EXPECT_EQ(slideEditor.state()->slideId, deck.slides.at(1).id);
        EXPECT_EQ(runtime.state().selectedSlideId, deck.slides.at(1).id);
        actions->closeSlideEditor();
        EXPECT_FALSE(slideEditor.state());
        EXPECT_EQ(layout->state().selectedActivity, c.afterClose);
    }

    // A second editor opened from the show keeps the first origin.
    layout->selectActivity(core::ActivityId::media);
    actions->openSlide(deck.slides.at(0), p.deckId);
    // Opening the stage editor closes the slide editor but keeps its origin, so closing the stage
    // editor returns to media.
    actions->openStageEditor(live::ManagedOutputScene{});
    EXPECT_FALSE(slideEditor.state());
    EXPECT_TRUE(stageEditor.state());
    actions->closeStageEditor();
    EXPECT_EQ(layout->state().selectedActivity, core::ActivityId::media);
}

TEST_F(ShellActionsTest, TemplateDecksAndBlankDecksLeaveTheSelectionAlone)
{
    openDeck();
    runtime.selectSlide(QStringLiteral("kept"), std::nullopt);
    // With a deck id like "slide_template_abc" the editor opens on that deck, but the runtime
    // selection stays "kept".
    actions->openSlide(deck.slides.at(0), QStringLiteral("slide_template_abc"));
    EXPECT_EQ(runtime.state().selectedSlideId, QString("kept"));
    ASSERT_TRUE(slideEditor.state());
    EXPECT_EQ(slideEditor.state()->deckId, "slide_template_abc");

    // No deck given and nothing open: nothing after the switch to the show.
    actions->closePresentation();
    slideEditor.close();
    stageEditor.open({QStringLiteral("Stage")});
    layout->selectActivity(core::ActivityId::media);
    // A blank deck id with no open presentation still switches to tavix and closes the stage
    // editor, but opens no slide editor.
    actions->openSlide(deck.slides.at(0), QStringLiteral("   "));
    EXPECT_EQ(layout->state().selectedActivity, core::ActivityId::tavix);
    EXPECT_FALSE(stageEditor.state());
    EXPECT_FALSE(slideEditor.state());
}

// The scene's body becomes the primary text and its subtitle the secondary text, and the overlay
// variant is stored as the string "warning". With no scene, no editor opens and the layout moves
// to settings.
TEST_F(ShellActionsTest, StageEditorOpensFromTheSceneOrFallsBackToSettings)
{
    live::ManagedOutputScene scene;
    scene.title = QStringLiteral("Welcome");
    scene.body = QStringLiteral("Line one");
    scene.subtitle = QStringLiteral("Next line");
    scene.overlayMessage = QStringLiteral("Wrap up");
    scene.overlayVariant = live::RuntimeMessageVariant::warning;
    scene.overlayVisible = true;
    actions->openStageEditor(scene);
    ASSERT_TRUE(stageEditor.state());
    EXPECT_EQ(stageEditor.state()->primaryText, "Line one");
    EXPECT_EQ(stageEditor.state()->secondaryText, "Next line");
    EXPECT_EQ(stageEditor.state()->overlayMessageVariant, "warning");
    EXPECT_TRUE(stageEditor.state()->overlayVisible);

    actions->closeStageEditor();
    actions->openStageEditor(std::nullopt);
    EXPECT_FALSE(stageEditor.state());
    EXPECT_EQ(layout->state().selectedActivity, core::ActivityId::settings);
}

TEST_F(ShellActionsTest, TransitionSettersClampForTheOperatorAndStoreWithTheStoresClamp)
{
    const auto p = openDeck();
    // In each case the workflow shows one clamp and the store applies its own. For example, 50
    // shows as 120 but is stored as 240, 5000 becomes 2000 in both, and 700 passes through
    // unchanged.
    const struct {
        int asked;
        int shown;
        int stored;
    } cases[] = {
        {50, 120, 240},
        {5000, 2000, 2000},
        {700, 700, 700},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        wait(actions->setActivePresentationTransitionDuration(c.asked));
        EXPECT_EQ(workflow.state().activePresentation.transition.durationMs, c.shown);
        EXPECT_EQ(stored(p.id)->transition.durationMs, c.stored);
    }

    // The same value again writes nothing.
    const qint64 updatedAt = stored(p.id)->updatedAt;
    clock.advance(5000);
    // Going through 700, then 50, then 120 ends stored at 240, and the write stamps a later
    // updatedAt.
    wait(actions->setActivePresentationTransitionDuration(700));
    wait(actions->setActivePresentationTransitionDuration(50));
    wait(actions->setActivePresentationTransitionDuration(120));
    EXPECT_EQ(stored(p.id)->transition.durationMs, 240);
    const qint64 afterFirst = stored(p.id)->updatedAt;
    EXPECT_GT(afterFirst, updatedAt);
    clock.advance(5000);
    wait(actions->setActivePresentationTransitionDuration(120));
    EXPECT_EQ(stored(p.id)->updatedAt, afterFirst);

    // The type setter stores the type as the text "fade" and sets the same enum in the workflow.
    wait(actions->setActivePresentationTransitionType(live::PresentationTransitionType::fade));
    EXPECT_EQ(stored(p.id)->transition.type, "fade");
    EXPECT_EQ(workflow.state().activePresentation.transition.type, live::PresentationTransitionType::fade);
}

// With nothing open, neither setter touches the stored transition or fills in an active
// presentation.
TEST_F(ShellActionsTest, TransitionSettersDoNothingWithoutAnOpenPresentation)
{
    const auto p = createPresentation(QStringLiteral("Closed"));
    const auto before = *stored(p.id);
    wait(actions->setActivePresentationTransitionDuration(900));
    wait(actions->setActivePresentationTransitionType(live::PresentationTransitionType::dissolve));
    EXPECT_EQ(stored(p.id)->transition, before.transition);
    EXPECT_TRUE(workflow.state().activePresentation.isEmpty());
}

TEST_F(ShellActionsTest, DeckIdResolutionPrefersTheGivenIdThenTheFallback)
{
    const struct {
        // A non-blank given id wins and is trimmed (" d1 " gives "d1"). Otherwise a non-blank
        // fallback is returned as it is (" d2 " stays " d2 "). If both are blank or missing, the
        // result is nullopt.
        std::optional<QString> given, fallback, result;
    } cases[] = {
        {QStringLiteral(" d1 "), QStringLiteral("d2"), QStringLiteral("d1")},
        {QStringLiteral("  "), QStringLiteral(" d2 "), QStringLiteral(" d2 ")},
        {std::nullopt, QStringLiteral("d2"), QStringLiteral("d2")},
        {std::nullopt, QStringLiteral(" "), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TavixShellActions::resolveSlideActionDeckId(c.given, c.fallback), c.result);
}

} // namespace
} // namespace tavix::shell::test
