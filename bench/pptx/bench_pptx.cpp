// Reading a 100-slide deck with pictures: each slide has a title, a body of
// bulleted paragraphs, a picture (ten distinct PNGs across the deck), an
// arrow drawn as a vector drawing, a connector with an arrowhead and a
// background colour. Prints min / p50 / max of readPptx over the runs.
// Run: bench_pptx [--slides N] [--runs N]. The deck goes to a temporary folder.
#include "pptx/pptx_reader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <zip.h>

using namespace tavix::pptx;

namespace {

// Namespace declarations for the a, r and p prefixes that every generated XML part uses.
const char *kNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                  "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// Builds one Relationship element whose type is the given suffix appended to the officeDocument
// relationships namespace.
QString rel(const QString &id, const QString &type, const QString &target)
{
    return QStringLiteral("<Relationship Id=\"%1\" "
                          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/%2\" "
                          "Target=\"%3\"/>")
        .arg(id, type, target);
}

QByteArray rels(const QString &body)
{
    return ("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
            "</Relationships>")
        .toUtf8();
}

// Ten seeds give ten distinct 640 x 360 images: red is shifted by seed * 20, green follows the
// row, and blue is seeded noise in 0..63, so the PNG does not shrink to almost nothing.
QByteArray png(int seed)
{
    QImage image(640, 360, QImage::Format_RGB32);
    QRandomGenerator rng{quint32(seed)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x + seed * 20) & 255, (y * 2) & 255, int(rng.bounded(64))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString slideXml(int n)
{
    QString paragraphs;
    // Paragraph levels alternate 0, 1, 0, 1, 0, so both body levels the master styles are
    // exercised; sz="2400" is 24 pt in the format's hundredths of a point.
    for (int i = 0; i < 5; ++i)
        paragraphs += QStringLiteral("<a:p><a:pPr lvl=\"%1\"/><a:r><a:rPr lang=\"en-US\" sz=\"2400\"/><a:t>Line %2 of "
                                     "slide %3, with words enough to look like a lyric</a:t></a:r></a:p>")
                          .arg(i % 2)
                          .arg(i)
                          .arg(n);
    // The background colour is "10" followed by n % 100 padded to four digits, so slide 5 gets
    // val="100005" and slide 105 repeats slide 5's colour; the title and body shapes have an empty
    // spPr, so their positions come from the layout placeholders.
    return QStringLiteral(
               R"(<p:sld %1><p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val="10%2"/></a:solidFill></p:bgPr></p:bg><p:spTree>
<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>
<p:sp><p:nvSpPr><p:cNvPr id="2" name="Title"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:spPr/>
<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US"/><a:t>Song %3</a:t></a:r></a:p></p:txBody></p:sp>
<p:sp><p:nvSpPr><p:cNvPr id="3" name="Body"/><p:cNvSpPr/><p:nvPr><p:ph idx="1"/></p:nvPr></p:nvSpPr><p:spPr/>
<p:txBody><a:bodyPr><a:normAutofit/></a:bodyPr><a:lstStyle/>%4</p:txBody></p:sp>
<p:pic><p:nvPicPr><p:cNvPr id="4" name="Picture"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rIdImg"/>
<a:srcRect l="5000" r="5000"/></p:blipFill><p:spPr><a:xfrm><a:off x="7000000" y="1500000"/><a:ext cx="4000000" cy="2250000"/></a:xfrm>
<a:prstGeom prst="rect"/></p:spPr></p:pic>
<p:sp><p:nvSpPr><p:cNvPr id="5" name="Arrow"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="500000" y="5500000"/>
<a:ext cx="2000000" cy="800000"/></a:xfrm><a:prstGeom prst="rightArrow"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val="accent1"/></a:solidFill>
<a:ln w="19050"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln></p:spPr></p:sp>
<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="6" name="Connector"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm><a:off x="3000000" y="5900000"/>
<a:ext cx="3000000" cy="0"/></a:xfrm><a:prstGeom prst="straightConnector1"/><a:ln w="12700"><a:solidFill><a:srgbClr val="333333"/></a:solidFill>
<a:tailEnd type="triangle"/></a:ln></p:spPr></p:cxnSp>
<p:sp><p:nvSpPr><p:cNvPr id="7" name="Star"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="9000000" y="5000000"/>
<a:ext cx="1200000" cy="1200000"/></a:xfrm><a:prstGeom prst="star5"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FFC000"/></a:solidFill></p:spPr></p:sp>
</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>)")
        .arg(kNs)
        .arg(n % 100, 4, 10, QLatin1Char('0'))
        .arg(n)
        .arg(paragraphs);
}

void add(zip_t *z, const QString &name, const QByteArray &data)
{
    // Allocates at least one byte so even an empty part has a buffer; libzip is told to free it
    // (last argument 1) once the archive is written.
    void *copy = std::malloc(size_t(std::max<qsizetype>(data.size(), 1)));
    std::memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
    const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    // PNG data is already deflate-compressed, so it is stored without further compression.
    if (name.endsWith(".png"))
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
}

QString writeDeck(const QString &path, int slides)
{
    int error = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The presentation's relationships begin with the slide master, and one entry per slide is
    // appended in the loop.
    QString ids, presRels = rel("rIdM", "slideMaster", "slideMasters/slideMaster1.xml");
    for (int i = 1; i <= slides; ++i) {
        // Slide ids start at 256, the lowest value PresentationML allows, so slide 1 gets id 256.
        ids += QStringLiteral("<p:sldId id=\"%1\" r:id=\"rIdS%2\"/>").arg(255 + i).arg(i);
        presRels += rel(QStringLiteral("rIdS%1").arg(i), "slide", QStringLiteral("slides/slide%1.xml").arg(i));
        add(z, QStringLiteral("ppt/slides/slide%1.xml").arg(i), slideXml(i).toUtf8());
        // Each slide links to the single layout and to image i % 10, so slide 13 shows image3.png.
        add(z, QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(i),
            rels(rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                 rel("rIdImg", "image", QStringLiteral("../media/image%1.png").arg(i % 10))));
    }
    for (int i = 0; i < 10; ++i)
        add(z, QStringLiteral("ppt/media/image%1.png").arg(i), png(i));
    // The slide size 12192000 x 6858000 EMU is the 16:9 widescreen page, 13.333 x 7.5 inches.
    add(z, "ppt/presentation.xml",
        QStringLiteral("<p:presentation %1><p:sldIdLst>%2</p:sldIdLst><p:sldSz cx=\"12192000\" cy=\"6858000\"/>"
                       "</p:presentation>")
            .arg(kNs, ids)
            .toUtf8());
    add(z, "ppt/_rels/presentation.xml.rels", rels(presRels));
    // The layout and the master share this shape tree, which gives the title and body placeholders
    // the positions that the slides inherit.
    const QString tree =
        R"(<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>
<p:sp><p:nvSpPr><p:cNvPr id="2" name="Title"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm>
<a:off x="600000" y="300000"/><a:ext cx="11000000" cy="1200000"/></a:xfrm></p:spPr></p:sp>
<p:sp><p:nvSpPr><p:cNvPr id="3" name="Body"/><p:cNvSpPr/><p:nvPr><p:ph type="body" idx="1"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm>
<a:off x="600000" y="1600000"/><a:ext cx="6000000" cy="4500000"/></a:xfrm></p:spPr></p:sp></p:spTree>)";
    add(z, "ppt/slideLayouts/slideLayout1.xml",
        QStringLiteral("<p:sldLayout %1><p:cSld>%2</p:cSld></p:sldLayout>").arg(kNs, tree).toUtf8());
    add(z, "ppt/slideLayouts/_rels/slideLayout1.xml.rels",
        rels(rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")));
    // The master's text styles set the title at 44 pt in the major theme font and body level 1 at
    // 28 pt with a dash bullet; level 2 gets a dash bullet too.
    add(z, "ppt/slideMasters/slideMaster1.xml",
        QStringLiteral(
            "<p:sldMaster %1><p:cSld>%2</p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\"/><p:txStyles><p:titleStyle>"
            "<a:lvl1pPr><a:defRPr sz=\"4400\"><a:latin typeface=\"+mj-lt\"/></a:defRPr></a:lvl1pPr>"
            "</p:titleStyle><p:bodyStyle><a:lvl1pPr><a:buChar char=\"-\"/><a:defRPr sz=\"2800\"/></a:lvl1pPr>"
            "<a:lvl2pPr><a:buChar char=\"-\"/></a:lvl2pPr></p:bodyStyle></p:txStyles></p:sldMaster>")
            .arg(kNs, tree)
            .toUtf8());
    add(z, "ppt/slideMasters/_rels/slideMaster1.xml.rels", rels(rel("rId1", "theme", "../theme/theme1.xml")));
    // The theme defines only accent1, which the arrow's schemeClr fill refers to.
    add(z, "ppt/theme/theme1.xml",
        QStringLiteral("<a:theme %1><a:themeElements><a:clrScheme name=\"c\"><a:accent1><a:srgbClr val=\"4472C4\"/>"
                       "</a:accent1></a:clrScheme></a:themeElements></a:theme>")
            .arg(kNs)
            .toUtf8());
    // The archive is written only on close, which is also when libzip frees the buffers handed
    // over by add.
    zip_close(z);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the integer after the named flag, or the fallback when the flag is absent or is the
    // last argument.
    const auto option = [&](const char *name, int fallback) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const int slides = option("--slides", 100);
    const int runs = option("--runs", 20);
    QTemporaryDir dir;
    const QString path = writeDeck(dir.filePath("bench.pptx"), slides);
    std::printf("deck: %d slides, %lld bytes\n", slides, QFileInfo(path).size());
    QList<double> ms;
    PptxDeck deck;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // Each run replaces the deck, so the counts printed below come from the last read.
        deck = readPptx(path);
        ms.append(double(t.nsecsElapsed()) / 1e6);
    }
    // After sorting, first and last are min and max; with 20 runs the p50 is element 10.
    std::sort(ms.begin(), ms.end());
    qsizetype elements = 0;
    for (const PptxSlide &s : deck.slides)
        elements += s.elements.size();
    std::printf("readPptx: min %.1f ms, p50 %.1f ms, max %.1f ms over %d runs (%lld slides, %lld elements, %lld "
                "warnings)\n",
                ms.first(), ms.at(ms.size() / 2), ms.last(), runs, qlonglong(deck.slides.size()), qlonglong(elements),
                qlonglong(deck.warnings.size()));
    return 0;
}
