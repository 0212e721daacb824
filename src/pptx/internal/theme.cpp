/*
 * Resolves DrawingML colour elements to ARGB and reads a theme part's colour scheme, major and
 * minor Latin fonts and background fill styles. A colour map is built from the master's clrMap
 * over the defaults, and a slide or layout can overlay its own overrideClrMapping.
 * resolveColorOrNull finds the colour element, takes its base colour from baseColor, then applies
 * each child modifier in document order through WorkColor. A schemeClr name is looked up in the
 * map first, then in the theme, then in the default scheme, and falls back to black.
 */
#include "pptx/internal/theme.h"

#include "pptx/internal/xml_util.h"

#include <cmath>

namespace tavix::pptx {

namespace {

constexpr Argb kBlack = 0xFF000000u;

// The table is built once, on the first call. Every entry is made opaque, and emplace keeps the
// first value if a name repeats.
const std::map<std::string_view, Argb> &presetColors()
{
    static const std::map<std::string_view, Argb> table = [] {
        std::map<std::string_view, Argb> m;
        const auto add = [&](Argb rgb, std::initializer_list<std::string_view> names) {
            for (auto n : names)
                m.emplace(n, 0xFF000000u | rgb);
        };
        add(0x000000, {"black"});
        add(0xFFFFFF, {"white"});
        add(0xFF0000, {"red"});
        add(0x008000, {"green"});
        add(0x0000FF, {"blue"});
        add(0xFFFF00, {"yellow"});
        add(0x00FFFF, {"cyan", "aqua"});
        add(0xFF00FF, {"magenta", "fuchsia"});
        add(0x808080, {"gray", "grey"});
        add(0xC0C0C0, {"silver"});
        add(0xFFA500, {"orange"});
        add(0x800080, {"purple"});
        add(0xA52A2A, {"brown"});
        add(0xFFC0CB, {"pink"});
        add(0x800000, {"maroon"});
        add(0x000080, {"navy"});
        add(0x808000, {"olive", "darkYellow", "dkYellow"});
        add(0x008080, {"teal"});
        add(0x00FF00, {"lime"});
        add(0x8B0000, {"darkRed", "dkRed"});
        add(0x006400, {"darkGreen", "dkGreen"});
        add(0x00008B, {"darkBlue", "dkBlue"});
        add(0x008B8B, {"darkCyan", "dkCyan"});
        add(0x8B008B, {"darkMagenta", "dkMagenta"});
        add(0xA9A9A9, {"darkGray", "dkGray", "darkGrey", "dkGrey"});
        add(0xD3D3D3, {"lightGray", "ltGray", "lightGrey", "ltGrey"});
        add(0xADD8E6, {"lightBlue", "ltBlue"});
        add(0x90EE90, {"lightGreen", "ltGreen"});
        return m;
    }();
    return table;
}

// Reads up to eight hex digits after trimming, so "4472C4" gives 0x4472C4. Empty, longer or
// non-hex input gives nullopt, and callers mask the result to 24 bits themselves.
std::optional<Argb> parseHex(std::string_view s)
{
    s = xml::trim(s);
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    Argb v = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0)
            return std::nullopt;
        v = v << 4 | Argb(d);
    }
    return v;
}

bool isColorElement(const pugi::xml_node &n)
{
    const std::string_view l = xml::localName(n.name());
    return n.type() == pugi::node_element && (l == "srgbClr" || l == "schemeClr" || l == "sysClr" || l == "prstClr");
}

// Channels are doubles from 0 to 255 and alpha runs from 0 to 1. Values may leave those ranges
// between modifiers and are clamped only in toArgb.
struct WorkColor {
    double r, g, b, a;

    // Shifts a negative fmod result into [0, m), so posMod(-1, 6) is 5 rather than -1.
    static double posMod(double x, double m)
    {
        const double r = std::fmod(x, m);
        return r < 0 ? r + m : r;
    }

    // Converts to HSL, with hue in degrees and saturation and lightness from 0 to 1, changes one
    // component, then converts back. Any name other than the three tested falls through to the
    // satOff branch.
    void hsl(std::string_view mod, double v)
    {
        const double rr = r / 255, gg = g / 255, bb = b / 255;
        const double mx = std::max({rr, gg, bb}), mn = std::min({rr, gg, bb});
        double l = (mx + mn) / 2;
        const double d = mx - mn;
        double s = 0, h = 0;
        if (d != 0) {
            // Because d is not zero, max exceeds min, so lightness lies strictly between 0 and 1
            // and the divisor is positive. For grey input, hue and saturation both stay 0.
            s = d / (1 - std::fabs(2 * l - 1));
            if (mx == rr)
                h = 60 * posMod((gg - bb) / d, 6);
            else if (mx == gg)
                h = 60 * ((bb - rr) / d + 2);
            else
                h = 60 * ((rr - gg) / d + 4);
        }
        // For example, lumMod 0.75 on a lightness of 0.6 gives 0.45.
        if (mod == "lumMod")
            l *= v;
        else if (mod == "lumOff")
            l += v;
        else if (mod == "satMod")
            s *= v;
        else
            s += v;
        s = std::clamp(s, 0.0, 1.0);
        l = std::clamp(l, 0.0, 1.0);
        const double c = (1 - std::fabs(2 * l - 1)) * s;
        const double x = c * (1 - std::fabs(posMod(h / 60, 2) - 1));
        const double m = l - c / 2;
        double r1 = 0, g1 = 0, b1 = 0;
        // Hue is below 360 here, so h/60 picks a sector from 0 to 5, and sector 5 takes the
        // default branch.
        switch (int(h / 60)) {
        case 0:
            r1 = c, g1 = x;
            break;
        case 1:
            r1 = x, g1 = c;
            break;
        case 2:
            g1 = c, b1 = x;
            break;
        case 3:
            g1 = x, b1 = c;
            break;
        case 4:
            r1 = x, b1 = c;
            break;
        default:
            r1 = c, b1 = x;
            break;
        }
        r = (r1 + m) * 255;
        g = (g1 + m) * 255;
        b = (b1 + m) * 255;
    }

    void apply(std::string_view mod, double v)
    {
        // tint blends toward white, so 0.4 on a channel of 0 gives 153. shade scales toward black,
        // so 0.5 turns 200 into 100. Unknown modifier names leave the colour unchanged.
        if (mod == "tint") {
            for (double *c : {&r, &g, &b})
                *c = *c * v + (1 - v) * 255;
        } else if (mod == "shade") {
            for (double *c : {&r, &g, &b})
                *c = *c * v;
        } else if (mod == "alpha") {
            a = v;
        } else if (mod == "alphaMod") {
            a *= v;
        } else if (mod == "alphaOff") {
            a += v;
        } else if (mod == "lumMod" || mod == "lumOff" || mod == "satMod" || mod == "satOff") {
            hsl(mod, v);
        }
    }

    // Each channel is rounded and clamped, and NaN or infinite values become 0. Alpha 0.5 becomes
    // 127.5, which rounds to 128, or 0x80.
    Argb toArgb() const
    {
        const auto channel = [](double c) {
            const double rounded = std::round(c);
            return Argb(std::isfinite(rounded) ? std::clamp(rounded, 0.0, 255.0) : 0.0);
        };
        return channel(a * 255) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
};

// Invalid srgbClr hex yields opaque black. sysClr prefers its lastClr attribute, otherwise
// "window" is white and anything else is black. phClr takes the caller's placeholder colour, or
// black when none is given.
Argb baseColor(const pugi::xml_node &el, const PptxTheme &theme, const ColorMap &map, std::optional<Argb> phClr)
{
    const std::string_view kind = xml::localName(el.name());
    const std::string_view v = xml::attrOr(el, "val");
    if (kind == "srgbClr")
        return 0xFF000000u | (parseHex(v).value_or(0) & 0xFFFFFFu);
    if (kind == "sysClr") {
        if (auto last = xml::attr(el, "lastClr"))
            if (auto hex = parseHex(*last))
                return 0xFF000000u | (*hex & 0xFFFFFFu);
        return v == "window" ? 0xFFFFFFFFu : kBlack;
    }
    if (kind == "prstClr") {
        const auto it = presetColors().find(v);
        return it == presetColors().end() ? kBlack : it->second;
    }
    // schemeClr
    if (v == "phClr")
        return phClr.value_or(kBlack);
    std::string name(v);
    // The map turns aliases into scheme slots, so bg1 becomes lt1, before the theme is searched.
    if (auto it = map.find(name); it != map.end())
        name = it->second;
    if (auto it = theme.colors.find(name); it != theme.colors.end())
        return it->second;
    if (auto it = defaultColorScheme().find(name); it != defaultColorScheme().end())
        return it->second;
    return kBlack;
}

} // namespace

const std::map<std::string, Argb> &defaultColorScheme()
{
    static const std::map<std::string, Argb> scheme = {
        {"dk1", 0xFF000000u},     {"lt1", 0xFFFFFFFFu},     {"dk2", 0xFF44546Au},     {"lt2", 0xFFE7E6E6u},
        {"accent1", 0xFF4472C4u}, {"accent2", 0xFFED7D31u}, {"accent3", 0xFFA5A5A5u}, {"accent4", 0xFFFFC000u},
        {"accent5", 0xFF5B9BD5u}, {"accent6", 0xFF70AD47u}, {"hlink", 0xFF0563C1u},   {"folHlink", 0xFF954F72u},
    };
    return scheme;
}

// Maps the bg and tx aliases onto the lt and dk slots; every other name maps to itself.
ColorMap defaultColorMap()
{
    return {{"bg1", "lt1"},         {"tx1", "dk1"},         {"bg2", "lt2"},         {"tx2", "dk2"},
            {"accent1", "accent1"}, {"accent2", "accent2"}, {"accent3", "accent3"}, {"accent4", "accent4"},
            {"accent5", "accent5"}, {"accent6", "accent6"}, {"hlink", "hlink"},     {"folHlink", "folHlink"}};
}

PptxTheme PptxTheme::defaultTheme()
{
    PptxTheme t;
    t.colors = defaultColorScheme();
    return t;
}

// Each element child of a clrScheme is resolved against the default theme and an empty map, then
// stored under its local name, such as dk1 or accent1. A later clrScheme overwrites an earlier
// one's entries, and a child that does not resolve keeps the default value.
PptxTheme PptxTheme::parse(const pugi::xml_node &root)
{
    PptxTheme t = defaultTheme();
    const PptxTheme defaults = defaultTheme();
    const ColorMap empty;
    xml::forEachDescendant(root, "clrScheme", [&](const pugi::xml_node &scheme) {
        for (pugi::xml_node c = scheme.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            if (auto color = resolveColorOrNull(c, defaults, empty))
                t.colors[std::string(xml::localName(c.name()))] = *color;
        }
    });
    // The first matching descendant that has a latin child decides the font. If its typeface is
    // empty or absent, the fallback is used.
    const auto font = [&](const char *which, const QString &fallback) {
        QString found;
        bool decided = false;
        xml::forEachDescendant(root, which, [&](const pugi::xml_node &n) {
            if (decided)
                return;
            if (pugi::xml_node latin = xml::child(n, "latin")) {
                found = xml::qstr(xml::attrOr(latin, "typeface"));
                decided = true;
            }
        });
        return found.isEmpty() ? fallback : found;
    };
    t.majorFont = font("majorFont", QStringLiteral("Calibri Light"));
    t.minorFont = font("minorFont", QStringLiteral("Calibri"));
    // The stored entries are pugixml node handles into the parsed document, so that document must
    // outlive the theme for them to stay usable.
    xml::forEachDescendant(root, "bgFillStyleLst", [&](const pugi::xml_node &list) {
        for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                t.backgroundFillStyles.push_back(c);
    });
    return t;
}

// Only the two Latin theme references resolve. Any other name starting with '+', or an empty name,
// gives nullopt so the caller can fall back.
std::optional<QString> PptxTheme::resolveFont(std::string_view typeface) const
{
    if (typeface.empty())
        return std::nullopt;
    if (typeface == "+mj-lt")
        return majorFont;
    if (typeface == "+mn-lt")
        return minorFont;
    if (typeface.front() == '+')
        return std::nullopt;
    return xml::qstr(typeface);
}

// Each clrMap attribute overrides the default for its local name. A null master root or a missing
// clrMap returns the defaults unchanged.
ColorMap readColorMap(const pugi::xml_node &masterRoot)
{
    ColorMap map = defaultColorMap();
    const pugi::xml_node clrMap = masterRoot ? xml::child(masterRoot, "clrMap") : pugi::xml_node();
    if (!clrMap)
        return map;
    for (pugi::xml_attribute a = clrMap.first_attribute(); a; a = a.next_attribute())
        map[std::string(xml::localName(a.name()))] = a.value();
    return map;
}

// The first clrMapOvr that holds an overrideClrMapping is layered onto a copy of the map. A
// clrMapOvr without one is skipped, and if none qualifies the map comes back as given.
ColorMap applyColorMapOverride(const ColorMap &map, const pugi::xml_node &root)
{
    if (!root)
        return map;
    for (pugi::xml_node ovr = root.first_child(); ovr; ovr = ovr.next_sibling()) {
        if (!xml::is(ovr, "clrMapOvr"))
            continue;
        if (pugi::xml_node mapping = xml::child(ovr, "overrideClrMapping")) {
            ColorMap out = map;
            for (pugi::xml_attribute a = mapping.first_attribute(); a; a = a.next_attribute())
                out[std::string(xml::localName(a.name()))] = a.value();
            return out;
        }
    }
    return map;
}

// The element may be a colour element itself or a parent such as a fill, in which case its first
// colour child is used. A null element, or no colour child, gives nullopt.
std::optional<Argb> resolveColorOrNull(const pugi::xml_node &element, const PptxTheme &theme, const ColorMap &map,
                                       std::optional<Argb> phClr)
{
    if (!element)
        return std::nullopt;
    pugi::xml_node el = element;
    if (!isColorElement(el)) {
        el = {};
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
            if (isColorElement(c)) {
                el = c;
                break;
            }
        if (!el)
            return std::nullopt;
    }
    const Argb base = baseColor(el, theme, map, phClr);
    // Alpha comes from the top byte of the base colour, so it starts at 1 for every opaque base.
    WorkColor w{double(base >> 16 & 0xFF), double(base >> 8 & 0xFF), double(base & 0xFF), double(base >> 24) / 255.0};
    for (pugi::xml_node m = el.first_child(); m; m = m.next_sibling()) {
        if (m.type() != pugi::node_element)
            continue;
        // A modifier whose val is missing or not an integer is skipped. Values are in thousandths
        // of a percent, so 75000 becomes 0.75.
        const auto val = xml::parseInt(xml::attr(m, "val"));
        if (!val)
            continue;
        w.apply(xml::localName(m.name()), double(*val) / 100000.0);
    }
    return w.toArgb();
}

} // namespace tavix::pptx
