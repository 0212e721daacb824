#include "core/app_bootstrap.h"
#include "core/errors.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::core;

namespace {

class FixedResolver : public AppInstallPathsResolver {
public:
    explicit FixedResolver(QString root) : m_root(std::move(root)) {}
    AppInstallPaths resolve() const override { return AppInstallPaths::forRoot(m_root); }

private:
    QString m_root;
};

struct BootstrapFixture : ::testing::Test {
    test::TempDataDir tmp;
    test::FakeClock clock{1'700'000'000'123};
    QStringList log;
    QString root = tmp.filePath("data/Tavix");
    QString bundle = tmp.filePath("bundle");

    AppBootstrapResult run(QStringList candidates = {})
    {
        if (candidates.isEmpty())
            candidates = {bundle};
        AppBootstrapService service(
            std::make_shared<FixedResolver>(root), std::make_shared<PackagedSeedBundleLocator>(candidates),
            [this](const QString &l) { log << l; }, &clock);
        return service.bootstrap();
    }
    void writeBundle(const QByteArray &manifest) { tmp.write("bundle/manifest.json", manifest); }
    OJson marker() const { return *parseJson(test::TempDataDir::read(root + "/.bootstrap/seed_install.json")); }
    bool logged(const QString &line) const { return log.contains(line); }
};

TEST_F(BootstrapFixture, FirstRunWithoutBundleCreatesFoldersAndMarker)
{
    const auto result = run();
    EXPECT_FALSE(result.databaseExisted);
    for (const auto &dir : result.paths.requiredDirectoryPaths())
        EXPECT_TRUE(QDir(dir).exists()) << dir.toStdString();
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
    EXPECT_TRUE(text.startsWith("{\n  \"manifest\": {\n    \"seedVersion\": 1,")) << text.left(80).toStdString();
    EXPECT_FALSE(QFile::exists(result.paths.markerPath + ".tmp"));
}

TEST_F(BootstrapFixture, SecondRunSkipsAndLeavesMarkerAlone)
{
    run();
    tmp.write("data/Tavix/tavix.db", "db");
    QFile::remove(root + "/.bootstrap/seed_install.json");
    run(); // repairs the marker because the database exists but the marker is gone
    const QByteArray before = test::TempDataDir::read(root + "/.bootstrap/seed_install.json");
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
    EXPECT_TRUE(logged("Bootstrap decision: dbExists=true markerExists=true createdDirs=3"));
    EXPECT_TRUE(logged("Existing install repaired: markerWritten=true"));
    EXPECT_EQ(test::TempDataDir::read(result.paths.databasePath), "db");
}

TEST_F(BootstrapFixture, SeedDatabaseAndMediaAreCopiedOnceAndNeverOverwrite)
{
    tmp.write("bundle/db/seed.db", "seed-db");
    tmp.write("bundle/media/a.png", "A");
    tmp.write("bundle/media/b.png", "B");
    tmp.write("data/Tavix/media/images/b.png", "user's own b"); // already there: kept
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
    const OJson status = marker()["installStatus"];
    EXPECT_EQ(status["installedMediaAssetIds"], OJson::array({"a"}));
    EXPECT_EQ(status["seedVersion"], 3);
    EXPECT_EQ(status["databaseSeedInstalled"], true);

    // The operator changes the library; a later run copies nothing over it.
    tmp.write("data/Tavix/tavix.db", "edited");
    tmp.write("data/Tavix/media/images/a.png", "edited A");
    run();
    EXPECT_EQ(test::TempDataDir::read(result.paths.databasePath), "edited");
    EXPECT_EQ(test::TempDataDir::read(root + "/media/images/a.png"), "edited A");
}

TEST_F(BootstrapFixture, MissingSeedDatabaseIsLoggedAndSkipped)
{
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
    EXPECT_TRUE(logged("Packaged seed media refused: ../../escaped.png lies outside the data folder."));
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDataDir fresh;
        root = fresh.filePath("data/Tavix");
        bundle = fresh.filePath("bundle");
        fresh.write("bundle/manifest.json", c.manifest);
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
    tmp.write("data/blocker", "a file where a folder must go");
    root = tmp.filePath("data/blocker/Tavix");
    EXPECT_THROW(run(), FileSystemError);
}

TEST(SeedBundleManifest, ReadsTypesStrictlyAndDefaultsMissingKeys)
{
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
    EXPECT_EQ(SeedBundleManifest::fromJson(j), SeedBundleManifest::defaults());
}

TEST(ConfinedPath, KeepsPathsInsideTheirBase)
{
    EXPECT_EQ(confinedPath("/a/b", "c/d"), "/a/b/c/d");
    EXPECT_EQ(confinedPath("/a/b", "c/../d"), "/a/b/d");
    EXPECT_EQ(confinedPath("/a/b", "../b2/x"), "");
    EXPECT_EQ(confinedPath("/a/b", ".."), "");
    EXPECT_EQ(confinedPath("/a/b", "/etc/passwd"), "");
    EXPECT_EQ(confinedPath("/a/b", ""), "");
}

} // namespace
