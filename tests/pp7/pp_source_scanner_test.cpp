/*
 * Tests the source scanner, which decides what kind of source a path is, reads presentations,
 * playlists and groups from it, and reports problems as warnings instead of failing. Samples are
 * copied from shared test data into temporary show folders, and titles and warningTexts flatten a
 * scan into short strings for comparison. PpFileReader reads with a timeout and a size limit; a
 * read that does not finish in time raises PpNotDownloaded, and a subclass can override readNow to
 * cause that. scanSourceNow runs on the calling thread, while scanSource returns a future.
 */
#include "pp7/internal/zip_archive.h"
#include "pp7/pp_source_scanner.h"
#include "pp7_fixtures.h"
#include "zip_writer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavix::pp7;
using namespace rv::data;
using namespace pp7test;

namespace {

void copyTo(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // Removes any existing target first, because QFile::copy does not overwrite.
    QFile::remove(to);
    // Streaming the target path into the failure message names which copy failed.
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString sample(const char *name)
{
    return sharedData(QStringLiteral("pp7/") + QString::fromUtf8(name));
}

QStringList titles(const PpScan &scan)
{
    QStringList out;
    for (const PpScannedPresentation &p : scan.presentations)
        out.append(p.library + QLatin1Char('/') + p.title());
    return out;
}

QStringList warningTexts(const PpScan &scan)
{
    QStringList out;
    for (const PpWarning &w : scan.warnings)
        out.append(toText(w.kind) + QLatin1Char('|') + w.subject + QLatin1Char('|') + w.detail.left(40));
    return out;
}

// A presentation showing the same picture as background on `slides` slides.
QByteArray presentationWithMedia(const std::string &id, const std::string &relativePath, int slides)
{
    // Each cue's media action has an absolute URL outside the test tree and a local path under the
    // show root, so only relativePath can find the file.
    Presentation p;
    p.mutable_uuid()->set_string(id);
    p.set_name("With media");
    for (int i = 0; i < slides; ++i) {
        Cue *cue = addCue(p, id + "-" + std::to_string(i));
        Action *media = addMedia(cue, "file:///Users/ana/Gone/pic.png", Action_LayerType_LAYER_TYPE_FOREGROUND, false);
        media->mutable_media()->mutable_element()->mutable_url()->mutable_local()->set_root(
            URL_LocalRelativePath_Root_ROOT_SHOW);
        media->mutable_media()->mutable_element()->mutable_url()->mutable_local()->set_path(relativePath);
    }
    return encode(p);
}

} // namespace

TEST(PpSourceScanner, SniffsSources)
{
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
    QDir().mkpath(at("show/Libraries"));
    writeFile(at("show/loose.pro"), "x");
    writeFile(at("library/SONG.PRO"), "x");
    QDir().mkpath(at("empty"));
    QDir().mkpath(at("Folder.probundle"));
    struct Case {
        const char *path;
        PpSourceKind kind;
    };
    // A folder holding Libraries is a show folder, and one holding .pro files in any case is a
    // library folder; a folder named .probundle is not a bundle. Paths that do not exist are
    // judged by extension alone, and a name that is only the extension is unknown.
    const Case cases[] = {
        {"show", PpSourceKind::showFolder},
        {"library", PpSourceKind::libraryFolder},
        {"empty", PpSourceKind::unknown},
        {"Folder.probundle", PpSourceKind::unknown},
        {"a.pro", PpSourceKind::pro},
        {"a.PROBUNDLE", PpSourceKind::proBundle},
        {"a.proplaylist", PpSourceKind::proPlaylist},
        {"a.pro6", PpSourceKind::pro6},
        {"a.pro6x", PpSourceKind::pro6Bundle},
        {"song.pro6plx", PpSourceKind::pro6Playlist},
        {"a.pro5pl", PpSourceKind::olderXml},
        {"a.pro4x", PpSourceKind::olderXml},
        {"notes.txt", PpSourceKind::unknown},
        {".pro", PpSourceKind::unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(sniffSource(at(c.path)), c.kind);
    }
}

TEST(PpSourceScanner, OlderAndUnknownFilesAreOnlyReported)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("song.pro6plx")), "<xml/>");
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "hello");
    const PpScan older = scanSourceNow(dir.filePath(QStringLiteral("song.pro6plx")));
    EXPECT_TRUE(older.presentations.isEmpty());
    // An older format gets its own warning with an empty detail, while an unknown file is reported
    // as unreadable; neither yields presentations.
    EXPECT_EQ(older.warnings, (QList<PpWarning>{{PpWarningKind::olderFormat, QStringLiteral("song.pro6plx"), {}}}));
    const PpScan unknown = scanSourceNow(dir.filePath(QStringLiteral("notes.txt")));
    EXPECT_EQ(unknown.warnings, (QList<PpWarning>{{PpWarningKind::unreadable, QStringLiteral("notes.txt"), {}}}));
}

TEST(PpSourceScanner, ShowFolderWithLibrariesPlaylistsGroupsAndDuplicates)
{
    QTemporaryDir dir;
    const QString show = dir.filePath(QStringLiteral("Show"));
    // Four different presentations sit in two libraries. Copy.pro repeats Cornerstone's id,
    // Broken.pro is not a presentation, and loose.pro lies directly under Libraries rather than in
    // a library folder, so it is never read.
    copyTo(sample("all-songs/Stille Nacht.pro"), show + QStringLiteral("/Libraries/B/Stille Nacht.pro"));
    copyTo(sample("all-songs/Doxology.pro"), show + QStringLiteral("/Libraries/B/Doxology.pro"));
    copyTo(sample("all-songs/Amazing Grace.pro"), show + QStringLiteral("/Libraries/A/b.pro"));
    copyTo(sample("all-songs/Cornerstone.pro"), show + QStringLiteral("/Libraries/A/a.pro"));
    // The same presentation (same id) in B under another name.
    copyTo(sample("all-songs/Cornerstone.pro"), show + QStringLiteral("/Libraries/B/Copy.pro"));
    writeFile(show + QStringLiteral("/Libraries/B/Broken.pro"), QByteArray("\xff\xfe garbage", 10));
    writeFile(show + QStringLiteral("/Libraries/loose.pro"), "ignored: not in a library");
    copyTo(sample("Groups"), show + QStringLiteral("/Configuration/Groups"));
    const tavix::pp7::internal::ZipArchive bundle =
        tavix::pp7::internal::ZipArchive::open(sample("ExamplePlaylists/SampleService.proplaylist"));
    // The playlist file is the data entry taken from a sample playlist bundle, read with a 1 MiB
    // limit (1 << 20).
    writeFile(show + QStringLiteral("/Playlists/Library"), bundle.read(*bundle.find(QStringLiteral("data")), 1 << 20));

    const PpScan scan = scanSourceNow(show);
    // Titles come from file names, sorted by library then title. A/a is kept and Copy, with the
    // same id, is left out as its duplicate.
    EXPECT_EQ(titles(scan), QStringList({"A/a", "A/b", "B/Doxology", "B/Stille Nacht"}));
    // The relative path is measured from the show folder, and the presentation's own name
    // (Cornerstone) differs from its file title a.
    EXPECT_EQ(scan.presentations[0].relativePath, QStringLiteral("Libraries/A/a.pro"));
    EXPECT_EQ(scan.presentations[0].presentation.name, QStringLiteral("Cornerstone"));
    const QStringList warnings = warningTexts(scan);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].startsWith(
        QStringLiteral("PpWarningKind.unreadable|Broken.pro|PpFormatException: Not a ProPresenter 7")));
    EXPECT_EQ(warnings[1], QStringLiteral("PpWarningKind.duplicate|Copy|A/a"));
    ASSERT_EQ(scan.playlists.size(), 1);
    EXPECT_EQ(scan.playlists[0].name, QStringLiteral("Sample Service"));

    // A damaged groups file is a warning, not a failure.
    writeFile(show + QStringLiteral("/Configuration/Groups"), QByteArray("\x0a\xff", 2));
    const PpScan damaged = scanSourceNow(show);
    EXPECT_EQ(damaged.presentations.size(), 4);
    // Reading warnings come first, then duplicates.
    const QStringList texts = warningTexts(damaged);
    // Three warnings: Broken.pro, then the groups file, then the duplicate.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("PpWarningKind.unreadable|Groups|PpFormatException: Not a")));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("PpWarningKind.duplicate|")));
}

TEST(PpSourceScanner, PlaylistBundlesAndTheirItems)
{
    // A playlist bundle's embedded presentations are listed under the bundle's base name as their
    // library, beside one playlist whose four items keep their order.
    const PpScan scan = scanSourceNow(sample("TestPlaylist.proplaylist"));
    EXPECT_EQ(titles(scan), QStringList({"TestPlaylist/Embedded Song One", "TestPlaylist/Embedded Song Two"}));
    ASSERT_EQ(scan.playlists.size(), 1);
    const PpPlaylist &playlist = scan.playlists[0];
    EXPECT_EQ(playlist.name, QStringLiteral("TestPlaylist"));
    QStringList items;
    for (const PpPlaylistItem &item : playlist.items)
        items.append(std::visit([](const auto &i) { return i.name; }, item));
    EXPECT_EQ(items, QStringList({"Songs", "Embedded Song One", "Spacer", "Embedded Song Two"}));
    const auto &song = std::get<PpPresentationItem>(playlist.items[1]);
    EXPECT_EQ(song.arrangementId, QStringLiteral("11111111-2222-3333-4444-555555555555"));
    // presentationFor maps a playlist item to the presentation the scan read.
    const PpScannedPresentation *found = scan.presentationFor(song);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->fileName, QStringLiteral("Embedded Song One.pro"));

    // The application's own ZIP64 export with the overstated directory.
    const PpScan empty = scanSourceNow(sample("ExamplePlaylists/EmptyPlaylist.proplaylist"));
    EXPECT_TRUE(empty.warnings.isEmpty());
    ASSERT_EQ(empty.playlists.size(), 1);
    EXPECT_EQ(empty.playlists[0].name, QStringLiteral("EmptyPlaylist"));
    EXPECT_TRUE(empty.playlists[0].items.isEmpty());

    const PpScan service = scanSourceNow(sample("ExamplePlaylists/SampleService.proplaylist"));
    ASSERT_EQ(service.playlists.size(), 1);
    ASSERT_EQ(service.playlists[0].items.size(), 2);
    EXPECT_EQ(std::get<PpHeaderItem>(service.playlists[0].items[0]),
              (PpHeaderItem{QStringLiteral("Opening"), 0xFF808080u}));
    EXPECT_EQ(std::get<PpPresentationItem>(service.playlists[0].items[1]).document.basename(),
              QStringLiteral("Sample Song.pro"));
    EXPECT_EQ(titles(service), QStringList({"SampleService/Sample Song"}));

    // A single-presentation bundle yields its presentation and no playlist.
    const PpScan bundle = scanSourceNow(sample("RestBildExportFromPP.probundle"));
    EXPECT_EQ(titles(bundle), QStringList({"RestBildExportFromPP/TestBild"}));
    EXPECT_TRUE(bundle.playlists.isEmpty());
}

TEST(PpSourceScanner, DamagedBundlesKeepWhatReads)
{
    QTemporaryDir dir;
    const QByteArray song = readAll(sample("all-songs/Doxology.pro"));
    const QString damagedData = dir.filePath(QStringLiteral("Service.proplaylist"));
    // The data entry is damaged, but the presentation beside it still reads; the single warning
    // names the bundle by its base name.
    ASSERT_TRUE(writeZip(damagedData, {{"data", QByteArray("\x0a\xff", 2)}, {"Doxology.pro", song, true}}));
    const PpScan scan = scanSourceNow(damagedData);
    EXPECT_EQ(titles(scan), QStringList({"Service/Doxology"}));
    ASSERT_EQ(scan.warnings.size(), 1);
    EXPECT_EQ(scan.warnings[0].subject, QStringLiteral("Service"));
    EXPECT_TRUE(scan.warnings[0].detail.startsWith(QStringLiteral("PpFormatException: Not a ProPresenter 7 playlist")));

    // A bomb among good entries is refused with a sentence; the rest reads.
    const QString bomb = dir.filePath(QStringLiteral("Bomb.probundle"));
    // 70 MiB of zeros, far past the 64 MB limit when unpacked, is refused alone while Doxology.pro
    // still reads.
    ASSERT_TRUE(writeZip(bomb, {{"Huge.pro", QByteArray(70 * 1024 * 1024, '\0'), true}, {"Doxology.pro", song, true}}));
    const PpScan bombed = scanSourceNow(bomb);
    EXPECT_EQ(titles(bombed), QStringList({"Bomb/Doxology"}));
    ASSERT_EQ(bombed.warnings.size(), 1);
    EXPECT_EQ(bombed.warnings[0].detail, QStringLiteral("PpFormatException: “Huge.pro” unpacks to more than 64 MB; "
                                                        "the bundle is damaged or is not a real export."));

    const QString garbage = dir.filePath(QStringLiteral("Garbage.probundle"));
    // 100 bytes that are not a ZIP make the whole bundle unreadable, with one warning.
    writeFile(garbage, QByteArray(100, 'g'));
    const PpScan refused = scanSourceNow(garbage);
    EXPECT_EQ(refused.warnings,
              (QList<PpWarning>{{PpWarningKind::unreadable, QStringLiteral("Garbage.probundle"),
                                 QStringLiteral("PpFormatException: The file is not a ZIP archive.")}}));
}

TEST(PpSourceScanner, MediaIsCountedOncePerFile)
{
    QTemporaryDir dir;
    const QString show = dir.filePath(QStringLiteral("Show"));
    writeFile(show + QStringLiteral("/Media/Backgrounds/pic.png"), QByteArray(4321, 'p'));
    // Two presentations show the same picture on 10 and 3 slides; mediaBytes is 4321, the file
    // counted once rather than 13 times.
    writeFile(show + QStringLiteral("/Libraries/Default/Song.pro"),
              presentationWithMedia("song-1", "Media/Backgrounds/pic.png", 10));
    writeFile(show + QStringLiteral("/Libraries/Default/Other.pro"),
              presentationWithMedia("song-2", "Media/Backgrounds/pic.png", 3));
    const PpScan scan = scanSourceNow(show);
    EXPECT_EQ(scan.presentations.size(), 2);
    EXPECT_EQ(scan.mediaBytes, 4321);

    // A lone file finds the show folder above it.
    const PpScan lone = scanSourceNow(show + QStringLiteral("/Libraries/Default/Song.pro"));
    ASSERT_EQ(lone.presentations.size(), 1);
    EXPECT_EQ(lone.presentations[0].relativePath, QStringLiteral("Libraries/Default/Song.pro"));
    EXPECT_EQ(lone.presentations[0].library, QStringLiteral("Default"));
    EXPECT_EQ(lone.mediaBytes, 4321);
}

TEST(PpSourceScanner, PresentationForPrefersTheNamedLibrary)
{
    QTemporaryDir dir;
    const QString show = dir.filePath(QStringLiteral("Show"));
    writeFile(show + QStringLiteral("/Libraries/Default/Song.pro"), presentationWithMedia("one", "x.png", 1));
    writeFile(show + QStringLiteral("/Libraries/Easter/Song.pro"), presentationWithMedia("two", "x.png", 1));
    const PpScan scan = scanSourceNow(show);
    ASSERT_EQ(scan.presentations.size(), 2);
    const auto itemFor = [](const char *path) {
        return PpPresentationItem{QStringLiteral("Song"), PpMediaRef{{}, 10, QString::fromUtf8(path), {}}, {}};
    };
    EXPECT_EQ(scan.presentationFor(itemFor("Libraries/Easter/Song.pro"))->library, QStringLiteral("Easter"));
    EXPECT_EQ(scan.presentationFor(itemFor("Old/Libraries/x/Libraries/Default/song.PRO"))->library,
              QStringLiteral("Default"));
    // A path without a library still finds a presentation named Song, here the Default one; a file
    // missing from every library gives nullptr.
    EXPECT_EQ(scan.presentationFor(itemFor("Elsewhere/Song.pro"))->library, QStringLiteral("Default"));
    EXPECT_EQ(scan.presentationFor(itemFor("Libraries/Easter/Missing.pro")), nullptr);
}

TEST(PpSourceScanner, AReadThatNeverEndsIsNotDownloaded)
{
    QTemporaryDir dir;
    // A pipe nobody writes to blocks its reader, as a cloud placeholder does.
    const QString placeholder = dir.filePath(QStringLiteral("Placeholder.pro"));
    ASSERT_EQ(mkfifo(QFile::encodeName(placeholder).constData(), 0600), 0);
    try {
        // With a 200 ms timeout, the blocked open is abandoned and PpNotDownloaded, carrying the
        // path, is thrown.
        PpFileReader(std::chrono::milliseconds(200)).read(placeholder);
        FAIL() << "read";
    } catch (const PpNotDownloaded &e) {
        EXPECT_EQ(e.toString(), QStringLiteral("PpNotDownloaded: ") + placeholder);
    }
    // Let the abandoned reader finish.
    const int fd = ::open(QFile::encodeName(placeholder).constData(), O_WRONLY | O_NONBLOCK);
    // A non-blocking open for writing fails when no reader waits, hence the check; opening and
    // closing lets the waiting reader see end of file.
    if (fd >= 0)
        ::close(fd);

    // A batch goes on after the stuck file, with the files in order.
    const QString before = dir.filePath(QStringLiteral("a.pro"));
    const QString after = dir.filePath(QStringLiteral("c.pro"));
    writeFile(before, "first");
    writeFile(after, "last");
    const QString stuck = dir.filePath(QStringLiteral("b.pro"));
    ASSERT_EQ(mkfifo(QFile::encodeName(stuck).constData(), 0600), 0);
    QStringList seen;
    // The callback gets each path with a function that reads it, so the timeout is thrown from
    // bytes() inside the callback, and the files after it are still visited in the order given.
    PpFileReader(std::chrono::milliseconds(200))
        .readEach({before, stuck, after}, [&](const QString &path, const std::function<QByteArray()> &bytes) {
            try {
                seen.append(QFileInfo(path).fileName() + QLatin1Char('=') + QString::fromUtf8(bytes()));
            } catch (const PpNotDownloaded &) {
                seen.append(QFileInfo(path).fileName() + QStringLiteral(" not downloaded"));
            }
        });
    EXPECT_EQ(seen, QStringList({"a.pro=first", "b.pro not downloaded", "c.pro=last"}));
    const int stuckFd = ::open(QFile::encodeName(stuck).constData(), O_WRONLY | O_NONBLOCK);
    if (stuckFd >= 0)
        ::close(stuckFd);

    // In a scan, such a file is a warning and the others still read.
    class SlowReader : public PpFileReader {
    protected:
        // Throws for one file, so a scan can be checked without a real blocking file.
        QByteArray readNow(const QString &path) const override
        {
            if (path.endsWith(QLatin1String("Slow.pro")))
                throw PpNotDownloaded(path);
            return PpFileReader::readNow(path);
        }
    };
    const QString library = dir.filePath(QStringLiteral("Library"));
    writeFile(library + QStringLiteral("/Good.pro"), readAll(sample("all-songs/Doxology.pro")));
    writeFile(library + QStringLiteral("/Slow.pro"), readAll(sample("all-songs/Doxology.pro")));
    // A custom reader can be passed to scanSourceNow; the second argument is left nullopt.
    const PpScan scan = scanSourceNow(library, std::nullopt, SlowReader());
    EXPECT_EQ(titles(scan), QStringList({"Library/Good"}));
    // The stuck file becomes a warning with an empty detail, and the good one still reads.
    EXPECT_EQ(scan.warnings, (QList<PpWarning>{{PpWarningKind::notDownloaded, QStringLiteral("Slow.pro"), QString()}}));
}

TEST(PpSourceScanner, ReaderLimitsSize)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.pro"));
    writeFile(big, QByteArray(2048, 'x'));
    // A limit of 1024 bytes refuses the 2048-byte file, 4096 reads it whole, and a missing file
    // raises PpFormatException too.
    EXPECT_THROW(PpFileReader(PpFileReader::kDefaultTimeout, 1024).read(big), PpFormatException);
    EXPECT_EQ(PpFileReader(PpFileReader::kDefaultTimeout, 4096).read(big).size(), 2048);
    EXPECT_THROW(PpFileReader().read(dir.filePath(QStringLiteral("missing.pro"))), PpFormatException);
}

TEST(PpSourceScanner, ScanRunsOffTheCallingThread)
{
    // scanSource returns at once; result() is read only after waitForFinished.
    QFuture<PpScan> future = scanSource(sample("all-songs"));
    future.waitForFinished();
    const PpScan scan = future.result();
    EXPECT_EQ(scan.presentations.size(), 9); // ten files, one of them empty
    ASSERT_EQ(scan.warnings.size(), 1);
    EXPECT_EQ(scan.warnings[0].subject, QStringLiteral("_empty.pro"));
    EXPECT_EQ(scan.warnings[0].detail, QStringLiteral("PpFormatException: Empty file"));

    QTemporaryDir dir;
    const QString unreadable = dir.filePath(QStringLiteral("Locked"));
    writeFile(unreadable + QStringLiteral("/a.pro"), "x");
    // With only the write permission left, the folder cannot be listed.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    if (access(QFile::encodeName(unreadable).constData(), R_OK) != 0) { // root reads anything
        QFuture<PpScan> failing = scanSource(unreadable);
        // A source that cannot be listed fails the whole scan, and the error surfaces when waiting
        // on the future.
        EXPECT_ANY_THROW(failing.waitForFinished());
    }
    // Restores the permissions so QTemporaryDir can remove the folder.
    QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
