#pragma once
// Theme colours and fonts of a slide master, the colour map that a master
// defines and layouts and slides override, and the resolution of one DrawingML
// colour element (srgbClr, schemeClr, sysClr, prstClr) with its modifiers
// (tint, shade, alpha, alphaMod, alphaOff, lumMod, lumOff, satMod, satOff).
// Pure functions of the XML handed in; nothing here fails: an unknown name or
// malformed hex gives opaque black, an unsupported colour kind nothing.
#include "pptx/pptx_deck.h"

#include <pugixml.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavix::pptx {

using ColorMap = std::map<std::string, std::string>;

struct PptxTheme {
    std::map<std::string, Argb> colors;
    QString majorFont = QStringLiteral("Calibri Light");
    QString minorFont = QStringLiteral("Calibri");
    std::vector<pugi::xml_node> backgroundFillStyles; // nodes of the theme part, kept alive by the loader

    static PptxTheme defaultTheme();
    static PptxTheme parse(const pugi::xml_node &root);
    // "+mj-lt"/"+mn-lt" become the theme fonts; other "+" references and
    // empty text nothing; any other name stays.
    std::optional<QString> resolveFont(std::string_view typeface) const;
};

const std::map<std::string, Argb> &defaultColorScheme();
ColorMap defaultColorMap();
ColorMap readColorMap(const pugi::xml_node &masterRoot);
ColorMap applyColorMapOverride(const ColorMap &map, const pugi::xml_node &root);

// element is a colour element or holds one as a child (solidFill, gs,
// fontRef...). phClr replaces schemeClr "phClr" inside theme fill styles.
std::optional<Argb> resolveColorOrNull(const pugi::xml_node &element, const PptxTheme &theme, const ColorMap &map,
                                       std::optional<Argb> phClr = std::nullopt);

} // namespace tavix::pptx
