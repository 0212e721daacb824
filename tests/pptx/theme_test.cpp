// Theme colours, colour maps and colour modifiers.
#include "pptx/internal/theme.h"
#include "pptx_fixture.h"

#include <gtest/gtest.h>

using namespace tavix::pptx;

namespace {

// Tests colour resolution, colour maps and theme parsing on small XML snippets. The resolve helper
// wraps a colour element in an a:solidFill that carries the namespace declarations, parses it, and
// hands the root to resolveColorOrNull with the default theme and colour map unless a test passes
// others, plus an optional colour for phClr. The cases pin these rules: modifiers apply in
// document order, an unreadable or unknown colour gives opaque black, scRGB and HSL give no
// colour, and maps are copied rather than changed. Two worked examples: alpha 50,000 is 0.5 × 255
// = 127.5, rounded up to 0x80; lumMod 75,000 on white gives 191, which is 0xBF.
std::optional<Argb> resolve(const QString &xml, const PptxTheme &theme = PptxTheme::defaultTheme(),
                            const ColorMap &map = defaultColorMap(), std::optional<Argb> phClr = std::nullopt)
{
    const auto part = test::parseXml(QStringLiteral("<a:solidFill %1>%2</a:solidFill>").arg(test::kNs, xml));
    return resolveColorOrNull(part->root(), theme, map, phClr);
}

} // namespace

// Every case resolves against the default theme and map. For example, shade 50,000 halves 0x80 to
// 0x40 before alphaMod halves the alpha to 0x80, alpha 20,000 plus alphaOff 30,000 gives 50%, also
// 0x80, and satMod 0 turns red into a grey of lightness 0.5, which is 0x80.
TEST(PptxColor, ResolvesElementsAndModifiers)
{
    struct Case {
        const char *name;
        const char *xml;
        std::optional<Argb> expected;
    } cases[] = {
        {"tint", R"(<a:srgbClr val="4472C4"><a:tint val="40000"/></a:srgbClr>)", 0xFFB4C7E7u},
        {"bg1 default map", R"(<a:schemeClr val="bg1"/>)", 0xFFFFFFFFu},
        {"lumMod on white", R"(<a:srgbClr val="FFFFFF"><a:lumMod val="75000"/></a:srgbClr>)", 0xFFBFBFBFu},
        {"alpha rounds half up", R"(<a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr>)", 0x80FF0000u},
        {"lumOff past white", R"(<a:srgbClr val="4472C4"><a:lumOff val="150000"/></a:srgbClr>)", 0xFFFFFFFFu},
        {"satMod 0 gives grey", R"(<a:srgbClr val="FF0000"><a:satMod val="0"/></a:srgbClr>)", 0xFF808080u},
        {"bad hex", R"(<a:srgbClr val="zz"/>)", 0xFF000000u},
        {"srgb never carries alpha", R"(<a:srgbClr val="80FF0000"/>)", 0xFFFF0000u},
        {"preset wrong case", R"(<a:prstClr val="Black"/>)", 0xFF000000u},
        {"preset alias", R"(<a:prstClr val="dkGrey"/>)", 0xFFA9A9A9u},
        {"sysClr window", R"(<a:sysClr val="window"/>)", 0xFFFFFFFFu},
        {"sysClr lastClr", R"(<a:sysClr val="window" lastClr="000000"/>)", 0xFF000000u},
        {"sysClr other", R"(<a:sysClr val="windowText"/>)", 0xFF000000u},
        {"phClr without placeholder", R"(<a:schemeClr val="phClr"/>)", 0xFF000000u},
        {"unknown scheme name", R"(<a:schemeClr val="accent9"/>)", 0xFF000000u},
        {"scRGB unsupported", R"(<a:scrgbClr r="0" g="0" b="0"/>)", std::nullopt},
        {"HSL unsupported", R"(<a:hslClr hue="0" sat="0" lum="0"/>)", std::nullopt},
        {"modifiers in order", R"(<a:srgbClr val="808080"><a:shade val="50000"/><a:alphaMod val="50000"/></a:srgbClr>)",
         0x80404040u},
        {"valueless modifiers ignored", R"(<a:srgbClr val="808080"><a:inv/><a:gray/><a:shade val="x"/></a:srgbClr>)",
         0xFF808080u},
        {"alphaOff", R"(<a:srgbClr val="000000"><a:alpha val="20000"/><a:alphaOff val="30000"/></a:srgbClr>)",
         0x80000000u},
        {"lumMod through HSL", R"(<a:schemeClr val="accent1"><a:lumMod val="50000"/></a:schemeClr>)",
         0xFF203864u}, // h 218.4, l 0.259, s 0.52 by hand
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve(c.xml), c.expected);
    }
    // phClr takes the colour passed in when one is given; without one it resolves to black, as in
    // the case list.
    EXPECT_EQ(resolve(R"(<a:schemeClr val="phClr"/>)", PptxTheme::defaultTheme(), defaultColorMap(), 0xFF123456u),
              0xFF123456u);
}

TEST(PptxColor, MasterMapAndOverrides)
{
    const auto master = test::parseXml(
        QStringLiteral("<p:sldMaster %1><p:clrMap bg1=\"dk1\" tx1=\"lt1\"/></p:sldMaster>").arg(test::kNs));
    // The master's clrMap replaces the entries it names, so bg1 now follows bg1 → dk1 and resolves
    // to black in the default theme.
    const ColorMap mapped = readColorMap(master->root());
    EXPECT_EQ(resolve(R"(<a:schemeClr val="bg1"/>)", PptxTheme::defaultTheme(), mapped), 0xFF000000u);
    // A null element gives the default map.
    EXPECT_EQ(readColorMap({}), defaultColorMap());

    const auto keep = test::parseXml(
        QStringLiteral("<p:sld %1><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>").arg(test::kNs));
    // masterClrMapping keeps the master's map unchanged.
    EXPECT_EQ(applyColorMapOverride(mapped, keep->root()), mapped);
    const auto swap = test::parseXml(
        QStringLiteral("<p:sld %1><p:clrMapOvr><a:overrideClrMapping bg1=\"lt2\"/></p:clrMapOvr></p:sld>")
            .arg(test::kNs));
    // An override replaces only the entries it names, so tx1 keeps the master's lt1.
    const ColorMap overridden = applyColorMapOverride(mapped, swap->root());
    EXPECT_EQ(overridden.at("bg1"), "lt2");
    EXPECT_EQ(overridden.at("tx1"), "lt1");
    EXPECT_EQ(mapped.at("bg1"), "dk1") << "maps are never changed in place";
}

TEST(PptxTheme, ParsesSchemeFontsAndBackgroundStyles)
{
    const auto part = test::parseXml(QStringLiteral(R"(<a:theme %1><a:themeElements>
        <a:clrScheme name="x"><a:dk2><a:srgbClr val="112233"/></a:dk2><a:accent1><a:scrgbClr r="0" g="0" b="0"/></a:accent1></a:clrScheme>
        <a:fontScheme><a:majorFont><a:ea typeface=""/></a:majorFont><a:majorFont><a:latin typeface="Heading"/></a:majorFont>
          <a:minorFont><a:latin typeface=""/></a:minorFont></a:fontScheme>
        <a:fmtScheme><a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:noFill/></a:bgFillStyleLst></a:fmtScheme>
        </a:themeElements></a:theme>)")
                                         .arg(test::kNs));
    // The parsed theme has accent1 in scRGB, a first majorFont with only an empty ea typeface, and
    // an empty minor Latin typeface. The first two are passed over, the empty typeface keeps its
    // default, and both background fill styles are kept, noFill included.
    const PptxTheme theme = PptxTheme::parse(part->root());
    EXPECT_EQ(theme.colors.at("dk2"), 0xFF112233u);
    EXPECT_EQ(theme.colors.at("accent1"), 0xFF4472C4u) << "an unsupported colour keeps the default";
    EXPECT_EQ(theme.majorFont, "Heading");
    EXPECT_EQ(theme.minorFont, "Calibri");
    EXPECT_EQ(theme.backgroundFillStyles.size(), 2u);

    // +mn-lt and +mj-lt name the minor and major Latin fonts. Any other name comes back unchanged,
    // except +mn-ea, which has no typeface here, and the empty name, and both of those give
    // nothing.
    EXPECT_EQ(theme.resolveFont("+mn-lt"), std::optional<QString>("Calibri"));
    EXPECT_EQ(theme.resolveFont("+mj-lt"), std::optional<QString>("Heading"));
    EXPECT_EQ(theme.resolveFont("+mn-ea"), std::nullopt);
    EXPECT_EQ(theme.resolveFont("Arial"), std::optional<QString>("Arial"));
    EXPECT_EQ(theme.resolveFont(""), std::nullopt);
}
