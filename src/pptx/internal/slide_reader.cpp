/*
 * Turns one slide, layout or master tree into renderable elements: native shapes, drawn paths,
 * pictures and text boxes. It also records warnings for what is dropped or simplified.
 * PptxSlideReader::read stacks master elements, then layout elements, then slide elements, subject
 * to showMasterSp. Master and layout results are cached per part path and colour map. A Walker
 * visits one spTree and carries each group's coordinate transform down. Each shape goes to
 * geometry (native, preset or custom), then fill and stroke, then either a PptxShape or a
 * PptxDrawing, then its text. Drawings with arrowheads go through LineEnds, which also widens the
 * margin around the path.
 */
#include "pptx/internal/slide_reader.h"

#include "pptx/internal/background.h"
#include "pptx/internal/custom_geometry.h"
#include "pptx/internal/xml_util.h"

#include <cmath>
#include <map>

namespace tavix::pptx {

namespace {

// Maps child coordinates to slide EMU as value × scale + offset; the identity default serves the
// top-level spTree.
struct Xform {
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
};

struct Frame {
    double x = 0, y = 0, cx = 0, cy = 0;
    double rotation = 0;
    bool flipH = false, flipV = false;

    bool flipped() const { return flipH || flipV; }

    // Returns nothing unless off and ext both exist with numeric x, y, cx and cy.
    static std::optional<Frame> parse(const pugi::xml_node &xfrm)
    {
        const pugi::xml_node off = xml::child(xfrm, "off");
        const pugi::xml_node ext = xml::child(xfrm, "ext");
        if (!off || !ext)
            return std::nullopt;
        const auto x = xml::parseDouble(xml::attr(off, "x"));
        const auto y = xml::parseDouble(xml::attr(off, "y"));
        const auto cx = xml::parseDouble(xml::attr(ext, "cx"));
        const auto cy = xml::parseDouble(xml::attr(ext, "cy"));
        if (!x || !y || !cx || !cy)
            return std::nullopt;
        Frame f{*x, *y, *cx, *cy};
        // rot is in 60000ths of a degree and is normalized to [0, 360). For example,
        // rot="-5400000" gives -90, which becomes 270.
        double rot = std::fmod(xml::parseDouble(xml::attr(xfrm, "rot")).value_or(0) / 60000.0, 360.0);
        if (rot < 0)
            rot += 360.0;
        // Adding 360 to a tiny negative remainder can round to exactly 360, which is folded back
        // to 0.
        f.rotation = rot >= 360.0 ? 0.0 : rot;
        f.flipH = xml::isTrue(xml::attr(xfrm, "flipH"));
        f.flipV = xml::isTrue(xml::attr(xfrm, "flipV"));
        return f;
    }
};

// Classifies a shape outline. None draws no outline, Native maps to a PptxShapeKind, Drawn has a
// GeomDef to evaluate, and Broken could not be parsed or looked up. For custom geometry, def
// points into owned; for presets, it points to the preset table entry.
struct Geometry {
    enum Type { None, Native, Drawn, Broken };
    Type type = None;
    PptxShapeKind native = PptxShapeKind::rectangle;
    QString name;
    std::shared_ptr<const GeomDef> owned;
    const GeomDef *def = nullptr;
    AdjustValues adjust;
};

// Only these five local names count as fill elements, and namespace prefixes are ignored through
// localName.
bool isFillElement(const pugi::xml_node &n)
{
    const std::string_view l = xml::localName(n.name());
    return n.type() == pugi::node_element &&
           (l == "solidFill" || l == "gradFill" || l == "pattFill" || l == "blipFill" || l == "noFill");
}

// Returns the first fill-type child, so noFill placed before a solidFill wins and means no fill.
pugi::xml_node firstFill(const pugi::xml_node &parent)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (isFillElement(c))
            return c;
    return {};
}

// Only an explicit "0" or "false" hides the master shapes; a missing attribute or null root keeps
// them.
bool hidesMaster(const pugi::xml_node &root)
{
    const auto v = root ? xml::attr(root, "showMasterSp") : std::nullopt;
    return v == "0" || v == "false";
}

// Reads cNvPr under the element's first element child (nvSpPr, nvPicPr, nvGrpSpPr and so on).
bool isHidden(const pugi::xml_node &el)
{
    return xml::isTrue(xml::attr(xml::child(xml::firstElementChild(el), "cNvPr"), "hidden"));
}

// Splits a formula into its whitespace-separated tokens.
std::vector<std::string_view> tokens(std::string_view s)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i > start)
            out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Keeps only adjust guides whose formula is exactly two tokens, "val" and a number. For example,
// fmla="val 25000" yields 25000, and any other formula form is skipped.
AdjustValues adjustValues(const pugi::xml_node &prstGeom)
{
    AdjustValues out;
    for (const pugi::xml_node &gd : xml::children(xml::child(prstGeom, "avLst"), "gd")) {
        const auto name = xml::attr(gd, "name");
        if (!name)
            continue;
        const auto t = tokens(xml::attrOr(gd, "fmla"));
        if (t.size() != 2 || t[0] != "val")
            continue;
        if (const auto v = xml::parseDouble(t[1]))
            out[std::string(*name)] = *v;
    }
    return out;
}

// "val" followed by blanks and an integer anywhere in the formula.
std::optional<long long> valInteger(std::string_view f)
{
    for (std::size_t at = f.find("val"); at != std::string_view::npos; at = f.find("val", at + 1)) {
        std::size_t i = at + 3;
        const std::size_t blanks = i;
        while (i < f.size() && std::isspace(static_cast<unsigned char>(f[i])))
            ++i;
        if (i == blanks)
            continue;
        const std::size_t start = i;
        if (i < f.size() && f[i] == '-')
            ++i;
        const std::size_t digits = i;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])))
            ++i;
        if (i == digits)
            continue;
        if (const auto v = xml::parseInt(f.substr(start, i - start)))
            return v;
    }
    return std::nullopt;
}

// The adj guide is a fraction in 100000ths of the shorter side, clamped to 0..0.5. For example,
// "val 25000" gives 0.25. Without an adj guide the result is 0.16667.
double cornerRadius(const pugi::xml_node &prstGeom)
{
    for (const pugi::xml_node &gd : xml::children(xml::child(prstGeom, "avLst"), "gd")) {
        if (xml::attrOr(gd, "name") != "adj")
            continue;
        if (const auto v = valInteger(xml::attrOr(gd, "fmla")))
            return std::clamp(double(*v) / 100000.0, 0.0, 0.5);
    }
    return 0.16667;
}

// Bijective base-26 letters: 1 → "a", 26 → "z", 27 → "aa", 28 → "ab"; zero or negative numbers
// give an empty string.
QString alphaLabel(int n)
{
    QString s;
    while (n > 0) {
        --n;
        s.prepend(QChar(u'a' + n % 26));
        n /= 26;
    }
    return s;
}

// Greedy subtraction over the table, for example 1994 → "MCMXCIV"; numbers of zero or below give
// an empty string.
QString romanLabel(int n)
{
    static const std::pair<int, const char *> kPairs[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                          {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                                          {5, "V"},    {4, "IV"},   {1, "I"}};
    QString s;
    if (n <= 0)
        return s;
    for (const auto &[value, letters] : kPairs)
        while (n >= value) {
            s += QLatin1String(letters);
            n -= value;
        }
    return s;
}

// 12700 EMU make one point, used to convert line widths both ways.
constexpr double kEmuPerPoint = 12700.0;

struct Point {
    double x, y;
};

// Points of one operation in order (controls, then end).
void opPoints(const PathOp &op, std::vector<Point> &out)
{
    for (int i = 0; i < op.pointCount(); ++i)
        out.push_back({op.v[2 * i], op.v[2 * i + 1]});
}

// Returns a copy with every point, control points included, passed through f.
ResolvedPath mapPath(const ResolvedPath &p, const std::function<Point(Point)> &f)
{
    ResolvedPath out = p;
    for (PathOp &op : out.ops)
        for (int i = 0; i < op.pointCount(); ++i) {
            const Point q = f({op.v[2 * i], op.v[2 * i + 1]});
            op.v[2 * i] = q.x;
            op.v[2 * i + 1] = q.y;
        }
    return out;
}

// Multiplies the stroke width to size an arrowhead: "sm" ×2, "lg" ×5, and anything else, including
// missing, ×3.
double sizeFactor(std::optional<std::string_view> v)
{
    if (v == "sm")
        return 2;
    if (v == "lg")
        return 5;
    return 3;
}

// Any value other than "sm" or "lg" is reported as "med".
QString sizeKey(std::optional<std::string_view> v)
{
    if (v == "sm" || v == "lg")
        return xml::qstr(*v);
    return QStringLiteral("med");
}

// Builds head and tail marks for a stroked drawing and may shorten the path ends they attach to,
// so callers must take paths back after the add calls. extra records how far any mark can reach
// past the path, for the caller's margin.
class LineEnds {
public:
    LineEnds(std::vector<ResolvedPath> paths, double strokeEmu) : paths(std::move(paths)), m_stroke(strokeEmu) {}

    // Only triangle, stealth, arrow, oval and diamond produce a mark, and only with a positive
    // stroke width. The head uses the first stroked path and the tail the last. The result is
    // nothing when the relevant subpath is too short, is closed, or has no two distinct points.
    std::optional<PptxLineEnd> add(const pugi::xml_node &el, bool head)
    {
        if (!el)
            return std::nullopt;
        const std::string_view type = xml::attrOr(el, "type");
        if (type != "triangle" && type != "stealth" && type != "arrow" && type != "oval" && type != "diamond")
            return std::nullopt;
        if (!(m_stroke > 0))
            return std::nullopt;
        // W is the mark's width across the line and L its length along it. For example, a 1pt
        // stroke (12700 EMU) with medium sizes gives W = L = 38100.
        const double W = sizeFactor(xml::attr(el, "w")) * m_stroke;
        const double L = sizeFactor(xml::attr(el, "len")) * m_stroke;
        int pathIndex = -1;
        for (int i = 0; i < int(paths.size()); ++i)
            if (paths[i].stroke) {
                pathIndex = i;
                if (head)
                    break;
            }
        if (pathIndex < 0)
            return std::nullopt;
        ResolvedPath &path = paths[pathIndex];
        std::vector<std::size_t> moves;
        for (std::size_t i = 0; i < path.ops.size(); ++i)
            if (path.ops[i].type == PathOp::Move)
                moves.push_back(i);
        if (moves.empty())
            return std::nullopt;
        const std::size_t from = head ? moves.front() : moves.back();
        // The head covers the first subpath, up to the second Move or the end. The tail covers the
        // last subpath to the end. At least two operations are needed to give a direction.
        const std::size_t to = head ? (moves.size() > 1 ? moves[1] : path.ops.size()) : path.ops.size();
        if (to - from < 2)
            return std::nullopt;
        std::vector<Point> pts;
        for (std::size_t i = from; i < to; ++i) {
            if (path.ops[i].type == PathOp::Close)
                return std::nullopt;
            opPoints(path.ops[i], pts);
        }
        // Reversing makes pts.front() the subpath's final point for the tail, so the same code
        // below always treats the front as the tip.
        if (!head)
            std::reverse(pts.begin(), pts.end());
        const Point tip = pts.front();
        std::optional<Point> base;
        // The base is the first later point that is not on top of the tip, which guarantees len
        // below is non-zero.
        for (std::size_t i = 1; i < pts.size(); ++i)
            if (std::hypot(pts[i].x - tip.x, pts[i].y - tip.y) > 1e-9) {
                base = pts[i];
                break;
            }
        if (!base)
            return std::nullopt;
        const double len = std::hypot(tip.x - base->x, tip.y - base->y);
        const Point u{(tip.x - base->x) / len, (tip.y - base->y) / len};
        const Point n{-u.y, u.x};
        const auto at = [&](double a, double b) { return Point{tip.x + a * u.x + b * n.x, tip.y + a * u.y + b * n.y}; };
        // The furthest reach from the tip is the corner of an L × W/2 box, so L = W = 38100 gives
        // about 42597. Open arrows add one stroke width for their stroked outline.
        m_extra = std::max(m_extra, std::sqrt(L * L + W * W / 4) + (type == "arrow" ? m_stroke : 0.0));

        // For triangle and stealth heads, the path's end point moves back by L/2 along the line,
        // ending inside the filled mark. This happens only if the next point is further than L/2
        // from the tip. The adjacent control point moves with it, keeping the curve's end
        // direction.
        if ((type == "triangle" || type == "stealth") && pts.size() > 1 &&
            std::hypot(pts[1].x - tip.x, pts[1].y - tip.y) > L / 2) {
            const double dx = -u.x * L / 2, dy = -u.y * L / 2;
            const auto shift = [&](PathOp &op, int point) {
                op.v[2 * point] += dx;
                op.v[2 * point + 1] += dy;
            };
            if (head) {
                shift(path.ops[from], 0);
                if (from + 1 < path.ops.size() &&
                    (path.ops[from + 1].type == PathOp::Quad || path.ops[from + 1].type == PathOp::Cubic))
                    shift(path.ops[from + 1], 0);
            } else {
                PathOp &last = path.ops.back();
                const int count = last.pointCount();
                shift(last, count - 1);
                if (count >= 2)
                    shift(last, count - 2);
            }
        }

        // Arrow marks are stroked open polylines; all other marks are closed filled shapes.
        ResolvedPath mark;
        mark.fill = type != "arrow";
        mark.stroke = type == "arrow";
        mark.fillMode = type == "arrow" ? QStringLiteral("none") : QStringLiteral("norm");
        const auto move = [&](Point p) { mark.ops.push_back({PathOp::Move, {p.x, p.y}}); };
        const auto line = [&](Point p) { mark.ops.push_back({PathOp::Line, {p.x, p.y}}); };
        const auto close = [&] { mark.ops.push_back({PathOp::Close, {}}); };
        if (type == "triangle") {
            move(tip), line(at(-L, W / 2)), line(at(-L, -W / 2)), close();
        } else if (type == "stealth") {
            move(tip), line(at(-L, W / 2)), line(at(-L / 2, 0)), line(at(-L, -W / 2)), close();
        } else if (type == "diamond") {
            move(at(L / 2, 0)), line(at(0, W / 2)), line(at(-L / 2, 0)), line(at(0, -W / 2)), close();
        } else if (type == "arrow") {
            move(at(-L, W / 2)), line(tip), line(at(-L, -W / 2));
        } else { // oval
            // Four cubic quarter arcs approximate an ellipse centred on the tip, with half-axes
            // L/2 along the line and W/2 across it. k is the usual quarter-circle control-point
            // factor.
            const double a = L / 2, b = W / 2, k = 0.5522847498;
            constexpr double kQuarter = 3.14159265358979323846 / 2;
            move(at(a, 0));
            for (int q = 0; q < 4; ++q) {
                const double t0 = q * kQuarter, t1 = t0 + kQuarter;
                const Point c1 = at(a * (std::cos(t0) - k * std::sin(t0)), b * (std::sin(t0) + k * std::cos(t0)));
                const Point c2 = at(a * (std::cos(t1) + k * std::sin(t1)), b * (std::sin(t1) - k * std::cos(t1)));
                const Point e = at(a * std::cos(t1), b * std::sin(t1));
                mark.ops.push_back({PathOp::Cubic, {c1.x, c1.y, c2.x, c2.y, e.x, e.y}});
            }
            close();
        }
        return PptxLineEnd{xml::qstr(type), sizeKey(xml::attr(el, "w")), sizeKey(xml::attr(el, "len")), mark};
    }

    double extra() const { return m_extra; }

    std::vector<ResolvedPath> paths;

private:
    double m_stroke;
    double m_extra = 0;
};

} // namespace

// Builds the autonumber prefix from the scheme name's start and end. For example, "alphaLcParenR"
// with 3 gives "c) ", and "romanUcPeriod" with 4 gives "IV. ". Unknown prefixes use decimal
// numbers, and unknown endings use ". ".
QString numberedPrefix(const QString &scheme, int number)
{
    QString label;
    if (scheme.startsWith(QLatin1String("alphaUc")))
        label = alphaLabel(number).toUpper();
    else if (scheme.startsWith(QLatin1String("alphaLc")))
        label = alphaLabel(number);
    else if (scheme.startsWith(QLatin1String("romanUc")))
        label = romanLabel(number);
    else if (scheme.startsWith(QLatin1String("romanLc")))
        label = romanLabel(number).toLower();
    else
        label = QString::number(number);
    if (scheme.endsWith(QLatin1String("ParenBoth")))
        return QLatin1Char('(') + label + QStringLiteral(") ");
    if (scheme.endsWith(QLatin1String("ParenR")))
        return label + QStringLiteral(") ");
    if (scheme.endsWith(QLatin1String("Plain")))
        return label + QLatin1Char(' ');
    return label + QStringLiteral(". ");
}

// Walks one spTree and appends elements in document order. Warnings go to the list the caller
// passed, tagged with the label. m_isSlide false means a layout or master is being walked, where
// placeholder shapes and pictures are skipped.
class Walker {
public:
    Walker(PptxSlideReader &reader, const PptxSlideContext &ctx, const QString &partPath, const QString &label,
           QList<PptxWarning> &warnings, bool isSlide)
        : m_reader(reader), m_ctx(ctx), m_partPath(partPath), m_label(label), m_warnings(warnings), m_isSlide(isSlide)
    {}

    QList<PptxElementPtr> elements;

    // A root without cSld/spTree yields no elements.
    void walkTree(const pugi::xml_node &root)
    {
        const pugi::xml_node tree = xml::path(root, {"cSld", "spTree"});
        if (tree)
            children(tree, Xform{}, 0);
    }

private:
    // Groups nest; a hostile file could nest them deeply enough to exhaust
    // the stack, so the walk stops descending at a depth no real deck reaches.
    static constexpr int kMaxDepth = 64;

    // Each warning's description starts with the part label, for example "Slide 3 rotated group".
    void warn(PptxWarningKind kind, const QString &description = {})
    {
        m_warnings.append({kind, description.isEmpty() ? m_label : m_label + QLatin1Char(' ') + description});
    }

    std::optional<Argb> color(const pugi::xml_node &el) const
    {
        return resolveColorOrNull(el, *m_ctx.theme, m_ctx.colorMap);
    }

    // Shapes, pictures, groups, graphic frames and connectors are handled. For AlternateContent,
    // the Choice branch is walked when present and otherwise the Fallback branch. All other
    // children are ignored.
    void children(const pugi::xml_node &container, const Xform &xf, int depth)
    {
        if (depth > kMaxDepth)
            return;
        for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            const std::string_view name = xml::localName(c.name());
            if (name == "sp")
                shape(c, xf);
            else if (name == "pic")
                picture(c, xf);
            else if (name == "grpSp")
                group(c, xf, depth);
            else if (name == "graphicFrame")
                graphicFrame(c);
            else if (name == "cxnSp")
                connector(c, xf);
            else if (name == "AlternateContent") {
                pugi::xml_node branch = xml::child(c, "Choice");
                if (!branch)
                    branch = xml::child(c, "Fallback");
                if (branch)
                    children(branch, xf, depth + 1);
            }
        }
    }

    // A group without a parsable xfrm passes its children through with the parent transform.
    // Rotation and flips of a group are not applied to its children, only warned about.
    void group(const pugi::xml_node &el, const Xform &parent, int depth)
    {
        if (isHidden(el))
            return;
        const pugi::xml_node xfrm = xml::path(el, {"grpSpPr", "xfrm"});
        const std::optional<Frame> frame = Frame::parse(xfrm);
        if (!frame) {
            children(el, parent, depth + 1);
            return;
        }
        if (frame->rotation != 0 || frame->flipped())
            warn(PptxWarningKind::simplified, QStringLiteral("rotated group"));
        const pugi::xml_node chOff = xml::child(xfrm, "chOff");
        const pugi::xml_node chExt = xml::child(xfrm, "chExt");
        const double chOffX = xml::parseDouble(xml::attr(chOff, "x")).value_or(0);
        const double chOffY = xml::parseDouble(xml::attr(chOff, "y")).value_or(0);
        const double chExtCx = xml::parseDouble(xml::attr(chExt, "cx")).value_or(0);
        const double chExtCy = xml::parseDouble(xml::attr(chExt, "cy")).value_or(0);
        // The scale maps the child extent onto the group extent. For example, frame cx=2000 over
        // chExt cx=1000 gives sx=2. A zero or missing child extent keeps scale 1.
        const double sx = chExtCx == 0 ? 1 : frame->cx / chExtCx;
        const double sy = chExtCy == 0 ? 1 : frame->cy / chExtCy;
        Xform xf;
        xf.scaleX = parent.scaleX * sx;
        xf.scaleY = parent.scaleY * sy;
        // The child origin chOff lands on the group's off. With frame x=1000, chOff x=0 and sx=2,
        // a child at x=500 lands at 1000 + 500 × 2 = 2000 before the parent transform is applied.
        xf.offsetX = parent.scaleX * (frame->x - chOffX * sx) + parent.offsetX;
        xf.offsetY = parent.scaleY * (frame->y - chOffY * sy) + parent.offsetY;
        children(el, xf, depth + 1);
    }

    // Converts a frame to fractions of the slide size: EMU after the transform, divided by the
    // slide width or height.
    PptxRect rect(const Frame &f, const Xform &xf) const
    {
        return {(f.x * xf.scaleX + xf.offsetX) / m_reader.m_slideWidth,
                (f.y * xf.scaleY + xf.offsetY) / m_reader.m_slideHeight, f.cx * xf.scaleX / m_reader.m_slideWidth,
                f.cy * xf.scaleY / m_reader.m_slideHeight};
    }

    // A shape's own xfrm wins. A placeholder without one takes the first parsable xfrm from its
    // layout placeholder, then its master placeholder.
    std::optional<Frame> frameOf(const pugi::xml_node &spPr, const pugi::xml_node &ph) const
    {
        const std::optional<Frame> own = Frame::parse(xml::child(spPr, "xfrm"));
        if (own || !ph)
            return own;
        for (const pugi::xml_node &inherited : inheritedPlaceholderShapes(m_ctx, ph))
            if (auto f = Frame::parse(xml::path(inherited, {"spPr", "xfrm"})))
                return f;
        return std::nullopt;
    }

    // Graphic frames yield only a warning, chosen by their graphicData uri: "diagram" first, then
    // "chart", then a uri ending in "/table". Anything else counts as an embedded object.
    void graphicFrame(const pugi::xml_node &el)
    {
        if (isHidden(el))
            return;
        const std::string_view uri = xml::attrOr(xml::path(el, {"graphic", "graphicData"}), "uri");
        if (uri.find("diagram") != std::string_view::npos)
            warn(PptxWarningKind::smartArt);
        else if (uri.find("chart") != std::string_view::npos)
            warn(PptxWarningKind::chart);
        else if (uri.size() >= 6 && uri.substr(uri.size() - 6) == "/table")
            warn(PptxWarningKind::table);
        else
            warn(PptxWarningKind::embeddedObject);
    }

    // forced replaces the shape's name and disables the native rect/roundRect/ellipse path, so
    // connectors always become drawings. A custGeom with no paths gives None. A placeholder with
    // no preset gives a Native rectangle.
    Geometry geometry(const pugi::xml_node &spPr, bool isPlaceholder, const QString &forced = {}) const
    {
        Geometry g;
        if (const pugi::xml_node cust = xml::child(spPr, "custGeom")) {
            const QString name = forced.isEmpty() ? QStringLiteral("freeform") : forced;
            try {
                std::optional<GeomDef> def = parseCustGeom(cust);
                if (!def)
                    return g;
                g.type = Geometry::Drawn;
                g.name = name;
                g.owned = std::make_shared<const GeomDef>(std::move(*def));
                g.def = g.owned.get();
            } catch (const GeometryException &) {
                g.type = Geometry::Broken;
                g.name = name;
            }
            return g;
        }
        const pugi::xml_node prstGeom = xml::child(spPr, "prstGeom");
        const auto prst = xml::attr(prstGeom, "prst");
        if (!prst) {
            if (isPlaceholder)
                g.type = Geometry::Native;
            return g;
        }
        if (forced.isEmpty()) {
            if (*prst == "rect" || *prst == "roundRect" || *prst == "ellipse") {
                g.type = Geometry::Native;
                g.native = *prst == "rect"        ? PptxShapeKind::rectangle
                           : *prst == "roundRect" ? PptxShapeKind::roundedRectangle
                                                  : PptxShapeKind::ellipse;
                return g;
            }
        }
        g.name = forced.isEmpty() ? xml::qstr(*prst) : forced;
        g.def = presetGeometry(*prst);
        if (!g.def) {
            g.type = Geometry::Broken;
            return g;
        }
        g.type = Geometry::Drawn;
        g.adjust = adjustValues(prstGeom);
        return g;
    }

    // Returns the first fill's colour. With no fill element, the style's fillRef colour is used
    // unless its idx is 0 or missing. Gradients and patterns keep only one colour and warn, but
    // only when that colour resolves.
    std::optional<Argb> fill(const pugi::xml_node &spPr, const pugi::xml_node &style)
    {
        const pugi::xml_node f = firstFill(spPr);
        if (!f) {
            const pugi::xml_node ref = xml::child(style, "fillRef");
            if (!ref || xml::parseInt(xml::attr(ref, "idx")).value_or(0) == 0)
                return std::nullopt;
            return color(ref);
        }
        const std::string_view kind = xml::localName(f.name());
        if (kind == "solidFill")
            return color(f);
        if (kind == "gradFill") {
            const auto c = color(firstGradientStop(f));
            if (c)
                warn(PptxWarningKind::simplified, QStringLiteral("shape gradient"));
            return c;
        }
        if (kind == "pattFill") {
            const auto c = color(xml::child(f, "fgClr"));
            if (c)
                warn(PptxWarningKind::simplified, QStringLiteral("shape pattern"));
            return c;
        }
        // A picture fill and noFill both give no fill colour; only the picture fill warns.
        if (kind == "blipFill")
            warn(PptxWarningKind::simplified, QStringLiteral("shape picture fill"));
        return std::nullopt;
    }

    // Width comes from ln w in EMU, so w="25400" gives 2pt. With no ln fill, a style lnRef with
    // idx above 0 supplies the colour. Idx 1, 2 and 3+ then give a default width of 0.75, 1.5 and
    // 2.25pt. A noFill or pattern line has no colour, and the width falls back to 0.75.
    std::pair<std::optional<Argb>, double> stroke(const pugi::xml_node &spPr, const pugi::xml_node &style) const
    {
        const pugi::xml_node ln = xml::child(spPr, "ln");
        std::optional<double> width;
        if (const auto w = xml::parseInt(xml::attr(ln, "w")))
            width = double(*w) / kEmuPerPoint;
        std::optional<Argb> c;
        if (const pugi::xml_node f = firstFill(ln)) {
            const std::string_view kind = xml::localName(f.name());
            if (kind == "solidFill")
                c = color(f);
            else if (kind == "gradFill")
                c = color(firstGradientStop(f));
        } else if (const pugi::xml_node ref = xml::child(style, "lnRef")) {
            const long long idx = xml::parseInt(xml::attr(ref, "idx")).value_or(0);
            if (idx > 0) {
                c = color(ref);
                if (!width)
                    width = 0.75 * double(std::min<long long>(idx, 3));
            }
        }
        return {c, width.value_or(0.75)};
    }

    void shape(const pugi::xml_node &el, const Xform &xf)
    {
        if (isHidden(el))
            return;
        // On layouts and masters, placeholder shapes are skipped entirely, text included.
        const pugi::xml_node ph = placeholderOf(el);
        if (ph && !m_isSlide)
            return;
        if (ph) {
            const auto type = xml::attr(ph, "type");
            // Date, footer, slide number and header placeholders are never drawn, even on slides.
            if (type == "dt" || type == "ftr" || type == "sldNum" || type == "hdr")
                return;
        }
        const pugi::xml_node spPr = xml::child(el, "spPr");
        const Geometry geom = geometry(spPr, bool(ph));
        // Broken geometry still lets the shape's text through below.
        if (geom.type == Geometry::Broken)
            warn(PptxWarningKind::unsupportedShape, geom.name);
        const std::optional<Frame> frame = frameOf(spPr, ph);
        // A shape with no frame of its own or inherited produces nothing, not even its text.
        if (!frame)
            return;
        if (frame->flipped() && geom.type != Geometry::Drawn)
            warn(PptxWarningKind::simplified, QStringLiteral("flipped shape"));
        const PptxRect box = rect(*frame, xf);
        const pugi::xml_node style = xml::child(el, "style");
        if (geom.type == Geometry::Drawn) {
            drawing(geom, spPr, style, *frame, xf);
        } else if (geom.type == Geometry::Native) {
            const auto fillColor = fill(spPr, style);
            const auto [strokeColor, strokeWidth] = stroke(spPr, style);
            // A native shape with neither fill nor stroke colour adds no shape element, though its
            // text is still read.
            if (fillColor || strokeColor) {
                auto s = std::make_shared<PptxShape>();
                s->box = box;
                s->rotation = frame->rotation;
                s->shapeKind = geom.native;
                s->fill = fillColor;
                s->stroke = strokeColor;
                s->strokeWidthPt = strokeColor ? strokeWidth : 0;
                s->cornerRadius = cornerRadius(xml::child(spPr, "prstGeom"));
                elements.append(s);
            }
        }
        // The style's fontRef colour is passed into run style resolution, where explicit list,
        // paragraph and run colours can override it.
        std::optional<Argb> styleColor;
        if (const pugi::xml_node fontRef = xml::child(style, "fontRef"))
            styleColor = color(fontRef);
        if (auto t = text(el, ph, box, frame->rotation, styleColor))
            elements.append(t);
    }

    // Connectors are drawn only as line-named drawings, with no placeholder inheritance and no
    // text.
    void connector(const pugi::xml_node &el, const Xform &xf)
    {
        if (isHidden(el))
            return;
        const pugi::xml_node spPr = xml::child(el, "spPr");
        const Geometry geom = geometry(spPr, false, QStringLiteral("line"));
        if (geom.type == Geometry::Broken)
            warn(PptxWarningKind::unsupportedShape, QStringLiteral("line"));
        const std::optional<Frame> frame = Frame::parse(xml::child(spPr, "xfrm"));
        if (geom.type == Geometry::Drawn && frame)
            drawing(geom, spPr, xml::child(el, "style"), *frame, xf);
    }

    // Evaluates the geometry at the shape's transformed size in EMU under the reader's shared
    // budget. It then applies flips and line ends, and pads the box by a margin so thick strokes
    // and marks fit. It emits a PptxDrawing with a drawnAsPicture warning.
    void drawing(const Geometry &geom, const pugi::xml_node &spPr, const pugi::xml_node &style, const Frame &frame,
                 const Xform &xf)
    {
        const double w = frame.cx * xf.scaleX;
        const double h = frame.cy * xf.scaleY;
        std::vector<ResolvedPath> paths;
        try {
            paths = evaluateGeometry(*geom.def, geom.adjust, m_reader.m_budget, w, h);
        } catch (const GeometryException &) {
            warn(PptxWarningKind::unsupportedShape, geom.name);
            return;
        }
        // Warnings raised from here on, such as a gradient simplification, are withdrawn if the
        // drawing turns out to be invisible or empty.
        const qsizetype mark = m_warnings.size();
        const auto withdraw = [&] {
            while (m_warnings.size() > mark)
                m_warnings.removeLast();
        };
        const std::optional<Argb> fillColor = fill(spPr, style);
        auto [strokeColor, strokeWidth] = stroke(spPr, style);
        if (!(strokeWidth > 0))
            strokeWidth = 0.75;
        const bool anyFill = std::any_of(paths.begin(), paths.end(), [](const ResolvedPath &p) { return p.fill; });
        const bool anyStroke = std::any_of(paths.begin(), paths.end(), [](const ResolvedPath &p) { return p.stroke; });
        // Nothing is drawn unless a fill colour meets a filled path or a stroke colour meets a
        // stroked path.
        if (!((fillColor && anyFill) || (strokeColor && anyStroke))) {
            withdraw();
            return;
        }
        const pugi::xml_node ln = xml::child(spPr, "ln");
        if (strokeColor) {
            const pugi::xml_node dash = xml::child(ln, "prstDash");
            const auto dashVal = xml::attr(dash, "val");
            if ((dashVal && *dashVal != "solid") || xml::child(ln, "custDash"))
                warn(PptxWarningKind::simplified, QStringLiteral("dashed outline"));
        }
        // Flips mirror inside the w × h box, so the drawing keeps its place.
        if (frame.flipped()) {
            for (ResolvedPath &p : paths)
                p = mapPath(p, [&](Point q) {
                    return Point{frame.flipH ? w - q.x : q.x, frame.flipV ? h - q.y : q.y};
                });
        }
        const double strokeEmu = strokeColor ? kEmuPerPoint * strokeWidth : 0;
        // The default margin is twice the stroke width in EMU, so a 1pt stroke gives a 25400 EMU
        // pad on every side. Line ends can only enlarge it.
        double margin = 2 * strokeEmu;
        std::optional<PptxLineEnd> head, tail;
        if (strokeColor) {
            // LineEnds takes the paths, may shorten their ends for arrowheads, and hands them back
            // after both marks are built.
            LineEnds ends(std::move(paths), strokeEmu);
            head = ends.add(xml::child(ln, "headEnd"), true);
            tail = ends.add(xml::child(ln, "tailEnd"), false);
            margin = std::max(margin, ends.extra());
            paths = std::move(ends.paths);
        }
        if (w + 2 * margin <= 0 || h + 2 * margin <= 0) {
            withdraw();
            return;
        }
        // Shifting every path and mark by the margin keeps them aligned with the box, which grows
        // by the margin on each side.
        if (margin > 0) {
            const auto shift = [margin](Point q) { return Point{q.x + margin, q.y + margin}; };
            for (ResolvedPath &p : paths)
                p = mapPath(p, shift);
            if (head)
                head->path = mapPath(head->path, shift);
            if (tail)
                tail->path = mapPath(tail->path, shift);
        }
        auto d = std::make_shared<PptxDrawing>();
        d->box = {(frame.x * xf.scaleX + xf.offsetX - margin) / m_reader.m_slideWidth,
                  (frame.y * xf.scaleY + xf.offsetY - margin) / m_reader.m_slideHeight,
                  (w + 2 * margin) / m_reader.m_slideWidth, (h + 2 * margin) / m_reader.m_slideHeight};
        d->rotation = frame.rotation;
        d->kind = geom.name;
        d->label = m_label + QLatin1Char(' ') + geom.name;
        d->paths = std::move(paths);
        d->fill = fillColor;
        d->stroke = strokeColor;
        d->strokeWidthPt = strokeColor ? strokeWidth : 0;
        d->head = std::move(head);
        d->tail = std::move(tail);
        d->widthEmu = w + 2 * margin;
        d->heightEmu = h + 2 * margin;
        d->finish();
        elements.append(d);
        warn(PptxWarningKind::drawnAsPicture, geom.name);
    }

    // Resolves the blip's r:embed id through the part's internal relationships, returning the
    // package entry path or nothing.
    std::optional<QString> embeddedEntry(const pugi::xml_node &blip)
    {
        const auto id = xml::relationshipAttr(blip, "embed");
        if (!id)
            return std::nullopt;
        const auto &rels = m_reader.relationshipsOf(m_partPath);
        const auto it = rels.constFind(xml::qstr(*id));
        if (it == rels.constEnd())
            return std::nullopt;
        return it->target;
    }

    void picture(const pugi::xml_node &el, const Xform &xf)
    {
        if (isHidden(el))
            return;
        const pugi::xml_node nvPr = xml::path(el, {"nvPicPr", "nvPr"});
        // A picture that carries any media reference becomes a media warning instead of a picture.
        for (const char *media : {"videoFile", "audioFile", "wavAudioFile", "quickTimeFile", "media"})
            if (xml::descendant(nvPr, media)) {
                warn(PptxWarningKind::media);
                return;
            }
        const pugi::xml_node ph = xml::child(nvPr, "ph");
        if (ph && !m_isSlide)
            return;
        const pugi::xml_node blip = xml::path(el, {"blipFill", "blip"});
        const std::optional<QString> entry = embeddedEntry(blip);
        // The image must be a relationship target that exists in the package and has a supported
        // format; otherwise only a warning is left.
        if (!entry || !m_reader.m_package.has(*entry) || !isSupportedPicture(*entry)) {
            warn(PptxWarningKind::unreadablePicture);
            return;
        }
        const std::optional<Frame> frame = frameOf(xml::child(el, "spPr"), ph);
        if (!frame)
            return;
        if (frame->flipped())
            warn(PptxWarningKind::simplified, QStringLiteral("flipped picture"));
        const pugi::xml_node src = xml::path(el, {"blipFill", "srcRect"});
        // srcRect edges are in 100000ths of the image size, clamped to 0..1.
        const auto side = [&](const char *a) {
            return std::clamp(double(xml::parseInt(xml::attr(src, a)).value_or(0)) / 100000.0, 0.0, 1.0);
        };
        PptxCrop crop{side("l"), side("t"), side("r"), side("b")};
        // Opposite crops are scaled down so together they keep at least 5% of the image. For
        // example, l = r = 0.6 becomes k ≈ 0.79, giving 0.475 each.
        if (crop.left + crop.right > 0.95) {
            const double k = 0.95 / (crop.left + crop.right);
            crop.left *= k;
            crop.right *= k;
        }
        if (crop.top + crop.bottom > 0.95) {
            const double k = 0.95 / (crop.top + crop.bottom);
            crop.top *= k;
            crop.bottom *= k;
        }
        // alphaModFix amt is in 100000ths, so amt="50000" gives opacity 0.5.
        double opacity = 1.0;
        if (const auto amt = xml::parseInt(xml::attr(xml::child(blip, "alphaModFix"), "amt")))
            opacity = std::clamp(double(*amt) / 100000.0, 0.0, 1.0);
        auto p = std::make_shared<PptxPicture>();
        p->box = rect(*frame, xf);
        p->rotation = frame->rotation;
        p->opacity = opacity;
        p->entry = *entry;
        // A missing checksum is stored as 0.
        p->crc32 = m_reader.m_package.crc32Of(*entry).value_or(0);
        p->crop = crop;
        elements.append(p);
    }

    // --- text bodies ---

    static QString bullet(const std::vector<pugi::xml_node> &sources, int level, std::map<int, int> &counters)
    {
        pugi::xml_node decided;
        for (auto it = sources.rbegin(); it != sources.rend() && !decided; ++it)
            for (pugi::xml_node c = it->first_child(); c; c = c.next_sibling())
                if (xml::is(c, "buNone") || xml::is(c, "buChar") || xml::is(c, "buAutoNum") || xml::is(c, "buBlip")) {
                    decided = c;
                    break;
                }
        if (decided && xml::is(decided, "buAutoNum")) {
            counters.erase(counters.upper_bound(level), counters.end());
            const auto existing = counters.find(level);
            const int number = existing != counters.end()
                                   ? existing->second + 1
                                   : int(xml::parseInt(xml::attr(decided, "startAt")).value_or(1));
            counters[level] = number;
            return numberedPrefix(xml::qstr(xml::attrOr(decided, "type")), number);
        }
        counters.erase(counters.lower_bound(level), counters.end());
        // Both character and picture bullets are shown as a plain bullet and space.
        if (decided && (xml::is(decided, "buChar") || xml::is(decided, "buBlip")))
            return QStringLiteral("\u2022 ");
        return {};
    }

    // The strongest source with lnSpc decides. Only percentages are read, so val="150000" gives
    // 1.5. Point spacing in that source yields nothing, with no fallback to weaker sources.
    static std::optional<double> lineSpacing(const std::vector<pugi::xml_node> &sources)
    {
        for (auto it = sources.rbegin(); it != sources.rend(); ++it)
            if (const pugi::xml_node ln = xml::child(*it, "lnSpc")) {
                if (const auto v = xml::parseInt(xml::attr(xml::child(ln, "spcPct"), "val")))
                    return double(*v) / 100000.0;
                return std::nullopt;
            }
        return std::nullopt;
    }

    // The strongest source with algn decides. All justified and distributed variants become
    // justify, and unknown values become left.
    static PptxAlign align(const std::vector<pugi::xml_node> &sources)
    {
        for (auto it = sources.rbegin(); it != sources.rend(); ++it)
            if (const auto a = xml::attr(*it, "algn")) {
                if (*a == "ctr")
                    return PptxAlign::center;
                if (*a == "r")
                    return PptxAlign::right;
                if (*a == "just" || *a == "dist" || *a == "justLow" || *a == "thaiDist")
                    return PptxAlign::justify;
                return PptxAlign::left;
            }
        return PptxAlign::left;
    }

    // The shape's own bodyPr is checked first, then the layout's, then the master's. The first
    // that names an autofit mode decides, and only normAutofit means shrink.
    bool shrinks(const pugi::xml_node &body, const pugi::xml_node &ph) const
    {
        std::vector<pugi::xml_node> candidates;
        if (const pugi::xml_node own = xml::child(body, "bodyPr"))
            candidates.push_back(own);
        if (ph)
            for (const pugi::xml_node &inh : inheritedPlaceholderShapes(m_ctx, ph))
                if (const pugi::xml_node b = xml::path(inh, {"txBody", "bodyPr"}))
                    candidates.push_back(b);
        for (const pugi::xml_node &c : candidates) {
            if (xml::child(c, "normAutofit"))
                return true;
            if (xml::child(c, "noAutofit") || xml::child(c, "spAutoFit"))
                return false;
        }
        return false;
    }

    static QString runText(const pugi::xml_node &run)
    {
        std::string out;
        for (const pugi::xml_node &t : xml::children(run, "t"))
            xml::appendText(t, out);
        return QString::fromStdString(out);
    }

    // Joins the text body into one string, with a line per paragraph and breaks kept. The body
    // gets a single style: the run style covering the most non-blank characters. Alignment and
    // spacing come from the first non-empty paragraph only.
    std::shared_ptr<PptxText> text(const pugi::xml_node &el, const pugi::xml_node &ph, const PptxRect &box,
                                   double rotation, std::optional<Argb> styleColor)
    {
        const pugi::xml_node body = xml::child(el, "txBody");
        if (!body)
            return nullptr;
        const pugi::xml_node listStyle = xml::child(body, "lstStyle");
        QStringList lines;
        QList<PptxRunStyle> order;
        QHash<PptxRunStyle, qsizetype> votes;
        std::map<int, int> counters;
        bool fixed = false;
        PptxAlign alignment = PptxAlign::left;
        std::optional<double> spacing;
        for (const pugi::xml_node &p : xml::children(body, "p")) {
            const pugi::xml_node pPr = xml::child(p, "pPr");
            const int level = std::clamp<long long>(xml::parseInt(xml::attr(pPr, "lvl")).value_or(0), 0, 8);
            QString paragraph;
            for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
                if (xml::is(c, "r") || xml::is(c, "fld")) {
                    const QString t = runText(c);
                    paragraph += t;
                    // Whitespace-only runs add their text but take no part in choosing the style.
                    if (t.trimmed().isEmpty())
                        continue;
                    const PptxRunStyle style =
                        resolveRunStyle(m_ctx, styleColor, level, pPr, ph, xml::child(c, "rPr"), listStyle);
                    if (!votes.contains(style))
                        order.append(style);
                    votes[style] += t.size();
                } else if (xml::is(c, "br")) {
                    paragraph += QLatin1Char('\n');
                }
            }
            // Blank paragraphs become empty lines, with no bullet and no effect on the numbering
            // counters.
            if (paragraph.trimmed().isEmpty()) {
                lines.append(QString());
                continue;
            }
            std::vector<pugi::xml_node> sources = levelPropertySources(m_ctx, level, ph, listStyle);
            if (pPr)
                sources.push_back(pPr);
            if (!fixed) {
                fixed = true;
                alignment = align(sources);
                spacing = lineSpacing(sources);
            }
            lines.append(bullet(sources, level, counters) + paragraph);
        }
        // A body with no visible run text gives no element.
        if (votes.isEmpty())
            return nullptr;
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        if (order.size() > 1)
            warn(PptxWarningKind::mixedStyles, QStringLiteral("text box"));
        PptxRunStyle dominant = order.first();
        // Votes count characters; a tie keeps the style seen first, since only a strictly larger
        // count replaces it.
        for (const PptxRunStyle &s : order)
            if (votes.value(s) > votes.value(dominant))
                dominant = s;
        auto t = std::make_shared<PptxText>();
        t->box = box;
        t->rotation = rotation;
        t->text = lines.join(QLatin1Char('\n'));
        t->style = dominant;
        t->align = alignment;
        t->lineSpacing = spacing;
        t->shrinkToFit = shrinks(body, ph);
        return t;
    }

    PptxSlideReader &m_reader;
    const PptxSlideContext &m_ctx;
    QString m_partPath;
    QString m_label;
    QList<PptxWarning> &m_warnings;
    bool m_isSlide;
};

PptxSlideReader::PptxSlideReader(PptxPackage &package, double slideWidthEmu, double slideHeightEmu)
    : m_package(package), m_slideWidth(slideWidthEmu), m_slideHeight(slideHeightEmu)
{
    // One path-operation budget, set from the package limits, is shared by every drawing this
    // reader evaluates.
    m_budget.limit = package.limits().maxPathOps;
}

// Builds the id → relationship map for a part once. External relationships are left out, and for a
// duplicate id the first entry is kept.
const QHash<QString, PptxRelationship> &PptxSlideReader::relationshipsOf(const QString &part)
{
    auto it = m_relationships.find(part);
    if (it == m_relationships.end()) {
        QHash<QString, PptxRelationship> byId;
        for (const PptxRelationship &r : m_package.relationships(part))
            if (!r.isExternal && !byId.contains(r.id))
                byId.insert(r.id, r);
        it = m_relationships.insert(part, byId);
    }
    return *it;
}

// Walks a master or layout tree for one slide and caches the result. The key combines the part
// path and every colour map pair. For example, "layout1.xml|bg1=lt1,..." lets slides with
// different colour map overrides get differently coloured copies. Warnings are added to the deck
// only the first time a path is walked, whatever the key.
QList<PptxElementPtr> PptxSlideReader::inherited(const PptxSlideContext &ctx, const pugi::xml_node &root,
                                                 const QString &path, QList<PptxWarning> &deckWarnings)
{
    if (!root || path.isEmpty())
        return {};
    QString key = path + QLatin1Char('|');
    bool first = true;
    for (const auto &[name, value] : ctx.colorMap) {
        if (!first)
            key += QLatin1Char(',');
        first = false;
        key += xml::qstr(name) + QLatin1Char('=') + xml::qstr(value);
    }
    if (const auto it = m_inheritedCache.constFind(key); it != m_inheritedCache.constEnd())
        return *it;
    // The label depends on whether the root is this context's master; any other root is called a
    // layout.
    const bool isMaster = root == ctx.masterRoot;
    QList<PptxWarning> fresh;
    Walker walker(*this, ctx, path, isMaster ? QStringLiteral("Slide master") : QStringLiteral("Slide layout"), fresh,
                  false);
    walker.walkTree(root);
    if (!m_warnedParts.contains(path)) {
        m_warnedParts.insert(path);
        deckWarnings.append(fresh);
    }
    m_inheritedCache.insert(key, walker.elements);
    return walker.elements;
}

QList<PptxElementPtr> PptxSlideReader::read(const PptxSlideContext &ctx, int slideNumber, QList<PptxWarning> &warnings)
{
    QList<PptxElementPtr> elements;
    // showMasterSp off on the slide hides both master and layout shapes. Off on the layout hides
    // only the master's.
    if (!hidesMaster(ctx.slideRoot)) {
        if (!hidesMaster(ctx.layoutRoot))
            elements.append(inherited(ctx, ctx.masterRoot, ctx.masterPath, warnings));
        elements.append(inherited(ctx, ctx.layoutRoot, ctx.layoutPath, warnings));
    }
    const QString label = QStringLiteral("Slide ") + QString::number(slideNumber);
    Walker walker(*this, ctx, ctx.slidePath, label, warnings, true);
    walker.walkTree(ctx.slideRoot);
    elements.append(walker.elements);
    // A transition or timing element counts only when it has at least one element child, so an
    // empty one raises no warning.
    const auto hasEffect = [&](const char *name) {
        bool found = false;
        xml::forEachDescendant(ctx.slideRoot, name, [&](const pugi::xml_node &n) {
            if (xml::hasElementChild(n))
                found = true;
        });
        return found;
    };
    if (hasEffect("transition"))
        warnings.append({PptxWarningKind::transition, label});
    if (hasEffect("timing"))
        warnings.append({PptxWarningKind::animation, label});
    return elements;
}

} // namespace tavix::pptx
