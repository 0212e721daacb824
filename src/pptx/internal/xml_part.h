#pragma once
#include "pptx/pptx_package.h"

#include <pugixml.hpp>

namespace tavix::pptx {

struct PptxXmlPart {
    pugi::xml_document doc;
    qint64 bytes = 0; // inflated size of the part
    pugi::xml_node root() const { return doc.document_element(); }
};

} // namespace tavix::pptx
