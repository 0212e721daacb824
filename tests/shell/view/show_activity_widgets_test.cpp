// The show activity as the operator uses it, off screen: the application
// context over a real database, the shell the program builds, and clicks,
// keys and drops on the library sidebar and the show workspace. The context
// runs on a fake clock, so debounces are stepped by hand.
#include "app/app_context.h"
#include "app/shell_window.h"
#include "app/tavix_app.h"
#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "ds4/choice_controls.h"
#include "ds4/empty_state.h"
#include "ds4/menus.h"
#include "ds4/rows.h"
#include "ds4/text_fields.h"
#include "ds4/tiles.h"
#include "host/main_window.h"
#include "live/presentation_runtime.h"
#include "live/service_transport.h"
#include "shell/active_library.h"
#include "shell/shell_session.h"
#include "shell/slide_text_edit_session.h"
#include "shell/view/library_sidebar.h"
#include "shell/view/show_workspace.h"
#include "slides/slide_editor_session_controller.h"
#include "slides/sqlite_slides_repository.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

using tavix::test::await;

// Drives the show activity through the shell the program builds, over a real database file, with
// clicks, keys and synthetic drop events on the library sidebar and the show workspace. SetUp
// opens the database and makes content and slide repositories on the computer workspace; tests
// seed through them, call start() and later read them back to check what the UI stored. Widgets
// are found by object name ("category:all", "item:<id>", "folder:<id>", "ds4-workspace-tile-<slide
// id>"), and context-menu entries are picked from either the design system's menu or a platform
// QMenu. The context runs on a fake clock, so the 220 ms edit-save debounce is stepped by hand.
class ShowActivityWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        db = core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {}, &clock);
        await(db->run([](core::SqlConnection &) {}));
        // Both repositories use the raw database pointer and the computer workspace, so seeded
        // data is where the shell's library looks. The context later opens over the same database.
        content = std::make_shared<core::SqliteContentRepository>(db.get(), core::kComputerWorkspaceId);
        slidesRepo = std::make_unique<slides::SqliteSlidesRepository>(db.get(), core::kComputerWorkspaceId);
    }
    void TearDown() override
    {
        // The widgets and the context go first. The repositories are reset before the database
        // closes, since they hold its raw pointer.
        delete window;
        context.reset();
        slidesRepo.reset();
        content.reset();
        db->close();
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    // Creates a presentation, then stores a deck under its deckId with slide ids "<deckId>-s1" and
    // onward. For example, seed("Welcome", 3) gives s1 to s3, named "Slide 1" to "Slide 3", and
    // tests build tile object names from those ids.
    core::ContentPresentation seed(const QString &title, int slideCount)
    {
        const auto p = await(content->createPresentation(title, {}));
        slides::SlideDeck deck = slides::SlideDeck::create(p.deckId, p.title);
        for (int s = 0; s < slideCount; ++s) {
            slides::Slide slide = slides::Slide::create(s, QStringLiteral("Slide %1").arg(s + 1));
            slide.id = p.deckId + QStringLiteral("-s%1").arg(s + 1);
            deck.slides.append(slide);
        }
        // Awaited so the deck is stored before start() reads the library.
        await(slidesRepo->upsertDeck(deck));
        return p;
    }

    void start()
    {
        window = new host::TavixMainWindow;
        app::AppContext::Overrides o;
        o.window = window;
        o.clock = &clock;
        // The no-op deleter leaves the database owned by the fixture's unique_ptr.
        o.database = std::shared_ptr<core::TavixDatabase>(db.get(), [](core::TavixDatabase *) {});
        context = std::make_shared<app::AppContext>(o);
        auto ctx = context;
        auto *appWidget = new app::TavixApp(
            ctx, [ctx](QWidget *parent) { return app::buildShellWindow(*ctx, parent); }, false);
        window->setCentralWidget(appWidget);
        window->resize(1400, 860);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The library scope must be ready before the sidebar has anything to list, so tests wait
        // for both before clicking.
        ASSERT_TRUE(QTest::qWaitFor([&] { return context->activeLibrary().scope().scope().isReady; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<Ds4LibrarySidebar>(); }, 10000));
    }

    template <class W = QWidget> W *find(const QString &name = {}) const
    {
        return name.isEmpty() ? window->findChild<W *>() : window->findChild<W *>(name);
    }
    // The visible widget of that name, once it shows.
    QWidget *shown(const QString &name)
    {
        QWidget *w = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget *c : window->findChildren<QWidget *>(name))
                    if (c->isVisible() && c->width() > 0)
                        w = c;
                return w != nullptr;
            },
            10000))
            << name.toStdString();
        return w;
    }
    // The ASSERT ends only this helper, so a test continues after a widget that never showed up.
    void click(const QString &name, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *w = shown(name);
        ASSERT_TRUE(w);
        QTest::mouseClick(w, button, {}, w->rect().center());
    }
    // Opens via the "All" category and the item row, then waits until the workspace has tiles,
    // which shows that the deck has loaded.
    void openPresentation(const core::ContentPresentation &p)
    {
        click(QStringLiteral("category:all"));
        click(QStringLiteral("item:") + p.id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace() && workspace()->tiles().size() > 0; }, 10000));
    }
    Ds4ShowWorkspace *workspace() const { return find<Ds4ShowWorkspace>(); }
    // Picks an entry of the open context menu: the design system's menu, or
    // the platform menu the shell falls back to outside a design scope.
    void chooseFromMenu(const QString &label)
    {
        ds4::Ds4MenuBody *body = nullptr;
        QMenu *menu = nullptr;
        // Polls for either kind of menu, because the shell may open one or the other.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                body = window->findChild<ds4::Ds4MenuBody *>();
                menu = window->findChild<QMenu *>();
                return body || menu;
            },
            5000));
        if (menu) {
            for (QAction *a : menu->actions())
                if (a->text() == label) {
                    // As the platform does: the menu closes, then the action fires.
                    menu->close();
                    window->activateWindow();
                    (void)QTest::qWaitForWindowActive(window, 2000);
                    a->trigger();
                    return;
                }
            // FAIL() returns from this helper only, after recording the failure.
            FAIL() << "no menu entry " << label.toStdString();
        }
        // An entry's index in the model is also the index passed to row(), dividers included.
        for (int i = 0; i < body->model().entries().size(); ++i)
            if (body->model().entries().at(i).label == label) {
                QWidget *row = body->row(i);
                QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
                return;
            }
        FAIL() << "no menu entry " << label.toStdString();
    }
    live::PresentationRuntimeController &runtime() { return context->presentationRuntime(); }

    test::FakeClock clock;
    test::TempDataDir dir;
    std::unique_ptr<core::TavixDatabase> db;
    std::shared_ptr<core::SqliteContentRepository> content;
    std::unique_ptr<slides::SqliteSlidesRepository> slidesRepo;
    std::shared_ptr<app::AppContext> context;
    host::TavixMainWindow *window = nullptr;
};

TEST_F(ShowActivityWidgets, ClickPreviewsAndADoubleClickWithLiveOnSelectGoesLiveThenEdits)
{
    const auto p = seed(QStringLiteral("Welcome"), 3);
    start();
    openPresentation(p);
    EXPECT_EQ(workspace()->headline(), "Welcome");

    // Preview → Take: a click previews, nothing goes live.
    const QString second = p.deckId + QStringLiteral("-s2");
    // A plain click with the default click behaviour only stages the slide in preview.
    click(QStringLiteral("ds4-workspace-tile-") + second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime().state().previewSlideId == second; }, 5000));
    EXPECT_FALSE(runtime().state().liveSlideId.has_value());
    // The tile shows its preview tally after the data follow.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *tile = find<ds4::Ds4ThumbnailTile>(QStringLiteral("ds4-workspace-tile-") + second);
            return tile && tile->tally() == ds4::Ds4Tally::preview;
        },
        5000));

    // "Click does": Live on select, then a double click on the third tile.
    auto *clickDoes = find<ds4::Ds4SegmentedControl>(QStringLiteral("ds4-workspace-click-does"));
    ASSERT_TRUE(clickDoes);
    // Segment 0 of "Click does" is Live on select; the test waits until the shell session reports
    // it as enabled.
    QTest::mouseClick(clickDoes->segmentWidget(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return context->shellSession().liveOnSelect().enabled(); }, 5000));
    const QString third = p.deckId + QStringLiteral("-s3");
    QWidget *tile = shown(QStringLiteral("ds4-workspace-tile-") + third);
    ASSERT_TRUE(tile);
    // Two clicks in a row on the third tile: the test expects the slide to go live and the slide
    // editor to open on it.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime().state().liveSlideId == third; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return context->shellSession().slideEditor().state().has_value(); }, 5000));
    EXPECT_EQ(context->shellSession().slideEditor().state()->slideId, third);
}

TEST_F(ShowActivityWidgets, TypingInAnEditRowSavesOnce220MsAfterTheLastKey)
{
    const auto p = seed(QStringLiteral("Words"), 2);
    start();
    openPresentation(p);
    auto *mode = find<ds4::Ds4SegmentedControl>(QStringLiteral("ds4-workspace-view-mode"));
    ASSERT_TRUE(mode);
    // Segment 1 of the view mode switches to edit rows, where each slide has a text body.
    QTest::mouseClick(mode->segmentWidget(1), Qt::LeftButton);
    const QString id = p.deckId + QStringLiteral("-s1");
    auto *body = qobject_cast<QPlainTextEdit *>(shown(QStringLiteral("ds4-edit-body-") + id));
    ASSERT_TRUE(body);
    body->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return body->hasFocus(); }, 2000));
    // The cursor is moved to the end so typed characters are appended to the existing text.
    body->moveCursor(QTextCursor::End);

    int writes = 0;
    QObject scope;
    slides::Slide stored;
    // Counts each deck the repository delivers and keeps this slide's stored version. The first
    // delivery comes without any typing, so the baseline is taken after it.
    slidesRepo->watchDeck(p.deckId, &scope, [&](const slides::SlideDeck &deck) {
        ++writes;
        for (const auto &s : deck.slides)
            if (s.id == id)
                stored = s;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return writes > 0; }, 5000));
    const int before = writes;
    // Nine keys, each followed by a 150 ms step. Every key restarts the 220 ms debounce, so it
    // never fires while typing.
    for (const QChar ch : QStringLiteral(" and more")) {
        QTest::keyClick(body, ch.toLatin1());
        clock.advance(150);
    }
    QTest::qWait(100);
    EXPECT_EQ(writes, before) << "nothing stored while typing";
    // 150 + 69 = 219 ms since the last key, still one short of the debounce.
    clock.advance(69);
    QTest::qWait(100);
    EXPECT_EQ(writes, before);
    // Reaching 220 ms fires the save.
    clock.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writes > before; }, 5000));
    // A real wait gives any second write the chance to arrive before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(writes, before + 1) << "one save for the whole word";
    EXPECT_TRUE(body->toPlainText().endsWith(" and more"));
    EXPECT_EQ(slideTextOf(stored), body->toPlainText());
}

TEST_F(ShowActivityWidgets, RenameAnItemInTheSidebar)
{
    const auto p = seed(QStringLiteral("Old title"), 1);
    start();
    click(QStringLiteral("category:all"));
    click(QStringLiteral("item:") + p.id, Qt::RightButton);
    chooseFromMenu(QStringLiteral("Rename"));
    auto *field = qobject_cast<QLineEdit *>(shown(QStringLiteral("ds4-sidebar-rename")));
    ASSERT_TRUE(field);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
    EXPECT_EQ(field->selectedText(), "Old title") << "the title starts wholly selected";
    // Leading and trailing spaces are typed, and the stored title is expected trimmed.
    QTest::keyClicks(field, QStringLiteral("  New title "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return await(content->getPresentation(p.id))->title == QStringLiteral("New title"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // After Return the rename field is either removed or hidden.
            return find(QStringLiteral("ds4-sidebar-rename")) == nullptr ||
                   !find(QStringLiteral("ds4-sidebar-rename"))->isVisible();
        },
        5000));
}

TEST_F(ShowActivityWidgets, DropAPresentationOntoAFolder)
{
    const auto p = seed(QStringLiteral("Loose"), 1);
    const auto folder = await(content->createLibrary(QStringLiteral("Sunday"), QStringLiteral("bible")));
    start();
    click(QStringLiteral("category:all"));
    // Waiting for the item row shows that the list has loaded before the folder row is looked up.
    shown(QStringLiteral("item:") + p.id);
    QWidget *target = shown(QStringLiteral("folder:") + folder.id);
    ASSERT_TRUE(target);

    // The payload is just the presentation id as text.
    QMimeData mime;
    mime.setText(p.id);
    const QPointF at = target->rect().center();
    // Synthetic drag-enter and drop events are sent straight to the row, with no real drag
    // session.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Accepting the enter also marks the row as a drop target.
    EXPECT_TRUE(static_cast<ds4::Ds4RowFrame *>(target)->isDropTarget()) << "highlighted under the payload";
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return await(content->getPresentation(p.id))->libraryId == folder.id; }, 5000));

    // A folder never takes itself.
    mime.setText(folder.id);
    QDragEnterEvent self(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
    // The folder row is looked up again instead of reusing target.
    QApplication::sendEvent(shown(QStringLiteral("folder:") + folder.id), &self);
    EXPECT_FALSE(self.isAccepted());
}

TEST_F(ShowActivityWidgets, ALongLibraryMakesRowsOnlyWhereTheyShowAndTheyStillWork)
{
    const auto itemRows = [&] {
        int n = 0;
        for (auto *row : window->findChildren<ds4::Ds4TreeChildRow *>())
            n += row->objectName().startsWith(QLatin1String("item:")) && row->isVisible();
        return n;
    };
    // The oldest item, last in the newest-first list, has a 500-letter name.
    const auto oldest = await(content->createPresentation(QString(500, u'W'), {}));
    // Advancing the clock makes the oldest item strictly older than the 1200 items created after
    // it.
    clock.advance(1000);
    QFuture<core::ContentPresentation> last;
    for (int i = 0; i < 1200; ++i)
        last = content->createPresentation(QStringLiteral("Item %1").arg(i), {});
    await(last);
    start();
    click(QStringLiteral("category:all"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemRows() > 0; }, 10000));
    // With 1200 items, fewer than 200 rows shows that rows exist only around the visible part.
    EXPECT_LT(itemRows(), 200) << "rows are made where they show, not one per item";

    auto *sidebar = find<Ds4LibrarySidebar>();
    auto *scroll = sidebar->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    // To the end of the list (again while the list may still be re-read).
    QWidget *row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            row = find(QStringLiteral("item:") + oldest.id);
            return row && row->isVisible();
        },
        10000));
    ASSERT_TRUE(row);
    EXPECT_LE(row->width(), sidebar->width()) << "a long name is cut, never widens the rail";
    // After scrolling to the end the row count stays under 200, so scrolling reuses rows instead
    // of adding more.
    EXPECT_LT(itemRows(), 200);

    // The menu and the inline rename of a row far down the list.
    QTest::mouseClick(row, Qt::RightButton, {}, row->rect().center());
    chooseFromMenu(QStringLiteral("Rename"));
    auto *field = qobject_cast<QLineEdit *>(shown(QStringLiteral("ds4-sidebar-rename")));
    ASSERT_TRUE(field);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
    QTest::keyClicks(field, QStringLiteral("Short"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return await(content->getPresentation(oldest.id))->title == QStringLiteral("Short"); }, 5000));
}

TEST_F(ShowActivityWidgets, CardsWithBrokenOrMissingPicturesAndLongNamesAllShow)
{
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile bad(broken);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A file with the image extension but bytes no image decoder reads.
    bad.write("these bytes are no picture");
    bad.close();
    const auto p = await(content->createPresentation(QString(500, u'T'), {}));
    slides::SlideDeck deck = slides::SlideDeck::create(p.deckId, p.title);
    for (int s = 0; s < 3; ++s) {
        // The third slide has a 500-letter name; the other two have none.
        slides::Slide slide = slides::Slide::create(s, s == 2 ? QString(500, u'N') : QString());
        slide.id = p.deckId + QStringLiteral("-s%1").arg(s + 1);
        if (s == 0)
            slide.background.imagePath = broken;
        // The second slide points to a file that does not exist.
        if (s == 1)
            slide.background.imagePath = dir.filePath(QStringLiteral("not-there.png"));
        deck.slides.append(slide);
    }
    await(slidesRepo->upsertDeck(deck));
    start();
    openPresentation(p);
    ASSERT_EQ(workspace()->tiles().size(), 3);
    // Every card gets its finished picture: a placeholder never stays.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each tile must end up showing a picture, whether its image is broken, missing or
            // absent.
            for (auto *tile : workspace()->tiles()) {
                auto *picture = tile->findChild<WorkspaceSlidePreview *>();
                if (!picture || !picture->showsPicture())
                    return false;
            }
            return true;
        },
        10000));
    QWidget *header = find(QStringLiteral("ds4-workspace-header"));
    ASSERT_TRUE(header);
    // The header stays under 160 pixels even with a 500-letter title.
    EXPECT_LT(header->height(), 160) << "a 500-letter title keeps to two lines";
    // No tile is wider than the workspace, even with a 500-letter slide name.
    for (auto *tile : workspace()->tiles())
        EXPECT_LE(tile->width(), workspace()->width());
}

TEST_F(ShowActivityWidgets, AnEmptyLibraryShowsItsEmptyBlocks)
{
    start();
    click(QStringLiteral("category:all"));
    // The sidebar's empty block appears once "All" is chosen with no items.
    QWidget *empty = shown(QStringLiteral("ds4-sidebar-empty"));
    ASSERT_TRUE(empty);
    // Collects the text of every label under a widget, so the checks do not depend on which label
    // holds the text.
    const auto texts = [](QWidget *w) {
        QStringList out;
        for (auto *label : w->findChildren<QLabel *>())
            out.append(label->text());
        return out;
    };
    EXPECT_TRUE(texts(empty).contains(QStringLiteral("No items yet"))) << texts(empty).join(u'|').toStdString();
    EXPECT_TRUE(workspace()->tiles().isEmpty());
    // The workspace shows its own empty state when no presentation is open.
    auto *hero = workspace()->findChild<ds4::Ds4EmptyState *>();
    ASSERT_TRUE(hero);
    EXPECT_TRUE(texts(hero).contains(kWorkspaceEmptyTitle));
}

} // namespace
} // namespace tavix::shell
