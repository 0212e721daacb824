#pragma once
// Design tokens: the constant values every control of the design system draws
// with. Three appearances (light, dark and booth, the all-black look for dark
// control rooms), 53 colour roles plus ten group colours each, five control
// sizes, a type ramp and a few geometry rules.
//
// The values are data, not computed: they live in tokens.cpp as one block of
// constants per appearance. Controls never name a colour literally; they ask
// the current Ds4Theme (theme.h) for a role. Sizes and radii here are design
// units; Ds4Environment::scale() (environment.h) turns them into pixels.
//
// No widget code is included here, so lower layers and tests can use it freely.
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>

namespace tavix::ds4 {

// Order matters: it is the lookup index of Ds4Theme::forAppearance.
enum class Ds4Appearance { light, dark, booth };

// Glass styles. No appearance uses `none`; booth uses `solid`, which also forces
// reduced transparency.
enum class Ds4Glass { none, tinted, solid };

// A colour written #AARRGGBB; converts to QColor where painted.
struct Ds4Argb {
    std::uint32_t argb = 0;
    constexpr Ds4Argb() = default;
    constexpr Ds4Argb(std::uint32_t v) : argb(v) {} // NOLINT: tokens are written as plain literals
    QColor color() const { return QColor::fromRgba(argb); }
    operator QColor() const { return color(); } // NOLINT
    constexpr int alpha() const { return int(argb >> 24); }
    constexpr bool operator==(const Ds4Argb &) const = default;
};

// The ten colours that mark groups and kinds of content.
struct Ds4GroupColors {
    Ds4Argb gray, blue, teal, green, lime, yellow, orange, rose, purple, brown;
    static constexpr int count = 10;
    static const std::array<const char *, count> &names();
    Ds4Argb at(int index) const; // by the order above; throws std::out_of_range
};

// The 53 colour roles, in field order (which is also the documented role index).
// NOTE: clang-format 14 reflows this list differently on every pass, so it is left as written.
// clang-format off
#define TAVIX_DS4_COLOR_ROLES(X)                                                                                  \
    X(canvas) X(surface) X(chrome) X(surfaceAlt) X(surfaceAltStrong) X(pasteboard) X(separator) X(border)         \
    X(borderStrong) X(fill) X(fillHover) X(fillPressed) X(text) X(textSecondary) X(textTertiary)                  \
    X(textQuaternary) X(accent) X(accentHover) X(accentPressed) X(onAccent) X(accentText) X(accentSubtle)         \
    X(focusRing) X(selection) X(live) X(liveFill) X(onLive) X(liveDot) X(preview) X(previewFill) X(onPreview)     \
    X(armed) X(armedFill) X(onArmed) X(armedBorder) X(standby) X(standbyFill) X(standbyText) X(standbyBorder)     \
    X(noSignalText) X(noSignalBorder) X(warningText) X(warningBorder) X(info) X(statusOk) X(warning) X(danger)    \
    X(dangerFill) X(onDanger) X(shadow) X(glass) X(scrim) X(mediaBackdrop)
// clang-format on

struct Ds4Colors {
#define TAVIX_DS4_FIELD(name) Ds4Argb name;
    TAVIX_DS4_COLOR_ROLES(TAVIX_DS4_FIELD)
#undef TAVIX_DS4_FIELD
    const Ds4GroupColors *groups = nullptr; // shared instance (dark and booth share one)

    static constexpr int roleCount = 53;
    static const std::array<const char *, roleCount> &roleNames();
    // The role at `index` (0-based, field order); throws std::out_of_range.
    Ds4Argb role(int index) const;
};

struct Ds4AppearanceTokens {
    Ds4Appearance appearance;
    const Ds4Colors *colors;
    double tallyStroke; // width of tally frames
    Ds4Glass glassStyle;
    double glassBlur; // blur sigma behind glass surfaces
};

// The constant token sets and group colours.
const Ds4AppearanceTokens &ds4LightTokens();
const Ds4AppearanceTokens &ds4DarkTokens();
const Ds4AppearanceTokens &ds4BoothTokens();
const Ds4GroupColors &ds4LightGroupColors();
const Ds4GroupColors &ds4DarkGroupColors(); // dark and booth
// Lookup by enumeration index: 0 light, 1 dark, anything else booth.
const Ds4AppearanceTokens &ds4TokensFor(Ds4Appearance appearance);

// Control sizes.
enum class Ds4ControlSize { mini, small, medium, large, xLarge };

struct Ds4ControlSpec {
    double height;
    double radius; // 9999 = pill
    double fontSize;
    double iconSize;
};
const Ds4ControlSpec &ds4ControlSpec(Ds4ControlSize size);

// Geometry rules.
inline constexpr double kDs4Pill = 9999;
constexpr bool ds4IsPill(double radius)
{
    return radius >= kDs4Pill;
}
// Radius of a shape nested inside one of radius `outer` with `inset`: a pill
// stays a pill, otherwise outer - inset but never less than 4.
constexpr double ds4InnerRadius(double outer, double inset)
{
    if (ds4IsPill(outer))
        return kDs4Pill;
    const double r = outer - inset;
    return r < 4 ? 4 : r;
}
struct Ds4Sidebar {
    static constexpr double radius = 16;
    static constexpr double padding = 8;
    static constexpr double rowRadius() { return ds4InnerRadius(radius, padding); }
};

// Type ramp. `family` empty = the ambient interface family.
struct Ds4TextStyle {
    double size;
    double lineHeight; // in px; the height factor is lineHeight / size
    int weight;        // CSS weight 100..900
    double letterSpacing = 0;
    const char *family = nullptr;
    constexpr double heightFactor() const { return lineHeight / size; }
};

namespace Ds4Type {
inline constexpr const char *kMonoFamily = "SF Mono"; // substituted by IBM Plex Mono at start-up
inline constexpr Ds4TextStyle micro{10, 12, 500};
inline constexpr Ds4TextStyle overline{10, 12, 700, 0.6};
inline constexpr Ds4TextStyle caption{11, 14, 400};
inline constexpr Ds4TextStyle captionStrong{11, 14, 600};
inline constexpr Ds4TextStyle small{12, 16, 400};
inline constexpr Ds4TextStyle body{13, 18, 400};
inline constexpr Ds4TextStyle bodyStrong{13, 16, 600};
inline constexpr Ds4TextStyle title3{15, 20, 600};
inline constexpr Ds4TextStyle title2{17, 22, 600};
inline constexpr Ds4TextStyle title1{22, 28, 600, -0.1};
inline constexpr Ds4TextStyle mono{12, 16, 400, 0, kMonoFamily};
inline constexpr Ds4TextStyle monoStrong{13, 16, 600, 0, kMonoFamily};
} // namespace Ds4Type

// The interface font family every style inherits, and the name the mono role
// asks for (both are mapped to the shipped IBM Plex files by
// core::registerShippedFonts).
inline constexpr const char *kDs4InterfaceFamily = "IBMPlexSans";

// Foundation tokens of the older dense input look (filled, outlined inputs).
struct TavixInputDecoration {
    QColor fillColor;
    double paddingHorizontal = 10;
    double paddingVertical = 8;
    QColor labelColor; // label, hint and help text
    double borderRadius = 6;
    double gapPadding = 4;
    QColor borderColor; // resting and enabled, 1 px
    double borderWidth = 1;
    QColor focusedBorderColor; // 2 px
    double focusedBorderWidth = 2;
    QColor errorBorderColor; // 1 px; focused error 2 px in the same colour
    bool dense = true;
};
struct TavixTokens {
    static TavixInputDecoration inputDecoration(QColor fillColor = QColor::fromRgba(0xFF1E2228));
};

} // namespace tavix::ds4
