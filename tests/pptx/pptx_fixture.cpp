/*
 * Builds the archives the pptx tests read. zipParts writes any list of named parts with libzip,
 * minimalParts gives the smallest accepted deck, and the patch helpers edit an archive's bytes in
 * memory to get sizes and duplicate names a normal write does not produce. DeckBuilder::write
 * assembles a whole deck from its string fields and hands the list to zipParts: slides with their
 * rels, the presentation, one layout, one master and a theme, all linked by relationship ids.
 * parseXml loads a snippet straight into a PptxXmlPart for tests that skip the archive.
 */
#include "pptx_fixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

namespace tavix::pptx::test {

// ZIP_TRUNCATE replaces any archive already at the path, so a helper can reuse a name such as
// tmp.zip. Each ASSERT returns from this function on failure, leaving the test marked as failed.
void zipParts(const QString &path, const QList<ZipPart> &parts)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr) << "zip_open " << error;
    for (const ZipPart &p : parts) {
        // libzip keeps the buffer until zip_close; copy it so it outlives the list.
        void *copy = std::malloc(size_t(std::max<qsizetype>(p.data.size(), 1)));
        std::memcpy(copy, p.data.constData(), size_t(p.data.size()));
        zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(p.data.size()), 1);
        ASSERT_NE(src, nullptr);
        const zip_int64_t index = zip_file_add(z, p.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(z);
        // Large parts are test bombs: the fastest level keeps the set-up quick.
        const zip_uint32_t level = p.data.size() > (1 << 20) ? 1 : 0;
        // Level 0 asks libzip for the default level of the chosen method; level 1 is used only for
        // parts over 1 MiB.
        ASSERT_EQ(zip_set_file_compression(z, zip_uint64_t(index), p.method, level), 0) << zip_strerror(z);
        if (p.encrypt) {
            // AES-256 with a fixed password gives an encrypted entry, which the package tests
            // expect to be refused.
            ASSERT_EQ(zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, "secret"), 0) << zip_strerror(z);
        }
    }
    // Data, compression and encryption are only written when the archive closes, which is why each
    // buffer has to live until this call.
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

QList<ZipPart> minimalParts()
{
    // Besides the namespaces, the only content is a 100 × 50 slide size: no slides and no
    // relationships.
    return {{QStringLiteral("ppt/presentation.xml"),
             QStringLiteral("<p:presentation %1><p:sldSz cx=\"100\" cy=\"50\"/></p:presentation>").arg(kNs).toUtf8()}};
}

namespace {

// Visits each central-directory record by searching the raw bytes for its PK\x01\x02 signature,
// and passes the record's offset and name to f. Per the ZIP format, the name length is the
// little-endian 16-bit field at offset 28 and the name starts at offset 46.
template <class F> void forEachCentralRecord(QByteArray &zip, F &&f)
{
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        // Assembles the two bytes with the low byte first.
        const auto u16 = [&](qsizetype o) { return quint16(quint8(zip[at + o]) | quint8(zip[at + o + 1]) << 8); };
        const QString name = QString::fromUtf8(zip.mid(at + 46, u16(28)));
        f(at, name);
    }
}

} // namespace

// Writes the size little-endian into the 32-bit uncompressed-size field at offset 24 of each
// matching central record; the local header keeps the true size. If no record has that name, the
// test fails.
void patchCentralSize(QByteArray &zip, const QString &name, quint32 size)
{
    bool found = false;
    forEachCentralRecord(zip, [&](qsizetype at, const QString &n) {
        if (n != name)
            return;
        found = true;
        for (int i = 0; i < 4; ++i)
            zip[at + 24 + i] = char(size >> (8 * i) & 0xFF);
    });
    EXPECT_TRUE(found) << name.toStdString();
}

void patchName(QByteArray &zip, const QString &from, const QString &to)
{
    // Equal lengths keep every later offset and length field valid after the replacement in place.
    ASSERT_EQ(from.size(), to.size());
    const QByteArray a = from.toUtf8(), b = to.toUtf8();
    // Local header and central record both carry the name.
    for (qsizetype at = zip.indexOf(a); at >= 0; at = zip.indexOf(a, at + 1))
        zip.replace(at, a.size(), b);
}

// The temporary folder lives as long as the builder and is removed with it, so a written path
// stays valid only while the builder exists.
DeckBuilder::DeckBuilder() : m_dir(std::make_unique<QTemporaryDir>()) {}

namespace {

// Wraps relationship elements in a Relationships root in the package-relationships namespace, with
// an XML declaration.
QByteArray rels(const QString &body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
            body + QStringLiteral("</Relationships>"))
        .toUtf8();
}

// type is the last segment of an officeDocument relationship type, such as slide or theme.
QString rel(const QString &id, const QString &type, const QString &target)
{
    return QStringLiteral("<Relationship Id=\"%1\" "
                          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/%2\" "
                          "Target=\"%3\"/>")
        .arg(id, type, target);
}

// Background first, then a shape tree whose required group properties come before the caller's
// shapes.
QString cSld(const QString &background, const QString &spTree)
{
    return QStringLiteral("<p:cSld>") + background +
           QStringLiteral("<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                          "<p:grpSpPr/>") +
           spTree + QStringLiteral("</p:spTree></p:cSld>");
}

} // namespace

// Slide i (counted from 0) becomes slide<n>.xml with n = i + 1, sldId 256 + i and relationship
// rIdS<n>; the second slide, for example, is slide2.xml, id 257, rIdS2. Each slide links to the
// single layout as rId1, so a slide's extra relationships start at rId2. The layout points to the
// master, and the master points back to the layout and on to the theme.
QString DeckBuilder::write(const QString &fileName)
{
    QList<ZipPart> parts;
    QString ids, presRels = rel("rIdM", "slideMaster", "slideMasters/slideMaster1.xml");
    for (int i = 0; i < slides.size(); ++i) {
        const SlideSpec &s = slides[i];
        const QString n = QString::number(i + 1);
        ids += QStringLiteral("<p:sldId id=\"%1\" r:id=\"rIdS%2\"/>").arg(256 + i).arg(n);
        presRels += rel("rIdS" + n, "slide", "slides/slide" + n + ".xml");
        parts.append(
            {"ppt/slides/slide" + n + ".xml", (QStringLiteral("<p:sld %1 %2>").arg(kNs, s.rootAttrs) +
                                               cSld(s.background, s.spTree) + s.afterCSld + QStringLiteral("</p:sld>"))
                                                  .toUtf8()});
        parts.append({"ppt/slides/_rels/slide" + n + ".xml.rels",
                      rels(rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") + s.extraRels)});
    }
    parts.append({"ppt/presentation.xml", (QStringLiteral("<p:presentation %1><p:sldMasterIdLst><p:sldMasterId "
                                                          "id=\"2147483648\" r:id=\"rIdM\"/></p:sldMasterIdLst>")
                                               .arg(kNs) +
                                           QStringLiteral("<p:sldIdLst>") + ids + QStringLiteral("</p:sldIdLst>") +
                                           sldSz + defaultTextStyle + QStringLiteral("</p:presentation>"))
                                              .toUtf8()});
    parts.append({"ppt/_rels/presentation.xml.rels", rels(presRels)});
    parts.append({"ppt/slideLayouts/slideLayout1.xml",
                  (QStringLiteral("<p:sldLayout %1 %2>").arg(kNs, layoutRootAttrs) +
                   cSld(layoutBackground, layoutSpTree) + layoutAfterCSld + QStringLiteral("</p:sldLayout>"))
                      .toUtf8()});
    parts.append({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                  rels(rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml") + layoutExtraRels)});
    // The master's colour map goes after cSld and before txStyles.
    parts.append({"ppt/slideMasters/slideMaster1.xml",
                  (QStringLiteral("<p:sldMaster %1>").arg(kNs) + cSld(masterBackground, masterSpTree) + masterClrMap +
                   QStringLiteral("<p:txStyles>") + masterTxStyles + QStringLiteral("</p:txStyles></p:sldMaster>"))
                      .toUtf8()});
    parts.append({"ppt/slideMasters/_rels/slideMaster1.xml.rels",
                  rels(rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                       rel("rId2", "theme", "../theme/theme1.xml") + masterExtraRels)});
    // The theme defines only dk1, lt1 and accent1, with the fonts Major Sans and Minor Serif;
    // themeExtra is placed inside fmtScheme.
    parts.append(
        {"ppt/theme/theme1.xml",
         (QStringLiteral("<a:theme %1 name=\"T\"><a:themeElements><a:clrScheme name=\"C\">"
                         "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
                         "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
                         "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1></a:clrScheme>"
                         "<a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"Major Sans\"/></a:majorFont>"
                         "<a:minorFont><a:latin typeface=\"Minor Serif\"/></a:minorFont></a:fontScheme>"
                         "<a:fmtScheme name=\"S\">")
              .arg(kNs) +
          themeExtra + QStringLiteral("</a:fmtScheme></a:themeElements></a:theme>"))
             .toUtf8()});
    // Extra parts come after every built part in the archive.
    parts.append(extraParts);
    const QString path = m_dir->filePath(fileName);
    zipParts(path, parts);
    return path;
}

std::shared_ptr<PptxXmlPart> parseXml(const QString &text)
{
    auto part = std::make_shared<PptxXmlPart>();
    const QByteArray bytes = text.toUtf8();
    // parse_ws_pcdata_single keeps a whitespace-only text node when it is an element's only child,
    // so a run of blanks survives parsing.
    const auto result = part->doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                              pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    // A parse failure fails the expectation, but the part is still returned and holds whatever
    // pugixml loaded.
    EXPECT_TRUE(result) << result.description() << ": " << text.toStdString();
    return part;
}

} // namespace tavix::pptx::test
