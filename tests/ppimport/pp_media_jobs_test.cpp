/*
 * runPpMediaJobs copies the file behind each pending job through an importer and writes the result
 * into that job's image element in a stored deck. It reports progress as it goes and stops when
 * the cancel check turns true. makeDeck builds a deck with one empty picture per slide, plus a job
 * for each slide's own file on disk. filePathOf reads the stored element back, so the tests can
 * tell a copied file, an element left empty and a removed element apart. The last test covers the
 * temporary names given to media unpacked from a bundle and whether a repeated import reuses the
 * stored media.
 */
#include "pp_import_fixture.h"

#include "core/errors.h"
#include "core/media/media_import.h"
#include "ppimport/pp_import_report.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace tavix;
using namespace tavix::ppimport;
using pptest::sharedData;

namespace {

class PpMediaJobs : public pptest::PpImportFixture {
protected:
    slides::SlideDeck deck;
    // One job per slide, naming the deck, the slide, the element and the source file.
    QList<PendingMediaJob> jobs;

    // A deck of `n` slides, each with one empty picture, and a job per slide
    // for its own file on disk.
    void makeDeck(int n)
    {
        const core::ContentPresentation p = test::await(content->createPresentation("Pictures"));
        deck = slides::SlideDeck::create(p.deckId, "Pictures");
        for (int i = 0; i < n; ++i) {
            slides::Slide s = slides::Slide::create(i);
            s.elements.clear();
            slides::ImageSlideElement image;
            // An empty path marks a picture whose file has not been imported yet.
            image.filePath.clear();
            s.elements.append(slides::makeElement(image));
            deck.slides.append(s);
            const QString path = dir.filePath(QString("source/pic%1.png").arg(i));
            QDir().mkpath(QFileInfo(path).path());
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            picture.save(path);
            pp7::PpMediaFile file{QFileInfo(path).fileName(), QFileInfo(path).size(), path, {}, {}, false};
            jobs.append({p.deckId, {s.id, image.id, {}, false}, file});
        }
        // The deck is stored only after all slides are added, so each job refers to an element
        // that exists in the database.
        test::await(slidesRepo->upsertDeck(deck));
    }

    // Returns "<removed>" when the slide is gone or has no elements, which keeps a removed element
    // apart from an empty path.
    QString filePathOf(int slide)
    {
        const auto s = test::await(slidesRepo->getSlide(deck.slides[slide].id));
        if (!s || s->elements.isEmpty())
            return "<removed>";
        return slides::elementAs<slides::ImageSlideElement>(s->elements.first())->filePath;
    }
};

} // namespace

TEST_F(PpMediaJobs, CancellingAfterTwoOfFiveFilesKeepsTheTwoAndNothingElse)
{
    makeDeck(5);
    const PpMediaImporter real = defaultPpMediaImporter(db.get(), ws);
    int copied = 0;
    bool cancel = false;
    // Sets cancel after the second copy returns, so the cancel check stops the run before the
    // third file.
    const PpMediaImporter importer = [&](const QString &path, const core::MediaImportOptions &o) {
        const auto item = real(path, o);
        if (++copied == 2)
            cancel = true; // pressed while the second file was copied
        return item;
    };
    QList<std::tuple<int, int, QString>> progress;
    const PpMediaResult r = runPpMediaJobs(
        jobs,
        [&](int done, int total, const QString &current) {
            progress.append({done, total, current});
        },
        importer, [&] { return cancel; }, *slidesRepo, dir.filePath("tmp"));
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.imported, 2);
    // After stopping, the last progress report gives 2 done of 5 with no current file.
    EXPECT_EQ(progress.last(), std::make_tuple(2, 5, QString()));
    // The second report is (1, 5, "pic1.png"): done counts finished files while current names the
    // file being copied.
    EXPECT_EQ(progress.value(1), std::make_tuple(1, 5, QString("pic1.png")));
    EXPECT_FALSE(filePathOf(0).isEmpty());
    EXPECT_FALSE(filePathOf(1).isEmpty());
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(filePathOf(i).isEmpty()) << i;
    // Only the two copied files became media items.
    EXPECT_EQ(count("SELECT COUNT(*) FROM media_items"), 2);
    EXPECT_EQ(buildPpImportReport({}, r, false).lines.last(), "Import cancelled. What was already imported stays");
}

TEST_F(PpMediaJobs, OneCopyPerFileMissingElementsRemovedAndFailuresReported)
{
    makeDeck(4);
    // Two jobs on one file are copied once and both slides point at that copy, so imported is 1.
    jobs[1].file = jobs[0].file;        // the same picture twice: one copy
    jobs[2].file.reset();               // never found: its empty picture goes
    QFile::remove(*jobs[3].file->path); // vanished between scan and copy
    const PpMediaResult r =
        runPpMediaJobs(jobs, {}, defaultPpMediaImporter(db.get(), ws), {}, *slidesRepo, dir.filePath("tmp"));
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(filePathOf(0), filePathOf(1));
    EXPECT_FALSE(filePathOf(0).isEmpty());
    EXPECT_EQ(filePathOf(2), "<removed>");
    EXPECT_TRUE(filePathOf(3).isEmpty());
    // Only the vanished file warns; the job with no file has its element removed without a
    // warning.
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_EQ(r.warnings[0].kind, pp7::PpWarningKind::unreadable);
    EXPECT_EQ(r.warnings[0].subject, "pic3.png");
    EXPECT_EQ(r.warnings[0].detail, "Selected media file no longer exists.");

    // A full disk fails each copy with its sentence; the slides keep empty media.
    const PpMediaResult full = runPpMediaJobs(
        {jobs[3]}, {},
        [](const QString &path, const core::MediaImportOptions &) -> core::MediaItemRecord {
            // The thrown FileSystemError's message becomes the warning's detail.
            throw core::FileSystemError("No space left on device", path);
        },
        {}, *slidesRepo, dir.filePath("tmp"));
    EXPECT_EQ(full.imported, 0);
    EXPECT_EQ(full.warnings.value(0).detail, "No space left on device");
}

TEST_F(PpMediaJobs, BundleMediaIsUnpackedToASafeTemporaryName)
{
    // As the examples show, the name is the index plus the source's extension: "backup-file" is
    // dropped, and the folder parts of "..\\..\\evil.png" are dropped, leaving "2.png".
    EXPECT_EQ(ppTemporaryMediaName(0, "clip.MOV"), "0.MOV");
    EXPECT_EQ(ppTemporaryMediaName(1, "notes.backup-file"), "1");
    EXPECT_EQ(ppTemporaryMediaName(2, "..\\..\\evil.png"), "2.png");
    EXPECT_EQ(ppTemporaryMediaName(3, "noext"), "3");

    // The bundle's background picture comes in; the temporary folder is gone afterwards.
    const QByteArray previousTmp = qgetenv("TMPDIR");
    const QString tmpRoot = dir.filePath("tmp-root");
    QDir().mkpath(tmpRoot);
    qputenv("TMPDIR", tmpRoot.toUtf8());
    const PpImportOutcome out = importSource(sharedData("TestBild.probundle"));
    ASSERT_TRUE(out.media.has_value());
    EXPECT_EQ(out.media->imported, 1);
    const core::ContentPresentation p = presentation(out.text.presentationIds.first());
    const auto deck = test::await(slidesRepo->getDeck(p.deckId));
    ASSERT_TRUE(deck && !deck->slides.isEmpty());
    // The picture may land as the slide's background or as an image element whose file exists;
    // either one counts.
    bool placed = deck->slides.first().background.hasImage();
    for (const slides::SlideElementPtr &e : deck->slides.first().elements) {
        if (const auto *image = slides::elementAs<slides::ImageSlideElement>(e))
            placed = placed || QFileInfo::exists(image->filePath);
    }
    EXPECT_TRUE(placed);
    // The temporary root is empty again, so the unpacked files were removed after the import.
    EXPECT_TRUE(QDir(tmpRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    qputenv("TMPDIR", previousTmp);
    // Imported again, the same media item is reused, not copied twice.
    importSource(sharedData("TestBild.probundle"), PpDuplicatePolicy::keepBoth);
    EXPECT_EQ(count("SELECT COUNT(*) FROM media_items"), 1);
}
