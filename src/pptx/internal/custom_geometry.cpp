/*
 * Parses a custGeom element into a GeomDef that geometry evaluation can run. Paths are read first,
 * and a definition without any path yields nothing. Each path's child elements become GeomCmds
 * whose arguments stay as unresolved strings, guide names or numbers, in the order PathWriter
 * reads them. Missing required attributes, too few points and unknown commands throw
 * GeometryException.
 */
#include "pptx/internal/custom_geometry.h"

#include "pptx/internal/xml_util.h"

namespace tavix::pptx {

namespace {

// Returns the attribute's text unchanged; an absent attribute throws with the element's local
// name.
std::string required(const pugi::xml_node &el, const char *name)
{
    const pugi::xml_attribute a = el.attribute(name);
    if (!a)
        throw GeometryException("<" + std::string(xml::localName(el.name())) + "> has no " + name);
    return a.value();
}

std::vector<std::pair<std::string, std::string>> guideList(const pugi::xml_node &list)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const pugi::xml_node &gd : xml::children(list, "gd")) {
        std::string name = required(gd, "name");
        // Formulas are trimmed but names are not; list order is kept because each guide may use
        // the ones before it.
        out.emplace_back(std::move(name), std::string(xml::trim(required(gd, "fmla"))));
    }
    return out;
}

// Takes the first count pt children as x, y pairs, skipping other children and ignoring any extra
// points.
void points(const pugi::xml_node &el, int count, GeomCmd &cmd)
{
    int found = 0;
    for (pugi::xml_node pt = el.first_child(); pt && found < count; pt = pt.next_sibling()) {
        if (!xml::is(pt, "pt"))
            continue;
        cmd.args.push_back(required(pt, "x"));
        cmd.args.push_back(required(pt, "y"));
        ++found;
    }
    if (found < count)
        throw GeometryException("<" + std::string(xml::localName(el.name())) + "> needs " + std::to_string(found + 1) +
                                " points");
}

GeomPathDef parsePath(const pugi::xml_node &p)
{
    GeomPathDef path;
    // An absent or unparsable w or h stays empty, so PathWriter leaves the path unscaled.
    path.w = xml::parseDouble(xml::attr(p, "w"));
    path.h = xml::parseDouble(xml::attr(p, "h"));
    path.fill = std::string(xml::attrOr(p, "fill", "norm"));
    const auto stroke = xml::attr(p, "stroke");
    // Only "false" or "0" turns the stroke off; an absent attribute means stroked.
    path.stroke = !(stroke == "false" || stroke == "0");
    for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
        // Text and comment nodes between commands are skipped.
        if (c.type() != pugi::node_element)
            continue;
        const std::string_view name = xml::localName(c.name());
        GeomCmd cmd;
        if (name == "moveTo" || name == "lnTo") {
            cmd.kind = name == "moveTo" ? GeomCmd::MoveTo : GeomCmd::LnTo;
            points(c, 1, cmd);
        } else if (name == "quadBezTo") {
            cmd.kind = GeomCmd::QuadBezTo;
            points(c, 2, cmd);
        } else if (name == "cubicBezTo") {
            cmd.kind = GeomCmd::CubicBezTo;
            points(c, 3, cmd);
        } else if (name == "arcTo") {
            cmd.kind = GeomCmd::ArcTo;
            // The order wR, hR, stAng, swAng matches how PathWriter reads ArcTo arguments.
            for (const char *a : {"wR", "hR", "stAng", "swAng"})
                cmd.args.push_back(required(c, a));
        } else if (name == "close") {
            cmd.kind = GeomCmd::Close;
        } else {
            throw GeometryException("Unknown path command " + std::string(name));
        }
        path.commands.push_back(std::move(cmd));
    }
    return path;
}

} // namespace

std::optional<GeomDef> parseCustGeom(const pugi::xml_node &custGeom)
{
    GeomDef def;
    for (const pugi::xml_node &p : xml::children(xml::child(custGeom, "pathLst"), "path"))
        def.paths.push_back(parsePath(p));
    // A custGeom with no path yields nullopt, and its guide lists are then not parsed.
    if (def.paths.empty())
        return std::nullopt;
    def.adjustDefaults = guideList(xml::child(custGeom, "avLst"));
    def.guides = guideList(xml::child(custGeom, "gdLst"));
    return def;
}

} // namespace tavix::pptx
