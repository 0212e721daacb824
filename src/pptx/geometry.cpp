/*
 * Turns DrawingML geometry definitions into absolute path operations. A lazily built map expands
 * the flattened preset arrays into GeomDef values keyed by preset name. For one shape size, a
 * Guides object is seeded with the built-in guides and then receives adjust values and shape
 * guides in definition order, so each formula sees only names set before it. A PathWriter then
 * resolves each command's arguments through those guides, scales them into the caller's units and
 * emits PathOps, charging each op against a per-shape cap and the deck's shared budget. Numeric
 * results pass through finite, so NaN and infinity become 0.
 */
#include "pptx/geometry.h"

#include "pptx/internal/xml_util.h"

#include <cmath>
#include <mutex>

namespace tavix::pptx {

namespace {

struct PresetFormula {
    const char *name;
    const char *fmla;
};
// Up to six argument strings; null entries mark unused slots and are skipped when the command is
// built.
struct PresetCommand {
    GeomCmd::Kind kind;
    const char *args[6];
};
// w and h are numeric strings, or null when absent; firstCommand and commandCount select this
// path's consecutive rows of kPresetCommands.
struct PresetPath {
    const char *w;
    const char *h;
    const char *fill;
    bool stroke;
    int firstCommand;
    int commandCount;
};
// Each first/count pair selects consecutive rows of kPresetAdjusts, kPresetGuides and
// kPresetPaths, read in order.
struct PresetShape {
    const char *name;
    int firstAdjust, adjustCount, firstGuide, guideCount, firstPath, pathCount;
};

#include "pptx/internal/preset_geometry_table.inc"

using PresetMap = std::unordered_map<std::string_view, GeomDef>;

const PresetMap &presets()
{
    // A function-local static is initialised once, even with concurrent first callers, and is
    // never modified afterwards, so references into it stay valid. The keys are string_views of
    // the table's names, which have static storage.
    static const PresetMap table = [] {
        PresetMap map;
        for (const PresetShape &s : kPresetShapes) {
            GeomDef def;
            for (int i = 0; i < s.adjustCount; ++i)
                def.adjustDefaults.emplace_back(kPresetAdjusts[s.firstAdjust + i].name,
                                                kPresetAdjusts[s.firstAdjust + i].fmla);
            for (int i = 0; i < s.guideCount; ++i)
                def.guides.emplace_back(kPresetGuides[s.firstGuide + i].name, kPresetGuides[s.firstGuide + i].fmla);
            for (int p = 0; p < s.pathCount; ++p) {
                const PresetPath &pp = kPresetPaths[s.firstPath + p];
                GeomPathDef path;
                // A null width or height leaves the optional empty, which PathWriter treats as a
                // scale of 1.
                if (pp.w)
                    path.w = std::stod(pp.w);
                if (pp.h)
                    path.h = std::stod(pp.h);
                path.fill = pp.fill;
                path.stroke = pp.stroke;
                for (int c = 0; c < pp.commandCount; ++c) {
                    const PresetCommand &pc = kPresetCommands[pp.firstCommand + c];
                    GeomCmd cmd{pc.kind, {}};
                    for (const char *a : pc.args)
                        if (a)
                            cmd.args.emplace_back(a);
                    path.commands.push_back(std::move(cmd));
                }
                def.paths.push_back(std::move(path));
            }
            // emplace keeps the first entry if two rows share a name.
            map.emplace(s.name, std::move(def));
        }
        return map;
    }();
    return table;
}

double finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

using xml::trim;

std::optional<double> parseNumber(std::string_view s)
{
    return xml::parseDouble(s);
}

constexpr double kPi = 3.14159265358979323846;

// Named guide values for one shape size. The constructor seeds the built-ins; later set calls
// overwrite by name, so a definition can replace a built-in.
class Guides {
public:
    Guides(double w, double h)
    {
        // ss and ls are the short and long sides; for 200 x 100 they are 100 and 200, which makes
        // ssd4 equal to 25.
        const double ss = std::min(w, h);
        const double ls = std::max(w, h);
        set("w", w);
        set("h", h);
        set("l", 0);
        set("t", 0);
        set("r", w);
        set("b", h);
        set("hc", w / 2);
        set("vc", h / 2);
        set("ss", ss);
        set("ls", ls);
        for (int d : {2, 3, 4, 5, 6, 8, 10, 12, 32})
            set("wd" + std::to_string(d), w / d);
        for (int d : {2, 3, 4, 5, 6, 8, 10})
            set("hd" + std::to_string(d), h / d);
        for (int d : {2, 4, 6, 8, 16, 32})
            set("ssd" + std::to_string(d), ss / d);
        set("cd2", 10800000);
        set("cd4", 5400000);
        set("cd8", 2700000);
        set("3cd4", 16200000);
        set("3cd8", 8100000);
        set("5cd8", 13500000);
        set("7cd8", 18900000);
    }

    void set(const std::string &name, double v) { m_values[name] = finite(v); }
    bool has(const std::string &name) const { return m_values.count(name) != 0; }

    // A token is first looked up as a guide name and only then parsed as a number; anything else
    // throws, which abandons the whole shape.
    double resolve(std::string_view token) const
    {
        if (auto it = m_values.find(std::string(token)); it != m_values.end())
            return it->second;
        if (auto n = parseNumber(token))
            return finite(*n);
        throw GeometryException("Unknown guide \"" + std::string(token) + "\"");
    }

    double evaluate(std::string_view formula) const
    {
        const std::string_view f = trim(formula);
        std::string_view tokens[4];
        int count = 0;
        std::size_t i = 0;
        while (i < f.size() && count < 4) {
            while (i < f.size() && std::isspace(static_cast<unsigned char>(f[i])))
                ++i;
            const std::size_t start = i;
            while (i < f.size() && !std::isspace(static_cast<unsigned char>(f[i])))
                ++i;
            if (i > start)
                tokens[count++] = f.substr(start, i - start);
        }
        const std::string_view op = count > 0 ? tokens[0] : std::string_view();
        int needed = 0;
        if (op == "*/" || op == "+-" || op == "+/" || op == "?:" || op == "cat2" || op == "sat2" || op == "mod" ||
            op == "pin")
            needed = 3;
        else if (op == "at2" || op == "cos" || op == "sin" || op == "tan" || op == "max" || op == "min")
            needed = 2;
        else if (op == "abs" || op == "sqrt" || op == "val")
            needed = 1;
        else
            throw GeometryException("Unknown operator in \"" + std::string(formula) + "\"");
        // count includes the operator, so count - 1 operands are present; fewer than needed
        // throws, while surplus operands are ignored.
        if (count - 1 < needed)
            throw GeometryException("\"" + std::string(f) + "\" is missing an argument");
        // Operand slots beyond needed stay 0 and are not read by the branch chosen for that
        // operator.
        double a[3] = {0, 0, 0};
        for (int k = 0; k < needed; ++k)
            a[k] = resolve(tokens[k + 1]);
        const double x = a[0], y = a[1], z = a[2];
        // Converts 60,000ths of a degree to radians: 5400000 becomes pi/2.
        const auto angle = [](double v) { return v * kPi / (180.0 * 60000.0); };
        double r = 0;
        if (op == "*/")
            r = x * y / z;
        else if (op == "+-")
            r = (x + y) - z;
        else if (op == "+/")
            r = (x + y) / z;
        else if (op == "?:")
            r = x > 0 ? y : z;
        else if (op == "abs")
            r = std::fabs(x);
        else if (op == "at2")
            r = std::atan2(y, x) * 180.0 / kPi * 60000.0;
        else if (op == "cat2")
            r = x * std::cos(std::atan2(z, y));
        else if (op == "sat2")
            r = x * std::sin(std::atan2(z, y));
        else if (op == "cos")
            r = x * std::cos(angle(y));
        else if (op == "sin")
            r = x * std::sin(angle(y));
        else if (op == "tan")
            r = x * std::tan(angle(y));
        else if (op == "max")
            r = std::max(x, y);
        else if (op == "min")
            r = std::min(x, y);
        else if (op == "mod")
            r = std::sqrt(x * x + y * y + z * z);
        else if (op == "pin")
            r = y < x ? x : y > z ? z : y;
        else if (op == "sqrt")
            r = std::sqrt(x);
        else
            r = x; // val
        // finite turns the square root of a negative number, or a division by zero, into 0.
        return finite(r);
    }

private:
    std::unordered_map<std::string, double> m_values;
};

// A subpath can enclose area only with a curve or at least two lines after its move: Move, Line
// gives false, and Move, Line, Line gives true. A Move resets the line count; Close does not.
bool canEnclose(const std::vector<PathOp> &ops)
{
    int lines = 0;
    for (const PathOp &op : ops) {
        switch (op.type) {
        case PathOp::Move:
            lines = 0;
            break;
        case PathOp::Quad:
        case PathOp::Cubic:
            return true;
        case PathOp::Line:
            if (++lines >= 2)
                return true;
            break;
        case PathOp::Close:
            break;
        }
    }
    return false;
}

// m_shapeOps is never reset, so the per-shape cap covers all paths written by one writer, while
// the scale and current point are reset for each path.
class PathWriter {
public:
    PathWriter(const Guides &guides, PathOpBudget &budget) : m_guides(guides), m_budget(budget) {}

    ResolvedPath write(const GeomPathDef &path, double width, double height)
    {
        // Path coordinates are in the path's own w x h system: with w = 21600 and width 100, x =
        // 10800 maps to 50. A missing or zero w or h leaves coordinates unscaled.
        m_sx = path.w && *path.w != 0 ? width / *path.w : 1.0;
        m_sy = path.h && *path.h != 0 ? height / *path.h : 1.0;
        m_hasCurrent = false;
        m_startX = m_startY = 0;
        m_ops.clear();
        for (const GeomCmd &cmd : path.commands)
            command(cmd);
        ResolvedPath out;
        out.stroke = path.stroke;
        out.fillMode = QString::fromStdString(path.fill);
        // A path is filled only when its mode is not "none" and its ops could enclose an area;
        // fillMode keeps the raw mode either way.
        out.fill = path.fill != "none" && canEnclose(m_ops);
        out.ops = std::move(m_ops);
        // Resets the moved-from vector to a known empty state before the next path.
        m_ops = {};
        return out;
    }

private:
    double arg(const GeomCmd &cmd, std::size_t i) const
    {
        // The parser and the generated table guarantee the point count.
        return i < cmd.args.size() ? m_guides.resolve(cmd.args[i]) : 0.0;
    }

    static const char *nameOf(GeomCmd::Kind k)
    {
        switch (k) {
        case GeomCmd::LnTo:
            return "LnTo";
        case GeomCmd::QuadBezTo:
            return "QuadBezTo";
        case GeomCmd::CubicBezTo:
            return "CubicBezTo";
        case GeomCmd::ArcTo:
            return "ArcTo";
        default:
            return "MoveTo";
        }
    }

    // Tests n more ops against both limits before anything is added; n is a double so that arc can
    // pass a fractional estimate. Once the deck budget is exhausted, the flag makes every later
    // check throw, including for other shapes that share the budget.
    void check(double n)
    {
        if (double(m_shapeOps) + n > kMaxOpsPerShape)
            throw GeometryException("More than 10000 path ops");
        if (m_budget.exhausted || double(m_budget.used) + n > double(m_budget.limit)) {
            m_budget.exhausted = true;
            throw GeometryException("More than " + std::to_string(m_budget.limit) + " path ops in the deck");
        }
    }

    void push(PathOp op)
    {
        check(1);
        m_ops.push_back(op);
        ++m_shapeOps;
        ++m_budget.used;
    }

    void command(const GeomCmd &cmd)
    {
        // The current point and the subpath start are kept in path units and only the emitted ops
        // are scaled, because arc derives its centre from the unscaled current point.
        if (cmd.kind == GeomCmd::MoveTo) {
            const double x = arg(cmd, 0), y = arg(cmd, 1);
            push({PathOp::Move, {x * m_sx, y * m_sy}});
            m_cx = m_startX = x;
            m_cy = m_startY = y;
            m_hasCurrent = true;
            return;
        }
        if (cmd.kind == GeomCmd::Close) {
            // A close with no current point is dropped silently, whereas a drawing command without
            // a prior move throws.
            if (!m_hasCurrent)
                return;
            push({PathOp::Close, {}});
            // Closing moves the current point back to the subpath start, so a following lnTo draws
            // from there.
            m_cx = m_startX;
            m_cy = m_startY;
            return;
        }
        if (!m_hasCurrent)
            throw GeometryException(std::string(nameOf(cmd.kind)) + " before any moveTo");
        switch (cmd.kind) {
        case GeomCmd::LnTo: {
            const double x = arg(cmd, 0), y = arg(cmd, 1);
            push({PathOp::Line, {x * m_sx, y * m_sy}});
            m_cx = x;
            m_cy = y;
            break;
        }
        case GeomCmd::QuadBezTo: {
            const double x1 = arg(cmd, 0), y1 = arg(cmd, 1), x = arg(cmd, 2), y = arg(cmd, 3);
            push({PathOp::Quad, {x1 * m_sx, y1 * m_sy, x * m_sx, y * m_sy}});
            m_cx = x;
            m_cy = y;
            break;
        }
        case GeomCmd::CubicBezTo: {
            const double x1 = arg(cmd, 0), y1 = arg(cmd, 1), x2 = arg(cmd, 2), y2 = arg(cmd, 3), x = arg(cmd, 4),
                         y = arg(cmd, 5);
            push({PathOp::Cubic, {x1 * m_sx, y1 * m_sy, x2 * m_sx, y2 * m_sy, x * m_sx, y * m_sy}});
            m_cx = x;
            m_cy = y;
            break;
        }
        case GeomCmd::ArcTo:
            arc(arg(cmd, 0), arg(cmd, 1), arg(cmd, 2), arg(cmd, 3));
            break;
        default:
            break;
        }
    }

    // std::round rounds halves away from zero: 0.5 becomes 1 and -0.5 becomes -1.
    static double roundHalfAway(double v) { return std::round(v); }

    // Converts a visual angle theta on an ellipse with radii wR and hR into its parametric angle,
    // kept in the same turn as theta. For a circle the angle is unchanged: for theta = 2pi + 0.1,
    // atan2 gives 0.1 and the rounding adds 2pi back. With both radii 0, theta is returned
    // unchanged.
    static double parametric(double theta, double wR, double hR)
    {
        if (wR == 0 && hR == 0)
            return theta;
        const double phi = std::atan2(wR * std::sin(theta), hR * std::cos(theta));
        return phi + 2 * kPi * roundHalfAway((theta - phi) / (2 * kPi));
    }

    // Appends an elliptical arc as cubic Beziers. The current point is taken to lie on the ellipse
    // at the start angle, so the centre is derived backwards from it; each segment spans at most a
    // quarter turn.
    void arc(double wR, double hR, double stAng, double swAng)
    {
        const double alpha = stAng * kPi / (180.0 * 60000.0);
        const double beta = swAng * kPi / (180.0 * 60000.0);
        const double t1 = parametric(alpha, wR, hR);
        const double t2 = parametric(alpha + beta, wR, hR);
        const double dt = t2 - t1;
        if (dt == 0 || !std::isfinite(dt))
            return;
        // The budget is checked against the number of quarter turns before the loop, so a huge
        // swAng throws before any segment is built.
        const double quarters = std::fabs(dt) / (kPi / 2);
        check(quarters);
        // The small epsilon keeps an exact quarter turn that carries rounding error at one
        // segment: swAng 5400000 gives quarters of about 1, so n = 1, and a full circle gives n =
        // 4.
        const int n = std::max(1, int(std::ceil(quarters - 0.000000001)));
        const double cx = m_cx - wR * std::cos(t1);
        const double cy = m_cy - hR * std::sin(t1);
        double ex = m_cx, ey = m_cy;
        for (int i = 0; i < n; ++i) {
            const double a1 = t1 + dt * i / n;
            const double a2 = t1 + dt * (i + 1) / n;
            // Control points lie along the tangents at k times the radius, with k = 4/3
            // tan(delta/4), about 0.5523 for a 90-degree segment.
            const double k = 4.0 / 3.0 * std::tan((a2 - a1) / 4);
            const double c1x = cx + wR * (std::cos(a1) - k * std::sin(a1));
            const double c1y = cy + hR * (std::sin(a1) + k * std::cos(a1));
            const double c2x = cx + wR * (std::cos(a2) + k * std::sin(a2));
            const double c2y = cy + hR * (std::sin(a2) - k * std::cos(a2));
            ex = cx + wR * std::cos(a2);
            ey = cy + hR * std::sin(a2);
            push({PathOp::Cubic, {c1x * m_sx, c1y * m_sy, c2x * m_sx, c2y * m_sy, ex * m_sx, ey * m_sy}});
        }
        // The end point is stored unscaled, like the current point of every other command.
        m_cx = ex;
        m_cy = ey;
    }

    const Guides &m_guides;
    PathOpBudget &m_budget;
    std::int64_t m_shapeOps = 0;
    double m_sx = 1, m_sy = 1;
    bool m_hasCurrent = false;
    double m_cx = 0, m_cy = 0, m_startX = 0, m_startY = 0;
    std::vector<PathOp> m_ops;
};

} // namespace

// Exact, case-sensitive lookup; the returned pointer stays valid for the program's life because
// the table never changes.
const GeomDef *presetGeometry(std::string_view name)
{
    const PresetMap &map = presets();
    const auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

int presetGeometryCount()
{
    return int(presets().size());
}

// Adjust values from the caller take precedence over their default formulas, which are then not
// evaluated; caller names that are not in adjustDefaults are ignored. Each guide formula can use
// built-ins, adjusts and any guides listed before it.
std::vector<ResolvedPath> evaluateGeometry(const GeomDef &def, const AdjustValues &adjust, PathOpBudget &budget,
                                           double width, double height)
{
    Guides guides(width, height);
    for (const auto &[name, formula] : def.adjustDefaults) {
        const auto given = adjust.find(name);
        guides.set(name, given != adjust.end() ? given->second : guides.evaluate(formula));
    }
    for (const auto &[name, formula] : def.guides)
        guides.set(name, guides.evaluate(formula));
    // One writer serves every path, so the per-shape cap counts all paths of def together.
    PathWriter writer(guides, budget);
    std::vector<ResolvedPath> out;
    out.reserve(def.paths.size());
    for (const GeomPathDef &path : def.paths)
        out.push_back(writer.write(path, width, height));
    return out;
}

double evaluateFormula(std::string_view formula, double width, double height)
{
    return Guides(width, height).evaluate(formula);
}

} // namespace tavix::pptx
