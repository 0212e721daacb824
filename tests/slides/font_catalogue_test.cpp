// Font family names from file names, merging, and the built catalogue.
#include "slides/font_catalogue.h"

#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using namespace tavix::slides;

TEST(FontCatalogue, FamilyFromFileName)
{
    struct Case {
        const char *file;
        std::optional<QString> family;
    };
    const Case cases[] = {
        {"HelveticaNeue-BoldItalic.ttf", QStringLiteral("Helvetica Neue")},
        {"Roboto_Condensed-Light.otf", QStringLiteral("Roboto")},
        {"ArialBD.TTF", QStringLiteral("Arial")},
        {"SFNSMono.ttf", QStringLiteral("Sfnsmono")},
        {"PT Serif Caption.ttc", QStringLiteral("PT Serif Caption")},
        {"Times New Roman Bold.ttf", QStringLiteral("Times New Roman")},
        {"Arial Black.ttf", QStringLiteral("Arial Black")},
        {"Bold.ttf", QStringLiteral("Bold")},
        {"/usr/share/fonts/x/C:\\Fonts\\georgiaz.ttf", QStringLiteral("Georgia")},
        {"open-sans_regular.woff", std::nullopt},
        {"notes.txt", std::nullopt},
        {"---.ttf", std::nullopt},
        {"x.otf", QStringLiteral("X")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(familyFromFontFile(QString::fromUtf8(c.file)), c.family);
    }
}

TEST(FontCatalogue, MergeKeepsFirstWrittenForm)
{
    EXPECT_EQ(mergeSlideTextFontFamilies({"KRD Sans", " Arial "}, {"arial", "", "Zed"}, QStringLiteral("zed ")),
              (QStringList{"KRD Sans", "Arial", "Zed"}));
}

TEST(FontCatalogue, BuiltWithoutSystemFonts)
{
    const QStringList list = buildSlideTextFontFamilies(false, QStringLiteral("Helvetica"));
    ASSERT_EQ(list.size(), 12);
    EXPECT_EQ(list.first(), "KRD Sans");
    EXPECT_EQ(list[10], "KRD Sans Wide Outline");
    EXPECT_EQ(list.last(), "Helvetica");
}

TEST(FontCatalogue, SystemFamiliesAreCachedAndListedOnce)
{
    const QStringList first = discoverSystemFontFamilies();
    EXPECT_EQ(discoverSystemFontFamilies(), first);
    const QStringList all = buildSlideTextFontFamilies(true, std::nullopt);
    EXPECT_EQ(all.mid(0, 11), builtInSlideFontFamilies());
    EXPECT_EQ(all.mid(11, 30), commonSlideFontFamilies());
    QStringList lower;
    for (const auto &f : all)
        lower << f.toLower();
    lower.removeDuplicates();
    EXPECT_EQ(lower.size(), all.size());
}

TEST(FontCatalogue, ScanIsNotRecursive)
{
    tavix::test::TempDataDir dir;
    dir.write("fonts/arial.ttf", "x");
    dir.write("fonts/Lato-Bold.ttf", "x");
    dir.write("fonts/readme.md", "x");
    dir.write("fonts/sub/Deep-Regular.ttf", "x");
    EXPECT_EQ(scanFontFamilies({dir.filePath("fonts"), dir.filePath("missing")}), (QStringList{"Arial", "Lato"}));
}
