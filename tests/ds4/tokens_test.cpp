// Token values against the design tables, and the theme built from them.
#include "ds4/theme.h"

#include <gtest/gtest.h>

namespace tavix::ds4 {
namespace {

// One expected ARGB value per appearance for a single colour role. Rows are matched to Ds4Colors
// by position, not by name lookup.
struct RoleRow {
    const char *role;
    std::uint32_t light, dark, booth;
};

// The colour-role table, in role order.
const RoleRow kRoles[] = {{"canvas", 0xFFF4F4F7, 0xFF0D0E12, 0xFF000000},
                          {"surface", 0xFFFFFFFF, 0xFF16171C, 0xFF111114},
                          {"chrome", 0xFFFFFFFF, 0xFF16171C, 0xFF000000},
                          {"surfaceAlt", 0xFFEDEDF2, 0xFF1E1F26, 0xFF1A1A1F},
                          {"surfaceAltStrong", 0xFFE4E4EB, 0xFF26272F, 0xFF232329},
                          {"pasteboard", 0xFFE2E2E8, 0xFF08090B, 0xFF000000},
                          {"separator", 0xFFDCDCE3, 0x14FFFFFF, 0x3DFFFFFF},
                          {"border", 0xFFC9C9D2, 0x29FFFFFF, 0x5CFFFFFF},
                          {"borderStrong", 0xFF7E7F89, 0xFF73747E, 0xFF7A7B85},
                          {"fill", 0x0F111216, 0x14FFFFFF, 0x1FFFFFFF},
                          {"fillHover", 0x1A111216, 0x1FFFFFFF, 0x29FFFFFF},
                          {"fillPressed", 0x24111216, 0x29FFFFFF, 0x33FFFFFF},
                          {"text", 0xFF111216, 0xFFF3F3F6, 0xFFFFFFFF},
                          {"textSecondary", 0xFF5B5C66, 0xFFA6A7B2, 0xFFC8C9D2},
                          {"textTertiary", 0xFF686974, 0xFF878893, 0xFFA0A1AB},
                          {"textQuaternary", 0xFFA6A7B0, 0xFF55565F, 0xFF6A6B74},
                          {"accent", 0xFF5145DB, 0xFF665BEE, 0xFF665BEE},
                          {"accentHover", 0xFF4639CF, 0xFF5A4FE3, 0xFF5A4FE3},
                          {"accentPressed", 0xFF3D31C0, 0xFF4F44D6, 0xFF4F44D6},
                          {"onAccent", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
                          {"accentText", 0xFF4A3FD0, 0xFFA39CFF, 0xFFB7B1FF},
                          {"accentSubtle", 0xFFECEAFD, 0xFF262245, 0xFF2C2752},
                          {"focusRing", 0xFF5145DB, 0xFF8D84FF, 0xFFB7B1FF},
                          {"selection", 0xFF5145DB, 0xFF8D84FF, 0xFFB7B1FF},
                          {"live", 0xFFC42318, 0xFFFF5147, 0xFFFF5147},
                          {"liveFill", 0xFFD42A1E, 0xFFD7261B, 0xFFD7261B},
                          {"onLive", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
                          {"liveDot", 0xFFC42318, 0xFFD7261B, 0xFFD7261B},
                          {"preview", 0xFF15702D, 0xFF30D158, 0xFF30D158},
                          {"previewFill", 0xFF17732F, 0xFF30D158, 0xFF30D158},
                          {"onPreview", 0xFFFFFFFF, 0xFF000000, 0xFF000000},
                          {"armed", 0xFF8F5400, 0xFFFFB224, 0xFFFFB224},
                          {"armedFill", 0xFFF5A524, 0xFFFFB224, 0xFFFFB224},
                          {"onArmed", 0xFF000000, 0xFF000000, 0xFF000000},
                          {"armedBorder", 0xFFB87100, 0xFFFFB224, 0xFFFFB224},
                          {"standby", 0xFF5B5C66, 0xFFA6A7B2, 0xFFC8C9D2},
                          {"standbyFill", 0x0F111216, 0x14FFFFFF, 0x1FFFFFFF},
                          {"standbyText", 0xFF5B5C66, 0xFFA6A7B2, 0xFFC8C9D2},
                          {"standbyBorder", 0xFF7E7F89, 0xFF73747E, 0xFF7A7B85},
                          {"noSignalText", 0xFF5B5C66, 0xFFA6A7B2, 0xFFC8C9D2},
                          {"noSignalBorder", 0xFF7E7F89, 0xFF73747E, 0xFF7A7B85},
                          {"warningText", 0xFF8F5400, 0xFFFFB224, 0xFFFFB224},
                          {"warningBorder", 0xFF8F5400, 0xFFFFB224, 0xFFFFB224},
                          {"info", 0xFF0A5CC2, 0xFF4BA3FF, 0xFF4BA3FF},
                          {"statusOk", 0xFF111216, 0xFFF3F3F6, 0xFFFFFFFF},
                          {"warning", 0xFF8F5400, 0xFFFFB224, 0xFFFFB224},
                          {"danger", 0xFFC42318, 0xFFFF5147, 0xFFFF5147},
                          {"dangerFill", 0xFFC42318, 0xFFD7261B, 0xFFD7261B},
                          {"onDanger", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
                          {"shadow", 0x47000000, 0x52000000, 0x5C000000},
                          {"glass", 0xEBFFFFFF, 0xEB16171C, 0xFF000000},
                          {"scrim", 0x3D111216, 0x80000000, 0x99000000},
                          {"mediaBackdrop", 0xFF14161F, 0xFF0B0C12, 0xFF000000}};

struct GroupRow {
    const char *name;
    std::uint32_t light, darkAndBooth;
};

const GroupRow kGroups[] = {{"gray", 0xFF6B7280, 0xFF9CA3AF},   {"blue", 0xFF2563EB, 0xFF60A5FA},
                            {"teal", 0xFF0F9488, 0xFF2DD4BF},   {"green", 0xFF059669, 0xFF34D399},
                            {"lime", 0xFF65A30D, 0xFFA3E635},   {"yellow", 0xFFCA8A04, 0xFFFACC15},
                            {"orange", 0xFFEA580C, 0xFFFB923C}, {"rose", 0xFFE11D48, 0xFFFB7185},
                            {"purple", 0xFF9333EA, 0xFFC084FC}, {"brown", 0xFF92400E, 0xFFD6A26E}};

// The table length must equal roleCount before indexing, so a role added or removed on either side
// fails here first. Each index then checks the role's name and its value in all three appearances.
TEST(Ds4Tokens, ColourRolesMatchTheTableInOrder)
{
    ASSERT_EQ(std::size(kRoles), size_t(Ds4Colors::roleCount));
    const Ds4Colors &light = *ds4LightTokens().colors;
    const Ds4Colors &dark = *ds4DarkTokens().colors;
    const Ds4Colors &booth = *ds4BoothTokens().colors;
    for (int i = 0; i < Ds4Colors::roleCount; ++i) {
        const RoleRow &row = kRoles[i];
        SCOPED_TRACE(row.role);
        EXPECT_STREQ(Ds4Colors::roleNames()[size_t(i)], row.role);
        EXPECT_EQ(light.role(i).argb, row.light);
        EXPECT_EQ(dark.role(i).argb, row.dark);
        EXPECT_EQ(booth.role(i).argb, row.booth);
    }
    // The table has 53 rows, indices 0 to 52, so 53 is the first index past the end and must throw
    // rather than read out of bounds.
    EXPECT_THROW(light.role(53), std::out_of_range);
}

// The loop takes its bound from Ds4GroupColors::count and indexes kGroups with it, so the two must
// have the same length. Names and light values come from ds4LightGroupColors, and dark values from
// ds4DarkGroupColors.
TEST(Ds4Tokens, GroupColoursAndTheirSharing)
{
    for (int i = 0; i < Ds4GroupColors::count; ++i) {
        SCOPED_TRACE(kGroups[i].name);
        EXPECT_STREQ(Ds4GroupColors::names()[size_t(i)], kGroups[i].name);
        EXPECT_EQ(ds4LightGroupColors().at(i).argb, kGroups[i].light);
        EXPECT_EQ(ds4DarkGroupColors().at(i).argb, kGroups[i].darkAndBooth);
    }
    // Dark and booth token sets must hold equal group colours, while light must differ from them.
    EXPECT_EQ(ds4DarkTokens().colors->groups, ds4BoothTokens().colors->groups);
    EXPECT_NE(ds4LightTokens().colors->groups, ds4DarkTokens().colors->groups);
}

// Booth is the only appearance with a stroke of 4, solid glass and zero blur. Light and dark share
// 3, tinted glass and 24.
TEST(Ds4Tokens, AppearanceTokens)
{
    struct Row {
        const Ds4AppearanceTokens &t;
        Ds4Appearance appearance;
        double stroke;
        Ds4Glass glass;
        double blur;
    };
    const Row rows[] = {{ds4LightTokens(), Ds4Appearance::light, 3, Ds4Glass::tinted, 24},
                        {ds4DarkTokens(), Ds4Appearance::dark, 3, Ds4Glass::tinted, 24},
                        {ds4BoothTokens(), Ds4Appearance::booth, 4, Ds4Glass::solid, 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.appearance));
        EXPECT_EQ(r.t.appearance, r.appearance);
        EXPECT_EQ(r.t.tallyStroke, r.stroke);
        EXPECT_EQ(r.t.glassStyle, r.glass);
        EXPECT_EQ(r.t.glassBlur, r.blur);
        // ds4TokensFor must return the same shared object as the named accessor, not a copy, so
        // the addresses are compared.
        EXPECT_EQ(&ds4TokensFor(r.appearance), &r.t);
    }
    // The cast builds an appearance value outside the named ones to pin down the fallback.
    EXPECT_EQ(&ds4TokensFor(static_cast<Ds4Appearance>(7)), &ds4BoothTokens()); // any other index is booth
}

// Heights rise from 20 to 44. The large and xLarge sizes share the radius value 9999, and large
// keeps the medium font size of 13 with a bigger icon.
TEST(Ds4Tokens, ControlSizes)
{
    struct Row {
        Ds4ControlSize size;
        double height, radius, font, icon;
    };
    const Row rows[] = {{Ds4ControlSize::mini, 20, 5, 11, 14},
                        {Ds4ControlSize::small, 24, 6, 12, 14},
                        {Ds4ControlSize::medium, 28, 7, 13, 16},
                        {Ds4ControlSize::large, 32, 9999, 13, 20},
                        {Ds4ControlSize::xLarge, 44, 9999, 15, 24}};
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.size));
        const Ds4ControlSpec &s = ds4ControlSpec(r.size);
        EXPECT_EQ(s.height, r.height);
        EXPECT_EQ(s.radius, r.radius);
        EXPECT_EQ(s.fontSize, r.font);
        EXPECT_EQ(s.iconSize, r.icon);
    }
}

// Each style's size, line height, weight and letter spacing are checked against the design ramp.
// Only overline (0.6) and title1 (−0.1) have non-zero spacing.
TEST(Ds4Tokens, TypeRamp)
{
    struct Row {
        const char *name;
        Ds4TextStyle style;
        double size, line;
        int weight;
        double spacing;
        bool mono;
    };
    const Row rows[] = {{"micro", Ds4Type::micro, 10, 12, 500, 0, false},
                        {"overline", Ds4Type::overline, 10, 12, 700, 0.6, false},
                        {"caption", Ds4Type::caption, 11, 14, 400, 0, false},
                        {"captionStrong", Ds4Type::captionStrong, 11, 14, 600, 0, false},
                        {"small", Ds4Type::small, 12, 16, 400, 0, false},
                        {"body", Ds4Type::body, 13, 18, 400, 0, false},
                        {"bodyStrong", Ds4Type::bodyStrong, 13, 16, 600, 0, false},
                        {"title3", Ds4Type::title3, 15, 20, 600, 0, false},
                        {"title2", Ds4Type::title2, 17, 22, 600, 0, false},
                        {"title1", Ds4Type::title1, 22, 28, 600, -0.1, false},
                        {"mono", Ds4Type::mono, 12, 16, 400, 0, true},
                        {"monoStrong", Ds4Type::monoStrong, 13, 16, 600, 0, true}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.style.size, r.size);
        EXPECT_EQ(r.style.lineHeight, r.line);
        EXPECT_EQ(r.style.weight, r.weight);
        EXPECT_EQ(r.style.letterSpacing, r.spacing);
        // A family is set only on the two mono styles; every other style leaves it null.
        EXPECT_EQ(r.style.family != nullptr, r.mono);
        if (r.mono) {
            EXPECT_STREQ(r.style.family, "SF Mono");
        }
    }
}

// The rows show outer minus inset, as in 16−6=10 and 16−8=8. The {6, 4} row expects 4 rather than
// 6−4=2, so small results are raised. An outer radius of 9999 or more comes back as 9999 with
// nothing subtracted.
TEST(Ds4Tokens, InnerRadius)
{
    struct Row {
        double outer, inset, expected;
    };
    const Row rows[] = {{16, 6, 10}, {6, 4, 4}, {9999, 6, 9999}, {12000, 2, 9999}, {16, 8, 8}};
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.outer << " inset " << r.inset);
        EXPECT_EQ(ds4InnerRadius(r.outer, r.inset), r.expected);
    }
    // The sidebar row radius is fixed at 8.
    EXPECT_EQ(Ds4Sidebar::rowRadius(), 8);
}

// The second argument of forAppearance changes the glass: light with true gives the light glass
// colour at full alpha. Booth reports reduceTransparency even when false is passed, and its glass
// is always opaque.
TEST(Ds4Theme, ForAppearanceAndGlass)
{
    const Ds4Theme booth = Ds4Theme::forAppearance(Ds4Appearance::booth, false);
    EXPECT_TRUE(booth.reduceTransparency());
    EXPECT_EQ(booth.glassColor().rgba(), 0xFF000000u);
    EXPECT_EQ(booth.tallyStroke(), 4);
    EXPECT_EQ(Ds4Theme::forAppearance(Ds4Appearance::light, true).glassColor().rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(Ds4Theme::forAppearance(Ds4Appearance::light).glassColor().rgba(), 0xEBFFFFFFu);
    EXPECT_EQ(Ds4Theme::forAppearance(Ds4Appearance::dark).glassColor().rgba(), 0xEB16171Cu);
    // Equal arguments give equal themes (no needless repaints).
    EXPECT_EQ(Ds4Theme::forAppearance(Ds4Appearance::dark), Ds4Theme::forAppearance(Ds4Appearance::dark));
    EXPECT_EQ(Ds4Theme::forAppearance(Ds4Appearance::dark).hash(), Ds4Theme::forAppearance(Ds4Appearance::dark).hash());
    EXPECT_FALSE(Ds4Theme::forAppearance(Ds4Appearance::dark) == Ds4Theme::forAppearance(Ds4Appearance::dark, true));
}

// The booth flag wins over every mode. Without it, system follows platformDark, while explicit
// light or dark ignores the platform. Whatever the input, lightTheme stays the light appearance.
TEST(Ds4Theme, ConfigFromAppearance)
{
    struct Row {
        Ds4ThemeMode setting;
        bool booth;
        bool platformDark;
        Ds4Appearance expected;
    };
    const Row rows[] = {{Ds4ThemeMode::dark, true, false, Ds4Appearance::booth},
                        {Ds4ThemeMode::system, true, false, Ds4Appearance::booth},
                        {Ds4ThemeMode::light, true, false, Ds4Appearance::booth},
                        {Ds4ThemeMode::system, false, true, Ds4Appearance::dark},
                        {Ds4ThemeMode::system, false, false, Ds4Appearance::light},
                        {Ds4ThemeMode::light, false, true, Ds4Appearance::light},
                        {Ds4ThemeMode::dark, false, false, Ds4Appearance::dark}};
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.setting) << r.booth << r.platformDark);
        const TavixThemeConfig c = TavixThemeConfig::fromAppearance(r.setting, r.booth);
        EXPECT_EQ(c.effective(r.platformDark).appearance(), r.expected);
        EXPECT_EQ(c.lightTheme.appearance(), Ds4Appearance::light);
    }
}

// The top colour has alpha 0x24 over an opaque base, so the composite must come out fully opaque.
TEST(Ds4Theme, BlendUnderGivesOpaqueComposite)
{
    const QColor out = ds4BlendOver(QColor::fromRgba(0x24111216), QColor::fromRgba(0xFFECEAFD));
    EXPECT_EQ(out.alpha(), 255);
    // 0x24 / 255 of 0x11 over 0xEC: 236 - (236 - 17) * 36 / 255 ≈ 205.
    EXPECT_NEAR(out.red(), 205, 1);
}

} // namespace
} // namespace tavix::ds4
