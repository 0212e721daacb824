// Token values of the three appearances. Generated from the design tables as a
// whole; change the tables and regenerate rather than editing single values.
#include "ds4/tokens.h"

#include <stdexcept>

namespace tavix::ds4 {

namespace {

// The ten values are matched to the Ds4GroupColors fields by position only; the inline names are
// comments that the compiler does not check, so each value must stay in the struct's field order
// gray to brown. This object must be declared before kLightColors, which stores its address.
constexpr Ds4GroupColors kLightGroups{

    /* gray */ 0xFF6B7280,
    /* blue */ 0xFF2563EB,
    /* teal */ 0xFF0F9488,
    /* green */ 0xFF059669,
    /* lime */ 0xFF65A30D,
    /* yellow */ 0xFFCA8A04,
    /* orange */ 0xFFEA580C,
    /* rose */ 0xFFE11D48,
    /* purple */ 0xFF9333EA,
    /* brown */ 0xFF92400E};

// Both kDarkColors and kBoothColors point at this one instance, so editing a value here changes
// the group colours of the dark and the booth appearance together.
constexpr Ds4GroupColors kDarkGroups{

    /* gray */ 0xFF9CA3AF,
    /* blue */ 0xFF60A5FA,
    /* teal */ 0xFF2DD4BF,
    /* green */ 0xFF34D399,
    /* lime */ 0xFFA3E635,
    /* yellow */ 0xFFFACC15,
    /* orange */ 0xFFFB923C,
    /* rose */ 0xFFFB7185,
    /* purple */ 0xFFC084FC,
    /* brown */ 0xFFD6A26E};

// Aggregate initialisation fills the 53 Ds4Argb fields in the order of TAVIX_DS4_COLOR_ROLES, then
// the groups pointer. The role comments are not checked, so a value inserted or dropped in the
// middle shifts every later value onto the neighbouring role.
constexpr Ds4Colors kLightColors{/* canvas */ 0xFFF4F4F7,
                                 /* surface */ 0xFFFFFFFF,
                                 /* chrome */ 0xFFFFFFFF,
                                 /* surfaceAlt */ 0xFFEDEDF2,
                                 /* surfaceAltStrong */ 0xFFE4E4EB,
                                 /* pasteboard */ 0xFFE2E2E8,
                                 /* separator */ 0xFFDCDCE3,
                                 /* border */ 0xFFC9C9D2,
                                 /* borderStrong */ 0xFF7E7F89,
                                 /* fill */ 0x0F111216,
                                 /* fillHover */ 0x1A111216,
                                 /* fillPressed */ 0x24111216,
                                 /* text */ 0xFF111216,
                                 /* textSecondary */ 0xFF5B5C66,
                                 /* textTertiary */ 0xFF686974,
                                 /* textQuaternary */ 0xFFA6A7B0,
                                 /* accent */ 0xFF5145DB,
                                 /* accentHover */ 0xFF4639CF,
                                 /* accentPressed */ 0xFF3D31C0,
                                 /* onAccent */ 0xFFFFFFFF,
                                 /* accentText */ 0xFF4A3FD0,
                                 /* accentSubtle */ 0xFFECEAFD,
                                 /* focusRing */ 0xFF5145DB,
                                 /* selection */ 0xFF5145DB,
                                 /* live */ 0xFFC42318,
                                 /* liveFill */ 0xFFD42A1E,
                                 /* onLive */ 0xFFFFFFFF,
                                 /* liveDot */ 0xFFC42318,
                                 /* preview */ 0xFF15702D,
                                 /* previewFill */ 0xFF17732F,
                                 /* onPreview */ 0xFFFFFFFF,
                                 /* armed */ 0xFF8F5400,
                                 /* armedFill */ 0xFFF5A524,
                                 /* onArmed */ 0xFF000000,
                                 /* armedBorder */ 0xFFB87100,
                                 /* standby */ 0xFF5B5C66,
                                 /* standbyFill */ 0x0F111216,
                                 /* standbyText */ 0xFF5B5C66,
                                 /* standbyBorder */ 0xFF7E7F89,
                                 /* noSignalText */ 0xFF5B5C66,
                                 /* noSignalBorder */ 0xFF7E7F89,
                                 /* warningText */ 0xFF8F5400,
                                 /* warningBorder */ 0xFF8F5400,
                                 /* info */ 0xFF0A5CC2,
                                 /* statusOk */ 0xFF111216,
                                 /* warning */ 0xFF8F5400,
                                 /* danger */ 0xFFC42318,
                                 /* dangerFill */ 0xFFC42318,
                                 /* onDanger */ 0xFFFFFFFF,
                                 /* shadow */ 0x47000000,
                                 /* glass */ 0xEBFFFFFF,
                                 /* scrim */ 0x3D111216,
                                 /* mediaBackdrop */ 0xFF14161F,
                                 &kLightGroups};

// Same positional layout as kLightColors: 53 role values in TAVIX_DS4_COLOR_ROLES order, then the
// group colours pointer.
constexpr Ds4Colors kDarkColors{/* canvas */ 0xFF0D0E12,
                                /* surface */ 0xFF16171C,
                                /* chrome */ 0xFF16171C,
                                /* surfaceAlt */ 0xFF1E1F26,
                                /* surfaceAltStrong */ 0xFF26272F,
                                /* pasteboard */ 0xFF08090B,
                                /* separator */ 0x14FFFFFF,
                                /* border */ 0x29FFFFFF,
                                /* borderStrong */ 0xFF73747E,
                                /* fill */ 0x14FFFFFF,
                                /* fillHover */ 0x1FFFFFFF,
                                /* fillPressed */ 0x29FFFFFF,
                                /* text */ 0xFFF3F3F6,
                                /* textSecondary */ 0xFFA6A7B2,
                                /* textTertiary */ 0xFF878893,
                                /* textQuaternary */ 0xFF55565F,
                                /* accent */ 0xFF665BEE,
                                /* accentHover */ 0xFF5A4FE3,
                                /* accentPressed */ 0xFF4F44D6,
                                /* onAccent */ 0xFFFFFFFF,
                                /* accentText */ 0xFFA39CFF,
                                /* accentSubtle */ 0xFF262245,
                                /* focusRing */ 0xFF8D84FF,
                                /* selection */ 0xFF8D84FF,
                                /* live */ 0xFFFF5147,
                                /* liveFill */ 0xFFD7261B,
                                /* onLive */ 0xFFFFFFFF,
                                /* liveDot */ 0xFFD7261B,
                                /* preview */ 0xFF30D158,
                                /* previewFill */ 0xFF30D158,
                                /* onPreview */ 0xFF000000,
                                /* armed */ 0xFFFFB224,
                                /* armedFill */ 0xFFFFB224,
                                /* onArmed */ 0xFF000000,
                                /* armedBorder */ 0xFFFFB224,
                                /* standby */ 0xFFA6A7B2,
                                /* standbyFill */ 0x14FFFFFF,
                                /* standbyText */ 0xFFA6A7B2,
                                /* standbyBorder */ 0xFF73747E,
                                /* noSignalText */ 0xFFA6A7B2,
                                /* noSignalBorder */ 0xFF73747E,
                                /* warningText */ 0xFFFFB224,
                                /* warningBorder */ 0xFFFFB224,
                                /* info */ 0xFF4BA3FF,
                                /* statusOk */ 0xFFF3F3F6,
                                /* warning */ 0xFFFFB224,
                                /* danger */ 0xFFFF5147,
                                /* dangerFill */ 0xFFD7261B,
                                /* onDanger */ 0xFFFFFFFF,
                                /* shadow */ 0x52000000,
                                /* glass */ 0xEB16171C,
                                /* scrim */ 0x80000000,
                                /* mediaBackdrop */ 0xFF0B0C12,
                                &kDarkGroups};

// Booth has no group colour set of its own. It points at kDarkGroups, which is why
// ds4DarkGroupColors serves both dark and booth.
constexpr Ds4Colors kBoothColors{/* canvas */ 0xFF000000,
                                 /* surface */ 0xFF111114,
                                 /* chrome */ 0xFF000000,
                                 /* surfaceAlt */ 0xFF1A1A1F,
                                 /* surfaceAltStrong */ 0xFF232329,
                                 /* pasteboard */ 0xFF000000,
                                 /* separator */ 0x3DFFFFFF,
                                 /* border */ 0x5CFFFFFF,
                                 /* borderStrong */ 0xFF7A7B85,
                                 /* fill */ 0x1FFFFFFF,
                                 /* fillHover */ 0x29FFFFFF,
                                 /* fillPressed */ 0x33FFFFFF,
                                 /* text */ 0xFFFFFFFF,
                                 /* textSecondary */ 0xFFC8C9D2,
                                 /* textTertiary */ 0xFFA0A1AB,
                                 /* textQuaternary */ 0xFF6A6B74,
                                 /* accent */ 0xFF665BEE,
                                 /* accentHover */ 0xFF5A4FE3,
                                 /* accentPressed */ 0xFF4F44D6,
                                 /* onAccent */ 0xFFFFFFFF,
                                 /* accentText */ 0xFFB7B1FF,
                                 /* accentSubtle */ 0xFF2C2752,
                                 /* focusRing */ 0xFFB7B1FF,
                                 /* selection */ 0xFFB7B1FF,
                                 /* live */ 0xFFFF5147,
                                 /* liveFill */ 0xFFD7261B,
                                 /* onLive */ 0xFFFFFFFF,
                                 /* liveDot */ 0xFFD7261B,
                                 /* preview */ 0xFF30D158,
                                 /* previewFill */ 0xFF30D158,
                                 /* onPreview */ 0xFF000000,
                                 /* armed */ 0xFFFFB224,
                                 /* armedFill */ 0xFFFFB224,
                                 /* onArmed */ 0xFF000000,
                                 /* armedBorder */ 0xFFFFB224,
                                 /* standby */ 0xFFC8C9D2,
                                 /* standbyFill */ 0x1FFFFFFF,
                                 /* standbyText */ 0xFFC8C9D2,
                                 /* standbyBorder */ 0xFF7A7B85,
                                 /* noSignalText */ 0xFFC8C9D2,
                                 /* noSignalBorder */ 0xFF7A7B85,
                                 /* warningText */ 0xFFFFB224,
                                 /* warningBorder */ 0xFFFFB224,
                                 /* info */ 0xFF4BA3FF,
                                 /* statusOk */ 0xFFFFFFFF,
                                 /* warning */ 0xFFFFB224,
                                 /* danger */ 0xFFFF5147,
                                 /* dangerFill */ 0xFFD7261B,
                                 /* onDanger */ 0xFFFFFFFF,
                                 /* shadow */ 0x5C000000,
                                 /* glass */ 0xFF000000,
                                 /* scrim */ 0x99000000,
                                 /* mediaBackdrop */ 0xFF000000,
                                 &kDarkGroups};

// Fields in order: appearance, colors, tallyStroke, glassStyle, glassBlur. Light and dark differ
// only in their colour sets.
constexpr Ds4AppearanceTokens kLight{Ds4Appearance::light, &kLightColors, 3, Ds4Glass::tinted, 24};
constexpr Ds4AppearanceTokens kDark{Ds4Appearance::dark, &kDarkColors, 3, Ds4Glass::tinted, 24};
// Booth draws tally frames 4 wide instead of 3 and uses solid glass with a blur sigma of 0.
constexpr Ds4AppearanceTokens kBooth{Ds4Appearance::booth, &kBoothColors, 4, Ds4Glass::solid, 0};

// Indexed by the integer value of Ds4ControlSize, so the rows must stay in enum order mini to
// xLarge. Each row is {height, radius, fontSize, iconSize}. The large and xLarge rows use kDs4Pill
// as radius, so ds4IsPill reports them as pills.
constexpr std::array<Ds4ControlSpec, 5> kControlSpecs{{
    {20, 5, 11, 14},        // mini
    {24, 6, 12, 14},        // small
    {28, 7, 13, 16},        // medium
    {32, kDs4Pill, 13, 20}, // large
    {44, kDs4Pill, 15, 24}, // xLarge
}};

} // namespace

// The array is a function-local static, built once on the first call and then returned by
// reference. Its order matches the field order, so names()[i] labels at(i).
const std::array<const char *, Ds4GroupColors::count> &Ds4GroupColors::names()
{
    static const std::array<const char *, count> kNames{"gray",   "blue",   "teal", "green",  "lime",
                                                        "yellow", "orange", "rose", "purple", "brown"};
    return kNames;
}

// Copies the ten fields into a local array on every call and checks the range before indexing. For
// example, at(1) returns blue, while at(-1) or at(10) throws std::out_of_range.
Ds4Argb Ds4GroupColors::at(int index) const
{
    const std::array<Ds4Argb, count> all{gray, blue, teal, green, lime, yellow, orange, rose, purple, brown};
    if (index < 0 || index >= count)
        throw std::out_of_range("group colour index");
    return all[static_cast<size_t>(index)];
}

// Expands the same X-macro that declares the Ds4Colors fields, stringising each role, so names and
// field order cannot drift apart. More than roleCount names would fail to compile. Fewer would
// leave the trailing entries as nullptr.
const std::array<const char *, Ds4Colors::roleCount> &Ds4Colors::roleNames()
{
#define TAVIX_DS4_NAME(name) #name,
    static const std::array<const char *, roleCount> kNames{TAVIX_DS4_COLOR_ROLES(TAVIX_DS4_NAME)};
#undef TAVIX_DS4_NAME
    return kNames;
}

// Builds an array of all field values on every call, again through TAVIX_DS4_COLOR_ROLES, so the
// index follows field order. For example, role(0) is canvas and role(52) is mediaBackdrop, while
// role(53) throws.
Ds4Argb Ds4Colors::role(int index) const
{
#define TAVIX_DS4_VALUE(name) name,
    const std::array<Ds4Argb, roleCount> all{TAVIX_DS4_COLOR_ROLES(TAVIX_DS4_VALUE)};
#undef TAVIX_DS4_VALUE
    if (index < 0 || index >= roleCount)
        throw std::out_of_range("colour role index");
    return all[static_cast<size_t>(index)];
}

// The returned references name namespace-scope constants with static storage, so callers may keep
// them for the whole run of the program.
const Ds4AppearanceTokens &ds4LightTokens()
{
    return kLight;
}
const Ds4AppearanceTokens &ds4DarkTokens()
{
    return kDark;
}
const Ds4AppearanceTokens &ds4BoothTokens()
{
    return kBooth;
}
// Returns the light group set. The dark and booth appearances share the set returned by
// ds4DarkGroupColors.
const Ds4GroupColors &ds4LightGroupColors()
{
    return kLightGroups;
}
const Ds4GroupColors &ds4DarkGroupColors()
{
    return kDarkGroups;
}

// Switches on the underlying integer rather than the enumerators, so this relies on light being 0
// and dark being 1. Any other value, including out-of-range casts, yields the booth tokens.
const Ds4AppearanceTokens &ds4TokensFor(Ds4Appearance appearance)
{
    switch (static_cast<int>(appearance)) {
    case 0:
        return kLight;
    case 1:
        return kDark;
    default:
        return kBooth;
    }
}

// An index past the table falls back to 2 (medium), so the .at call never throws. For example, a
// size cast from 7 returns {28, 7, 13, 16}. A negative underlying value converts to a very large
// size_t and falls back in the same way.
const Ds4ControlSpec &ds4ControlSpec(Ds4ControlSize size)
{
    const auto index = static_cast<size_t>(size);
    return kControlSpecs.at(index < kControlSpecs.size() ? index : 2);
}

// Returns a fresh value on each call. Only the colours are set here; padding, radius, border
// widths and dense keep the defaults declared in TavixInputDecoration.
TavixInputDecoration TavixTokens::inputDecoration(QColor fillColor)
{
    TavixInputDecoration d;
    d.fillColor = fillColor;
    d.labelColor = QColor::fromRgba(0xFF7C8695);
    d.borderColor = QColor::fromRgba(0xFF1D232B);
    d.focusedBorderColor = QColor::fromRgba(0xFF2DB9D4);
    d.errorBorderColor = QColor::fromRgba(0xFFE06C75);
    return d;
}

} // namespace tavix::ds4
