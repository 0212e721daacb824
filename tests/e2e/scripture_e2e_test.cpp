// The scripture activity end to end on the shipped King James Version: the
// application context and shell as the program builds them, in a real main
// window on a real X server, with the audience output as a real `tavix`
// child process (test hooks on). A reference is typed into the field, a
// generated slide goes live and is read back from the output window's
// painted frame, and "add to service" puts one entry on the open playlist.
//
// With TAVIX_SCRIPTURE_SHOTS set to a folder, the scripture workspace and
// the song editor are also saved there, light and dark.
#include "app/app_context.h"
#include "app/shell_window.h"
#include "app/tavix_app.h"
#include "commands/commands_service.h"
#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "core/library/library_registry_model.h"
#include "host/main_window.h"
#include "live/output_management.h"
#include "live/output_window_coordinator.h"
#include "live/presentation_runtime.h"
#include "live/service_workflow.h"
#include "scripture/bible_translation_importer.h"
#include "settings/general_settings_controller.h"
#include "shell/active_library.h"
#include "shell/scripture_session.h"
#include "shell/shell_session.h"
#include "slides/sqlite_slides_repository.h"
#include "songs/song.h"
#include "support/await.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace tavix::e2e {
namespace {

using tavix::test::await;

// Returns the last widget under root whose object name is key and that is visible with a nonzero
// width, or null when none matches, so hidden widgets that share the name are passed over.
QWidget *shown(QWidget *root, const QString &key)
{
    QWidget *target = nullptr;
    for (QWidget *w : root->findChildren<QWidget *>(key))
        if (w->isVisible() && w->width() > 0)
            target = w;
    return target;
}

// Polls with shown() for up to timeoutMs until the key's widget appears, then clicks its centre;
// on timeout it clicks nothing and returns false, so callers wrap it in ASSERT_TRUE.
bool clickKey(QWidget *root, const QString &key, int timeoutMs = 5000)
{
    QWidget *target = nullptr;
    // The assignment inside the predicate keeps the widget found on the passing poll, so the click
    // below lands on exactly that widget.
    if (!QTest::qWaitFor([&] { return (target = shown(root, key)) != nullptr; }, timeoutMs))
        return false;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    return true;
}

// Each test gets a fresh database in a temporary folder with the bundled translations installed;
// start() then builds the context, shell and window on it, and TearDown closes the output windows
// before deleting the window, releasing the context and closing the database, in that order.
class ScriptureEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without DISPLAY no window can be exposed, so the test is skipped rather than failed.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server (run through run_with_x.sh)";
        // Set before start() launches the output child process, which inherits this process's
        // environment and so runs with the hooks on too.
        qputenv("TAVIX_OUTPUT_TEST_HOOKS", "1");
        db = core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {}, &clock);
        // An empty job run and awaited, so the database has finished opening before the importer
        // uses it.
        await(db->run([](core::SqlConnection &) {}));
        scripture::BibleTranslationImporter importer(*db);
        // Must finish before start(): the main test expects KJV to be the selected version once
        // the scripture tab opens.
        await(importer.ensureBundledPublicDomainTranslationsInstalled());
    }
    void TearDown() override
    {
        // Only when output windows were opened; the close call reports through its callback, and
        // the wait is capped at 4 s with its result ignored so teardown always goes on.
        if (context && context->hasOutputWindows()) {
            bool allowed = false;
            context->outputWindowCoordinator().closeOutputWindowsBeforeExit([&] { allowed = true; });
            (void)QTest::qWaitFor([&] { return allowed; }, 4000);
        }
        // Deleting the window also deletes the app widget and the shell builder holding copies of
        // ctx, so those go before the fixture's own reference is dropped below.
        delete window;
        context.reset();
        // When SetUp skipped for lack of DISPLAY, db was never opened and is still null here.
        if (db)
            db->close();
    }

    // Builds the program's context and shell around a new main window, shows it at width by
    // height, then waits up to 10 s each for the shell root and for the active library to be
    // ready.
    void start(int width, int height)
    {
        window = new host::TavixMainWindow;
        app::AppContext::Overrides o;
        o.window = window;
        // The no-op deleter lets the context share the fixture's database without owning it; the
        // fixture's unique_ptr still frees it after TearDown closes it.
        o.database = std::shared_ptr<core::TavixDatabase>(db.get(), [](core::TavixDatabase *) {});
        // TAVIX_EXECUTABLE comes from the build and names the program run as the output child.
        o.outputProgram = QStringLiteral(TAVIX_EXECUTABLE);
        context = std::make_shared<app::AppContext>(o);
        // Captured by value in the builder lambda, so whatever calls it holds the context alive.
        auto ctx = context;
        auto *appWidget = new app::TavixApp(
            ctx, [ctx](QWidget *parent) { return app::buildShellWindow(*ctx, parent); }, false);
        window->setCentralWidget(appWidget);
        window->resize(width, height);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, QStringLiteral("tavix-shell-root")); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return context->activeLibrary().scope().scope().isReady; }, 10000));
    }

    // Waits up to 5 s for the reference field; returns null on timeout or when the widget is not a
    // QLineEdit, so callers ASSERT on the result.
    QLineEdit *referenceField()
    {
        QWidget *w = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (w = shown(window, "ds4-scripture-reference-editor")); }, 5000));
        return qobject_cast<QLineEdit *>(w);
    }
    QString status()
    {
        // An empty string when the label is not shown, so a waiting predicate simply keeps
        // polling.
        auto *label = qobject_cast<QLabel *>(shown(window, QStringLiteral("ds4-scripture-status")));
        return label ? label->text() : QString();
    }
    // Every visible widget whose name starts with the tile prefix; the test treats the rest of the
    // name as the slide id.
    QList<QWidget *> tiles()
    {
        QList<QWidget *> out;
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->objectName().startsWith(QStringLiteral("ds4-scripture-tile-")) && w->isVisible())
                out.append(w);
        return out;
    }

    // The audience window's last painted frame.
    QImage audienceFrame()
    {
        // Returns a null image when there is no audience window id or handle, no answer within 3
        // s, or a failed answer.
        live::OutputWindowCoordinator &coordinator = context->outputWindowCoordinator();
        const auto windowId = coordinator.windowIdFor(live::ManagedOutputRole::audience);
        auto handle = windowId ? context->multiWindowFacility().windowById(*windowId) : nullptr;
        if (!handle)
            return {};
        std::optional<core::WindowMethodResult> answer;
        handle->invokeMethod(QStringLiteral("output.grabFrame"), OJson::object(),
                             [&](const core::WindowMethodResult &r) { answer = r; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 3000) || !answer->ok)
            return {};
        const OJson &v = answer->value;
        // The PNG may arrive as a bare base64 string or as an object with a string "png" field;
        // any other shape gives empty data, so fromData yields a null image.
        const std::string b64 = v.is_string() ? v.get<std::string>()
                                : v.is_object() && v.contains("png") && v["png"].is_string()
                                    ? v["png"].get<std::string>()
                                    : std::string();
        return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(b64)), "PNG");
    }
    // Light text on the Classic template's black: the verse is painted.
    static int lightPixels(const QImage &frame)
    {
        int light = 0;
        // Samples every second row and column of the middle half of the frame and counts pixels
        // with grey above 200; for 1920 by 1080, y runs 270 to 808, giving 270 rows by 960
        // columns, 259,200 samples, of which the test needs over 200.
        for (int y = frame.height() / 4; y < frame.height() * 3 / 4; y += 2)
            for (int x = 0; x < frame.width(); x += 2)
                if (qGray(frame.pixel(x, y)) > 200)
                    ++light;
        return light;
    }

    // Holds the database file; declared first, so it is destroyed after db.
    test::TempDataDir dir;
    // Declared before db so it outlives it, since openAtPath was given its address.
    core::SystemClock clock;
    std::unique_ptr<core::TavixDatabase> db;
    std::shared_ptr<app::AppContext> context;
    // Owned by the fixture through this raw pointer and deleted in TearDown.
    host::TavixMainWindow *window = nullptr;
};

TEST_F(ScriptureEndToEnd, TypeAReferenceGoLiveAndAddItToTheService)
{
    auto content = std::make_shared<core::SqliteContentRepository>(db.get(), core::kComputerWorkspaceId);
    // Created straight in the database before the context exists, so the service workflow can open
    // it later by id.
    const auto playlist = await(content->createPlaylist(QStringLiteral("Sunday")));
    start(1600, 1000);

    // The audience output on the one screen of the X server.
    live::OutputManagementController &outputs = context->outputManagement();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outputs.state().discoveredDisplays.isEmpty(); }, 10000));
    // Under a one-screen X server the only display found is the operator's own, so the audience is
    // assigned to it by hand.
    outputs.assignDisplay(live::ManagedOutputRole::audience, outputs.state().discoveredDisplays.first().id);
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-inspector-toggle-audience")));
    live::OutputWindowCoordinator &coordinator = context->outputWindowCoordinator();
    // The long wait leaves time to launch the child process and open its window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.isOutputActive(live::ManagedOutputRole::audience); }, 20000));

    // The playlist is the open collection, then the scripture activity.
    context->serviceWorkflow().openCollection({playlist.id, playlist.name, live::WorkflowCollectionKind::playlist});
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-page-tab-Scripture")));
    shell::ScriptureSession &scripture = context->shellSession().scripture();
    // The version is chosen asynchronously after the tab opens; waiting keeps the KJV check below
    // from reading an empty state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scripture.lookup().state().selectedVersion.has_value(); }, 10000));
    EXPECT_EQ(scripture.lookup().state().selectedVersion, QStringLiteral("KJV"));

    QLineEdit *field = referenceField();
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("jn 3 16"), Qt::NoModifier, 30);
    // Started after the last key goes out, so the printed time covers only the lookup; it is
    // reported, not asserted.
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status().startsWith(QStringLiteral("Found John 3:16")) && !tiles().isEmpty(); }, 5000))
        << status().toStdString();
    std::printf("lookup shown %lld ms after the last key\n", sinceLastKey.elapsed());
    // The shorthand is written out once typing has stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == QStringLiteral("John 3:16"); }, 2000))
        << field->text().toStdString();

    // Preview the first slide, then Take.
    const QString firstTile = tiles().first()->objectName();
    // Strips the prefix: a tile named "ds4-scripture-tile-abc" gives slide id "abc".
    const QString firstSlide = firstTile.mid(QStringLiteral("ds4-scripture-tile-").size());
    ASSERT_TRUE(clickKey(window, firstTile));
    live::PresentationRuntimeController &runtime = context->presentationRuntime();
    // On failure the message lists the selected, preview and open ids against the wanted one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.state().previewSlideId == firstSlide; }, 5000))
        << "selected " << runtime.state().selectedSlideId.value_or("-").toStdString() << " preview "
        << runtime.state().previewSlideId.value_or("-").toStdString() << " open "
        << context->serviceWorkflow().state().activePresentation.id.toStdString() << " want "
        << firstSlide.toStdString();
    EXPECT_FALSE(runtime.state().liveContent) << "a click with Preview → Take only previews";
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-toolbar-go-live")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.state().liveSlideId == firstSlide; }, 5000));
    QImage frame;
    // Grabs a fresh frame on each poll for up to 15 s, since the child paints asynchronously.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            frame = audienceFrame();
            return !frame.isNull() && lightPixels(frame) > 200;
        },
        15000))
        << "the audience window never painted the verse";
    // Saved into the temporary folder even when the light check fails, for inspection.
    if (!frame.isNull())
        frame.save(dir.filePath(QStringLiteral("audience.png")));

    // Add to service: one entry on the open playlist.
    const core::CommandExecutionResult added = await(context->commands().execute(
        QStringLiteral("scripture.addToService"), {core::CommandSource::ui, context->activeCommandContext(), {}}));
    EXPECT_EQ(added.status, core::CommandExecutionStatus::executed) << added.message.value_or("").toStdString();
    // Read straight from the database rather than through the shell; exactly one entry must exist.
    const auto entries =
        await(db->select(QStringLiteral("SELECT id FROM playlist_entries WHERE playlist_id = ?1"), {playlist.id}));
    EXPECT_EQ(entries.size(), 1);
    // Recents carry the written-out reference, not the typed shorthand.
    EXPECT_EQ(scripture.recents().recents().first().label, QStringLiteral("John 3:16"));
}

TEST_F(ScriptureEndToEnd, Screenshots)
{
    const QString shots = qEnvironmentVariable("TAVIX_SCRIPTURE_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "TAVIX_SCRIPTURE_SHOTS not set";
    QDir().mkpath(shots);

    // A song with sections and an arrangement for the song editor.
    auto content = std::make_shared<core::SqliteContentRepository>(db.get(), core::kComputerWorkspaceId);
    // Writes the slides of the song's deck, which is linked to the song through its deckId.
    slides::SqliteSlidesRepository slidesRepo(db.get(), core::kComputerWorkspaceId);
    core::CreatePresentationOptions songOptions;
    songOptions.type = core::PresentationType::song;
    const auto song = await(content->createPresentation(QStringLiteral("Morning Has Broken"), songOptions));
    slides::SlideDeck deck = slides::SlideDeck::create(song.deckId, song.title);
    const QStringList words{"Morning has broken\nlike the first morning", "Blackbird has spoken\nlike the first bird",
                            "Praise for the singing\npraise for the morning"};
    songs::Song structure;
    // Each section's id is what the arrangement lists, with its name and ARGB colour.
    const struct {
        const char *id, *name;
        std::int64_t colour;
    } sections[] = {{"v1", "Verse 1", 0xFF2563EB}, {"c1", "Chorus", 0xFFE11D48}, {"v2", "Verse 2", 0xFF16A34A}};
    for (int i = 0; i < 3; ++i) {
        slides::Slide slide = slides::Slide::create(i, QString::fromLatin1(sections[i].name));
        // Ids run deckId-s1 to -s3, so the tile key waited on further down matches the first
        // slide.
        slide.id = song.deckId + QStringLiteral("-s%1").arg(i + 1);
        // Relies on Slide::create putting a text element first; the copy is edited and then
        // becomes the slide's only element.
        auto text = *slides::elementAs<slides::TextSlideElement>(slide.elements.first());
        text.text = words.at(i);
        slide.elements = {slides::makeElement(text)};
        deck.slides.append(slide);
        structure.sections.append({QString::fromLatin1(sections[i].id),
                                   QString::fromLatin1(sections[i].name),
                                   sections[i].colour,
                                   {slide.id}});
    }
    structure.details.author = QStringLiteral("Eleanor Farjeon");
    // The arrangement refers to section ids, not slide ids, and plays the chorus twice.
    structure.arrangements.append({QStringLiteral("arr1"), QStringLiteral("Sunday"), {"v1", "c1", "v2", "c1"}});
    structure.defaultArrangementId = QStringLiteral("arr1");
    await(slidesRepo.upsertDeck(deck));
    // The song's structure is stored as JSON apart from its deck.
    await(content->updateSongJson(song.id, structure.encode()));

    start(1600, 1000);
    auto &settings = context->generalSettings();
    // Each pass reopens the Scripture tab, because the previous pass ends in the Show tab.
    for (const auto theme : {core::AppearanceTheme::light, core::AppearanceTheme::dark}) {
        const QString tone = theme == core::AppearanceTheme::light ? "light" : "dark";
        await(settings.setAppearanceTheme(theme));
        ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-page-tab-Scripture")));
        QLineEdit *field = referenceField();
        ASSERT_TRUE(field);
        // On the second pass the field may still hold the previous reference.
        field->clear();
        QTest::keyClicks(field, QStringLiteral("ps 23 1-4"));
        // Return submits at once instead of waiting for typing to pause.
        QTest::keyClick(field, Qt::Key_Return);
        // Psalm 23:1-4 is expected to give at least four tiles.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tiles().size() >= 4; }, 5000));
        // The fixed waits let layout and painting settle before each grab.
        QTest::qWait(600);
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/scripture-%2.png").arg(shots, tone)));
        window->resize(900, 1000);
        QTest::qWait(600);
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/scripture-narrow-%2.png").arg(shots, tone)));
        // Back to full width so the later shots and the next pass match.
        window->resize(1600, 1000);

        // The song's slide in the editor: words and panel.
        ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-page-tab-Show")));
        // When the song is not listed in the current category, switch to all items first.
        if (!shown(window, QStringLiteral("item:") + song.id)) {
            ASSERT_TRUE(clickKey(window, QStringLiteral("category:all")));
        }
        ASSERT_TRUE(clickKey(window, QStringLiteral("item:") + song.id));
        QWidget *tile = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (tile = shown(window, "ds4-workspace-tile-" + song.deckId + "-s1")); }, 5000));
        QTest::qWait(300);
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/show-arrangement-%2.png").arg(shots, tone)));
        // Opens the first slide in the editor through the session's actions rather than by
        // clicking.
        context->shellSession().actions().openSlide(deck.slides.first(), deck.id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, QStringLiteral("ds4-song-panel")); }, 5000));
        QTest::qWait(600);
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/song-editor-%2.png").arg(shots, tone)));
        // Closing the editor leaves the next pass starting from the workspace.
        ASSERT_TRUE(clickKey(window, QStringLiteral("tavix-shell-close-editor")));
    }
}

} // namespace
} // namespace tavix::e2e
