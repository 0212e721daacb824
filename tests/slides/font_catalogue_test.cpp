// Font family names from file names, merging, the built catalogue, and the
// shipped font that draws the built-in families.
#include "slides/font_catalogue.h"

#include "slides/text_layout.h"
#include "support/temp_data_dir.h"

#include <QFontInfo>
#include <cmath>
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
    // Expected result: entries are trimmed, empty strings are dropped, and a name matching an
    // earlier one in another case ("arial", the trailing "zed ") adds nothing, so the spelling
    // seen first is kept.
    EXPECT_EQ(mergeSlideTextFontFamilies({"KRD Sans", " Arial "}, {"arial", "", "Zed"}, QStringLiteral("zed ")),
              (QStringList{"KRD Sans", "Arial", "Zed"}));
}

TEST(FontCatalogue, BuiltWithoutSystemFonts)
{
    // Without system fonts the list holds the eleven built-in families and then the extra family
    // passed in, so its size is 12, index 10 is the last built-in and "Helvetica" comes last.
    const QStringList list = buildSlideTextFontFamilies(false, QStringLiteral("Helvetica"));
    ASSERT_EQ(list.size(), 12);
    EXPECT_EQ(list.first(), "KRD Sans");
    EXPECT_EQ(list[10], "KRD Sans Wide Outline");
    EXPECT_EQ(list.last(), "Helvetica");
}

TEST(FontCatalogue, SystemFamiliesAreCachedAndListedOnce)
{
    const QStringList first = discoverSystemFontFamilies();
    // A second call must return an equal list; only equality is checked here, not how the cache is
    // kept.
    EXPECT_EQ(discoverSystemFontFamilies(), first);
    const QStringList all = buildSlideTextFontFamilies(true, std::nullopt);
    // The order is fixed: the eleven built-ins first, then the thirty common families at indices
    // 11 to 40, then whatever else was discovered.
    EXPECT_EQ(all.mid(0, 11), builtInSlideFontFamilies());
    EXPECT_EQ(all.mid(11, 30), commonSlideFontFamilies());
    // Lowercasing every name and removing duplicates must not shrink the list, so no family
    // appears twice in any mix of case.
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
    // Expected: "arial.ttf" gives "Arial", "Lato-Bold.ttf" gives "Lato", readme.md is skipped, the
    // file in sub/ is not reached, and the folder that does not exist adds nothing and raises no
    // error.
    EXPECT_EQ(scanFontFamilies({dir.filePath("fonts"), dir.filePath("missing")}), (QStringList{"Arial", "Lato"}));
}

// Slides ask for "KRD Sans" and its sister families, which no machine has;
// the shipped IBM Plex Sans stands in, so a lyric breaks at the same words on
// every computer. (Fonts are registered by the test main, as by the program.)
TEST(FontCatalogue, BuiltInFamiliesDrawWithTheShippedSans)
{
    for (const QString &family : builtInSlideFontFamilies()) {
        for (int weight : {400, 500, 600, 700}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(family).arg(weight).toStdString());
            SlideTextStyle style;
            style.fontFamily = family;
            style.fontSize = 72;
            style.fontWeight = weight;
            // QFontInfo reports the font that was actually matched, so this checks the resolved
            // family and weight rather than the requested ones.
            const QFontInfo info(slideTextFont(style));
            EXPECT_EQ(info.family(), QStringLiteral("IBM Plex Sans"));
            // The weight must match exactly; a mismatch would mean the shipped file lacks that
            // weight and another was used.
            EXPECT_EQ(info.weight(), weight);
        }
    }
}

TEST(FontCatalogue, DefaultSlideTextBreaksLikeTheShippedSans)
{
    const QString lyric =
        QStringLiteral("When peace like a river attendeth my way, when sorrows like sea billows roll");
    const TextSlideElement element; // the default family
    // The default-constructed element must ask for "KRD Sans", or the comparison below would test
    // some other family.
    ASSERT_EQ(element.fontFamily, QStringLiteral("KRD Sans"));
    for (int weight : {400, 700}) {
        SCOPED_TRACE(weight);
        // The asked, shipped and fallback styles differ only in family, so any difference in
        // layout comes from the font.
        SlideTextStyle asked = slideTextElementStyle(element, 1.0);
        asked.fontWeight = weight;
        SlideTextStyle shipped = asked;
        shipped.fontFamily = QStringLiteral("IBM Plex Sans");
        SlideTextStyle fallback = asked;
        fallback.fontFamily = QStringLiteral("DejaVu Sans");
        // At a width of 900 the lyric wraps, so equal line counts and sizes mean both blocks broke
        // at the same words.
        const SlideTextBlock a(lyric, asked, SlideTextAlign::center, 900);
        const SlideTextBlock b(lyric, shipped, SlideTextAlign::center, 900);
        EXPECT_EQ(a.lineCount(), b.lineCount());
        EXPECT_DOUBLE_EQ(a.size().width(), b.size().width());
        EXPECT_DOUBLE_EQ(a.size().height(), b.size().height());
        // The comparison can tell fonts apart: the usual system fallback
        // measures the same line differently.
        const SlideTextBlock c(lyric, fallback, SlideTextAlign::center, 100000);
        const SlideTextBlock d(lyric, shipped, SlideTextAlign::center, 100000);
        EXPECT_GT(std::abs(c.size().width() - d.size().width()), 10.0);
    }
}
