/*
 * Tests PpMediaResolver, which turns a media reference into a file on disk or an entry in a
 * bundle. A reference holds an absolute URL, a numbered root with a relative path, or both. The
 * fixture builds a show folder with media, a duplicated name and a non-media file, next to a home
 * folder holding a private key and a picture. showResolver passes the show folder, the home folder
 * and the media collected from disk. The cases check each route, names used as a fallback, the
 * refusal of paths that leave the allowed places, and extraction from ZIP bundles.
 */
#include "pp7/pp_media_resolver.h"
#include "pp7_fixtures.h"
#include "zip_writer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tavix::pp7;
using namespace pp7test;

namespace {

// Distinct sizes let a test tell from the result which file was resolved.
void touch(const QString &path, qsizetype size = 10)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'm'));
}

// The URL is set only when one is given, so an empty url leaves absoluteUrl at its default rather
// than an empty string.
PpMediaRef relative(int root, const QString &path, const QString &url = {})
{
    PpMediaRef ref;
    if (!url.isEmpty())
        ref.absoluteUrl = url;
    ref.root = root;
    ref.relativePath = path;
    return ref;
}

PpMediaFile bundleFile(const QString &container, const QString &entry)
{
    // The name is the text after the last slash; with no slash, lastIndexOf gives -1 and mid(0)
    // keeps the whole entry. Only the container and the entry locate the file; no disk path is
    // given.
    return PpMediaFile{entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1), 7, std::nullopt, container, entry, false};
}

} // namespace

class PpMediaResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test before SetUp writes anything if the temporary folder could not be made.
        ASSERT_TRUE(m_dir.isValid());
        m_show = m_dir.filePath(QStringLiteral("Show"));
        m_home = m_dir.filePath(QStringLiteral("home"));
        touch(m_show + QStringLiteral("/Media/Assets/Sky.mov"), 1234);
        touch(m_show + QStringLiteral("/Media/a/Dup.jpg"));
        touch(m_show + QStringLiteral("/Media/b/Dup.jpg"));
        touch(m_show + QStringLiteral("/Media/Unique.png"), 55);
        touch(m_show + QStringLiteral("/Media/notes.txt"));
        // A private key in the home folder; the containment cases check that no reference reaches
        // it.
        touch(m_home + QStringLiteral("/.ssh/id_rsa"));
        touch(m_home + QStringLiteral("/Pictures/Outside.jpg"), 99);
        QDir().mkpath(m_show + QStringLiteral("/Libraries/Default"));
    }

    PpMediaResolver showResolver() const
    {
        return PpMediaResolver(m_show, m_home, m_show, {},
                               PpMediaResolver::collectDiskMedia(m_show + QStringLiteral("/Media"), true));
    }

    QTemporaryDir m_dir;
    QString m_show;
    QString m_home;
};

TEST_F(PpMediaResolverTest, CollectsOnlyMedia)
{
    // Recursive collection finds four files: Sky.mov, the two Dup.jpg and Unique.png.
    const QList<PpMediaFile> media = PpMediaResolver::collectDiskMedia(m_show + QStringLiteral("/Media"), true);
    EXPECT_EQ(media.size(), 4); // notes.txt is not media
    // Without recursion, only Unique.png lies directly in Media and counts, since notes.txt is not
    // media.
    EXPECT_EQ(PpMediaResolver::collectDiskMedia(m_show + QStringLiteral("/Media"), false).size(), 1);
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(PpMediaResolver::collectDiskMedia(m_dir.filePath(QStringLiteral("none")), true).isEmpty());
}

TEST_F(PpMediaResolverTest, RootsAbsolutePathsAndNames)
{
    const PpMediaResolver resolver = showResolver();
    // Root 10, used for the show folder in these tests, wins over an absolute URL that points
    // elsewhere; the size 1234 shows the right file was found.
    const auto sky = resolver.resolve(
        relative(10, QStringLiteral("Media/Assets/Sky.mov"), QStringLiteral("file:///Users/ana/elsewhere/Sky.mov")));
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->path, m_show + QStringLiteral("/Media/Assets/Sky.mov"));
    EXPECT_EQ(sky->size, 1234);
    EXPECT_FALSE(sky->outsideSource);

    // A vanished absolute path falls back on a unique name among the media.
    const auto unique = resolver.resolve(PpMediaRef{QStringLiteral("file:///old/Mac/Unique.png"), {}, {}, {}});
    ASSERT_TRUE(unique);
    EXPECT_EQ(unique->size, 55);
    // An ambiguous name is never guessed.
    EXPECT_FALSE(resolver.resolve(PpMediaRef{QStringLiteral("file:///old/Dup.jpg"), {}, {}, {}}));

    // Home-based roots need a home; without one, the name is the last resort.
    const PpMediaResolver homeless(m_show, std::nullopt, m_show, {}, {});
    // With home nullopt and no media list, root 6 has no base folder and no name to fall back on,
    // so nothing is found.
    EXPECT_FALSE(homeless.resolve(relative(6, QStringLiteral("Outside.jpg"))));

    // A real file outside the source is found but marked for the operator.
    const auto outside = resolver.resolve(relative(6, QStringLiteral("Outside.jpg")));
    ASSERT_TRUE(outside);
    EXPECT_TRUE(outside->outsideSource);
    // The same file by absolute URL, percent-encoded except for slashes, is found and flagged as
    // outside the source as well.
    const auto absolute = resolver.resolve(PpMediaRef{
        QStringLiteral("file://") +
            QString::fromUtf8(QUrl::toPercentEncoding(m_home + QStringLiteral("/Pictures/Outside.jpg"), "/")),
        {},
        {},
        {}});
    ASSERT_TRUE(absolute);
    EXPECT_TRUE(absolute->outsideSource);
}

TEST_F(PpMediaResolverTest, NeverLeavesItsPlaces)
{
    const PpMediaResolver resolver = showResolver();
    struct Case {
        const char *name;
        PpMediaRef ref;
    };
    // Each reference reaches outside the allowed places: into the home's hidden folder, the system
    // password file by URL or root 1, out of the show by .. segments, or at a file that is not
    // media. Every one must resolve to nothing.
    const Case cases[] = {
        {"a key in the home folder", relative(2, QStringLiteral(".ssh/id_rsa"))},
        {"the same by absolute URL",
         PpMediaRef{QStringLiteral("file://") + m_home + QStringLiteral("/.ssh/id_rsa"), {}, {}, {}}},
        {"the password file", PpMediaRef{QStringLiteral("file:///etc/passwd"), {}, {}, {}}},
        {"the password file from the boot volume", relative(1, QStringLiteral("etc/passwd"))},
        {"climbing out of the show folder", relative(10, QStringLiteral("Media/../../home/Pictures/Outside.jpg"))},
        {"climbing out by absolute path",
         PpMediaRef{QStringLiteral("file://") + m_show + QStringLiteral("/../home/Pictures/Outside.jpg"), {}, {}, {}}},
        {"not a media file", relative(10, QStringLiteral("Media/notes.txt"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(resolver.resolve(c.ref));
    }

    // A link inside the show's media that points outside is not followed from
    // its root and, found by name, is marked as outside the source.
    ASSERT_TRUE(
        QFile::link(m_home + QStringLiteral("/Pictures/Outside.jpg"), m_show + QStringLiteral("/Media/Link.jpg")));
    // Built after the link is made, so the collected media, which the name fallback searches,
    // includes Link.jpg.
    const PpMediaResolver linked = showResolver();
    const auto link = linked.resolve(relative(10, QStringLiteral("Media/Link.jpg")));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->outsideSource);
}

TEST(PpMediaResolver, BundleEntries)
{
    const QString bundle = QStringLiteral("/x/Song.probundle");
    // No source, home or show folder is given, so every lookup goes through the list of bundle
    // entries.
    const PpMediaResolver resolver(std::nullopt, std::nullopt, std::nullopt,
                                   {bundleFile(bundle, QStringLiteral("Users/ana/Documents/Media/a.jpg")),
                                    bundleFile(bundle, QStringLiteral("XMedia/b.jpg")),
                                    bundleFile(bundle, QStringLiteral("Media/loop.mov"))},
                                   {});
    // Backslashes in the relative path work as slashes; the entry is matched because it ends in
    // /Media/a.jpg.
    const auto a = resolver.resolve(relative(0, QStringLiteral("Media\\a.jpg")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->entry, QStringLiteral("Users/ana/Documents/Media/a.jpg"));
    // Identity joins the container path and the entry with '#'.
    EXPECT_EQ(a->identity(), QStringLiteral("/x/Song.probundle#Users/ana/Documents/Media/a.jpg"));
    // XMedia/b.jpg does not end in "/Media/b.jpg"; the unique name still finds it.
    const auto b = resolver.resolve(relative(0, QStringLiteral("Media/b.jpg")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->entry, QStringLiteral("XMedia/b.jpg"));
    // An absolute path without a file: scheme is still matched against the entries.
    const auto loop = resolver.resolve(PpMediaRef{QStringLiteral("/Media/loop.mov"), {}, {}, {}});
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->entry, QStringLiteral("Media/loop.mov"));
}

TEST(PpMediaResolver, ExtractsBundleEntries)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Song.probundle"));
    // Writes a real ZIP with one 100-byte entry, so extraction can be checked byte for byte.
    ASSERT_TRUE(writeZip(bundle, {{"Media/a.jpg", QByteArray(100, 'j'), true}}));
    const QString out = dir.filePath(QStringLiteral("out.jpg"));
    extractPpMediaEntry(bundleFile(bundle, QStringLiteral("Media/a.jpg")), out);
    EXPECT_EQ(readAll(out), QByteArray(100, 'j'));

    // Returns the exception's message, or a marker when extraction succeeded, so the wording of
    // each failure can be compared.
    const auto message = [&](const PpMediaFile &file) {
        try {
            extractPpMediaEntry(file, out);
        } catch (const PpFormatException &e) {
            return e.message();
        }
        return QStringLiteral("(extracted)");
    };
    EXPECT_EQ(message(bundleFile(bundle, QStringLiteral("Media/b.jpg"))),
              QStringLiteral("Media/b.jpg is not in the zip"));
    // A file with a disk path and no container is not a bundle entry, so extraction refuses it.
    EXPECT_EQ(message(PpMediaFile{QStringLiteral("a.jpg"), 1, out, std::nullopt, std::nullopt, false}),
              QStringLiteral("not a zip entry"));
}
