#pragma once
// The chain a slide inherits from: layout, master and the master's theme, the
// slide's colour map, and the text style inheritance (presentation defaults,
// master text styles, master and layout placeholder list styles, the shape's
// own list style). One PptxContextLoader per deck reads and caches every
// layout, master, theme and relationship list once; a PptxSlideContext is made
// per slide and never changed. Missing or unreadable parts simply end the
// chain (default theme, default colour map); nothing here warns or throws for
// content.
#include "pptx/internal/theme.h"
#include "pptx/internal/xml_part.h"

#include <QHash>
#include <memory>

namespace tavix::pptx {

struct PptxSlideContext {
    pugi::xml_node slideRoot;
    QString slidePath;
    pugi::xml_node layoutRoot; // null when none
    QString layoutPath;        // empty when none
    pugi::xml_node masterRoot;
    QString masterPath;
    std::shared_ptr<const PptxTheme> theme;
    ColorMap colorMap;
    pugi::xml_node presentationDefaults;
    // The parts the nodes above point into.
    std::vector<std::shared_ptr<const PptxXmlPart>> keepAlive;
};

class PptxContextLoader {
public:
    PptxContextLoader(PptxPackage &package, pugi::xml_node presentationDefaults)
        : m_package(package), m_defaults(presentationDefaults)
    {}

    PptxSlideContext load(const QString &slidePath, const std::shared_ptr<const PptxXmlPart> &slide);

private:
    std::shared_ptr<const PptxXmlPart> part(const QString &path);
    QString follow(const QString &from, const char *kind);

    PptxPackage &m_package;
    pugi::xml_node m_defaults;
    QHash<QString, std::shared_ptr<const PptxXmlPart>> m_parts; // null = could not be read
    QHash<QString, QList<PptxRelationship>> m_relationships;
    QHash<QString, std::shared_ptr<const PptxTheme>> m_themes;
};

// The placeholder of a shape: nvSpPr/nvPr/ph (or nvPicPr/nvPr/ph for pictures).
pugi::xml_node placeholderOf(const pugi::xml_node &shape);

// Layout placeholder then master placeholder, those found.
std::vector<pugi::xml_node> inheritedPlaceholderShapes(const PptxSlideContext &ctx, const pugi::xml_node &ph);

// lvlNpPr elements for the level, weakest first.
std::vector<pugi::xml_node> levelPropertySources(const PptxSlideContext &ctx, int level, const pugi::xml_node &ph,
                                                 const pugi::xml_node &shapeListStyle = {});

PptxRunStyle resolveRunStyle(const PptxSlideContext &ctx, std::optional<Argb> styleColor, int level,
                             const pugi::xml_node &pPr, const pugi::xml_node &ph, const pugi::xml_node &rPr,
                             const pugi::xml_node &shapeListStyle);

} // namespace tavix::pptx
