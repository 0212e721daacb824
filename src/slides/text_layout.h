#pragma once
// Slide text in the design space. A slide is authored 1920 units wide and
// 1920 / aspect units high; text is measured there, at the size the audience
// sees, and the painter only scales the finished layout onto its device. So a
// 192-pixel thumbnail breaks lines exactly where the 1080p output does.
//
// Measuring uses QTextLayout on a fixed 72-dpi reference device (one point is
// one design unit) with hinting off, so results do not depend on the screen.
//
// Auto-fit finds the largest factor (to 20 bisection steps) at which the
// element's text fits its box; drawing uses min(1, that factor). The fit test
// and drawing inset the text by the same clamped padding, so auto-fit never
// shrinks text further than drawing needs.
//
// Threading: every function here may run on any thread (layouts on QImage
// devices only); the fit cache is guarded.
#include "slides/slide.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;
class QTextLayout;

namespace tavix::slides {

constexpr double kSlideDesignWidth = 1920.0;

// aspectRatio when > 0, else 16/9.
double slideDesignAspect(const Slide &slide);
// 1920 / slideDesignAspect.
double slideDesignHeight(const Slide &slide);

struct SlideTextStyle {
    QString fontFamily;
    double fontSize = 0.0; // design units (pixels of the layout)
    int fontWeight = 400;  // 100..900
    bool italic = false;
    bool underline = false;
    double letterSpacing = 0.0;
    double lineHeight = 1.2; // factor of the font size

    bool operator==(const SlideTextStyle &) const = default;
};

// The element's style at scale s: size and letter spacing times s (not
// clamped), weight step fontWeightValue/100 (toward zero) clamped to 1..9.
SlideTextStyle slideTextElementStyle(const TextSlideElement &element, double scale);

// The QFont of a style, sized for the 72-dpi reference device.
QFont slideTextFont(const SlideTextStyle &style);

// Min(width / 1920, height / designHeight) clamped to 0.01..8.
double resolveTextCanvasScaleInDesignSpace(QSizeF canvas, const Slide &slide);

// Largest factor at which the element's text fits its box (may exceed 1;
// 0.01 when nothing fits). Results are cached by text, style, padding and box.
double fitTextElementScaleInDesignSpace(const TextSlideElement &element, const Slide &slide);
// The same search without the cache (tests compare both).
double fitTextElementScaleUncached(const TextSlideElement &element, const Slide &slide);
void clearTextFitCache();

// 1 without autoFit, else min(1, fit factor).
double resolveTextElementRenderScaleInDesignSpace(const TextSlideElement &element, const Slide &slide);

// Whether the text at its authored size (autoFit ignored) exceeds its box.
bool textElementOverflowsInDesignSpace(const TextSlideElement &element, const Slide &slide);

// The padding drawn and measured around slide text, in design units at
// scale 1: backgroundPadding clamped to 0..64.
double slideTextPadding(const TextSlideElement &element);

// One laid-out paragraph set: lines placed top-down with the style's line
// height, aligned inside maxWidth. Width is the widest line.
class SlideTextBlock {
public:
    SlideTextBlock(const QString &text, const SlideTextStyle &style, SlideTextAlign align, double maxWidth);
    ~SlideTextBlock();
    SlideTextBlock(SlideTextBlock &&) noexcept;
    SlideTextBlock &operator=(SlideTextBlock &&) noexcept;

    QSizeF size() const { return m_size; }
    double maxWidth() const { return m_maxWidth; }
    int lineCount() const;

    // Draws the block with its top-left at origin; lines are aligned inside
    // maxWidth. Painter transform decides the device scale.
    void draw(QPainter &painter, QPointF origin, const QColor &color) const;

private:
    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
    QSizeF m_size;
    double m_maxWidth = 0.0;
};

} // namespace tavix::slides
