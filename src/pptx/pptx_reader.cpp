/*
 * Turns an opened package into a PptxDeck. It reads presentation.xml for the slide size and the
 * ordered slide list, resolves each slide through the presentation's relationships, and for each
 * visible slide loads its context, then takes the title, notes, elements and background from that
 * context and the slide XML. One PptxContextLoader, one PptxSlideReader and one set passed to
 * every resolveBackground call serve all slides. Warnings collect in the deck in slide order, and
 * the package's own warnings go last.
 */
#include "pptx/pptx_reader.h"

#include "pptx/internal/background.h"
#include "pptx/internal/slide_reader.h"
#include "pptx/internal/xml_util.h"

#include <QRegularExpression>

namespace tavix::pptx {

namespace {

// The operator sentence used when the package has no readable presentation.xml.
const QString kNotPptx = QStringLiteral("Open it in PowerPoint or Keynote and save as .pptx, or export a PDF.");

// Nothing when the shape has no nvSpPr/nvPr/ph path; a ph without a type attribute counts as
// "body".
std::optional<std::string_view> placeholderType(const pugi::xml_node &sp)
{
    const pugi::xml_node ph = xml::path(sp, {"nvSpPr", "nvPr", "ph"});
    if (!ph)
        return std::nullopt;
    return xml::attrOr(ph, "type", "body");
}

// Paragraphs become lines joined by newlines, and a br inside a paragraph adds one more: a first
// paragraph holding one break, then a second paragraph, gives three lines. Only the t children of
// r and fld contribute text; any other child is skipped.
QString plainText(const pugi::xml_node &sp)
{
    const pugi::xml_node body = xml::child(sp, "txBody");
    if (!body)
        return {};
    QStringList lines;
    for (const pugi::xml_node &p : xml::children(body, "p")) {
        std::string line;
        for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
            if (xml::is(c, "r") || xml::is(c, "fld")) {
                for (const pugi::xml_node &t : xml::children(c, "t"))
                    xml::appendText(t, line);
            } else if (xml::is(c, "br")) {
                line += '\n';
            }
        }
        lines.append(QString::fromStdString(line));
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> title(const pugi::xml_node &slideRoot)
{
    pugi::xml_node found;
    // Every shape is visited, but only the first title or ctrTitle placeholder in document order
    // is kept.
    xml::forEachDescendant(slideRoot, "sp", [&](const pugi::xml_node &sp) {
        const auto type = placeholderType(sp);
        if (!found && (type == "title" || type == "ctrTitle"))
            found = sp;
    });
    if (!found)
        return std::nullopt;
    // A line break and the whitespace around it become one space, so "Annual\n  Report" gives
    // "Annual Report"; a title left empty counts as none.
    static const QRegularExpression kBreak(QStringLiteral("\\s*\\n\\s*"));
    const QString text = plainText(found).replace(kBreak, QStringLiteral(" ")).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Only the first internal notesSlide relationship whose part holds a body placeholder gives notes.
// If a notes part cannot be read, the result is empty and later relationships are not tried.
QString notes(PptxPackage &package, const QString &slidePath)
{
    for (const PptxRelationship &r : package.relationships(slidePath)) {
        if (r.isExternal || !r.type.endsWith(QLatin1String("/notesSlide")))
            continue;
        const auto part = package.readXml(r.target);
        if (!part)
            return {};
        pugi::xml_node body;
        xml::forEachDescendant(part->root(), "sp", [&](const pugi::xml_node &sp) {
            if (!body && placeholderType(sp) == "body")
                body = sp;
        });
        if (body)
            return plainText(body);
    }
    return {};
}

PptxDeck readDeck(PptxPackage &package)
{
    const auto presentation = package.readXml(QStringLiteral("ppt/presentation.xml"));
    if (!presentation)
        throw PptxFormatException(kNotPptx);
    const pugi::xml_node root = presentation->root();

    PptxDeck deck;
    const pugi::xml_node sldSz = xml::child(root, "sldSz");
    double cx = xml::parseDouble(xml::attr(sldSz, "cx")).value_or(0);
    double cy = xml::parseDouble(xml::attr(sldSz, "cy")).value_or(0);
    // A missing, unparsable, zero or negative size falls back to 12,192,000 × 6,858,000 EMU, a
    // 16:9 slide.
    if (cx <= 0 || cy <= 0) {
        cx = 12'192'000;
        cy = 6'858'000;
    }
    deck.widthEmu = cx;
    deck.heightEmu = cy;

    std::vector<pugi::xml_node> refs;
    for (const pugi::xml_node &list : xml::children(root, "sldIdLst"))
        for (const pugi::xml_node &id : xml::children(list, "sldId")) {
            refs.push_back(id);
            // Every sldId in every list counts, including ones skipped later; the throw comes only
            // once the count passes maxSlides, so exactly maxSlides is accepted.
            if (int(refs.size()) > package.limits().maxSlides)
                throw PptxFormatException(QStringLiteral("This PowerPoint has more than ") +
                                          QString::number(package.limits().maxSlides) +
                                          QStringLiteral(" slides, which is too many to import. Split it up or "
                                                         "export a PDF."));
        }

    QHash<QString, PptxRelationship> relationships;
    // External targets are dropped, and of two entries with the same id the first is kept.
    for (const PptxRelationship &r : package.relationships(QStringLiteral("ppt/presentation.xml")))
        if (!r.isExternal && !relationships.contains(r.id))
            relationships.insert(r.id, r);

    PptxContextLoader loader(package, xml::child(root, "defaultTextStyle"));
    PptxSlideReader reader(package, cx, cy);
    QSet<QString> warnedBackgrounds;

    for (std::size_t i = 0; i < refs.size(); ++i) {
        // The 1-based position in the slide list, so skipped and hidden slides still use up a
        // number.
        const int number = int(i) + 1;
        const auto id = xml::relationshipAttr(refs[i], "id");
        if (!id)
            continue;
        const auto rel = relationships.constFind(xml::qstr(*id));
        // A missing id, an unknown id or a relationship that is not a slide is skipped without a
        // warning.
        if (rel == relationships.constEnd() || !rel->type.endsWith(QLatin1String("/slide")))
            continue;
        const auto slidePart = package.readXml(rel->target);
        if (!slidePart)
            continue;
        const pugi::xml_node slideRoot = slidePart->root();
        const QString show = xml::qstr(xml::attrOr(slideRoot, "show")).toLower();
        // Hidden when show is "0" or "false" in any letter case; only a hiddenSlide warning is
        // recorded.
        if (show == QLatin1String("0") || show == QLatin1String("false")) {
            deck.warnings.append({PptxWarningKind::hiddenSlide, QStringLiteral("Slide ") + QString::number(number)});
            continue;
        }
        const PptxSlideContext ctx = loader.load(rel->target, slidePart);
        PptxSlide slide;
        slide.number = number;
        slide.title = title(slideRoot);
        slide.notes = notes(package, rel->target);
        slide.elements = reader.read(ctx, number, deck.warnings);
        slide.background = resolveBackground(package, ctx, warnedBackgrounds, number, deck.warnings);
        deck.slides.append(std::move(slide));
    }
    // Package warnings, such as oversized parts, follow those of every slide.
    deck.warnings.append(package.warnings());
    return deck;
}

} // namespace

PptxDeck readPptx(const QString &path, const PptxLimits &limits)
{
    const std::unique_ptr<PptxPackage> package = PptxPackage::open(path, limits);
    // The package closes itself when it goes, on success and on failure alike.
    return readDeck(*package);
}

} // namespace tavix::pptx
