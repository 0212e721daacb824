#pragma once
// DrawingML shape geometry: the 187 preset shapes of ECMA-376 and custom
// geometry, evaluated into absolute paths.
//
// A definition holds adjust values with default formulas, shape guides (named
// formulas such as "*/ w adj1 100000") and paths of commands whose points name
// guides or give numbers. evaluateGeometry computes the guides for one size
// (built-ins w, h, hc, ss, cd4, ... first) and writes every path as move, line,
// quadratic, cubic and close operations in the caller's units. Angles are in
// 60,000ths of a degree. Numeric trouble (division by zero, sqrt of a negative)
// turns into 0; bad formulas, unknown guides and too many operations throw
// GeometryException. Every operation is charged against a per-shape limit of
// 10,000 and against a PathOpBudget the caller shares across a whole deck, so
// hostile geometry cannot exhaust time or memory.
//
// Everything here is pure and reentrant; the preset table is built once on
// first use and is read-only afterwards.
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix::pptx {

struct GeomCmd {
    enum Kind { MoveTo, LnTo, QuadBezTo, CubicBezTo, ArcTo, Close };
    Kind kind = Close;
    // Points as (x, y) pairs, or for ArcTo wR, hR, stAng, swAng; each a guide
    // name or a number.
    std::vector<std::string> args;
};

struct GeomPathDef {
    std::optional<double> w;
    std::optional<double> h;
    std::string fill = "norm"; // "norm", "none", "lighten", "lightenLess", "darken", "darkenLess"
    bool stroke = true;
    std::vector<GeomCmd> commands;
};

struct GeomDef {
    std::vector<std::pair<std::string, std::string>> adjustDefaults; // name -> formula
    std::vector<std::pair<std::string, std::string>> guides;         // name -> formula, in order
    std::vector<GeomPathDef> paths;
};

struct PathOp {
    enum Type : std::uint8_t { Move, Line, Quad, Cubic, Close };
    Type type = Close;
    // Move/Line: x, y. Quad: x1, y1, x, y. Cubic: x1, y1, x2, y2, x, y.
    double v[6] = {0, 0, 0, 0, 0, 0};

    int pointCount() const { return type == Move || type == Line ? 1 : type == Quad ? 2 : type == Cubic ? 3 : 0; }
    bool operator==(const PathOp &) const = default;
};

struct ResolvedPath {
    bool fill = false;
    bool stroke = false;
    QString fillMode = QStringLiteral("norm");
    std::vector<PathOp> ops;

    bool operator==(const ResolvedPath &) const = default;
};

// The deck-wide operation budget; one per deck, shared by every shape.
struct PathOpBudget {
    std::int64_t limit = 2'000'000;
    std::int64_t used = 0;
    bool exhausted = false;
};

class GeometryException : public std::runtime_error {
public:
    explicit GeometryException(const std::string &message) : std::runtime_error(message) {}
    QString message() const { return QString::fromStdString(what()); }
    QString toString() const { return QStringLiteral("GeometryException: ") + message(); }
};

using AdjustValues = std::unordered_map<std::string, double>;

inline constexpr int kMaxOpsPerShape = 10'000;

// The preset named exactly so, or nullptr.
const GeomDef *presetGeometry(std::string_view name);
// Number of presets in the table (187).
int presetGeometryCount();

// Resolved paths, one per path of def, in width x height units. Throws
// GeometryException.
std::vector<ResolvedPath> evaluateGeometry(const GeomDef &def, const AdjustValues &adjust, PathOpBudget &budget,
                                           double width, double height);

// One guide formula evaluated against the built-in guides of a width x height
// shape (and nothing else). Throws GeometryException. For tests and tools.
double evaluateFormula(std::string_view formula, double width, double height);

} // namespace tavix::pptx
