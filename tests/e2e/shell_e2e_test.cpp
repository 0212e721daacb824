// The operator window end to end: the application context, the application
// widget and the shell as the program builds them after the hand-over, in a
// real main window on a real X server, with the audience output as a real
// `tavix` child process (test hooks on). Everything is driven by clicks on
// the shell's widgets; the painted frame is read back from the output window.
//
// With TAVIX_SHELL_SHOTS set to a folder, the main window with a library of
// 20 presentations is also saved there at 1280 and 960 wide, light and dark,
// and the show workspace with a 12-slide song (section colours) and a deck
// of pictures at 1920, 1280 and 960 wide, light and dark.
#include "app/app_context.h"
#include "app/shell_window.h"
#include "app/tavix_app.h"
#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "core/library/library_registry_model.h"
#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/environment.h"
#include "host/main_window.h"
#include "live/audience_layers.h"
#include "live/output_management.h"
#include "live/output_window_coordinator.h"
#include "live/presentation_runtime.h"
#include "live/production_runtime.h"
#include "settings/general_settings_controller.h"
#include "shell/active_library.h"
#include "shell/shell_session.h"
#include "shell/view/shell_view.h"
#include "slides/slide_editor_session_controller.h"
#include "slides/sqlite_slides_repository.h"
#include "songs/song.h"
#include "support/temp_data_dir.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace tavix::e2e {
namespace {

constexpr std::int64_t kSlideColour = 0xFF2040C0;
// The third slide of every seeded deck.
constexpr std::int64_t kThirdSlideColour = 0xFFC04020;

template <class T> T await(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

QWidget *findKey(QWidget *root, const QString &key)
{
    return root->findChild<QWidget *>(key);
}

// Clicks the widget with that object name once it is shown.
bool clickKey(QWidget *root, const QString &key, int timeoutMs = 5000)
{
    QWidget *target = nullptr;
    // A widget made again may still have its old copy, hidden, until the
    // event loop deletes it: take the one on screen.
    if (!QTest::qWaitFor(
            [&] {
                target = nullptr;
                for (QWidget *w : root->findChildren<QWidget *>(key))
                    if (w->isVisible() && w->width() > 0)
                        target = w;
                return target != nullptr;
            },
            timeoutMs))
        return false;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    return true;
}

class ShellEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TAVIX_OUTPUT_TEST_HOOKS", "1");
        db = core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {});
        await(db->run([](core::SqlConnection &) {}));
    }
    void TearDown() override
    {
        if (context && context->hasOutputWindows()) {
            bool allowed = false;
            context->outputWindowCoordinator().closeOutputWindowsBeforeExit([&] { allowed = true; });
            (void)QTest::qWaitFor([&] { return allowed; }, 4000);
        }
        delete window;
        context.reset();
        db->close();
    }

    // Presentations in this computer's library, each with `slideCount`
    // slides on a blue background.
    QList<core::ContentPresentation> seed(int count, int slideCount)
    {
        auto content = std::make_shared<core::SqliteContentRepository>(db.get(), core::kComputerWorkspaceId);
        slides::SqliteSlidesRepository slidesRepo(db.get(), core::kComputerWorkspaceId);
        const QStringList names{"Welcome", "Amazing Grace", "Announcements", "Offering", "Benediction"};
        QList<core::ContentPresentation> made;
        for (int i = 0; i < count; ++i) {
            core::CreatePresentationOptions o;
            o.type = i % 3 == 1 ? core::PresentationType::song : core::PresentationType::presentation;
            const auto p = await(content->createPresentation(
                i < names.size() ? names.at(i) : QStringLiteral("Sunday item %1").arg(i + 1), o));
            slides::SlideDeck deck = slides::SlideDeck::create(p.deckId, p.title);
            for (int s = 0; s < slideCount; ++s) {
                slides::Slide slide = slides::Slide::create(s, QStringLiteral("Slide %1").arg(s + 1));
                slide.id = slideId(p, s);
                slide.background.colorValue = s == 2 ? kThirdSlideColour : kSlideColour;
                deck.slides.append(slide);
            }
            await(slidesRepo.upsertDeck(deck));
            made.append(p);
        }
        return made;
    }

    static QString slideId(const core::ContentPresentation &p, int index)
    {
        return p.deckId + QStringLiteral("-s%1").arg(index + 1);
    }
    static QString tileKey(const core::ContentPresentation &p, int index)
    {
        return QStringLiteral("ds4-workspace-tile-") + slideId(p, index);
    }

    // The audience window's painted frame shows `colour` near its top centre.
    bool audienceShows(std::int64_t colour, QImage *frameOut = nullptr)
    {
        live::OutputWindowCoordinator &coordinator = context->outputWindowCoordinator();
        const auto windowId = coordinator.windowIdFor(live::ManagedOutputRole::audience);
        if (!windowId)
            return false;
        const QColor want = QColor::fromRgba(QRgb(colour));
        QImage frame;
        const bool painted = QTest::qWaitFor(
            [&] {
                auto handle = context->multiWindowFacility().windowById(*windowId);
                if (!handle)
                    return false;
                std::optional<core::WindowMethodResult> answer;
                handle->invokeMethod(QStringLiteral("output.grabFrame"), OJson::object(),
                                     [&](const core::WindowMethodResult &r) { answer = r; });
                if (!QTest::qWaitFor([&] { return answer.has_value(); }, 3000) || !answer->ok)
                    return false;
                const OJson &v = answer->value;
                std::string b64 = v.is_string() ? v.get<std::string>()
                                  : v.is_object() && v.contains("png") && v["png"].is_string()
                                      ? v["png"].get<std::string>()
                                      : std::string();
                frame = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(b64)), "PNG");
                if (frame.isNull())
                    return false;
                const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 8);
                return std::abs(centre.red() - want.red()) < 12 && std::abs(centre.green() - want.green()) < 12 &&
                       std::abs(centre.blue() - want.blue()) < 12;
            },
            15000);
        if (frameOut)
            *frameOut = frame;
        return painted;
    }

    void start(int width, int height)
    {
        window = new host::TavixMainWindow;
        app::AppContext::Overrides o;
        o.window = window;
        o.database = std::shared_ptr<core::TavixDatabase>(db.get(), [](core::TavixDatabase *) {});
        o.outputProgram = QStringLiteral(TAVIX_EXECUTABLE);
        context = std::make_shared<app::AppContext>(o);
        auto ctx = context;
        auto *appWidget = new app::TavixApp(
            ctx, [ctx](QWidget *parent) { return app::buildShellWindow(*ctx, parent); }, false);
        window->setCentralWidget(appWidget);
        window->resize(width, height);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return findKey(window, QStringLiteral("tavix-shell-root")); }, 10000));
        // The library registry loads and the active library's rows show.
        ASSERT_TRUE(QTest::qWaitFor([&] { return context->activeLibrary().scope().scope().isReady; }, 10000));
    }

    test::TempDataDir dir;
    std::unique_ptr<core::TavixDatabase> db;
    std::shared_ptr<app::AppContext> context;
    host::TavixMainWindow *window = nullptr;
};

TEST_F(ShellEndToEnd, OutputOnFromTheRightPanelThenASlideGoesLiveAndIsPainted)
{
    const auto presentations = seed(3, 3);
    start(1280, 800);

    // The displays are read; under a one-screen X server the operator's own
    // screen is the only one, so the audience is put there by hand (choosing
    // displays is Setup's outputs page).
    live::OutputManagementController &outputs = context->outputManagement();
    auto *panel = findKey(window, QStringLiteral("tavix-right-control-panel"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outputs.state().discoveredDisplays.isEmpty(); }, 10000));
    outputs.assignDisplay(live::ManagedOutputRole::audience, outputs.state().discoveredDisplays.first().id);

    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-inspector-toggle-audience")));
    live::OutputWindowCoordinator &coordinator = context->outputWindowCoordinator();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.isOutputActive(live::ManagedOutputRole::audience); }, 20000))
        << coordinator.outputErrorFor(live::ManagedOutputRole::audience).value_or("no error").toStdString();

    // Browse: the "All items" category, then the second presentation.
    ASSERT_TRUE(clickKey(window, QStringLiteral("category:all")));
    ASSERT_TRUE(clickKey(window, QStringLiteral("item:") + presentations.at(1).id));
    // Select the second slide, then Go Live from the toolbar.
    ASSERT_TRUE(clickKey(window, tileKey(presentations.at(1), 1)));
    live::PresentationRuntimeController &runtime = context->presentationRuntime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.state().previewContent.has_value(); }, 5000));
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-toolbar-go-live")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.state().liveContent.has_value(); }, 5000));
    EXPECT_EQ(runtime.state().liveContent->presentationId, presentations.at(1).id);
    // While live the toolbar offers End show and the window wears its tally.
    ASSERT_TRUE(QTest::qWaitFor([&] { return findKey(window, "ds4-toolbar-end-show")->isVisible(); }, 2000));
    auto *view = window->findChild<shell::TavixShellView *>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->showsTallyBorder());

    // The output window painted the slide: its centre is the slide's blue.
    QImage frame;
    const bool painted = audienceShows(kSlideColour, &frame);
    if (!frame.isNull())
        frame.save(dir.filePath(QStringLiteral("audience.png")));
    EXPECT_TRUE(painted) << "the audience window never showed the live slide";

    // "Click does": Live on select; a double click on the third card sends it
    // live (and opens the editor), and the audience window paints it.
    auto *clickDoes = window->findChild<ds4::Ds4SegmentedControl *>(QStringLiteral("ds4-workspace-click-does"));
    ASSERT_TRUE(clickDoes);
    QTest::mouseClick(clickDoes->segmentWidget(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return context->shellSession().liveOnSelect().enabled(); }, 5000));
    QWidget *third = findKey(window, tileKey(presentations.at(1), 2));
    ASSERT_TRUE(third);
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.state().liveSlideId == slideId(presentations.at(1), 2); }, 5000));
    EXPECT_TRUE(audienceShows(kThirdSlideColour)) << "the double-clicked slide never reached the audience window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return context->shellSession().slideEditor().state().has_value(); }, 5000));
    ASSERT_TRUE(clickKey(window, QStringLiteral("tavix-shell-close-editor")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !context->shellSession().slideEditor().state().has_value(); }, 5000));
    // The workspace was made again when the editor closed.
    QWidget *previewTake = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *control = window->findChild<ds4::Ds4SegmentedControl *>(QStringLiteral("ds4-workspace-click-does"));
            previewTake = control && control->isVisible() ? control->segmentWidget(1) : nullptr;
            return previewTake != nullptr;
        },
        5000));
    QTest::mouseClick(previewTake, Qt::LeftButton);

    // End show: armed by the first press, confirmed by the second.
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-toolbar-end-show")));
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-toolbar-end-show")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !runtime.state().liveContent.has_value(); }, 3000));
}

// The output inspector's black hold and Clear all, as the audience window
// paints them.
TEST_F(ShellEndToEnd, BlackHoldAndClearAllChangeTheAudienceFrame)
{
    const auto presentations = seed(1, 3);
    start(1400, 900);
    live::OutputManagementController &outputs = context->outputManagement();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outputs.state().discoveredDisplays.isEmpty(); }, 10000));
    outputs.assignDisplay(live::ManagedOutputRole::audience, outputs.state().discoveredDisplays.first().id);
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-inspector-toggle-audience")));
    live::OutputWindowCoordinator &coordinator = context->outputWindowCoordinator();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.isOutputActive(live::ManagedOutputRole::audience); }, 20000));

    ASSERT_TRUE(clickKey(window, QStringLiteral("category:all")));
    ASSERT_TRUE(clickKey(window, QStringLiteral("item:") + presentations.at(0).id));
    ASSERT_TRUE(clickKey(window, tileKey(presentations.at(0), 0)));
    live::PresentationRuntimeController &runtime = context->presentationRuntime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.state().previewContent.has_value(); }, 5000));
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-inspector-go")));
    ASSERT_TRUE(audienceShows(kSlideColour)) << "the slide never reached the audience window";

    const auto holdBlack = [&] {
        QWidget *black = findKey(window, QStringLiteral("ds4-inspector-black-button"));
        ASSERT_TRUE(black);
        const bool before = live::isBlackOn(runtime.state(), live::PresentationOutputChannel::audience);
        QTest::mousePress(black, Qt::LeftButton, {}, black->rect().center());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return live::isBlackOn(runtime.state(), live::PresentationOutputChannel::audience) != before; },
            4000));
        QTest::mouseRelease(black, Qt::LeftButton, {}, black->rect().center());
    };
    holdBlack();
    EXPECT_TRUE(audienceShows(0xFF000000)) << "black never reached the audience window";
    holdBlack();
    EXPECT_TRUE(audienceShows(kSlideColour)) << "the slide did not come back after black";

    // Clear all: armed by the first press, confirmed by the second.
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-inspector-clear-all")));
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-inspector-clear-all")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime.state().liveContent.has_value(); }, 3000));
    EXPECT_TRUE(audienceShows(0xFF000000)) << "the audience window still shows the slide after Clear all";
}

// The right control panel with the audience live, the stage output on and a
// message shown, light and dark (TAVIX_SHELL_SHOTS).
TEST_F(ShellEndToEnd, InspectorScreenshots)
{
    const QString shots = qEnvironmentVariable("TAVIX_SHELL_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "TAVIX_SHELL_SHOTS not set";
    QDir().mkpath(shots);
    const auto presentations = seed(3, 4);
    start(1600, 1000);
    live::OutputManagementController &outputs = context->outputManagement();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outputs.state().discoveredDisplays.isEmpty(); }, 10000));
    // A second X screen (xvfb-run -s "-screen 0 ... -screen 1 ...") carries
    // the stage; with one screen only the audience is on.
    const auto &displays = outputs.state().discoveredDisplays;
    outputs.assignDisplay(live::ManagedOutputRole::audience, displays.first().id);
    if (displays.size() > 1)
        outputs.assignDisplay(live::ManagedOutputRole::stage, displays.at(1).id);
    live::OutputWindowCoordinator &coordinator = context->outputWindowCoordinator();
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-inspector-toggle-audience")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.isOutputActive(live::ManagedOutputRole::audience); }, 20000));
    if (displays.size() > 1) {
        coordinator.toggleOutputWindow(live::ManagedOutputRole::stage);
        EXPECT_TRUE(QTest::qWaitFor([&] { return coordinator.isOutputActive(live::ManagedOutputRole::stage); }, 20000));
    }

    ASSERT_TRUE(clickKey(window, QStringLiteral("category:all")));
    ASSERT_TRUE(clickKey(window, QStringLiteral("item:") + presentations.at(1).id));
    ASSERT_TRUE(clickKey(window, tileKey(presentations.at(1), 1)));
    live::PresentationRuntimeController &runtime = context->presentationRuntime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.state().previewContent.has_value(); }, 5000));
    ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-inspector-go")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.state().liveContent.has_value(); }, 5000));
    ASSERT_TRUE(clickKey(window, tileKey(presentations.at(1), 2)));
    context->productionRuntime().showMessage(QStringLiteral("Wrap up in 2 minutes"),
                                             live::RuntimeMessageVariant::warning);
    context->audienceLayers().showMessage(QStringLiteral("Please silence your phones"),
                                          live::AudienceMessageStylePreset::standard);

    auto &settings = context->generalSettings();
    QWidget *panel = findKey(window, QStringLiteral("tavix-right-control-panel"));
    ASSERT_TRUE(panel);
    for (const auto theme : {core::AppearanceTheme::light, core::AppearanceTheme::dark}) {
        await(settings.setAppearanceTheme(theme));
        QTest::qWait(800);
        const char *name = theme == core::AppearanceTheme::light ? "light" : "dark";
        EXPECT_TRUE(panel->grab().save(QStringLiteral("%1/right-panel-%2.png").arg(shots, name)));
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/window-%2.png").arg(shots, name)));
        // The stage monitor's tab, then back.
        auto *tabs = window->findChild<ds4::Ds4SegmentedControl *>(QStringLiteral("ds4-inspector-screen-tabs"));
        ASSERT_TRUE(tabs);
        QTest::mouseClick(tabs->segmentWidget(2), Qt::LeftButton);
        QTest::qWait(400);
        EXPECT_TRUE(panel->grab().save(QStringLiteral("%1/right-panel-stage-%2.png").arg(shots, name)));
        QTest::mouseClick(tabs->segmentWidget(0), Qt::LeftButton);
    }
}

TEST_F(ShellEndToEnd, ClosingTheWindowRunsTheCloseSequenceOnce)
{
    seed(1, 1);
    start(1100, 700);
    int quits = 0;
    QObject::connect(window, &host::TavixMainWindow::closeRequested, [&] { ++quits; });
    // The first request runs the sequence (no backup to wait for), which
    // closes the window for good; a second request finds it closed.
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 6000));
    window->close();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(window->preventsClose());
}

TEST_F(ShellEndToEnd, Screenshots)
{
    const QString shots = qEnvironmentVariable("TAVIX_SHELL_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "TAVIX_SHELL_SHOTS not set";
    QDir().mkpath(shots);
    const auto presentations = seed(20, 6);
    start(1280, 800);
    auto &settings = context->generalSettings();
    for (const auto theme : {core::AppearanceTheme::light, core::AppearanceTheme::dark}) {
        await(settings.setAppearanceTheme(theme));
        // A collection and a presentation open, with a slide in preview.
        ASSERT_TRUE(clickKey(window, QStringLiteral("category:all")));
        ASSERT_TRUE(clickKey(window, QStringLiteral("item:") + presentations.at(1).id));
        ASSERT_TRUE(clickKey(window, tileKey(presentations.at(1), 1)));
        for (const int width : {1280, 960}) {
            window->resize(width, 800);
            QTest::qWait(400);
            const QString name = QStringLiteral("%1/main-%2-%3.png")
                                     .arg(shots)
                                     .arg(width)
                                     .arg(theme == core::AppearanceTheme::light ? "light" : "dark");
            EXPECT_TRUE(window->grab().save(name)) << name.toStdString();
        }
    }
}

// The show workspace as the operator sees it: a 12-slide song whose cards
// wear their sections' colours, and a deck of pictures, light and dark, at
// three widths.
TEST_F(ShellEndToEnd, WorkspaceScreenshots)
{
    const QString shots = qEnvironmentVariable("TAVIX_SHELL_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "TAVIX_SHELL_SHOTS not set";
    QDir().mkpath(shots);
    auto content = std::make_shared<core::SqliteContentRepository>(db.get(), core::kComputerWorkspaceId);
    slides::SqliteSlidesRepository slidesRepo(db.get(), core::kComputerWorkspaceId);

    // The song: verse, chorus, verse, chorus, bridge, chorus; two slides each.
    core::CreatePresentationOptions songOptions;
    songOptions.type = core::PresentationType::song;
    const auto song = await(content->createPresentation(QStringLiteral("Morning Has Broken"), songOptions));
    slides::SlideDeck songDeck = slides::SlideDeck::create(song.deckId, song.title);
    const QStringList lines{"Morning has broken\nlike the first morning", "Blackbird has spoken\nlike the first bird",
                            "Praise for the singing\npraise for the morning",
                            "Praise for them springing\nfresh from the word"};
    songs::Song structure;
    const struct {
        const char *id, *name;
        std::int64_t colour;
    } sections[] = {{"v1", "Verse 1", 0xFF2563EB},  {"c1", "Chorus", 0xFFE11D48}, {"v2", "Verse 2", 0xFF2563EB},
                    {"c2", "Chorus 2", 0xFFE11D48}, {"b1", "Bridge", 0xFF9333EA}, {"c3", "Chorus 3", 0xFFE11D48}};
    int order = 0;
    for (const auto &sec : sections) {
        songs::SongSection section;
        section.id = QString::fromLatin1(sec.id);
        section.name = QString::fromLatin1(sec.name);
        section.color = sec.colour;
        for (int k = 0; k < 2; ++k, ++order) {
            slides::Slide slide = slides::Slide::create(order, section.name);
            slide.id = song.deckId + QStringLiteral("-s%1").arg(order + 1);
            slide.background.colorValue = 0xFF101828;
            slides::TextSlideElement text = *slides::elementAs<slides::TextSlideElement>(slide.elements.first());
            text.text = lines.at(order % lines.size());
            slide.elements = {slides::makeElement(text)};
            songDeck.slides.append(slide);
            section.slideIds.append(slide.id);
        }
        structure.sections.append(section);
    }
    await(slidesRepo.upsertDeck(songDeck));
    await(content->updateSongJson(song.id, structure.encode()));

    // The pictures: made here, one per slide, the last one with a caption.
    const auto pictures = await(content->createPresentation(QStringLiteral("Harvest pictures"), {}));
    slides::SlideDeck pictureDeck = slides::SlideDeck::create(pictures.deckId, pictures.title);
    for (int i = 0; i < 9; ++i) {
        QImage image(1600, 900, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, 900);
        sky.setColorAt(0, QColor::fromHsv((i * 40) % 360, 120, 240));
        sky.setColorAt(0.6, QColor::fromHsv((i * 40 + 30) % 360, 170, 200));
        sky.setColorAt(1, QColor::fromHsv((i * 40 + 90) % 360, 200, 90));
        p.fillRect(image.rect(), sky);
        p.setBrush(QColor::fromHsv((i * 40 + 60) % 360, 160, 70));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(400 + i * 90, 1150), 900, 520);
        p.setBrush(QColor(255, 240, 200));
        p.drawEllipse(QPoint(1200 - i * 60, 220), 90, 90);
        p.end();
        const QString path = dir.filePath(QStringLiteral("picture-%1.jpg").arg(i));
        image.save(path, "JPEG", 88);
        slides::Slide slide = slides::Slide::create(i, QStringLiteral("Picture %1").arg(i + 1));
        slide.id = pictures.deckId + QStringLiteral("-s%1").arg(i + 1);
        slide.background.imagePath = path;
        if (i != 8)
            slide.elements = {};
        pictureDeck.slides.append(slide);
    }
    await(slidesRepo.upsertDeck(pictureDeck));

    start(1920, 1040);
    auto &settings = context->generalSettings();
    ASSERT_TRUE(clickKey(window, QStringLiteral("category:all")));
    for (const auto theme : {core::AppearanceTheme::light, core::AppearanceTheme::dark}) {
        await(settings.setAppearanceTheme(theme));
        for (const auto &[p, name] :
             {std::pair{song, QStringLiteral("song")}, {pictures, QStringLiteral("pictures")}}) {
            ASSERT_TRUE(clickKey(window, QStringLiteral("item:") + p.id));
            ASSERT_TRUE(clickKey(window, QStringLiteral("ds4-workspace-tile-") + p.deckId + QStringLiteral("-s2")));
            for (const int width : {1920, 1280, 960}) {
                window->resize(width, 1040);
                QTest::qWait(500);
                const QString file = QStringLiteral("%1/workspace-%2-%3-%4.png")
                                         .arg(shots, name)
                                         .arg(width)
                                         .arg(theme == core::AppearanceTheme::light ? "light" : "dark");
                EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
            }
            window->resize(1920, 1040);
        }
    }
}

} // namespace
} // namespace tavix::e2e
