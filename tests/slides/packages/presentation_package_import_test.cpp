// Importing presentation packages into a library on a real SQLite file: the
// rewritten deck and media, unique titles, refused packages and failures
// part-way, after which the library must look as it did before.
// Fixtures: tests/slides/data/packages (made by make_packages.py).
#include "slides/packages/presentation_package_import.h"

#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "core/media/media_storage.h"
#include "slides/slide_format_error.h"
#include "slides/sqlite_slides_repository.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::slides;
using core::MediaItemRow;
using core::TavixDatabase;

namespace {

// TAVIX_TEST_DATA_DIR is a string-literal macro joined at compile time. The trailing slash lets
// packageDir append a bare name.
const QString kPackages = QStringLiteral(TAVIX_TEST_DATA_DIR "/packages/");
// The repositories use this id. The service gets it with spaces around it (" lib-a "), and later
// checks expect rows stored under the plain id.
const QString kLibrary = QStringLiteral("lib-a");

QString packageDir(const QString &name)
{
    return kPackages + name;
}

// Copies a fixture package so a test can change it.
QString copyPackage(const QString &name, const QString &to)
{
    // Walks every file in the fixture, including subfolders, and recreates the same relative path
    // under `to`. mkpath creates each parent folder first, because QFile::copy does not create
    // folders.
    QDirIterator it(packageDir(name), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        // For example, ".../valid/media/red.png" becomes "media/red.png", then "/media/red.png",
        // which is appended to `to`.
        const QString target = to + QDir(packageDir(name)).relativeFilePath(from).prepend('/');
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(from, target);
    }
    return to;
}

// Forwards to the real repository, except that deck writes fail.
class FailingDeckWrites final : public SlidesRepository {
public:
    // Wraps the real repository. Every call except upsertDeck is passed through unchanged, so
    // everything before the deck write succeeds.
    explicit FailingDeckWrites(std::shared_ptr<SlidesRepository> real) : m_real(std::move(real)) {}
    QFuture<std::optional<SlideDeck>> getDeck(const QString &id) override { return m_real->getDeck(id); }
    core::QueryWatch *watchDeck(const QString &id, QObject *ctx, std::function<void(const SlideDeck &)> cb) override
    {
        return m_real->watchDeck(id, ctx, std::move(cb));
    }
    QFuture<void> upsertDeck(const SlideDeck &) override
    {
        // The future already holds a StateError, so awaiting it throws at the point where the
        // import writes the deck.
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(core::StateError(QStringLiteral("Disk full."))));
    }
    QFuture<std::optional<Slide>> getSlide(const QString &id) override { return m_real->getSlide(id); }
    QFuture<void> updateSlide(const QString &d, const Slide &s) override { return m_real->updateSlide(d, s); }
    QFuture<void> updateSlides(const QString &d, const QList<Slide> &s) override { return m_real->updateSlides(d, s); }
    QFuture<Slide> createSlide(const QString &d, const std::optional<QString> &t) override
    {
        return m_real->createSlide(d, t);
    }
    QFuture<Slide> duplicateSlide(const QString &d, const QString &s) override { return m_real->duplicateSlide(d, s); }
    QFuture<void> deleteSlide(const QString &d, const QString &s) override { return m_real->deleteSlide(d, s); }
    QFuture<QList<DeckSlide>> slidesUsingTemplate(const QString &t) override { return m_real->slidesUsingTemplate(t); }

private:
    std::shared_ptr<SlidesRepository> m_real;
};

// Each test gets its own temporary data folder, a SQLite file inside it, a fake clock and
// repositories bound to kLibrary. The library therefore starts empty every time.
class PackageImport : public ::testing::Test {
protected:
    test::TempDataDir dir;
    test::FakeClock clock{1'700'000'000'000};
    std::unique_ptr<TavixDatabase> db;
    std::shared_ptr<core::SqliteContentRepository> content;
    std::shared_ptr<SlidesRepository> slides;
    // Members are initialised in declaration order, so `dir` already exists when its app data path
    // is read here.
    core::MediaStorageService storage{dir.appDataPath()};

    void SetUp() override
    {
        db = TavixDatabase::openAtPath(dir.filePath("tavix.db"), {}, &clock);
        content = std::make_shared<core::SqliteContentRepository>(db.get(), kLibrary);
        slides = std::make_shared<SqliteSlidesRepository>(db.get(), kLibrary);
    }
    void TearDown() override
    {
        // The repositories were built on the raw database pointer, so they are released before the
        // database is closed.
        slides.reset();
        content.reset();
        db->close();
    }

    // Builds an import service with a stub video probe and a stub thumbnail maker. When `decks` is
    // null it uses the fixture's real slides repository.
    PresentationPackageImportService service(std::shared_ptr<SlidesRepository> decks = nullptr)
    {
        // Returns fixed metadata for any path, so video assets import without a real decoder.
        auto probe = [](const QString &) {
            return std::optional<core::VideoMetadataSnapshot>(core::VideoMetadataSnapshot{640, 360, 2000});
        };
        // A thumbnail file in the media tree, so that undoing must remove it too.
        core::MediaStorageService tree = storage;
        auto thumbnails = [tree](const QString &video) -> std::optional<QString> {
            // The thumbnail is named after the video's base name, e.g. "clip.mp4" gives "clip.png"
            // in the thumbnail directory. It is a real file, so filesInMediaTree counts it.
            const QString path = tree.thumbnailDirectory() + '/' + QFileInfo(video).completeBaseName() + ".png";
            QFile f(path);
            // If the file cannot be created, the video is imported without a thumbnail.
            if (!f.open(QIODevice::WriteOnly))
                return std::nullopt;
            f.write("png");
            return path;
        };
        // The media service shares the fixture's database, library id, storage and clock, so its
        // rows land in the same tables that count() reads.
        core::MediaImportService media(db.get(), kLibrary, storage, probe, thumbnails, clock);
        return PresentationPackageImportService(db.get(), QStringLiteral(" lib-a "), content, decks ? decks : slides,
                                                media);
    }

    qint64 count(const QString &table)
    {
        // The table name is pasted into the SQL text. It is only called with the fixed table names
        // used below.
        return core::fromSql<qint64>(db->run([table](core::SqlConnection &c) {
                                           return c.selectValue("SELECT COUNT(*) FROM " + table);
                                       }).result());
    }
    // Lists files only, recursively, so folders left empty by an undone import do not count as
    // leftovers.
    QStringList filesInMediaTree()
    {
        QStringList out;
        QDirIterator it(storage.mediaRootDirectory(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }
    // A fresh fixture has no rows in these four tables and no media files, so any row or file
    // found here came from the import.
    void expectLibraryUnchanged()
    {
        EXPECT_EQ(count("presentations"), 0);
        EXPECT_EQ(count("slide_decks"), 0);
        EXPECT_EQ(count("slides"), 0);
        EXPECT_EQ(count("media_items"), 0);
        EXPECT_EQ(filesInMediaTree(), QStringList());
    }
    // Sorted by id so the rows come back in the same order on every run.
    QList<MediaItemRow> mediaRows() { return db->mediaItems().select("ORDER BY id").result(); }
};

// Returns the media path an element refers to: filePath for image and video elements,
// backgroundMediaPath for text elements, and an empty string for any other kind.
QString elementPath(const SlideElementPtr &e)
{
    if (const auto *i = elementAs<ImageSlideElement>(e))
        return i->filePath;
    if (const auto *v = elementAs<VideoSlideElement>(e))
        return v->filePath;
    if (const auto *t = elementAs<TextSlideElement>(e))
        return t->backgroundMediaPath;
    return QString();
}

} // namespace

TEST_F(PackageImport, ValidPackageBecomesANewPresentationWithItsOwnMediaCopies)
{
    // result() blocks until the import's future finishes and rethrows any failure.
    const auto result = service().importPackage(packageDir("valid")).result();

    EXPECT_EQ(result.importedMediaCount, 3);
    // The image element and the background picture that named nothing packed.
    EXPECT_EQ(result.clearedMediaReferenceCount, 2);
    const core::ContentPresentation &p = result.presentation;
    EXPECT_EQ(p.title, "Sunday Service");
    EXPECT_NE(p.id, "p_old");
    EXPECT_EQ(p.type, core::PresentationType::song);
    EXPECT_EQ(p.notes, std::optional<QString>("Packed notes"));
    EXPECT_EQ(p.transition.type, "fade");
    EXPECT_EQ(p.transition.durationMs, 500);
    // The imported presentation must land in the default library folder; this call returns that
    // folder's id.
    const QString folder = content->ensureDefaultLibrary().result();
    EXPECT_EQ(p.libraryId, std::optional<QString>(folder));

    // One new row and one new file per asset, in manifest order.
    const QList<MediaItemRow> rows = mediaRows();
    ASSERT_EQ(rows.size(), 3);
    // Rows are indexed by display name so each asset can be found by the name it had in the
    // manifest.
    QHash<QString, MediaItemRow> byName;
    for (const MediaItemRow &r : rows) {
        byName.insert(r.displayName, r);
        EXPECT_EQ(r.workspaceId, std::optional<QString>(kLibrary));
        EXPECT_TRUE(storage.isInsideMediaRoot(r.filePath)) << r.filePath.toStdString();
        // sourcePath records where the asset lived before it was packed: "/home/old/" followed by
        // its display name.
        EXPECT_EQ(r.sourcePath, std::optional<QString>("/home/old/" + r.displayName));
    }
    const MediaItemRow red = byName.value("Red.png"), blue = byName.value("Blue.png"), clip = byName.value("Clip.mp4");
    EXPECT_EQ(blue.mediaType, "image"); // "IMAGE " in the manifest
    EXPECT_EQ(clip.mediaType, "video");
    // The thumbnail comes from the stub in service(), which wrote a real file.
    EXPECT_TRUE(clip.thumbnailPath && QFileInfo::exists(*clip.thumbnailPath));
    // The stored file is a byte-for-byte copy of the packaged file, not a link to it.
    EXPECT_EQ(test::TempDataDir::read(red.filePath), test::TempDataDir::read(packageDir("valid/media/red.png")));

    const auto deck = slides->getDeck(p.deckId).result();
    ASSERT_TRUE(deck.has_value());
    EXPECT_EQ(deck->name, "Sunday Service");
    ASSERT_EQ(deck->slides.size(), 3);
    // Packaged orders 2, 7, 9: that order, renumbered, with new ids.
    QStringList names;
    for (int i = 0; i < deck->slides.size(); ++i) {
        const Slide &s = deck->slides[i];
        names << s.name;
        // Slides are renumbered 0, 1, 2 in their packaged order.
        EXPECT_EQ(s.order, i);
        EXPECT_TRUE(s.id.startsWith("slide_")) << s.id.toStdString();
    }
    EXPECT_EQ(names, QStringList({"s_first", "s_second", "s_third"}));

    const Slide &first = deck->slides[0], &second = deck->slides[1], &third = deck->slides[2];
    // Background picture: its key named nothing, its path matched Blue.
    EXPECT_EQ(first.background.imagePath, std::optional<QString>(blue.filePath));
    EXPECT_EQ(first.background.imageMediaKey, std::optional<QString>(blue.mediaKey));
    EXPECT_EQ(first.templateId, std::optional<QString>("slide_template_x"));
    ASSERT_EQ(first.elements.size(), 2);
    EXPECT_EQ(elementPath(first.elements[0]), red.filePath);
    EXPECT_TRUE(first.elements[0]->id.startsWith("image_"));
    EXPECT_NE(first.elements[0]->id, "image_z");
    EXPECT_EQ(first.elements[1]->id, "tpl_box_" + first.id); // the template piece keeps its link

    // Background video found by its key although its path differs.
    EXPECT_EQ(second.background.videoPath, std::optional<QString>(clip.filePath));
    EXPECT_EQ(second.background.videoMediaKey, std::optional<QString>(clip.mediaKey));
    ASSERT_EQ(second.elements.size(), 3);
    EXPECT_EQ(elementPath(second.elements[0]), red.filePath); // the same copy as on the first slide
    EXPECT_EQ(elementPath(second.elements[1]), blue.filePath);
    EXPECT_EQ(elementPath(second.elements[2]), QString()); // named no asset: cleared
    EXPECT_TRUE(second.elements[1]->id.startsWith("text_"));

    EXPECT_FALSE(third.background.hasImage());
    EXPECT_FALSE(third.background.hasVideo());
}

TEST_F(PackageImport, AssetsSharingAnIdOrHavingNoneEachImportTheirOwnFile)
{
    // Three pictures: two under one id, one without any; each slide element
    // names its picture by the path it had.
    test::TempDataDir scratch;
    const QString folder = scratch.filePath("pkg");
    const struct {
        const char *id;
        QString source;
        const char *originalPath;
    } assets[] = {
        {"dup", packageDir("valid/media/red.png"), "/old/red.png"},
        {"dup", packageDir("valid/media/blue.png"), "/old/blue.png"},
        {"", packageDir("outside.png"), "/old/third.png"},
    };
    OJson media = OJson::array();
    OJson elements = OJson::array();
    for (int i = 0; i < 3; ++i) {
        // The three files are copied as media/0.png, media/1.png and media/2.png. Each manifest
        // entry keeps its original path, which the elements use to name it.
        const QString relative = QStringLiteral("media/%1.png").arg(i);
        QDir().mkpath(folder + "/media");
        ASSERT_TRUE(QFile::copy(assets[i].source, folder + '/' + relative));
        media.push_back({{"id", assets[i].id},
                         {"type", "image"},
                         {"displayName", QStringLiteral("Pic %1.png").arg(i).toStdString()},
                         {"relativePath", relative.toStdString()},
                         {"originalFilePath", assets[i].originalPath}});
        elements.push_back({{"id", "image_" + std::to_string(i)},
                            {"type", "image"},
                            {"rect", {{"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}}},
                            {"filePath", assets[i].originalPath}});
    }
    // The manifest and the content file are both written by hand, so this package exists only for
    // this test.
    const OJson manifest{{"schemaVersion", 1}, {"packageKind", "presentation_bundle"}, {"media", media}};
    const OJson content{
        {"presentation", {{"title", "Pictures"}}},
        {"deck", {{"id", "d"}, {"name", "Pictures"}, {"slides", {{{"id", "s"}, {"elements", elements}}}}}}};
    scratch.write("pkg/manifest.json", QByteArray::fromStdString(manifest.dump()));
    scratch.write("pkg/content/presentation_bundle.json", QByteArray::fromStdString(content.dump()));

    // importPackageNow returns the result directly instead of a future.
    const auto result = service().importPackageNow(folder);
    EXPECT_EQ(result.importedMediaCount, 3);
    EXPECT_EQ(mediaRows().size(), 3);
    const auto deck = slides->getDeck(result.presentation.deckId).result();
    ASSERT_TRUE(deck && deck->slides.size() == 1);
    ASSERT_EQ(deck->slides[0].elements.size(), 3);
    // Three distinct paths mean no element shares a copy, even though two assets share the id
    // "dup" and one has an empty id.
    QSet<QString> copies;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString copy = elementPath(deck->slides[0].elements[i]);
        ASSERT_FALSE(copy.isEmpty());
        copies.insert(copy);
        // The byte comparison ties element i to the source file of asset i, not just to some copy.
        EXPECT_EQ(test::TempDataDir::read(copy), test::TempDataDir::read(assets[i].source));
    }
    EXPECT_EQ(copies.size(), 3);
}

TEST_F(PackageImport, TitlesAreMadeUniqueInTheTargetFolderAndMediaIsNeverReused)
{
    // "Sunday Service" and "Sunday Service 2" are taken. "sunday service 3" differs only in case,
    // so "Sunday Service 3" still counts as free. The first import takes 3 and the second then
    // takes 4.
    content->createPresentation("Sunday Service").waitForFinished();
    content->createPresentation("Sunday Service 2").waitForFinished();
    content->createPresentation("sunday service 3").waitForFinished(); // the comparison is exact

    const auto svc = service();
    const auto a = svc.importPackageNow(packageDir("valid"));
    const auto b = svc.importPackageNow(packageDir("valid"));
    EXPECT_EQ(a.presentation.title, "Sunday Service 3");
    EXPECT_EQ(b.presentation.title, "Sunday Service 4");
    EXPECT_EQ(slides->getDeck(b.presentation.deckId).result()->name, "Sunday Service 4");
    // Two imports of three assets each make six rows and six files. The video in each import adds
    // one thumbnail, hence the extra two files.
    EXPECT_EQ(mediaRows().size(), 6);
    EXPECT_EQ(filesInMediaTree().size(), 6 + 2); // two thumbnails
}

TEST_F(PackageImport, RefusedPackagesWriteNothing)
{
    test::TempDataDir scratch;
    // A media file that is a link to a file outside the package.
    const QString linked = copyPackage("valid", scratch.filePath("linked"));
    // The copied red.png is replaced by a symbolic link to a file outside the package. The
    // expected refusal shows that entries are checked after their links are followed.
    QFile::remove(linked + "/media/red.png");
    ASSERT_TRUE(QFile::link(packageDir("outside.png"), linked + "/media/red.png"));
    // The content file as a link out of the package.
    const QString linkedContent = copyPackage("valid", scratch.filePath("linked_content"));
    QFile::remove(linkedContent + "/content/presentation_bundle.json");
    // The link target is the fixture's own content file, which lies inside the fixtures but
    // outside this copied package.
    ASSERT_TRUE(QFile::link(packageDir("valid/content/presentation_bundle.json"),
                            linkedContent + "/content/presentation_bundle.json"));
    // A deck the slide model cannot read.
    scratch.write("bad_deck/content/presentation_bundle.json",
                  R"({"presentation": {"title": "X"}, "deck": {"slides": "none"}})");
    scratch.write("bad_deck/manifest.json", R"({"schemaVersion": 1, "packageKind": "presentation_bundle"})");

    const struct {
        const char *name;
        QString folder;
        QString message; // empty: any error of the slide model
    } cases[] = {
        {"climbs out", packageDir("traversal"), "Package entry is outside the package: media/../../outside.png."},
        {"absolute path", packageDir("absolute"), "Package entry is outside the package: /etc/hosts."},
        {"media file missing", packageDir("missing_media"), "Package media is missing: Lost.png"},
        {"media linked outside", linked, "Package entry is outside the package: media/red.png."},
        {"content linked outside", linkedContent,
         "Package entry is outside the package: content/presentation_bundle.json."},
        {"no folder", scratch.filePath("nowhere"), "Selected package folder is unavailable."},
        {"unreadable deck", scratch.filePath("bad_deck"), {}},
    };
    const auto svc = service();
    // One service is reused for every case. Checking the library after each case shows that no
    // refused package leaves anything behind for the next one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // waitForFinished rethrows the exception stored in the future. Reaching ADD_FAILURE
            // means the package was accepted.
            svc.importPackage(c.folder).waitForFinished();
            ADD_FAILURE() << "imported";
        } catch (const core::PresentationPackageException &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        } catch (const SlideFormatError &) {
            EXPECT_TRUE(c.message.isEmpty());
        }
        expectLibraryUnchanged();
    }
}

TEST_F(PackageImport, AFailurePartWayLeavesTheLibraryAsItWas)
{
    const struct {
        const char *name;
        // `arrange` sets up the failure before the import runs, and `decks` picks the repository
        // the service writes decks to.
        std::function<void()> arrange;
        std::function<std::shared_ptr<SlidesRepository>()> decks;
    } cases[] = {
        // Two pictures are copied before the video's folder cannot be made.
        {"copy fails",
         [&] {
             // Opening the path for writing creates an empty file where the videos folder would
             // go, so the folder cannot be created once the pictures have been copied.
             QFile obstacle(storage.mediaRootDirectory() + "/videos");
             ASSERT_TRUE(obstacle.open(QIODevice::WriteOnly));
         },
         [&] { return slides; }},
        // Media rows and the presentation are written before the deck fails.
        {"deck write fails", [] {}, [&] { return std::make_shared<FailingDeckWrites>(slides); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // The import must throw, and after that none of its rows or files may remain.
        EXPECT_ANY_THROW(service(c.decks()).importPackageNow(packageDir("valid")));
        EXPECT_EQ(count("presentations"), 0);
        EXPECT_EQ(count("slide_decks"), 0);
        EXPECT_EQ(count("media_items"), 0);
        QStringList files = filesInMediaTree();
        // The obstacle is a file, so filesInMediaTree lists it; it is left out before comparing.
        files.removeAll(storage.mediaRootDirectory() + "/videos"); // the obstacle of the first case
        EXPECT_EQ(files, QStringList());
        // Removing the obstacle means the next case starts with a clean media tree. When no
        // obstacle exists, the call does nothing.
        QFile::remove(storage.mediaRootDirectory() + "/videos");
    }
}
