/*
 * Tests AppBootstrapService, which prepares the data folder under a resolved root: it creates the
 * required folders, installs a packaged seed database and media once on a fresh install, writes a
 * marker JSON and holds a lock file so only one copy uses the folder. The fixture wires the
 * service to a fixed root, a bundle locator over candidate folders, a log collector and a fake
 * clock. Tests then read the log lines, the marker and the copied files. Further tests cover
 * folderFailureSentence, strict SeedBundleManifest parsing and key order, and confinedPath.
 */
#include "core/app_bootstrap.h"
#include "core/errors.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tavix;
using namespace tavix::core;

namespace {

// Returns the install paths for a given root instead of the platform location, so each test works
// inside its own temporary folder.
class FixedResolver : public AppInstallPathsResolver {
public:
    explicit FixedResolver(QString root) : m_root(std::move(root)) {}
    AppInstallPaths resolve() const override { return AppInstallPaths::forRoot(m_root); }

private:
    QString m_root;
};

// Members are initialised in declaration order, and tmp comes first, so root and bundle can be
// built from tmp's paths.
struct BootstrapFixture : ::testing::Test {
    test::TempDataDir tmp;
    // Milliseconds; the marker's installedAt is expected to equal this value exactly.
    test::FakeClock clock{1'700'000'000'123};
    QStringList log;
    QString root = tmp.filePath("data/Tavix");
    QString bundle = tmp.filePath("bundle");

    // Empty candidates fall back to the fixture's bundle folder. The log lambda captures this, so
    // a service must not outlive its fixture.
    AppBootstrapService service(QStringList candidates = {})
    {
        if (candidates.isEmpty())
            candidates = {bundle};
        return AppBootstrapService(
            std::make_shared<FixedResolver>(root), std::make_shared<PackagedSeedBundleLocator>(candidates),
            [this](const QString &l) { log << l; }, &clock);
    }
    // One start that ends at once: the data folder's lock is let go.
    AppBootstrapResult run(QStringList candidates = {})
    {
        // The result owns the data folder's lock. Resetting it lets a later run in the same test
        // take the lock; otherwise that run would throw AlreadyRunningError, as
        // OneCopyAtATimeUsesTheDataFolder shows.
        AppBootstrapResult result = service(candidates).bootstrap();
        EXPECT_TRUE(result.lock);
        result.lock.reset();
        return result;
    }
    void writeBundle(const QByteArray &manifest) { tmp.write("bundle/manifest.json", manifest); }
    // Reads and parses the marker from root/.bootstrap/seed_install.json.
    OJson marker() const { return *parseJson(test::TempDataDir::read(root + "/.bootstrap/seed_install.json")); }
    bool logged(const QString &line) const { return log.contains(line); }
};

TEST_F(BootstrapFixture, FirstRunWithoutBundleCreatesFoldersAndMarker)
{
    const auto result = run();
    EXPECT_FALSE(result.databaseExisted);
    for (const auto &dir : result.paths.requiredDirectoryPaths())
        EXPECT_TRUE(QDir(dir).exists()) << dir.toStdString();
    // A fresh root with no bundle: five folders created, no seed database and zero media
    // installed.
    EXPECT_TRUE(logged("Bootstrap decision: dbExists=false markerExists=false createdDirs=5"));
    EXPECT_TRUE(logged("No packaged seed bundle found, continuing without seeded assets."));
    EXPECT_TRUE(logged("Fresh install bootstrap complete: dbSeed=false mediaInstalled=0"));

    const OJson m = marker();
    EXPECT_EQ(m["manifest"], SeedBundleManifest::defaults().toJson());
    EXPECT_EQ(m["installStatus"]["installedAt"], 1'700'000'000'123);
    EXPECT_EQ(m["installStatus"]["databaseSeedInstalled"], false);
    EXPECT_TRUE(m["installStatus"]["installedMediaAssetIds"].empty());
    // Two-space JSON with the documented key order.
    const QByteArray text = test::TempDataDir::read(result.paths.markerPath);
    // Compared as text because a parsed comparison would ignore both the two-space indent and the
    // key order.
    EXPECT_TRUE(text.startsWith("{\n  \"manifest\": {\n    \"seedVersion\": 1,")) << text.left(80).toStdString();
    // The marker is expected to be in place with no .tmp file of the same name left beside it.
    EXPECT_FALSE(QFile::exists(result.paths.markerPath + ".tmp"));
}

TEST_F(BootstrapFixture, SecondRunSkipsAndLeavesMarkerAlone)
{
    run();
    tmp.write("data/Tavix/tavix.db", "db");
    QFile::remove(root + "/.bootstrap/seed_install.json");
    run(); // repairs the marker because the database exists but the marker is gone
    const QByteArray before = test::TempDataDir::read(root + "/.bootstrap/seed_install.json");
    // Advancing the clock means any rewrite of the marker would carry a new installedAt, which the
    // byte comparison below would catch.
    clock.advance(5000);
    log.clear();
    const auto result = run();
    EXPECT_TRUE(result.databaseExisted);
    EXPECT_TRUE(logged("Existing install detected, bootstrap skipped."));
    EXPECT_EQ(test::TempDataDir::read(root + "/.bootstrap/seed_install.json"), before);
}

TEST_F(BootstrapFixture, MediaFolderRemovedBetweenRunsIsRepaired)
{
    run();
    tmp.write("data/Tavix/tavix.db", "db");
    QDir(root + "/media").removeRecursively();
    log.clear();
    const auto result = run();
    EXPECT_TRUE(result.databaseExisted);
    EXPECT_TRUE(QDir(result.paths.videosPath).exists());
    // With the database and marker present, only the folders lost with media are recreated, three
    // here, and the marker is reported written.
    EXPECT_TRUE(logged("Bootstrap decision: dbExists=true markerExists=true createdDirs=3"));
    EXPECT_TRUE(logged("Existing install repaired: markerWritten=true"));
    // A repair leaves the existing database's bytes untouched.
    EXPECT_EQ(test::TempDataDir::read(result.paths.databasePath), "db");
}

TEST_F(BootstrapFixture, SeedDatabaseAndMediaAreCopiedOnceAndNeverOverwrite)
{
    tmp.write("bundle/db/seed.db", "seed-db");
    tmp.write("bundle/media/a.png", "A");
    tmp.write("bundle/media/b.png", "B");
    tmp.write("data/Tavix/media/images/b.png", "user's own b"); // already there: kept
    // The database path carries spaces around it and is still found, so it is trimmed. Of the four
    // assets, a is copied, b is skipped because the user's file exists, gone has no source file,
    // and blank has no asset path. That gives mediaInstalled=1.
    writeBundle(R"({"seedVersion": 3, "appSchemaVersion": 12, "databaseAssetPath": " db/seed.db ",
      "mediaAssets": [
        {"id": "a", "assetPath": "media/a.png", "relativeInstallPath": "media/images/a.png"},
        {"id": "b", "assetPath": "media/b.png", "relativeInstallPath": "media/images/b.png"},
        {"id": "gone", "assetPath": "media/missing.png", "relativeInstallPath": "media/images/m.png"},
        {"id": "blank", "assetPath": "  ", "relativeInstallPath": "media/images/x.png"}]})");
    const auto result = run();
    EXPECT_FALSE(result.databaseExisted);
    EXPECT_EQ(test::TempDataDir::read(result.paths.databasePath), "seed-db");
    EXPECT_EQ(test::TempDataDir::read(root + "/media/images/a.png"), "A");
    EXPECT_EQ(test::TempDataDir::read(root + "/media/images/b.png"), "user's own b");
    EXPECT_TRUE(logged("Packaged seed media missing: " + bundle + "/media/missing.png"));
    EXPECT_TRUE(logged("Fresh install bootstrap complete: dbSeed=true mediaInstalled=1"));
    // Only copied assets are listed; b is left out because the user's file was kept.
    const OJson status = marker()["installStatus"];
    EXPECT_EQ(status["installedMediaAssetIds"], OJson::array({"a"}));
    EXPECT_EQ(status["seedVersion"], 3);
    EXPECT_EQ(status["databaseSeedInstalled"], true);

    // The operator changes the library; a later run copies nothing over it.
    tmp.write("data/Tavix/tavix.db", "edited");
    // After the edits, the database exists, so the next run installs nothing and both edits
    // survive.
    tmp.write("data/Tavix/media/images/a.png", "edited A");
    run();
    EXPECT_EQ(test::TempDataDir::read(result.paths.databasePath), "edited");
    EXPECT_EQ(test::TempDataDir::read(root + "/media/images/a.png"), "edited A");
}

TEST_F(BootstrapFixture, MissingSeedDatabaseIsLoggedAndSkipped)
{
    // The manifest names a database that is not in the bundle, so the run logs it and goes on
    // without one.
    writeBundle(R"({"databaseAssetPath": "db/none.db"})");
    const auto result = run();
    EXPECT_TRUE(logged("Packaged seed database missing: " + bundle + "/db/none.db"));
    EXPECT_FALSE(QFile::exists(result.paths.databasePath));
    EXPECT_EQ(marker()["installStatus"]["databaseSeedInstalled"], false);
}

TEST_F(BootstrapFixture, SeedPathsEscapingTheirFoldersAreRefused)
{
    tmp.write("secret.db", "not yours");
    tmp.write("bundle/media/a.png", "A");
    // Each entry tries to leave its folder: a database and asset above the bundle, an absolute
    // asset path, and an install path climbing out of the data folder. All are refused, so nothing
    // is installed.
    writeBundle(R"({"databaseAssetPath": "../secret.db", "mediaAssets": [
        {"id": "up", "assetPath": "../secret.db", "relativeInstallPath": "media/images/s.db"},
        {"id": "abs", "assetPath": "/etc/hostname", "relativeInstallPath": "media/images/h"},
        {"id": "out", "assetPath": "media/a.png", "relativeInstallPath": "../../escaped.png"}]})");
    const auto result = run();
    EXPECT_FALSE(QFile::exists(result.paths.databasePath));
    EXPECT_FALSE(QFile::exists(root + "/media/images/s.db"));
    EXPECT_FALSE(QFile::exists(root + "/media/images/h"));
    EXPECT_FALSE(QFile::exists(tmp.filePath("escaped.png")));
    EXPECT_TRUE(marker()["installStatus"]["installedMediaAssetIds"].empty());
    EXPECT_TRUE(logged("Packaged seed database refused: ../secret.db lies outside the seed bundle."));
    // Refusals quote the path as written in the manifest, not the resolved one.
    EXPECT_TRUE(logged("Packaged seed media refused: ../../escaped.png lies outside the media folder."));
}

TEST_F(BootstrapFixture, SeedFilesAreRegularFilesOfTheBundleCopiedOnlyIntoTheMediaFolders)
{
    tmp.write("outside/secret.png", "not the bundle's");
    tmp.write("bundle/media/a.png", "A");
    tmp.write("bundle/db/seed.db", "seed-db");
    QDir().mkpath(bundle + "/linked");
    // The links point outside the bundle, to a folder outside it, and to a file inside it. The
    // last one is still refused below, so a link counts as not a regular file even when its target
    // is a bundle file.
    ASSERT_TRUE(QFile::link(tmp.filePath("outside/secret.png"), bundle + "/media/link.png"));
    ASSERT_TRUE(QFile::link(tmp.filePath("outside"), bundle + "/linked/dir"));
    ASSERT_TRUE(QFile::link(bundle + "/db/seed.db", bundle + "/db/link.db"));
    // A named pipe is not a regular file, even though its name ends in .png.
    ASSERT_EQ(mkfifo(QFile::encodeName(bundle + "/media/pipe.png").constData(), 0600), 0);
    // A dangling link where a seed file would land: writing through it would
    // create a file outside the data folder.
    QDir().mkpath(root + "/media/images");
    // A dangling link sits inside the media folder itself, at the very path one asset will target.
    ASSERT_TRUE(QFile::link(tmp.filePath("landed.png"), root + "/media/images/dangling.png"));
    // library and marker target the database and marker paths inside the data folder but outside
    // the media folders, so they are refused. dangling targets the link above; only ok is expected
    // to be copied.
    writeBundle(R"({"databaseAssetPath": "db/link.db", "mediaAssets": [
        {"id": "link", "assetPath": "media/link.png", "relativeInstallPath": "media/images/l.png"},
        {"id": "via-dir", "assetPath": "linked/dir/secret.png", "relativeInstallPath": "media/images/d.png"},
        {"id": "pipe", "assetPath": "media/pipe.png", "relativeInstallPath": "media/images/p.png"},
        {"id": "library", "assetPath": "media/a.png", "relativeInstallPath": "tavix.db"},
        {"id": "marker", "assetPath": "media/a.png", "relativeInstallPath": ".bootstrap/seed_install.json"},
        {"id": "dangling", "assetPath": "media/a.png", "relativeInstallPath": "media/images/dangling.png"},
        {"id": "ok", "assetPath": "media/a.png", "relativeInstallPath": "media/videos/a.png"}]})");
    const auto result = run();

    EXPECT_FALSE(QFile::exists(result.paths.databasePath)) << "the seed database was a link";
    EXPECT_EQ(marker()["installStatus"]["installedMediaAssetIds"], OJson::array({"ok"}));
    EXPECT_EQ(test::TempDataDir::read(root + "/media/videos/a.png"), "A");
    for (const char *name : {"l.png", "d.png", "p.png"})
        EXPECT_FALSE(QFile::exists(root + "/media/images/" + name)) << name;
    // landed.png not existing shows the dangling link was not written through.
    EXPECT_FALSE(QFile::exists(tmp.filePath("landed.png")));
    EXPECT_TRUE(logged("Packaged seed database refused: db/link.db is not a regular file."));
    EXPECT_TRUE(logged("Packaged seed media refused: media/link.png is not a regular file."));
    // A path through a linked folder is reported as outside the bundle rather than as an irregular
    // file, so the path is checked after the link is followed.
    EXPECT_TRUE(logged("Packaged seed media refused: linked/dir/secret.png lies outside the seed bundle."));
    EXPECT_TRUE(logged("Packaged seed media refused: media/pipe.png is not a regular file."));
    EXPECT_TRUE(logged("Packaged seed media refused: tavix.db lies outside the media folder."));
    EXPECT_TRUE(logged("Packaged seed media refused: .bootstrap/seed_install.json lies outside the media folder."));
}

TEST_F(BootstrapFixture, OneCopyAtATimeUsesTheDataFolder)
{
    auto first = service().bootstrap();
    ASSERT_TRUE(first.lock);
    // While the lock is held, tavix.lock exists in the root; releasing it removes the file.
    EXPECT_TRUE(QFile::exists(root + "/tavix.lock"));
    try {
        service().bootstrap();
        ADD_FAILURE() << "a second copy got the data folder";
    } catch (const AlreadyRunningError &e) {
        EXPECT_EQ(e.sentence(), "Tavix is already running. Only one copy can use this library at a time.");
    }
    first.lock.reset();
    EXPECT_FALSE(QFile::exists(root + "/tavix.lock"));
    EXPECT_TRUE(service().bootstrap().lock);

    // The lock of a copy whose process is gone is taken over.
    tmp.write("data/Tavix/tavix.lock", "999999999\ntavix\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    EXPECT_TRUE(service().bootstrap().lock);
}

TEST(FolderFailureSentence, SaysWhyInWords)
{
    test::TempDataDir tmp;
    tmp.write("file", "a file where a folder must go");
    const struct {
        std::errc error;
        QString path;
        QString sentence;
    } cases[] = {
        {std::errc::permission_denied, "/srv/Tavix",
         "The library folder can't be written. Check the permissions of /srv/Tavix."},
        {std::errc::operation_not_permitted, "/srv/Tavix",
         "The library folder can't be written. Check the permissions of /srv/Tavix."},
        {std::errc::read_only_file_system, "/media/cd/Tavix",
         "The library folder is on a read-only disk (/media/cd/Tavix)."},
        {std::errc::no_space_on_device, "/srv/Tavix", "The disk is full. Free some space and start Tavix again."},
        {std::errc::not_a_directory, tmp.filePath("file/Tavix/media"),
         "The library folder can't be created: " + tmp.filePath("file") + " is a file, not a folder."},
        {std::errc::filename_too_long, "/srv/Tavix",
         "The library folder /srv/Tavix can't be created: File name too long."},
        {std::errc::permission_denied, QDir::homePath() + "/.local/share/Tavix",
         "The library folder can't be written. Check the permissions of ~/.local/share/Tavix."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The errc values become std::error_code in the generic category, the same form the
        // service would pass on.
        EXPECT_EQ(folderFailureSentence(std::make_error_code(c.error), c.path), c.sentence);
    }
}

TEST_F(BootstrapFixture, UnreadableManifestFallsBackToDefaults)
{
    const struct {
        const char *name;
        QByteArray manifest;
        QString error;
    } cases[] = {
        {"text version", R"({"seedVersion": "3"})", "Seed manifest key \"seedVersion\" is not a number."},
        {"not json", "{nope", "Seed manifest is not valid JSON."},
        {"array", "[1]", "Seed manifest is not a JSON object."},
    };
    // Each case gets a fresh folder with root and bundle reassigned, so service() and marker() use
    // that case's paths and each run is a fresh install.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDataDir fresh;
        root = fresh.filePath("data/Tavix");
        bundle = fresh.filePath("bundle");
        fresh.write("bundle/manifest.json", c.manifest);
        // A seed database is present, yet the bundle is expected to count as absent: a manifest
        // that cannot be parsed drops the whole bundle, and the marker keeps the default manifest.
        fresh.write("bundle/db/seed.db", "seed");
        log.clear();
        run();
        EXPECT_TRUE(logged("No packaged seed bundle found, continuing without seeded assets."));
        EXPECT_TRUE(logged("Packaged seed manifest could not be parsed: " + c.error)) << log.join("\n").toStdString();
        EXPECT_EQ(marker()["manifest"], SeedBundleManifest::defaults().toJson());
    }
}

TEST_F(BootstrapFixture, UnwritableDataFolderEndsTheBoot)
{
    // A plain file stands where the parent of the root must be a folder, so creating the root
    // fails. The error's message names that file, and osMessage gives the system text "Not a
    // directory".
    tmp.write("data/blocker", "a file where a folder must go");
    root = tmp.filePath("data/blocker/Tavix");
    try {
        run();
        ADD_FAILURE() << "the boot went on";
    } catch (const FileSystemError &e) {
        EXPECT_EQ(e.message(),
                  "The library folder can't be created: " + tmp.filePath("data/blocker") + " is a file, not a folder.");
        EXPECT_EQ(e.osMessage(), "Not a directory");
    }
}

TEST(SeedBundleManifest, ReadsTypesStrictlyAndDefaultsMissingKeys)
{
    // As expected below, 2.9 becomes 2 and 7.0 becomes 7, a null size stays absent, a null count
    // reads as 0, and missing keys take their defaults.
    const auto m = SeedBundleManifest::fromJson(OJson::parse(R"({"seedVersion": 2.9, "databaseSizeBytes": null,
        "mediaCountsByType": {"image": 2, "video": null}, "mediaAssets": [{"id": "x", "sizeBytes": 7.0}]})"));
    EXPECT_EQ(m.seedVersion, 2);
    EXPECT_EQ(m.appSchemaVersion, 0);
    EXPECT_EQ(m.summary, "");
    EXPECT_FALSE(m.databaseSizeBytes.has_value());
    EXPECT_EQ(m.mediaCountsByType.value("video", -1), 0);
    ASSERT_EQ(m.mediaAssets.size(), 1);
    EXPECT_EQ(m.mediaAssets[0].sizeBytes, 7);
    EXPECT_EQ(m.mediaAssets[0].assetPath, "");

    // Each manifest puts a wrong JSON type under one key, a list where an object is needed or the
    // reverse, or an element of the wrong kind. Each must make fromJson throw.
    const char *bad[] = {
        R"({"appSchemaVersion": true})",
        R"({"summary": 3})",
        R"({"generatedBy": 1})",
        R"({"mediaAssets": {}})",
        R"({"mediaAssets": [3]})",
        R"({"mediaCountsByType": {"a": "1"}})",
        R"({"mediaAssets": [{"type": 5}]})",
        R"({"totalMediaBytes": "9"})",
    };
    for (const char *json : bad) {
        SCOPED_TRACE(json);
        EXPECT_THROW(SeedBundleManifest::fromJson(OJson::parse(json)), std::runtime_error);
    }
}

TEST(SeedBundleManifest, WritesElevenKeysInOrder)
{
    const OJson j = SeedBundleManifest::defaults().toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"seedVersion", "appSchemaVersion", "generatedAt", "summary", "generatedBy",
                                        "databaseAssetPath", "databaseSizeBytes", "bundledBibleAssetPath",
                                        "mediaAssets", "mediaCountsByType", "totalMediaBytes"}));
    // Writing the defaults and reading them back gives the same manifest.
    EXPECT_EQ(SeedBundleManifest::fromJson(j), SeedBundleManifest::defaults());
}

TEST(ConfinedPath, KeepsPathsInsideTheirBase)
{
    EXPECT_EQ(confinedPath("/a/b", "c/d"), "/a/b/c/d");
    // A ".." that stays inside the base is resolved lexically, so c/../d becomes /a/b/d.
    EXPECT_EQ(confinedPath("/a/b", "c/../d"), "/a/b/d");
    // "/a/b2" begins with the text "/a/b" but is outside the base; a bare string-prefix test would
    // accept it, and this expects refusal.
    EXPECT_EQ(confinedPath("/a/b", "../b2/x"), "");
    EXPECT_EQ(confinedPath("/a/b", ".."), "");
    // Absolute and empty relative paths are refused, and refusal is shown as an empty string.
    EXPECT_EQ(confinedPath("/a/b", "/etc/passwd"), "");
    EXPECT_EQ(confinedPath("/a/b", ""), "");
}

} // namespace
