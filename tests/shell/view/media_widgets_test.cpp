// The media workspace and the media bin as the operator uses them, off
// screen, over the application context the program builds: media imported
// through the program's import, clicks on cards, tiles and buttons.
#include "app/app_context.h"
#include "app/shell_window.h"
#include "app/tavix_app.h"
#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "core/layout/app_layout_controller.h"
#include "core/media/media_activity.h"
#include "ds4/choice_controls.h"
#include "ds4/dialogs.h"
#include "ds4/settings_form.h"
#include "ds4/tiles.h"
#include "host/main_window.h"
#include "live/presentation_runtime.h"
#include "shell/active_library.h"
#include "shell/media_session.h"
#include "shell/shell_session.h"
#include "shell/template_bin.h"
#include "shell/view/media_bin.h"
#include "shell/view/media_details.h"
#include "shell/view/media_workspace.h"
#include "shell/view/show_workspace.h"
#include "slides/slide_templates.h"
#include "slides/sqlite_slides_repository.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

using tavix::test::await;

// Runs the whole application window over a database in a temporary folder, with a fake clock.
// Tests write data through the repositories, then drive the window with real mouse events. They
// poll with QTest::qWaitFor because loads and saves finish asynchronously.
class MediaWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Closing the test windows must not end the event loop that later tests still need;
        // TearDown turns this back on.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // The same fake clock is handed to the application context in start(), so the database and
        // the application share one time.
        db = core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {}, &clock);
        await(db->run([](core::SqlConnection &) {}));
        // The tests write presentations, decks and slides under the computer workspace id through
        // these repositories, and then expect the window to show them.
        content = std::make_shared<core::SqliteContentRepository>(db.get(), core::kComputerWorkspaceId);
        slidesRepo = std::make_unique<slides::SqliteSlidesRepository>(db.get(), core::kComputerWorkspaceId);
    }
    void TearDown() override
    {
        // The window goes first, since it holds the application widget, which keeps its own copy
        // of the context. The database closes only after everything that used it is gone.
        delete window;
        context.reset();
        slidesRepo.reset();
        content.reset();
        db->close();
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    void start()
    {
        window = new host::TavixMainWindow;
        app::AppContext::Overrides o;
        o.window = window;
        o.clock = &clock;
        // A no-op deleter: the context shares the database but never deletes it. The fixture's
        // unique_ptr owns it and closes it in TearDown.
        o.database = std::shared_ptr<core::TavixDatabase>(db.get(), [](core::TavixDatabase *) {});
        context = std::make_shared<app::AppContext>(o);
        auto ctx = context;
        // The builder lambda keeps the context alive through its copy of ctx and builds the shell
        // window under the parent it is given.
        auto *appWidget = new app::TavixApp(
            ctx, [ctx](QWidget *parent) { return app::buildShellWindow(*ctx, parent); }, false);
        window->setCentralWidget(appWidget);
        window->resize(1400, 860);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Waits up to 10 s each for the active library to be ready and for the centre workspace to
        // exist.
        ASSERT_TRUE(QTest::qWaitFor([&] { return context->activeLibrary().scope().scope().isReady; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<TavixCenterWorkspaceShell>(); }, 10000));
    }
    ShellMediaSession &media() { return context->mediaSession(); }

    // A small picture file outside the media folder.
    QString picture(const QString &name, QColor color = Qt::darkCyan)
    {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(QStringLiteral("source/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Imported through the program's import (the same road as the dialog).
    QList<core::MediaItemRecord> import(const QStringList &paths)
    {
        // Imports only once the media session has loaded; otherwise the test fails after 10 s.
        ASSERT_READY();
        return await(media().activity().importPaths(paths));
    }
    void ASSERT_READY()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return media().loadStatus() == MediaLoadStatus::ready; }, 10000));
    }
    void openMedia()
    {
        // Selecting the media activity brings up the media workspace shell; it takes clicks once
        // it is visible.
        context->appLayout().selectActivity(core::ActivityId::media);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell() && shell()->isVisible(); }, 10000));
    }
    TavixMediaWorkspaceShell *shell() const { return find<TavixMediaWorkspaceShell>(); }

    // With no name, returns the first child of type W; with a name, the first child of that type
    // with that object name.
    template <class W = QWidget> W *find(const QString &name = {}) const
    {
        return name.isEmpty() ? window->findChild<W *>() : window->findChild<W *>(name);
    }
    // Several widgets can share a name. Only one that is visible and has a width is returned: the
    // last such one in the child list.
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
    void click(const QString &name)
    {
        QWidget *w = shown(name);
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // The texts of every label under the window's overlays and dialogs.
    bool showsText(const QString &text) const
    {
        // Every top-level widget is searched, since dialogs and overlays can sit outside the main
        // window. Only visible labels with exactly this text count.
        for (QWidget *top : QApplication::topLevelWidgets())
            for (QLabel *l : top->findChildren<QLabel *>())
                if (l->isVisible() && l->text() == text)
                    return true;
        return false;
    }
    qint64 mediaRows()
    {
        // Counts the rows straight from the database, so the result does not depend on what the
        // media session holds.
        return await(db->run([](core::SqlConnection &c) {
            return core::fromSql<qint64>(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM media_items")));
        }));
    }

    test::FakeClock clock;
    test::TempDataDir dir;
    std::unique_ptr<core::TavixDatabase> db;
    std::shared_ptr<core::SqliteContentRepository> content;
    std::unique_ptr<slides::SqliteSlidesRepository> slidesRepo;
    std::shared_ptr<app::AppContext> context;
    host::TavixMainWindow *window = nullptr;
};

TEST_F(MediaWidgets, DeletingMediaInUseExplainsAndDeletesNothing)
{
    start();
    const auto items = import({picture(QStringLiteral("used.png")), picture(QStringLiteral("free.png"))});
    ASSERT_EQ(items.size(), 2);
    const core::MediaItemRecord used = items.at(0);
    // A slide uses the first picture as its background.
    const auto p = await(content->createPresentation(QStringLiteral("Uses it"), {}));
    slides::SlideDeck deck = slides::SlideDeck::create(p.deckId, p.title);
    slides::Slide slide = slides::Slide::create(0, QStringLiteral("Backdrop"));
    // The slide refers to the first picture by both its managed path and its media key.
    slide.background.imagePath = used.filePath;
    slide.background.imageMediaKey = used.mediaKey;
    deck.slides.append(slide);
    await(slidesRepo->upsertDeck(deck));

    openMedia();
    // Both cards must be shown before the click, or the card to click may not exist yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell()->workspace()->cards().size() == 2; }, 10000));
    click(QStringLiteral("ds4-media-card-") + used.mediaKey);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return media().activity().state().selectedKeys == QStringList{used.mediaKey}; }, 5000));
    const qint64 before = mediaRows();
    // The selection is confirmed in the session first, so delete acts on the used item alone.
    click(QStringLiteral("ds4-media-bar-delete"));
    // The title uses a typographic apostrophe and must match character for character.
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsText(QStringLiteral("Can’t delete referenced media")); }, 10000));
    EXPECT_TRUE(
        showsText(QStringLiteral("used.png is still referenced by 1 slide. Remove those slide references first.")));
    EXPECT_FALSE(showsText(QStringLiteral("Delete used.png?"))) << "a blocked delete never asks";
    // Gives any delete that might still be under way time to land before the rows are counted.
    QTest::qWait(200);
    EXPECT_EQ(mediaRows(), before);
    EXPECT_TRUE(QFileInfo::exists(used.filePath)) << "its managed file stays";
}

TEST_F(MediaWidgets, AFileThatVanishesWhileShownFallsBackToItsIcon)
{
    start();
    const auto items = import({picture(QStringLiteral("gone.png"))});
    ASSERT_EQ(items.size(), 1);
    openMedia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell()->workspace()->cards().size() == 1; }, 10000));
    // The managed file is removed after its card is shown, so the details open over a file that no
    // longer exists.
    ASSERT_TRUE(QFile::remove(items.first().filePath));
    click(QStringLiteral("ds4-media-card-") + items.first().mediaKey);
    Ds4MediaDetails *details = shell()->workspace()->details();
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->preview() != nullptr; }, 5000));
    EXPECT_EQ(details->preview()->shows(), Ds4MediaPreview::Shows::icon);
    // Painting the card, the details and the bin over the missing file is fine.
    EXPECT_FALSE(window->grab().isNull());
    // Switching to the main activity shows the media bin, whose tiles are then painted over the
    // same missing file.
    context->appLayout().selectActivity(core::ActivityId::tavix);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<Ds4MediaBin>() && find<Ds4MediaBin>()->isVisible(); }, 5000));
    EXPECT_FALSE(window->grab().isNull());
}

TEST_F(MediaWidgets, AVideoThatCannotBeDecodedShowsItsPlaceholderAndPlayTriesAgain)
{
    start();
    // Bytes that are not a video, under an .mp4 name.
    const QString bad = dir.write(QStringLiteral("source/broken.mp4"), QByteArray(4096, '\x7f'));
    ASSERT_READY();
    const auto batch = await(media().activity().importPaths({bad}));
    ASSERT_EQ(batch.size(), 1) << "an unreadable video is still recorded";
    openMedia();
    click(QStringLiteral("ds4-media-card-") + batch.first().mediaKey);
    Ds4MediaDetails *details = shell()->workspace()->details();
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->preview() != nullptr; }, 5000));
    Ds4MediaPreview *preview = details->preview();
    // The player gives up; the still (or icon) stays and no player is left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->playback().controller() == nullptr; }, 15000));
    EXPECT_NE(preview->shows(), Ds4MediaPreview::Shows::video);
    auto *scrub = preview->findChild<QWidget *>(QStringLiteral("ds4-media-preview-scrub"));
    ASSERT_TRUE(scrub);
    EXPECT_FALSE(static_cast<ds4::Ds4Slider *>(scrub)->isInteractive()) << "no scrubbing without a player";
    // The generation rises each time playback opens the file, so a higher value proves that play
    // tried again.
    const quint64 generation = preview->playback().generation();
    click(QStringLiteral("ds4-media-preview-play"));
    EXPECT_GT(preview->playback().generation(), generation) << "play opens the file again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->playback().controller() == nullptr; }, 15000));
    EXPECT_FALSE(window->grab().isNull());
}

TEST_F(MediaWidgets, AFailedImportOffersItsFolderNeverTheFile)
{
    start();
    ASSERT_READY();
    // Neither the file nor its folder exists, so the import returns nothing and reports a failure.
    const QString missing = dir.filePath(QStringLiteral("source/elsewhere/missing.png"));
    const auto imported = await(media().activity().importPaths({missing}));
    EXPECT_TRUE(imported.isEmpty());
    openMedia();
    Ds4MediaImportStatus *status = shell()->workspace()->importStatus();
    QList<QUrl> opened;
    // Replaces the function that opens links, so the test sees the requested URL and no file
    // manager opens.
    status->openUrl = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    click(QStringLiteral("ds4-media-import-reveal"));
    ASSERT_EQ(opened.size(), 1);
    // The folder that was to hold the missing file, not the file itself.
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("source/elsewhere"))));
    click(QStringLiteral("ds4-media-import-dismiss"));
    // Dismiss clears the failures held by the import status.
    ASSERT_TRUE(QTest::qWaitFor([&] { return media().importStatus().state().failures.isEmpty(); }, 5000));
}

TEST_F(MediaWidgets, ApplyingATemplateFromTheBinRestylesTheSelectedSlide)
{
    // The presentation and its two slides are written before start, so the window loads them.
    const auto p = await(content->createPresentation(QStringLiteral("Service"), {}));
    slides::SlideDeck deck = slides::SlideDeck::create(p.deckId, p.title);
    for (int i = 0; i < 2; ++i) {
        slides::Slide s = slides::Slide::create(i, QStringLiteral("Slide %1").arg(i + 1));
        s.id = p.deckId + QStringLiteral("-s%1").arg(i + 1);
        deck.slides.append(s);
    }
    await(slidesRepo->upsertDeck(deck));
    start();
    // A template whose background is a colour no slide has.
    slides::Slide look = slides::blankSlideTemplate(QStringLiteral("Blue"), QStringLiteral("look"));
    look.background.colorValue = 0xFF1030C0;
    TemplateBinController &bin = context->templateBin();
    const QString templateId = await(bin.templates().create(QStringLiteral("Blue"), look));

    // Opens the presentation from the library list and selects its second slide, which the bin
    // takes as its target.
    click(QStringLiteral("category:all"));
    click(QStringLiteral("item:") + p.id);
    const QString second = p.deckId + QStringLiteral("-s2");
    click(QStringLiteral("ds4-workspace-tile-") + second);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bin.state().target && bin.state().target->selectedSlideId == second; }, 10000));
    auto *tabs = qobject_cast<ds4::Ds4SegmentedControl *>(shown(QStringLiteral("ds4-bin-tabs")));
    ASSERT_TRUE(tabs);
    // The bin's second segment holds the templates.
    QTest::mouseClick(tabs->segmentWidget(1), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bin.state().showsTemplates(); }, 5000));

    QWidget *tile = shown(QStringLiteral("ds4-template-") + templateId);
    ASSERT_TRUE(tile);
    // A single click never applies.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(tile, tile->rect().center());
    auto *apply = tile->findChild<QWidget *>(QStringLiteral("ds4-template-apply"));
    ASSERT_TRUE(apply);
    ASSERT_TRUE(QTest::qWaitFor([&] { return apply->isVisible(); }, 5000)) << "Apply shows on hover";
    QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
    // Polls the store itself, since applying saves asynchronously; a template id on the slide
    // marks it applied.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto stored = await(slidesRepo->getSlide(second));
            return stored && stored->templateId == templateId;
        },
        10000));
    const auto stored = await(slidesRepo->getSlide(second));
    EXPECT_EQ(stored->background.colorValue, look.background.colorValue);
    const auto first = await(slidesRepo->getSlide(p.deckId + QStringLiteral("-s1")));
    EXPECT_FALSE(first->templateId.has_value()) << "only the selected slide";
}

TEST_F(MediaWidgets, ADoubleClickOnACardOrATileSetsTheSelectedSlidesBackground)
{
    const auto p = await(content->createPresentation(QStringLiteral("Backdrops"), {}));
    slides::SlideDeck deck = slides::SlideDeck::create(p.deckId, p.title);
    for (int i = 0; i < 2; ++i) {
        slides::Slide s = slides::Slide::create(i, QStringLiteral("Slide %1").arg(i + 1));
        s.id = p.deckId + QStringLiteral("-s%1").arg(i + 1);
        deck.slides.append(s);
    }
    await(slidesRepo->upsertDeck(deck));
    start();
    const auto items = import({picture(QStringLiteral("one.png")), picture(QStringLiteral("two.png"), Qt::red)});
    ASSERT_EQ(items.size(), 2);
    click(QStringLiteral("category:all"));
    click(QStringLiteral("item:") + p.id);
    const QString first = p.deckId + QStringLiteral("-s1");
    const QString second = p.deckId + QStringLiteral("-s2");
    // The background's media key as stored, or nullopt when there is none or no such slide.
    const auto backgroundKeyOf = [&](const QString &slideId) {
        const auto stored = await(slidesRepo->getSlide(slideId));
        return stored ? stored->background.imageMediaKey : std::nullopt;
    };
    const auto doubleClick = [&](const QString &name) {
        QWidget *w = shown(name);
        ASSERT_TRUE(w);
        // The first click selects (and makes the tile again); the second acts.
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QWidget *again = shown(name);
        QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
    };

    // In the bin below the show workspace.
    click(QStringLiteral("ds4-workspace-tile-") + first);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return media().slideTarget() && media().slideTarget()->slide.id == first; }, 10000));
    doubleClick(QStringLiteral("ds4-media-tile-") + items.at(0).mediaKey);
    ASSERT_TRUE(QTest::qWaitFor([&] { return backgroundKeyOf(first) == items.at(0).mediaKey; }, 10000));

    // In the media workspace.
    click(QStringLiteral("ds4-workspace-tile-") + second);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return media().slideTarget() && media().slideTarget()->slide.id == second; }, 10000));
    // The second slide stays the target while the media workspace opens, so the card there applies
    // to it.
    openMedia();
    doubleClick(QStringLiteral("ds4-media-card-") + items.at(1).mediaKey);
    ASSERT_TRUE(QTest::qWaitFor([&] { return backgroundKeyOf(second) == items.at(1).mediaKey; }, 10000));
    // Setting the second slide's background leaves the first one's in place.
    EXPECT_EQ(backgroundKeyOf(first), items.at(0).mediaKey);
}

TEST_F(MediaWidgets, RenamingATemplateIgnoresBlankNames)
{
    start();
    TemplateBinController &bin = context->templateBin();
    const QString id = await(bin.templates().create(QStringLiteral("Lower third")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bin.state().ids.contains(id); }, 10000));
    const struct {
        QString typed;
        QString stored;
    } cases[] = {{QStringLiteral("   "), QStringLiteral("Lower third")},
                 {QString(), QStringLiteral("Lower third")},
                 {QStringLiteral("  Caption "), QStringLiteral("Caption")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A blank or empty name keeps the stored one; any other name is stored trimmed.
        await(bin.rename(id, c.typed));
        EXPECT_EQ(await(slidesRepo->getDeck(id))->name, c.stored);
    }
    EXPECT_EQ(bin.state().ids, QStringList{id}) << "renaming keeps the list";
}

TEST_F(MediaWidgets, DetailsMoveBelowTheGridUnder860Px)
{
    start();
    import({picture(QStringLiteral("a.png"))});
    openMedia();
    Ds4MediaWorkspace *w = shell()->workspace();
    const struct {
        int width;
        bool beside;
    } cases[] = {{860, true}, {859, false}};
    // Details sit beside the grid at 860 px and below it at 859, so 860 is the narrowest width
    // that keeps them beside.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        w->resize(c.width, 700);
        EXPECT_EQ(w->detailsBeside(), c.beside);
    }
}

} // namespace
} // namespace tavix::shell
