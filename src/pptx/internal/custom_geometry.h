#pragma once
#include "pptx/geometry.h"

#include <pugixml.hpp>

namespace tavix::pptx {

// A custGeom element as a definition; nothing when it has no paths. Throws
// GeometryException on malformed input ("<pt> has no x", "<cubicBezTo> needs
// 3 points", "Unknown path command arc").
std::optional<GeomDef> parseCustGeom(const pugi::xml_node &custGeom);

} // namespace tavix::pptx
