// The show workspace with a 200-slide deck, in the operator window as the
// program builds it (application context over a fresh database, the shell,
// a 1920 x 1080 main window):
//
//  - open: from the click on the presentation in the library sidebar until
//    every card inside the grid's viewport has painted its finished picture
//    (not a placeholder), with the picture caches cold (first open) and warm
//    (the deck opened again after another one);
//  - scroll: the grid scrolled from top to bottom in steps of 60 pixels, one
//    step per 16.7 ms frame, each frame drawn at once; figures are the time
//    each frame took (the layout move plus the paint of the cards it brings
//    in), and how many frames showed a card still waiting for its picture;
//  - sidebar: with 10,000 presentations in the library, one rebuild of the
//    library sidebar with "All items" open (every item a row), and with a
//    search typed.
//
// Slides carry a title and a body text box over one of eight colours; every
// fourth has a background picture (made here, 1920 x 1080 JPEG files).
// Figures are milliseconds. Goal: open under 150 ms; no frame over 16.7 ms.
//
// Usage: XDG_DATA_HOME is moved to a temporary folder; run under Xvfb
//   xvfb-run -a -s '-screen 0 1920x1080x24' workspace_bench [runs]
// With "--shots <folder>" it measures nothing and saves pictures of the
// window instead: a 12-slide song and a picture deck, light and dark, at
// three widths, and the sidebar over 10,000 presentations.
#include "app/app_context.h"
#include "app/shell_window.h"
#include "app/tavix_app.h"
#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "core/fonts/shipped_fonts.h"
#include "ds4/rows.h"
#include "ds4/text_fields.h"
#include "ds4/tiles.h"
#include "host/main_window.h"
#include "settings/general_settings_controller.h"
#include "shell/active_library.h"
#include "shell/view/library_sidebar.h"
#include "shell/view/show_workspace.h"
#include "slides/slide_canvas.h"
#include "slides/slide_thumbnail_preview.h"
#include "slides/sqlite_slides_repository.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace tavix;

namespace {

// Spins the event loop in 5 ms slices until the future finishes, so work queued back to the main
// thread (database replies, continuations) can run while the bench waits; a void future is already
// finished when waitForFinished is reached, and any other future returns its result.
template <class T> T await(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// Takes the samples by value so the caller's order is kept. The index is floor(p × n) clamped to
// the last element: with 5 samples, p = 0.5 picks index 2 (the median) and p = 0.95 picks
// floor(4.75) = 4 (the maximum). The caller must pass at least one sample, which `line` checks
// before calling.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Counts paints of card pictures.
class PaintWatch : public QObject {
public:
    // Previews that received at least one Paint event since the last clear; main clears it right
    // before each timed open.
    QSet<QWidget *> painted;

protected:
    // Installed on the whole application, so it sees every widget's events. A paint counts whether
    // the preview drew a placeholder or its picture. Returning false lets the paint go through
    // unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto *w = qobject_cast<shell::WorkspaceSlidePreview *>(watched))
                painted.insert(w);
        return false;
    }
};

// Collects the previews whose rectangle, in viewport coordinates, overlaps the grid's viewport, so
// partly visible cards count too. Tiles without a preview are skipped, and there is an empty
// result when the workspace has no grid scroll area yet.
QList<shell::WorkspaceSlidePreview *> visiblePictures(shell::Ds4ShowWorkspace *ws)
{
    QList<shell::WorkspaceSlidePreview *> out;
    QScrollArea *scroll = ws->gridScroll();
    if (!scroll)
        return out;
    const QRect view = scroll->viewport()->rect();
    for (auto *tile : ws->tiles()) {
        auto *pic = tile->findChild<shell::WorkspaceSlidePreview *>();
        if (!pic)
            continue;
        // Mapping the preview's top-left into the viewport takes the current scroll offset into
        // account, so the test follows the scrolled position.
        const QRect r(pic->mapTo(scroll->viewport(), QPoint(0, 0)), pic->size());
        if (r.intersects(view))
            out.append(pic);
    }
    return out;
}

// Draws a 1920 × 1080 diagonal gradient whose hues depend on i, plus twelve translucent rings, and
// saves it as JPEG quality 85 under folder/picture-i.jpg. For i = 3 the gradient runs from hue 141
// to hue 261. The path is returned even if saving failed.
QString makePicture(const QString &folder, int i)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, QColor::fromHsv((i * 47) % 360, 160, 200));
    g.setColorAt(1, QColor::fromHsv((i * 47 + 120) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 90), 18));
    // Ring centres step 140 px across, from x = 200 to x = 1740, and cycle through y = 540, 660
    // and 780; the radius grows from 120 to 230.
    for (int k = 0; k < 12; ++k)
        p.drawEllipse(QPoint(200 + k * 140, 540 + (k % 3) * 120), 120 + k * 10, 120 + k * 10);
    p.end();
    const QString path = folder + QStringLiteral("/picture-%1.jpg").arg(i);
    image.save(path, "JPEG", 85);
    return path;
}

// Waits until every card in view shows its finished picture.
bool picturesShown(QWidget &window)
{
    // Polls while processing events, for up to 10 s. It fails while no workspace or no tiles
    // exist. Once tiles exist, all_of over an empty visible list is true, so a grid with no card
    // in view also counts as shown.
    return QTest::qWaitFor(
        [&] {
            auto *ws = window.findChild<shell::Ds4ShowWorkspace *>();
            if (!ws || ws->tiles().isEmpty())
                return false;
            const auto visible = visiblePictures(ws);
            return std::all_of(visible.begin(), visible.end(), [](auto *pic) { return pic->showsPicture(); });
        },
        10000);
}

// Seeds a 12-slide song and a deck with one slide per picture. For each theme, width and deck it
// clicks the sidebar row, waits for the pictures, lets 300 ms settle and grabs the window. It then
// adds one 500-character name and 10,000 presentations and saves the sidebar at its top and at its
// end. Every shot is attempted even after a failure; the result is false if any click, wait or
// save failed.
template <class Click>
bool takeShots(const QString &folder, QWidget &window, app::AppContext &context, core::SqliteContentRepository &content,
               slides::SqliteSlidesRepository &slidesRepo, const QStringList &pictures, const Click &click)
{
    // The result of mkpath is not checked; if the folder cannot be made, the saves fail and the
    // shots report false.
    QDir().mkpath(folder);
    // A song of twelve slides in four sections, and a deck of pictures.
    core::CreatePresentationOptions song;
    song.type = core::PresentationType::song;
    const auto songP = await(content.createPresentation(QStringLiteral("Morning Has Come"), song));
    slides::SlideDeck songDeck = slides::SlideDeck::create(songP.deckId, songP.title);
    const QStringList sections{QStringLiteral("Verse 1"), QStringLiteral("Chorus"), QStringLiteral("Verse 2"),
                               QStringLiteral("Bridge")};
    for (int s = 0; s < 12; ++s) {
        // s / 3 gives the section: slides 0–2 Verse 1, 3–5 Chorus, 6–8 Verse 2, 9–11 Bridge.
        slides::Slide slide = slides::Slide::create(s, sections.at(s / 3));
        // Only the Chorus slides (s / 3 == 1) go to the music group; all the others go to preShow.
        slide.group = s / 3 == 1 ? slides::SlideGroup::music : slides::SlideGroup::preShow;
        slide.background.colorValue = 0xFF14213D;
        // The element list is emptied first, so each slide holds only the one words box added
        // below.
        slide.elements = {};
        slides::TextSlideElement words;
        words.text = QStringLiteral("Morning has come, line %1\nsing of the light that is new").arg(s + 1);
        words.rect = slides::SlideRect{0.1, 0.3, 0.8, 0.4};
        slide.elements.append(slides::makeElement(words));
        songDeck.slides.append(slide);
    }
    await(slidesRepo.upsertDeck(songDeck));
    // Default creation options; each slide of this deck has only a background picture and no
    // elements.
    const auto picturesP = await(content.createPresentation(QStringLiteral("Sunday pictures"), {}));
    slides::SlideDeck pictureDeck = slides::SlideDeck::create(picturesP.deckId, picturesP.title);
    for (int s = 0; s < pictures.size(); ++s) {
        slides::Slide slide = slides::Slide::create(s, QStringLiteral("Picture %1").arg(s + 1));
        slide.background.imagePath = pictures.at(s);
        slide.elements = {};
        pictureDeck.slides.append(slide);
    }
    await(slidesRepo.upsertDeck(pictureDeck));

    bool ok = true;
    // Processes pending events so queued updates reach the window before grab(). Writing
    // `save(...) && ok` runs the save even after an earlier failure, and a later success cannot
    // clear that failure.
    const auto save = [&](const QString &name) {
        QCoreApplication::processEvents();
        ok = window.grab().save(folder + u'/' + name + QStringLiteral(".png")) && ok;
    };
    for (const auto &[theme, themeName] : {std::pair{core::AppearanceTheme::light, QStringLiteral("light")},
                                           {core::AppearanceTheme::dark, QStringLiteral("dark")}}) {
        // Waits for the stored theme change, then gives the restyle 200 ms before any grab.
        await(context.generalSettings().setAppearanceTheme(theme));
        QTest::qWait(200);
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 800), QSize(1000, 720)}) {
            window.resize(size);
            for (const auto &[p, what] :
                 {std::pair{songP, QStringLiteral("song")}, {picturesP, QStringLiteral("pictures")}}) {
                // Sidebar rows are found by the object name "item:" plus the presentation id.
                ok = click(QStringLiteral("item:") + p.id) && ok;
                ok = picturesShown(window) && ok;
                QTest::qWait(300);
                // arg(what, themeName) fills %1 and %2, and the next arg fills %3 with the width,
                // giving names such as "workspace-pictures-light-1000".
                save(QStringLiteral("workspace-%1-%2-%3").arg(what, themeName).arg(size.width()));
            }
        }
    }
    // A long name, then 10,000 more presentations.
    await(content.createPresentation(QString(500, u'W'), {}));
    // Only the future of the last of the 10,000 queued creations is kept and awaited.
    QFuture<core::ContentPresentation> last;
    for (int i = 0; i < 10000; ++i)
        last = content.createPresentation(QStringLiteral("Sunday item %1").arg(i), {});
    await(last);
    window.resize(1280, 800);
    // Waits up to 60 s for the sidebar to build the row of that last presentation before the
    // sidebar shots.
    ok = QTest::qWaitFor([&] { return window.findChild<QWidget *>(QStringLiteral("item:") + last.result().id); },
                         60000) &&
         ok;
    QTest::qWait(500);
    save(QStringLiteral("sidebar-10000-dark"));
    // Expects the sidebar and a scroll area inside it to exist. Moving to the scroll bar's maximum
    // shows the end of the list.
    auto *scroll = window.findChild<shell::Ds4LibrarySidebar *>()->findChild<QScrollArea *>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTest::qWait(500);
    save(QStringLiteral("sidebar-10000-end-dark"));
    return ok;
}

} // namespace

// Seeds a fresh database and builds the real window, then either takes screenshots or measures:
// deck opens (cold and warm), scroll frames, and sidebar rebuilds over 10,002 items. It prints
// percentiles and exits 1 when a click or an open never completes.
int main(int argc, char **argv)
{
    // Holds the XDG data folder, the database file and the generated pictures; QTemporaryDir
    // removes it on exit by default.
    QTemporaryDir dir;
    // Set before QApplication is made, so the application's data locations resolve into the
    // temporary folder.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("xdg")).toLocal8Bit());
    QApplication app(argc, argv);
    core::registerShippedFonts();
    const QStringList args = app.arguments();
    // The index must be above 0 because index 0 is the program itself. The folder is the next
    // argument; if it is missing, `shots` is empty and the bench measures instead.
    const qsizetype shotsAt = args.indexOf(QStringLiteral("--shots"));
    const QString shots = shotsAt > 0 ? args.value(shotsAt + 1) : QString();
    // A non-numeric first argument parses as 0 and is raised to 1, so "--shots" without a folder
    // gives one run. With no argument the default is 3 runs.
    const int runs = argc > 1 && shots.isEmpty() ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    // The database arrives as a unique_ptr and is released into a shared_ptr, so the context
    // override and this function can both hold it.
    auto db = std::shared_ptr<core::TavixDatabase>(
        core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {}).release());
    // Awaits one empty job so that seeding starts only after the database has answered a call.
    await(db->run([](core::SqlConnection &) {}));
    // Both repositories write into kComputerWorkspaceId.
    core::SqliteContentRepository content(db.get(), core::kComputerWorkspaceId);
    slides::SqliteSlidesRepository slidesRepo(db.get(), core::kComputerWorkspaceId);
    QStringList pictures;
    for (int i = 0; i < 8; ++i)
        pictures.append(makePicture(dir.path(), i));
    QList<core::ContentPresentation> decks;
    // decks[0] is the 200-slide "Big deck" that gets measured; decks[1], with 12 slides, is opened
    // before it so that each open starts from a different deck.
    for (const auto &[title, count] : {std::pair{QStringLiteral("Big deck"), 200}, {QStringLiteral("Other"), 12}}) {
        const auto p = await(content.createPresentation(title, {}));
        slides::SlideDeck deck = slides::SlideDeck::create(p.deckId, p.title);
        for (int s = 0; s < count; ++s) {
            slides::Slide slide = slides::Slide::create(s, QStringLiteral("Slide %1").arg(s + 1));
            // The hue steps by 37° per slide (slide 10 gets hue 10). OR-ing in 0xFF000000 forces
            // full alpha.
            slide.background.colorValue = 0xFF000000 | QColor::fromHsv((s * 37) % 360, 150, 120).rgb();
            // Every fourth slide gets picture (s / 4) % 8: slide 36 gets picture 1, and slides 0
            // and 32 both get picture 0.
            if (s % 4 == 0)
                slide.background.imagePath = pictures.at((s / 4) % pictures.size());
            slide.elements = {};
            slides::TextSlideElement body;
            body.text = QStringLiteral("Line one of slide %1\nand a second line of words").arg(s + 1);
            slide.elements.append(slides::makeElement(body));
            deck.slides.append(slide);
        }
        await(slidesRepo.upsertDeck(deck));
        decks.append(p);
    }

    // Owned here and deleted at the end. The context receives both this window and the shared
    // database through its overrides.
    auto *window = new host::TavixMainWindow;
    app::AppContext::Overrides o;
    o.window = window;
    o.database = db;
    auto context = std::make_shared<app::AppContext>(o);
    auto *appWidget = new app::TavixApp(
        context, [context](QWidget *parent) { return app::buildShellWindow(*context, parent); }, false);
    window->setCentralWidget(appWidget);
    window->resize(1920, 1080);
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    (void)QTest::qWaitFor([&] { return context->activeLibrary().scope().scope().isReady; }, 10000);
    // Installed only after the window is up and the library scope is ready, so only the bench's
    // own opens are counted.
    PaintWatch watch;
    app.installEventFilter(&watch);
    std::printf("platform %s, window %dx%d, deck of 200 slides\n", qPrintable(QGuiApplication::platformName()),
                window->width(), window->height());

    // Polls up to 10 s for a visible widget with that object name and clicks its centre. A widget
    // that is found but never becomes visible is still clicked and reported as found.
    const auto click = [&](const QString &name) {
        QWidget *w = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                w = window->findChild<QWidget *>(name);
                return w && w->isVisible();
            },
            10000);
        if (w)
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return w != nullptr;
    };
    // Opens "All items" so the sidebar has a row for every presentation; the item clicks below
    // depend on those rows.
    if (!click(QStringLiteral("category:all")))
        return 1;
    // Screenshot mode returns here and never reaches the timings.
    if (!shots.isEmpty())
        return takeShots(shots, *window, *context, content, slidesRepo, pictures, click) ? 0 : 1;

    std::vector<double> openCold, openWarm, frames;
    // The steps of an open: all tiles made; every visible card painted
    // (placeholders count); every visible card's picture painted (above).
    std::vector<double> tilesCold, tilesWarm, paintCold, paintWarm;
    int placeholderFrames = 0;
    // Runs × 2 opens. Only run 0, pass 0 is cold; every other open is warm. With 3 runs that gives
    // 1 cold sample, 5 warm samples and 3 scroll sweeps.
    for (int run = 0; run < runs; ++run) {
        for (int pass = 0; pass < 2; ++pass) {
            // Another deck first, so the big one opens afresh.
            if (!click(QStringLiteral("item:") + decks.at(1).id))
                return 1;
            (void)QTest::qWaitFor(
                [&] {
                    auto *ws = window->findChild<shell::Ds4ShowWorkspace *>();
                    return ws && ws->tiles().size() == 12;
                },
                10000);
            // Both picture caches are cleared only once, before the first timed open, which makes
            // that open the cold one.
            if (run == 0 && pass == 0) {
                slides::clearSlideImageCache();
                slides::SlideThumbnailPictures::shared().clear();
            }
            // Cleared before the click, so only paints caused by this open count.
            watch.painted.clear();
            QElapsedTimer t;
            t.start();
            if (!click(QStringLiteral("item:") + decks.at(0).id))
                return 1;
            shell::Ds4ShowWorkspace *ws = nullptr;
            // −1 means "not reached yet"; each mark is taken only once, at the first poll that
            // meets its condition.
            double tilesAt = -1, placeholdersAt = -1;
            const bool done = QTest::qWaitFor(
                [&] {
                    ws = window->findChild<shell::Ds4ShowWorkspace *>();
                    if (!ws || ws->tiles().size() != 200)
                        return false;
                    // Time at which all 200 tiles exist.
                    if (tilesAt < 0)
                        tilesAt = double(t.nsecsElapsed()) / 1e6;
                    // Time at which every visible preview has painted at least once, whether a
                    // placeholder or its picture.
                    if (placeholdersAt < 0) {
                        const auto v = visiblePictures(ws);
                        if (!v.isEmpty() &&
                            std::all_of(v.begin(), v.end(), [&](auto *pic) { return watch.painted.contains(pic); }))
                            placeholdersAt = double(t.nsecsElapsed()) / 1e6;
                    }
                    // Completion needs each visible preview to have painted and to show its
                    // picture. Because the check above runs first in the same poll, placeholdersAt
                    // is always set once this returns true.
                    const auto visible = visiblePictures(ws);
                    if (visible.isEmpty())
                        return false;
                    for (auto *pic : visible)
                        if (!watch.painted.contains(pic) || !pic->showsPicture())
                            return false;
                    return true;
                },
                10000);
            // Taken after qWaitFor returns, so it includes qWaitFor's polling delay.
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (!done) {
                std::printf("open never finished painting\n");
                return 1;
            }
            (run == 0 && pass == 0 ? openCold : openWarm).push_back(ms);
            (run == 0 && pass == 0 ? tilesCold : tilesWarm).push_back(tilesAt);
            (run == 0 && pass == 0 ? paintCold : paintWarm).push_back(placeholdersAt);

            // Scrolling is measured only on the second, warm pass of each run.
            if (pass == 1) {
                QScrollBar *bar = ws->gridScroll()->verticalScrollBar();
                QWidget *viewport = ws->gridScroll()->viewport();
                // Starts each sweep from the top and lets that move settle before the timed
                // frames.
                bar->setValue(0);
                QCoreApplication::processEvents();
                // Steps of 60 px up to the maximum. With a maximum of 1000, the frames are at 0,
                // 60, …, 960 (17 frames), so the final partial step to 1000 is not taken.
                for (int y = 0; y <= bar->maximum(); y += 60) {
                    QElapsedTimer f;
                    f.start();
                    bar->setValue(y);
                    // repaint() paints synchronously, so the paint of the newly exposed cards
                    // falls inside the frame's timing.
                    viewport->repaint();
                    frames.push_back(double(f.nsecsElapsed()) / 1e6);
                    // Checked right after the paint: a frame counts when any card in view still
                    // lacks its picture.
                    const auto shown = visiblePictures(ws);
                    if (std::any_of(shown.begin(), shown.end(), [](auto *pic) { return !pic->showsPicture(); }))
                        ++placeholderFrames;
                    // The rest of the frame goes to the event loop, as at 60 Hz.
                    while (f.nsecsElapsed() < 16'700'000)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                }
            }
        }
    }

    // The sidebar over 10,000 presentations.
    std::vector<double> sidebarAll, sidebarSearch;
    // Visible tree child rows after the "All items" rebuilds.
    int rowsMade = 0;
    {
        QFuture<core::ContentPresentation> last;
        for (int i = 0; i < 10000; ++i)
            last = content.createPresentation(QStringLiteral("Sunday item %1").arg(i), {});
        // As in takeShots, only the last creation's future is awaited. With the two seeded decks,
        // the library then holds 10,002 presentations.
        await(last);
        auto *sidebar = window->findChild<shell::Ds4LibrarySidebar *>();
        const QString lastRow = QStringLiteral("item:") + last.result().id;
        (void)QTest::qWaitFor([&] { return window->findChild<QWidget *>(lastRow) != nullptr; }, 60000);
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            // Each of the five rebuilds is timed alone; the events processed afterwards fall
            // outside the timing.
            sidebar->rebuildNow();
            sidebarAll.push_back(double(t.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();
        }
        for (auto *row : sidebar->findChildren<ds4::Ds4TreeChildRow *>())
            rowsMade += row->isVisible();
        sidebar->searchField()->editor()->setText(QStringLiteral("item 99"));
        // The 300 ms wait lets the typed search take effect before the rebuilds are timed.
        QTest::qWait(300);
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            sidebar->rebuildNow();
            sidebarSearch.push_back(double(t.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();
        }
    }

    // Prints the count, p50, p95 and maximum for each series. Empty series are skipped, which
    // keeps percentile from being called on them.
    const auto line = [](const char *what, const std::vector<double> &v) {
        if (v.empty())
            return;
        std::printf("%-38s %4zu  p50 %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", what, v.size(), percentile(v, 0.5),
                    percentile(v, 0.95), *std::max_element(v.begin(), v.end()));
    };
    line("open, cold: tiles made", tilesCold);
    line("open, cold: visible cards painted", paintCold);
    line("open, cold: their pictures painted", openCold);
    line("open, warm: tiles made", tilesWarm);
    line("open, warm: visible cards painted", paintWarm);
    line("open, warm: their pictures painted", openWarm);
    line("scroll frame (60 px step)", frames);
    line("sidebar rebuild, All items (10,002)", sidebarAll);
    line("sidebar rebuild, searching \"item 99\"", sidebarSearch);
    // The same 16.7 ms budget that each scroll frame was padded to.
    const double overBudget = double(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.7; }));
    std::printf("frames over 16.7 ms: %.0f of %zu; frames showing a card still waiting for its picture: %d\n",
                overBudget, frames.size(), placeholderFrames);
    std::printf("sidebar item rows shown for 10,002 items: %d\n", rowsMade);
    std::fflush(stdout);
    // The widgets built from the context live in the window, so it goes first. The context's
    // teardown releases controllers that may still hold queued database work, so the database is
    // closed last.
    delete window;
    context.reset();
    db->close();
    return 0;
}
