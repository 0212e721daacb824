/*
 * Finds a slide's background by checking the slide, then its layout, then its master, each for a
 * cSld/bg element. The first level whose bg gives a result decides: found returns a colour or a
 * picture, empty returns no background, and none moves on to the next level. fromBg reads a bgPr
 * fill directly or resolves a bgRef through the theme's background fill styles, and fromFill
 * reduces each fill kind to one colour or an image part. Warnings are gathered per level and then
 * passed on, those of layouts and masters only once per key in warnedParts.
 */
#include "pptx/internal/background.h"

#include "pptx/internal/xml_util.h"

namespace tavix::pptx {

namespace {

// Inside the search, an explicit "no background" that stops it.
struct Level {
    pugi::xml_node root;
    QString path;
    QString label;
};

// empty is an explicit "no background" that ends the search; none means this level gave nothing
// usable, so the next level is tried.
enum class Outcome { none, empty, found };

struct Result {
    Outcome outcome = Outcome::none;
    PptxBackground background;
};

Result colourResult(std::optional<Argb> c)
{
    if (!c)
        return {};
    return {Outcome::found, PptxBackground{c, std::nullopt, std::nullopt}};
}

// phClr is the colour that placeholder colours in the fill resolve to; it is set only for theme
// style fills reached through bgRef.
Result fromFill(PptxPackage &package, const PptxSlideContext &ctx, const Level &level, const pugi::xml_node &fill,
                std::optional<Argb> phClr, QList<PptxWarning> &local)
{
    const std::string_view kind = xml::localName(fill.name());
    const auto colour = [&](const pugi::xml_node &el) {
        return resolveColorOrNull(el, *ctx.theme, ctx.colorMap, phClr);
    };
    if (kind == "noFill")
        return {Outcome::empty, {}};
    if (kind == "solidFill")
        return colourResult(colour(fill));
    if (kind == "gradFill" || kind == "pattFill") {
        const bool gradient = kind == "gradFill";
        // A gradient uses its lowest-position stop and a pattern its foreground colour; if that
        // colour does not resolve, the level gives none and no warning is added.
        const auto c = colour(gradient ? firstGradientStop(fill) : xml::child(fill, "fgClr"));
        if (!c)
            return {};
        local.append(
            {PptxWarningKind::simplified, level.label + QStringLiteral(" background ") +
                                              (gradient ? QStringLiteral("gradient") : QStringLiteral("pattern"))});
        return colourResult(c);
    }
    if (kind == "blipFill") {
        // Without a part path there are no relationships to look up, so this level gives none.
        if (level.path.isEmpty())
            return {};
        const auto id = xml::relationshipAttr(xml::child(fill, "blip"), "embed");
        QString target;
        if (id)
            for (const PptxRelationship &r : package.relationships(level.path))
                if (!r.isExternal && r.id == xml::qstr(*id)) {
                    target = r.target;
                    break;
                }
        // A missing, unresolved or unsupported picture ends the search with no background instead
        // of falling back to a lower level.
        if (target.isEmpty() || !package.has(target) || !isSupportedPicture(target)) {
            local.append({PptxWarningKind::unreadablePicture, level.label + QStringLiteral(" background")});
            return {Outcome::empty, {}};
        }
        return {Outcome::found, PptxBackground{std::nullopt, target, package.crc32Of(target)}};
    }
    return {};
}

Result fromBg(PptxPackage &package, const PptxSlideContext &ctx, const Level &level, const pugi::xml_node &bg,
              QList<PptxWarning> &local)
{
    if (const pugi::xml_node bgPr = xml::child(bg, "bgPr")) {
        for (pugi::xml_node c = bgPr.first_child(); c; c = c.next_sibling()) {
            const std::string_view l = xml::localName(c.name());
            if (c.type() == pugi::node_element &&
                (l == "solidFill" || l == "gradFill" || l == "blipFill" || l == "pattFill" || l == "noFill"))
                return fromFill(package, ctx, level, c, std::nullopt, local);
        }
        return {};
    }
    if (const pugi::xml_node ref = xml::child(bg, "bgRef")) {
        // A missing or unparsable idx counts as 0, which means no background.
        const long long idx = xml::parseInt(xml::attr(ref, "idx")).value_or(0);
        if (idx == 0)
            return {Outcome::empty, {}};
        const std::optional<Argb> refColour = resolveColorOrNull(ref, *ctx.theme, ctx.colorMap);
        const auto &styles = ctx.theme->backgroundFillStyles;
        // Indices from 1001 select backgroundFillStyles in order, so 1001 is styles[0] and 1002 is
        // styles[1]. Other values, or a style that gives none, fall back to the colour on bgRef
        // itself.
        if (idx >= 1001 && idx - 1001 < (long long)styles.size()) {
            const Result r = fromFill(package, ctx, level, styles[std::size_t(idx - 1001)], refColour, local);
            if (r.outcome != Outcome::none)
                return r;
        }
        return colourResult(refColour);
    }
    return {};
}

} // namespace

// A missing pos counts as 0, and the strict comparison keeps the earlier stop on ties; with no gs
// at all the result is a null node.
pugi::xml_node firstGradientStop(const pugi::xml_node &gradFill)
{
    pugi::xml_node best;
    long long bestPos = 0;
    xml::forEachDescendant(gradFill, "gs", [&](const pugi::xml_node &gs) {
        const long long pos = xml::parseInt(xml::attr(gs, "pos")).value_or(0);
        if (!best || pos < bestPos) {
            best = gs;
            bestPos = pos;
        }
    });
    return best;
}

std::optional<PptxBackground> resolveBackground(PptxPackage &package, const PptxSlideContext &ctx,
                                                QSet<QString> &warnedParts, int slideNumber,
                                                QList<PptxWarning> &warnings)
{
    const Level levels[] = {
        {ctx.slideRoot, ctx.slidePath, QStringLiteral("Slide ") + QString::number(slideNumber)},
        {ctx.layoutRoot, ctx.layoutPath, QStringLiteral("Slide layout")},
        {ctx.masterRoot, ctx.masterPath, QStringLiteral("Slide master")},
    };
    for (int i = 0; i < 3; ++i) {
        const Level &level = levels[i];
        if (!level.root)
            continue;
        const pugi::xml_node bg = xml::path(level.root, {"cSld", "bg"});
        if (!bg)
            continue;
        QList<PptxWarning> local;
        const Result r = fromBg(package, ctx, level, bg, local);
        // Slide-level warnings are always reported; a layout or master shared by many slides is
        // reported only the first time, keyed by its part path or, when it has none, by its label.
        if (i == 0) {
            warnings.append(local);
        } else {
            const QString key = level.path.isEmpty() ? level.label : level.path;
            if (!warnedParts.contains(key)) {
                warnedParts.insert(key);
                warnings.append(local);
            }
        }
        if (r.outcome == Outcome::empty)
            return std::nullopt;
        if (r.outcome == Outcome::found)
            return r.background;
    }
    return std::nullopt;
}

} // namespace tavix::pptx
