#pragma once
// Walks a slide's shape tree (after its master's and layout's non-placeholder
// shapes) into deck elements: native shapes, text boxes, pictures and vector
// drawings, with group transforms, placeholder frames inherited from layout
// and master, fills and outlines reduced to one colour each, line ends, and a
// warning for everything approximated or left out. One reader per deck: it
// caches the element lists of layouts and masters per colour map, reports
// their warnings once, and shares one path-operation budget across all
// drawings. Nothing here throws for bad content.
#include "pptx/internal/slide_context.h"

#include <QSet>

namespace tavix::pptx {

class PptxSlideReader {
public:
    PptxSlideReader(PptxPackage &package, double slideWidthEmu, double slideHeightEmu);

    QList<PptxElementPtr> read(const PptxSlideContext &ctx, int slideNumber, QList<PptxWarning> &warnings);

    PathOpBudget &budget() { return m_budget; }

private:
    friend class Walker;
    QList<PptxElementPtr> inherited(const PptxSlideContext &ctx, const pugi::xml_node &root, const QString &path,
                                    QList<PptxWarning> &deckWarnings);
    const QHash<QString, PptxRelationship> &relationshipsOf(const QString &part);

    PptxPackage &m_package;
    double m_slideWidth;
    double m_slideHeight;
    PathOpBudget m_budget;
    QHash<QString, QList<PptxElementPtr>> m_inheritedCache;
    QSet<QString> m_warnedParts;
    QHash<QString, QHash<QString, PptxRelationship>> m_relationships;
};

// Text prefixes of automatic numbering, exposed for tests.
QString numberedPrefix(const QString &scheme, int number);

} // namespace tavix::pptx
