/*
 * Builds the per-slide inheritance chain and answers style questions against it.
 * PptxContextLoader::load follows the slide's relationships to its layout, then the layout's
 * master, then the master's theme. Each part and relationship list is cached per deck, so shared
 * layouts and masters are read once. The helpers below then search the layout and master for a
 * shape's matching placeholder, and gather the lvlNpPr elements for a paragraph level, weakest
 * source first. resolveRunStyle folds those sources, and the shape's own properties, into one run
 * style. A later source overrides an earlier one only for the attributes it sets.
 */
#include "pptx/internal/slide_context.h"

#include "pptx/internal/xml_util.h"

namespace tavix::pptx {

namespace {

// A placeholder with no type attribute counts as "obj", and "ctrTitle" is folded into "title", so
// a centred title on a slide matches a plain title placeholder on its layout.
std::string_view normalizedType(const pugi::xml_node &ph)
{
    const auto type = xml::attr(ph, "type");
    if (!type)
        return "obj";
    if (*type == "ctrTitle")
        return "title";
    return *type;
}

// Collects every sp descendant of the tree that carries nvPr/ph, in document order; the first
// match in this order wins in the lookups below.
std::vector<pugi::xml_node> placeholders(const pugi::xml_node &root)
{
    std::vector<pugi::xml_node> out;
    xml::forEachDescendant(root, "sp", [&](const pugi::xml_node &sp) {
        if (placeholderOf(sp))
            out.push_back(sp);
    });
    return out;
}

// Finds the layout shape a slide placeholder inherits from; a null node means no match or no
// layout.
pugi::xml_node layoutPlaceholder(const pugi::xml_node &layoutRoot, const pugi::xml_node &ph)
{
    if (!layoutRoot || !ph)
        return {};
    const std::vector<pugi::xml_node> all = placeholders(layoutRoot);
    // An idx match takes priority: the first layout placeholder with the same idx string is
    // returned, even if its type differs.
    if (const auto idx = xml::attr(ph, "idx"))
        for (const pugi::xml_node &sp : all)
            if (xml::attr(placeholderOf(sp), "idx") == idx)
                return sp;
    // Without an idx match, the first layout placeholder of the same normalized type is used, so a
    // type-less slide placeholder pairs with a type-less ("obj") layout one.
    const std::string_view wanted = normalizedType(ph);
    for (const pugi::xml_node &sp : all)
        if (normalizedType(placeholderOf(sp)) == wanted)
            return sp;
    return {};
}

// Masters are searched by a coarser key than layouts: title types map to "title", and the four
// header/footer types keep their own name. Any other type, including an absent one, maps to
// "body". For example, a "pic" placeholder resolves to the master's body placeholder.
pugi::xml_node masterPlaceholder(const pugi::xml_node &masterRoot, std::optional<std::string_view> type)
{
    if (!masterRoot)
        return {};
    // Starts at "body" so that a missing type and any type not listed below fall back to the body
    // placeholder.
    std::string_view key = "body";
    if (type == "title" || type == "ctrTitle")
        key = "title";
    else if (type == "dt" || type == "ftr" || type == "sldNum" || type == "hdr")
        key = *type;
    for (const pugi::xml_node &sp : placeholders(masterRoot))
        if (normalizedType(placeholderOf(sp)) == key)
            return sp;
    return {};
}

// Chooses which master txStyles child applies. No placeholder at all gets otherStyle, title types
// get titleStyle, and header/footer types get otherStyle. Every other placeholder, including one
// with no type, gets bodyStyle.
const char *textStyleName(const pugi::xml_node &ph)
{
    if (!ph)
        return "otherStyle";
    const auto type = xml::attr(ph, "type");
    if (type == "title" || type == "ctrTitle")
        return "titleStyle";
    if (type == "dt" || type == "ftr" || type == "sldNum" || type == "hdr")
        return "otherStyle";
    return "bodyStyle";
}

// Levels are clamped to 0..8 and made one-based, so level 2 gives "lvl3pPr" and level 12 gives
// "lvl9pPr".
std::string levelTag(int level)
{
    return "lvl" + std::to_string(std::clamp(level, 0, 8) + 1) + "pPr";
}

// Run properties built up by repeated apply calls; each field stays empty until some source sets
// it, so later sources override only what they specify.
struct Accumulator {
    std::optional<QString> font;
    std::optional<double> size;
    std::optional<bool> bold, italic, underline;
    std::optional<Argb> color;

    // Tri-state parse: "1"/"true" and "0"/"false" set the flag, and a missing or other value keeps
    // what an earlier source gave.
    static std::optional<bool> flag(std::optional<std::string_view> v, std::optional<bool> current)
    {
        if (v == "1" || v == "true")
            return true;
        if (v == "0" || v == "false")
            return false;
        return current;
    }

    // Merges one rPr or defRPr element into the accumulated style; a null element changes nothing.
    void apply(const pugi::xml_node &el, const PptxSlideContext &ctx)
    {
        if (!el)
            return;
        // sz is in hundredths of a point, so sz="1800" gives 18.0; zero, negative or unparsable
        // sizes leave the earlier size in place.
        if (const auto sz = xml::parseInt(xml::attr(el, "sz")); sz && *sz > 0)
            size = double(*sz) / 100.0;
        bold = flag(xml::attr(el, "b"), bold);
        italic = flag(xml::attr(el, "i"), italic);
        // Any u value other than "none" (for example "sng" or "dbl") counts as underlined.
        if (const auto u = xml::attr(el, "u"))
            underline = *u != "none";
        // The typeface goes through the theme resolver, and the font is replaced only when that
        // yields a value.
        if (const pugi::xml_node latin = xml::child(el, "latin"))
            if (auto f = ctx.theme->resolveFont(xml::attrOr(latin, "typeface")))
                font = f;
        // A solidFill whose colour cannot be resolved leaves the inherited colour rather than
        // clearing it.
        if (const pugi::xml_node fill = xml::child(el, "solidFill"))
            if (auto c = resolveColorOrNull(fill, *ctx.theme, ctx.colorMap))
                color = c;
    }
};

} // namespace

// Takes the first element child whatever its name (nvSpPr, nvPicPr and so on), then its nvPr/ph; a
// null node means the shape is not a placeholder.
pugi::xml_node placeholderOf(const pugi::xml_node &shape)
{
    const pugi::xml_node nv = xml::firstElementChild(shape);
    return xml::path(nv, {"nvPr", "ph"});
}

// Reads a part once per loader and caches the result, including a null result, so a broken part is
// not retried for each slide that refers to it.
std::shared_ptr<const PptxXmlPart> PptxContextLoader::part(const QString &path)
{
    if (const auto it = m_parts.constFind(path); it != m_parts.constEnd())
        return *it;
    std::shared_ptr<const PptxXmlPart> p;
    try {
        p = m_package.readXml(path);
    } catch (const PptxDeckTooLargeException &) {
        throw;
    } catch (const PptxFormatException &) {
        p = nullptr; // malformed or oversized: the chain ends here
    }
    // A part the package declines to retain is treated like an unreadable one and cached as null.
    if (p && !m_package.retain(path, p->bytes))
        p = nullptr;
    m_parts.insert(path, p);
    return p;
}

// Returns the target of the first internal relationship whose type ends in "/" plus kind, for
// example ".../slideLayout". It returns an empty string when none matches. Each source part's
// relationship list is fetched once and cached.
QString PptxContextLoader::follow(const QString &from, const char *kind)
{
    auto it = m_relationships.constFind(from);
    if (it == m_relationships.constEnd())
        it = m_relationships.insert(from, m_package.relationships(from));
    const QString suffix = QLatin1Char('/') + QLatin1String(kind);
    for (const PptxRelationship &r : *it)
        if (!r.isExternal && r.type.endsWith(suffix))
            return r.target;
    return {};
}

// Each step of slide → layout → master → theme runs only if the previous part was found and
// readable. A missing link leaves the later roots null and their paths empty. The slide pointer
// must be non-null, since its root is taken unchecked.
PptxSlideContext PptxContextLoader::load(const QString &slidePath, const std::shared_ptr<const PptxXmlPart> &slide)
{
    PptxSlideContext ctx;
    ctx.slideRoot = slide->root();
    ctx.slidePath = slidePath;
    ctx.presentationDefaults = m_defaults;
    ctx.keepAlive.push_back(slide);
    const QString layoutPath = follow(slidePath, "slideLayout");
    const auto layout = layoutPath.isEmpty() ? nullptr : part(layoutPath);
    std::shared_ptr<const PptxTheme> theme;
    if (layout) {
        ctx.layoutRoot = layout->root();
        ctx.layoutPath = layoutPath;
        ctx.keepAlive.push_back(layout);
        const QString masterPath = follow(layoutPath, "slideMaster");
        const auto master = masterPath.isEmpty() ? nullptr : part(masterPath);
        if (master) {
            ctx.masterRoot = master->root();
            ctx.masterPath = masterPath;
            ctx.keepAlive.push_back(master);
            const QString themePath = follow(masterPath, "theme");
            if (!themePath.isEmpty()) {
                // Themes are parsed once per theme path and shared by every slide whose master
                // points at it.
                if (const auto it = m_themes.constFind(themePath); it != m_themes.constEnd()) {
                    theme = *it;
                } else if (const auto themePart = part(themePath)) {
                    theme = std::make_shared<const PptxTheme>(PptxTheme::parse(themePart->root()));
                    m_themes.insert(themePath, theme);
                }
                // The theme's XML part is pinned together with the parsed theme; it is looked up
                // in m_parts, where part() stored it.
                if (theme)
                    ctx.keepAlive.push_back(m_parts.value(themePath));
            }
        }
    }
    // Without a master theme, every slide shares one lazily built default theme.
    if (!theme) {
        static const auto fallback = std::make_shared<const PptxTheme>(PptxTheme::defaultTheme());
        theme = fallback;
    }
    ctx.theme = theme;
    // The colour map is the master's, then overridden by the layout, then by the slide. With no
    // master, readColorMap gets a null node.
    ctx.colorMap =
        applyColorMapOverride(applyColorMapOverride(readColorMap(ctx.masterRoot), ctx.layoutRoot), ctx.slideRoot);
    return ctx;
}

// The master lookup uses the layout placeholder's type when one was found, and otherwise the slide
// placeholder's own type.
std::vector<pugi::xml_node> inheritedPlaceholderShapes(const PptxSlideContext &ctx, const pugi::xml_node &ph)
{
    std::vector<pugi::xml_node> out;
    const pugi::xml_node layout = layoutPlaceholder(ctx.layoutRoot, ph);
    if (layout)
        out.push_back(layout);
    const auto type = layout ? xml::attr(placeholderOf(layout), "type") : xml::attr(ph, "type");
    if (const pugi::xml_node master = masterPlaceholder(ctx.masterRoot, type))
        out.push_back(master);
    return out;
}

// Source order is weakest first. It runs presentation defaults, the master txStyles block, the
// master placeholder's lstStyle, the layout placeholder's lstStyle, then the shape's lstStyle.
// Callers that scan from the back therefore see the strongest source first.
std::vector<pugi::xml_node> levelPropertySources(const PptxSlideContext &ctx, int level, const pugi::xml_node &ph,
                                                 const pugi::xml_node &shapeListStyle)
{
    std::vector<pugi::xml_node> sources;
    if (ctx.presentationDefaults)
        sources.push_back(ctx.presentationDefaults);
    if (ctx.masterRoot)
        if (pugi::xml_node styles = xml::path(ctx.masterRoot, {"txStyles", textStyleName(ph)}))
            sources.push_back(styles);
    if (ph) {
        if (pugi::xml_node master = masterPlaceholder(ctx.masterRoot, xml::attr(ph, "type")))
            if (pugi::xml_node ls = xml::path(master, {"txBody", "lstStyle"}))
                sources.push_back(ls);
        if (pugi::xml_node layout = layoutPlaceholder(ctx.layoutRoot, ph))
            if (pugi::xml_node ls = xml::path(layout, {"txBody", "lstStyle"}))
                sources.push_back(ls);
    }
    if (shapeListStyle)
        sources.push_back(shapeListStyle);
    const std::string tag = levelTag(level);
    std::vector<pugi::xml_node> out;
    // A source may hold several elements with the level tag; all of them are returned, in document
    // order.
    for (const pugi::xml_node &s : sources)
        for (const pugi::xml_node &c : xml::children(s, tag))
            out.push_back(c);
    return out;
}

// Applies defRPr from each level source, weakest first. It then applies the style colour, the
// shape's own list style, the paragraph's defRPr and finally the run's rPr. Booleans not set
// anywhere default to false, while font, size and colour stay empty.
PptxRunStyle resolveRunStyle(const PptxSlideContext &ctx, std::optional<Argb> styleColor, int level,
                             const pugi::xml_node &pPr, const pugi::xml_node &ph, const pugi::xml_node &rPr,
                             const pugi::xml_node &shapeListStyle)
{
    Accumulator acc;
    // shapeListStyle is left out here so that it can be applied after styleColor below.
    for (const pugi::xml_node &src : levelPropertySources(ctx, level, ph))
        acc.apply(xml::child(src, "defRPr"), ctx);
    // The shape style's fontRef colour overrides every inherited colour, but the list style,
    // paragraph or run set below can still replace it.
    if (styleColor)
        acc.color = styleColor;
    if (shapeListStyle)
        acc.apply(xml::path(shapeListStyle, {levelTag(level), "defRPr"}), ctx);
    if (pPr)
        acc.apply(xml::child(pPr, "defRPr"), ctx);
    acc.apply(rPr, ctx);
    PptxRunStyle style;
    style.fontFamily = acc.font;
    style.sizePt = acc.size;
    style.bold = acc.bold.value_or(false);
    style.italic = acc.italic.value_or(false);
    style.underline = acc.underline.value_or(false);
    style.color = acc.color;
    return style;
}

} // namespace tavix::pptx
