#pragma once
// Small hand-made decks for reader tests: a DeckBuilder writes a valid .pptx
// (presentation, one master with its theme, one layout, the slides) in which a
// test replaces just the XML it is about; zipParts writes any archive.
#include "pptx/internal/xml_part.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tavix::pptx::test {

inline constexpr auto kNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                            "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

struct ZipPart {
    QString name;
    QByteArray data;
    int method = 8; // 0 stored, 8 deflate, 12 bzip2
    bool encrypt = false;
};

// The smallest archive the package accepts: a presentation part, no slides.
QList<ZipPart> minimalParts();

// Rewrites fields of a central-directory record of an archive in memory (the
// ZIP directory is what the reader trusts): the uncompressed size, or the
// name (same length) to make duplicates.
void patchCentralSize(QByteArray &zip, const QString &name, quint32 uncompressedSize);
void patchName(QByteArray &zip, const QString &from, const QString &to);

// Writes the parts into a ZIP at path; fails the test on a libzip error.
void zipParts(const QString &path, const QList<ZipPart> &parts);

// One slide: its root attributes, what goes before and inside spTree, what
// follows cSld, and relationships beyond the layout one ("rId2" onwards).
struct SlideSpec {
    QString spTree;
    QString rootAttrs;
    QString background; // <p:bg>...</p:bg>
    QString afterCSld;  // clrMapOvr, transition, timing
    QString extraRels;  // <Relationship .../> elements
};

class DeckBuilder {
public:
    DeckBuilder();

    QString sldSz = QStringLiteral("<p:sldSz cx=\"12192000\" cy=\"6858000\"/>");
    QString defaultTextStyle;
    QString masterSpTree;
    QString masterBackground;
    QString masterClrMap =
        QStringLiteral("<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                       "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" "
                       "accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
                       "folHlink=\"folHlink\"/>");
    QString masterTxStyles;
    QString masterExtraRels;
    QString layoutSpTree;
    QString layoutBackground;
    QString layoutRootAttrs;
    QString layoutAfterCSld;
    QString layoutExtraRels;
    QString themeExtra; // inside fmtScheme: bgFillStyleLst
    QList<SlideSpec> slides;
    QList<ZipPart> extraParts;

    // Writes the deck into a temporary folder owned by the builder.
    QString write(const QString &fileName = QStringLiteral("deck.pptx"));

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Parses an XML snippet (namespaces declared on the root as in kNs).
std::shared_ptr<PptxXmlPart> parseXml(const QString &text);

} // namespace tavix::pptx::test
