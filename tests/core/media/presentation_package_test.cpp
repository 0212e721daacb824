/*
 * Tests opening a presentation package folder: a manifest.json that names a content file and a
 * list of media assets, each with a path relative to the folder. The fixture builds a valid
 * manifest and asset entries as JSON and writes them with a small content file. It then reads back
 * the user-facing sentence of any refusal, or "opened" when the package loads. Cases cover version
 * and kind checks, paths that leave the folder through .., absolute paths or symbolic links,
 * missing media and malformed JSON, then the lookup of a packaged asset by key or path and the
 * choice of an unused name.
 */
#include "core/media/presentation_package.h"
#include "core/utils.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::core;

namespace {

struct PackageFixture : ::testing::Test {
    test::TempDataDir tmp;
    // tmp is declared first, so it already exists when folder is computed from it.
    QString folder = tmp.filePath("pkg");

    // Returns a manifest that passes every check; each case changes or erases one key of it.
    OJson manifest(OJson media = OJson::array())
    {
        return OJson{{"schemaVersion", 1},
                     {"packageKind", "presentation_bundle"},
                     {"title", "Sunday"},
                     {"exportedAt", 5},
                     {"contentFile", "content/presentation_bundle.json"},
                     {"media", media}};
    }
    OJson asset(const char *id, const char *path)
    {
        return OJson{{"id", id},
                     {"type", "image"},
                     {"displayName", id},
                     {"relativePath", path},
                     {"originalMediaKey", std::string("key_") + id},
                     {"originalFilePath", std::string("/old/") + id},
                     {"originalSourcePath", nullptr},
                     {"mimeType", "image/png"}};
    }
    // Overwrites both files on every call. The default content has a type with blanks and
    // capitals, which the reader is expected to normalize to song.
    void write(const OJson &m,
               const QByteArray &content = R"({"presentation":{"title":"Hymns","type":" SONG "},"deck":{"slides":[]}})")
    {
        tmp.write("pkg/manifest.json", QByteArray::fromStdString(m.dump()));
        tmp.write("pkg/content/presentation_bundle.json", content);
    }
    // Returns the sentence of a UserFacingError, or "opened" on success. Any other exception
    // propagates and fails the test.
    QString message(const QString &path)
    {
        try {
            openPresentationPackage(path);
        } catch (const UserFacingError &e) {
            return e.sentence();
        }
        return "opened";
    }
};

} // namespace

TEST_F(PackageFixture, ReadsAValidPackage)
{
    tmp.write("pkg/media/a.png", "png");
    write(manifest(OJson::array({asset("a", "media/a.png")})));
    const OpenedPresentationPackage opened = openPresentationPackage(folder);
    EXPECT_EQ(opened.manifest.title, "Sunday");
    ASSERT_EQ(opened.manifest.media.size(), 1);
    EXPECT_EQ(opened.presentation.title, "Hymns");
    // " SONG " comes back as song. transitionType, absent from the content, comes back as cut.
    EXPECT_EQ(opened.presentation.type, "song");
    EXPECT_EQ(opened.presentation.transitionType, "cut");
    EXPECT_TRUE(opened.deck.contains("slides"));
    // Asset paths are resolved against the canonical package folder.
    EXPECT_EQ(opened.assetFiles.value(0), QDir(folder).canonicalPath() + "/media/a.png");
    // Writers keep the key order and write nulls.
    EXPECT_EQ(opened.manifest.media[0].toJson().dump(), asset("a", "media/a.png").dump());
    // Writing the manifest back to JSON and parsing it again gives an equal manifest.
    EXPECT_EQ(PresentationPackageManifest::fromJson(opened.manifest.toJson()), opened.manifest);
}

TEST_F(PackageFixture, RefusesBadPackagesWithTheirSentence)
{
    EXPECT_EQ(message(tmp.filePath("nowhere")), "Selected package folder is unavailable.");
    QDir().mkpath(folder);
    EXPECT_EQ(message(folder), "Package is missing manifest.json.");

    // Every case writes into the same folder, replacing the last manifest. A missing version is
    // reported as 0, and a fractional 1.9 still opens. The kind must match exactly, with no
    // folding of case or blanks. A manifest without a media key opens with no assets.
    const struct {
        const char *name;
        OJson manifest;
        const char *message;
    } cases[] = {
        {"version 2",
         [&] {
             auto m = manifest();
             m["schemaVersion"] = 2;
             return m;
         }(),
         "Unsupported package version: 2."},
        {"no version",
         [&] {
             auto m = manifest();
             m.erase("schemaVersion");
             return m;
         }(),
         "Unsupported package version: 0."},
        {"version 1.9",
         [&] {
             auto m = manifest();
             m["schemaVersion"] = 1.9;
             return m;
         }(),
         "opened"},
        {"kind case",
         [&] {
             auto m = manifest();
             m["packageKind"] = "Presentation_Bundle";
             return m;
         }(),
         "Unsupported package type."},
        {"kind blanks",
         [&] {
             auto m = manifest();
             m["packageKind"] = " presentation_bundle";
             return m;
         }(),
         "Unsupported package type."},
        {"a list", OJson::array({1, 2}), "Package file is malformed."},
        {"traversal", manifest(OJson::array({asset("a", "../secret.png")})),
         "Package entry is outside the package: ../secret.png."},
        {"absolute", manifest(OJson::array({asset("a", "/etc/passwd")})),
         "Package entry is outside the package: /etc/passwd."},
        {"content outside",
         [&] {
             auto m = manifest();
             m["contentFile"] = "../c.json";
             return m;
         }(),
         "Package entry is outside the package: ../c.json."},
        {"missing media", manifest(OJson::array({asset("gone", "media/gone.png")})), "Package media is missing: gone"},
        {"no media key",
         [&] {
             auto m = manifest();
             m.erase("media");
             return m;
         }(),
         "opened"},
    };
    // secret.png sits beside the package folder, so ../secret.png names a real file. The refusal
    // therefore comes from the path check, not from a missing file.
    tmp.write("secret.png", "outside");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.manifest);
        EXPECT_EQ(message(folder), c.message);
    }

    // A link inside the package that leads out of it.
    QDir().mkpath(tmp.filePath("pkg/media"));
    // The link's own path is inside the package but its target is not. The error names the
    // manifest's relative path.
    ASSERT_TRUE(QFile::link(tmp.filePath("secret.png"), tmp.filePath("pkg/media/link.png")));
    write(manifest(OJson::array({asset("l", "media/link.png")})));
    EXPECT_EQ(message(folder), "Package entry is outside the package: media/link.png.");

    write(manifest(), "not json");
    // Content that is not JSON must be refused; its exact sentence is not fixed here.
    EXPECT_NE(message(folder), "opened");
    write(manifest(), R"({"presentation": [1]})");
    EXPECT_EQ(message(folder), "Package file is malformed.");
    write(manifest(OJson::array({OJson{{"id", 3}}})));
    // An asset whose id is a number instead of a string.
    EXPECT_NE(message(folder), "opened") << "a value of the wrong type";
}

TEST(PresentationPackage, ReferencesAndUniqueNames)
{
    PresentationPackageManifest m;
    PresentationPackageMediaAsset a;
    a.id = "a";
    a.originalMediaKey = "key_a";
    a.originalFilePath = "/old/a.png";
    PresentationPackageMediaAsset b;
    b.id = "b";
    b.originalFilePath = "/old/b.png";
    m.media = {a, b};
    // Path and key are trimmed before matching, so the key alone finds asset a even with an empty
    // path.
    EXPECT_EQ(findPackagedAsset(m, "", " key_a "), 0);
    EXPECT_EQ(findPackagedAsset(m, " /old/b.png ", "key_unknown"), 1)
        << "a key that matches nothing falls back to the path";
    EXPECT_FALSE(findPackagedAsset(m, "/elsewhere.png", "").has_value());
    // An empty path and key match nothing.
    EXPECT_FALSE(findPackagedAsset(m, "", "").has_value());

    EXPECT_EQ(nextUniqueName("Sunday", {}), "Sunday");
    // A taken name gets the next free number counting up from 2. A name that differs only in case
    // does not count as taken.
    EXPECT_EQ(nextUniqueName("Sunday", {"Sunday", "Sunday 2"}), "Sunday 3");
    EXPECT_EQ(nextUniqueName("Sunday", {"sunday"}), "Sunday");
}
