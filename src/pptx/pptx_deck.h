#pragma once
// The PowerPoint deck model: what readPptx (pptx_reader.h) makes of a .pptx
// file. Plain values, built in one worker and handed whole to the caller.
//
// Units: slide boxes are fractions of the slide (not clamped; an element may
// reach outside 0..1), rotations clockwise degrees in [0, 360), colours 32-bit
// ARGB (absent = no paint), sizes of drawings EMU (914,400 per inch, 12,700 per
// point), font sizes points.
//
// Elements are shared, immutable objects: the shapes a layout or master adds
// are the same objects on every slide that uses it.
#include "core/errors.h"
#include "pptx/geometry.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace tavix::pptx {

using Argb = quint32;

enum class PptxWarningKind {
    chart,
    smartArt,
    table,
    media,
    embeddedObject,
    animation,
    transition,
    unsupportedShape,
    drawnAsPicture,
    mixedStyles,
    simplified,
    hiddenSlide,
    unreadablePicture,
    oversizedPart,
};
QString toString(PptxWarningKind kind);

// detail names where: "Slide 3", "Slide layout", "Slide master", optionally a
// space and a short description ("Slide 3 rotated group"); for oversizedPart
// the package part name.
struct PptxWarning {
    PptxWarningKind kind;
    QString detail;

    bool operator==(const PptxWarning &) const = default;
};

// A refusal: the message is one sentence for the operator.
class PptxFormatException : public core::UserFacingError {
public:
    explicit PptxFormatException(const QString &sentence) : core::UserFacingError(sentence) {}
    QString toString() const { return QStringLiteral("PptxFormatException: ") + sentence(); }
};

// A part that inflates beyond the limit it was read with.
class PptxEntryTooLargeException : public PptxFormatException {
public:
    PptxEntryTooLargeException(const QString &name, qint64 limit)
        : PptxFormatException(name + QStringLiteral(" is larger than ") + QString::number(limit) +
                              QStringLiteral(" bytes."))
    {}
};

struct PptxRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PptxRect &) const = default;
};

// Fractions cut away at each side; each opposite pair sums to at most 0.95.
struct PptxCrop {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PptxCrop &) const = default;
};

struct PptxRunStyle {
    std::optional<QString> fontFamily;
    std::optional<double> sizePt;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<Argb> color;

    bool operator==(const PptxRunStyle &) const = default;
    QString toString() const;
};
size_t qHash(const PptxRunStyle &style, size_t seed = 0);

enum class PptxShapeKind { rectangle, roundedRectangle, ellipse };
enum class PptxAlign { left, center, right, justify };

// Either a colour or a picture (a package part), never both.
struct PptxBackground {
    std::optional<Argb> color;
    std::optional<QString> picture;
    std::optional<quint32> pictureCrc32;

    bool operator==(const PptxBackground &) const = default;
};

struct PptxElement {
    enum class Kind { shape, text, picture, drawing };

    explicit PptxElement(Kind k) : kind(k) {}
    virtual ~PptxElement() = default;

    // The element as T when it is one, else nullptr.
    template <class T> const T *as() const { return kind == T::kKind ? static_cast<const T *>(this) : nullptr; }

    Kind kind;
    PptxRect box;
    double rotation = 0;
    double opacity = 1.0;
};
using PptxElementPtr = std::shared_ptr<const PptxElement>;

// A rectangle, rounded rectangle or ellipse painted natively.
struct PptxShape : PptxElement {
    static constexpr Kind kKind = Kind::shape;
    PptxShape() : PptxElement(kKind) {}

    PptxShapeKind shapeKind = PptxShapeKind::rectangle;
    std::optional<Argb> fill;
    std::optional<Argb> stroke;
    double strokeWidthPt = 0;
    double cornerRadius = 0.16667; // fraction of the shorter side, 0..0.5
};

// One text box with the style that covers most of its characters.
struct PptxText : PptxElement {
    static constexpr Kind kKind = Kind::text;
    PptxText() : PptxElement(kKind) {}

    QString text; // paragraphs joined with "\n", bullet and number prefixes included
    PptxRunStyle style;
    PptxAlign align = PptxAlign::left;
    std::optional<double> lineSpacing; // multiple of single spacing
    bool shrinkToFit = false;
};

struct PptxPicture : PptxElement {
    static constexpr Kind kKind = Kind::picture;
    PptxPicture() : PptxElement(kKind) {}

    QString entry;     // package path of the picture part
    quint32 crc32 = 0; // from the ZIP directory, 0 when unknown
    PptxCrop crop;
};

struct PptxLineEnd {
    QString type;   // "triangle", "stealth", "arrow", "oval", "diamond"
    QString width;  // "sm", "med", "lg"
    QString length; // "sm", "med", "lg"
    ResolvedPath path;

    bool operator==(const PptxLineEnd &) const = default;
};

// Any outline that is not a native kind, painted later as a picture. The
// paths are in EMU relative to the drawing's own top-left corner, margin for
// strokes and markers included.
struct PptxDrawing : PptxElement {
    static constexpr Kind kKind = Kind::drawing;
    PptxDrawing() : PptxElement(kKind) {}

    QString hash;  // SHA-1 of canonicalJson(), set by finish()
    QString kind;  // preset name, "freeform" or "line"
    QString label; // e.g. "Slide 4 rightArrow"
    std::vector<ResolvedPath> paths;
    std::optional<Argb> fill;
    std::optional<Argb> stroke;
    double strokeWidthPt = 0;
    std::optional<PptxLineEnd> head;
    std::optional<PptxLineEnd> tail;
    double widthEmu = 0;
    double heightEmu = 0;

    // The appearance independent of position, rotation, opacity and label:
    // equal texts look the same and share one rendered picture.
    QString canonicalJson() const;
    // Computes hash from the other fields.
    void finish();
};

struct PptxSlide {
    int number = 0; // 1-based over the whole slide list, hidden slides counted
    std::optional<QString> title;
    QString notes;
    std::optional<PptxBackground> background;
    QList<PptxElementPtr> elements; // paint order: master, layout, slide
};

struct PptxDeck {
    double widthEmu = 0;
    double heightEmu = 0;
    QList<PptxSlide> slides;
    QList<PptxWarning> warnings;

    double aspectRatio() const { return widthEmu / heightEmu; }
};

// n() of the canonical form: rounded to 1/1000, shortest decimal text, ".0"
// kept on integral values, 0 for zero and -0. Exposed for tests.
QString canonicalNumber(double v);

} // namespace tavix::pptx
