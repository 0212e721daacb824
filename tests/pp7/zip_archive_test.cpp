/*
 * Exercises the ZIP reader against application exports from shared test data and against archives
 * built by writeZip. Opening either succeeds or throws PpFormatException, and the tests compare
 * its message verbatim. Reading and extracting take a byte cap on each call. The cases cover entry
 * names and order, the repaired flag set when a directory-size overcount is tolerated, refusal of
 * damaged archives and size bombs, checksum failure, and cleanup after a failed extraction.
 */
#include "pp7/internal/zip_archive.h"
#include "pp7/pp_model.h"
#include "pp7_fixtures.h"
#include "zip_writer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavix::pp7;
using namespace tavix::pp7::internal;
using namespace pp7test;

namespace {

// Returns the refusal message, or a marker text that matches no expected message when the archive
// opens. A wrongly accepted file then fails the comparison with a readable value.
QString refusal(const QString &path)
{
    try {
        ZipArchive::open(path);
    } catch (const PpFormatException &e) {
        return e.message();
    }
    return QStringLiteral("(opened)");
}

// Keeps the order that entries() yields, so comparisons also check entry order.
QStringList namesOf(const ZipArchive &archive)
{
    QStringList names;
    for (const ZipEntry &e : archive.entries())
        names.append(e.name);
    return names;
}

} // namespace

TEST(ZipArchive, ReadsTheApplicationsExports)
{
    struct Case {
        const char *file;
        QStringList entries;
        bool repaired;
    };
    // Only the empty playlist export needs repair; the others open as written.
    const Case cases[] = {
        {"ExamplePlaylists/EmptyPlaylist.proplaylist", {"data"}, true},
        {"TestPlaylist.proplaylist",
         {"data", "Embedded Song One.pro", "Embedded Song Two.pro", "media/sample-background.jpg"},
         false},
        {"TestBild.probundle", {"test-background.png", "TestBild.pro"}, false},
        {"RestBildExportFromPP.probundle", {"Media/sample-media.png", "TestBild.pro"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const ZipArchive archive = ZipArchive::open(sharedData(QStringLiteral("pp7/") + QLatin1String(c.file)));
        EXPECT_EQ(namesOf(archive), c.entries);
        EXPECT_EQ(archive.repaired(), c.repaired);
        // Each entry must unpack within the 1 MiB cap to exactly its declared uncompressed size.
        for (const ZipEntry &e : archive.entries())
            EXPECT_EQ(quint64(archive.read(e, 1 << 20).size()), e.uncompressedSize) << e.name.toStdString();
    }
}

TEST(ZipArchive, RepairsOnlyTheKnownOvercount)
{
    QTemporaryDir dir;
    // One stored entry and one deflated entry, so reading a.pro also exercises inflation after a
    // repair.
    const QList<ZipItem> items{{"data", "hello", false}, {"a.pro", QByteArray(500, 'x'), true}};
    struct Case {
        const char *name;
        ZipShape shape;
        bool opens;
        bool repaired;
    };
    // Only an overcount of exactly 98 is accepted and marked repaired, in both classic and ZIP64
    // form. Overcounts of 97 and 99 are refused.
    const Case cases[] = {
        {"classic", {false, 0}, true, false},
        {"zip64", {true, 0}, true, false},
        {"zip64 with the exporter's overcount", {true, 98}, true, true},
        {"classic with the exporter's overcount", {false, 98}, true, true},
        {"overcount by 97", {true, 97}, false, false},
        {"overcount by 99", {true, 99}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".zip"));
        ASSERT_TRUE(writeZip(path, items, c.shape));
        if (!c.opens) {
            EXPECT_EQ(refusal(path), QStringLiteral("The archive's directory is inconsistent."));
            continue;
        }
        const ZipArchive archive = ZipArchive::open(path);
        EXPECT_EQ(archive.repaired(), c.repaired);
        EXPECT_EQ(archive.read(*archive.find(QStringLiteral("a.pro")), 1 << 20), QByteArray(500, 'x'));
    }
}

TEST(ZipArchive, RefusesDamageAndBombs)
{
    QTemporaryDir dir;
    // Only the first 26 characters are compared, so the text after this fixed prefix may vary.
    EXPECT_EQ(refusal(dir.filePath(QStringLiteral("missing.zip"))).left(26),
              QStringLiteral("The file cannot be opened "));
    const QString garbage = dir.filePath(QStringLiteral("garbage.zip"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4000, '\x07'));
    }
    // 4000 bytes of 0x07 contain no ZIP signature at all.
    EXPECT_EQ(refusal(garbage), QStringLiteral("The file is not a ZIP archive."));

    // 80 MB of zeros packs into about 80 KB; the cap refuses it while
    // unpacking, whatever size the directory declares.
    const QByteArray zeros(80 * 1024 * 1024, '\0');
    const QString bomb = dir.filePath(QStringLiteral("bomb.zip"));
    // A declared size of 1000 understates the 80 MB payload. The data outruns its directory entry
    // long before the 64 MB cap, which yields the inconsistency message.
    ASSERT_TRUE(writeZip(bomb, {{"Song.pro", zeros, true, 1000}}));
    EXPECT_LT(QFileInfo(bomb).size(), 1024 * 1024);
    const ZipArchive archive = ZipArchive::open(bomb);
    try {
        archive.read(archive.entries().first(), 64 * 1024 * 1024);
        FAIL() << "unpacked";
    } catch (const PpFormatException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The archive's directory is inconsistent."));
    }
    const QString honest = dir.filePath(QStringLiteral("honest-bomb.zip"));
    // Here the declared size is truthful, so the refusal instead names the entry and the 64 MB
    // cap.
    ASSERT_TRUE(writeZip(honest, {{"Song.pro", zeros, true}}));
    try {
        const ZipArchive h = ZipArchive::open(honest);
        h.read(h.entries().first(), 64 * 1024 * 1024);
        FAIL() << "unpacked";
    } catch (const PpFormatException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("“Song.pro” unpacks to more than 64 MB; the bundle is damaged or is "
                                              "not a real export."));
    }

    // A flipped byte in a stored entry fails its checksum.
    const QString flipped = dir.filePath(QStringLiteral("flipped.zip"));
    ASSERT_TRUE(writeZip(flipped, {{"a.jpg", QByteArray("0123456789"), false}}));
    {
        QFile f(flipped);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The local header is 30 bytes and the name a.jpg is 5, so offset 38 is the fourth stored
        // byte. The CRC was computed over the original data, so reading must fail.
        f.seek(30 + 5 + 3);
        f.write("X");
    }
    const ZipArchive damaged = ZipArchive::open(flipped);
    EXPECT_THROW(damaged.read(damaged.entries().first(), 1024), PpFormatException);
}

TEST(ZipArchive, ExtractWritesTheEntryAndCleansUpOnFailure)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("b.probundle"));
    ASSERT_TRUE(
        writeZip(zip, {{"Media/a.jpg", QByteArray(3000, 'a'), true}, {"big.mov", QByteArray(5000, 'b'), true}}));
    const ZipArchive archive = ZipArchive::open(zip);
    const QString out = dir.filePath(QStringLiteral("a.jpg"));
    archive.extract(*archive.find(QStringLiteral("Media/a.jpg")), out, 1 << 20);
    EXPECT_EQ(readAll(out), QByteArray(3000, 'a'));
    const QString tooBig = dir.filePath(QStringLiteral("big.mov"));
    // big.mov holds 5000 bytes against a 4000-byte cap. After the throw, no partial file may
    // remain at the target path.
    EXPECT_THROW(archive.extract(*archive.find(QStringLiteral("big.mov")), tooBig, 4000), PpFormatException);
    EXPECT_FALSE(QFileInfo::exists(tooBig));
}
