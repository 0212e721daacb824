/*
 * Lays out and measures slide text in a fixed design space, and finds the scale at which a text
 * element fits its box. SlideTextBlock lays out each paragraph on a 72-dpi reference image, so a
 * point size equals design units, and stacks lines into one measured block. The fit search
 * measures such blocks at trial scales and keeps the largest scale that fits. Results are cached
 * in one process-wide, mutex-guarded hash keyed on every input the search reads; clearTextFitCache
 * empties it.
 */
#include "slides/text_layout.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tavix::slides {

namespace {

// One point is one design unit on this device, whatever the screen says.
QPaintDevice *referenceDevice()
{
    // Built once on first use and never deleted, so layouts can use it at any time. 72 / 0.0254 is
    // about 2834.6, rounded to 2835 dots per meter, which is 72 dpi: one point per pixel.
    static QImage *device = [] {
        auto *image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(72.0 / 0.0254);
        image->setDotsPerMeterX(dotsPerMeter);
        image->setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QTextOption::WrapMode wrapMode()
{
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}

Qt::Alignment lineAlignment(SlideTextAlign align)
{
    // start and end are treated as left and right because SlideTextBlock forces left-to-right text
    // direction; center and any other value end at AlignHCenter.
    switch (align) {
    case SlideTextAlign::left:
    case SlideTextAlign::start:
        return Qt::AlignLeft;
    case SlideTextAlign::right:
    case SlideTextAlign::end:
        return Qt::AlignRight;
    case SlideTextAlign::justify:
        return Qt::AlignJustify;
    case SlideTextAlign::center:
        break;
    }
    return Qt::AlignHCenter;
}

struct FitInputs {
    double boxWidth = 0.0;
    double boxHeight = 0.0;
};

FitInputs boxOf(const TextSlideElement &element, const Slide &slide)
{
    // rect is relative to the slide, so it is multiplied by the design width and by the height the
    // aspect ratio gives.
    return {element.rect.w * kSlideDesignWidth, element.rect.h * slideDesignHeight(slide)};
}

bool measureFits(const QString &text, const SlideTextStyle &style, SlideTextAlign align, double pad,
                 const FitInputs &box)
{
    // The floor of 1.0 keeps the layout width positive when padding is larger than the box; the
    // 0.5 slack on both checks absorbs sub-unit rounding in measured sizes.
    const double availableWidth = std::max(1.0, box.boxWidth - 2 * pad);
    const double availableHeight = std::max(1.0, box.boxHeight - 2 * pad);
    const SlideTextBlock block(text, style, align, availableWidth);
    return block.size().height() <= availableHeight + 0.5 && block.size().width() <= availableWidth + 0.5;
}

bool fitsAt(const TextSlideElement &element, const FitInputs &box, double scale)
{
    // Same inset as drawing (see slideTextPadding), scaled like the text.
    const double pad = slideTextPadding(element) * scale;
    SlideTextStyle style = slideTextElementStyle(element, scale);
    // A non-positive font size is measured as if it were 1 before scaling, so the search still has
    // a size to work with.
    const double base = element.fontSize > 0 ? element.fontSize : 1.0;
    style.fontSize = std::clamp(base * scale, 1.0, 4096.0);
    style.letterSpacing = std::clamp(element.letterSpacing * scale, -128.0, 256.0);
    return measureFits(element.text, style, element.textAlign, pad, box);
}

double searchFit(const TextSlideElement &element, const Slide &slide)
{
    const FitInputs box = boxOf(element, slide);
    double lo = 0.01;
    double hi = 1.0;
    // Doubles hi while the text still fits, so lo is always the last scale that fit. If it fits at
    // 1 and 2 but not 4, bisection runs on [2, 4]; if it fits even at 128, it runs on [128, 256].
    // If it does not fit at 1, it runs on [0.01, 1].
    if (fitsAt(element, box, 1.0)) {
        while (hi < 256.0 && fitsAt(element, box, hi)) {
            lo = hi;
            hi *= 2.0;
        }
    }
    // Twenty halvings shrink the range about a millionfold, so [0.01, 1] narrows to under 1e-6.
    // When nothing fits, the result stays at 0.01.
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (fitsAt(element, box, mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Everything the search reads, so a hit is the answer a fresh search gives.
QString fitKey(const TextSlideElement &e, const Slide &slide)
{
    // Doubles are written with 17 significant digits, so distinct values give distinct fields. The
    // text goes last, after the final separator.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|")
               .arg(e.fontFamily)
               .arg(e.fontSize, 0, 'g', 17)
               .arg(e.fontWeightValue)
               .arg(int(e.italic))
               .arg(int(e.underline))
               .arg(e.letterSpacing, 0, 'g', 17)
               .arg(e.lineHeight, 0, 'g', 17)
               .arg(slideTextPadding(e), 0, 'g', 17)
               .arg(int(e.textAlign))
               .arg(e.rect.w, 0, 'g', 17)
               .arg(e.rect.h, 0, 'g', 17)
               .arg(slideDesignHeight(slide), 0, 'g', 17) +
           e.text;
}

struct FitCache {
    QMutex mutex;
    QHash<QString, double> values;
};

FitCache &fitCache()
{
    static FitCache cache;
    return cache;
}

} // namespace

double slideDesignAspect(const Slide &slide)
{
    return slide.aspectRatio > 0 ? slide.aspectRatio : kDefaultAspectRatio;
}

double slideDesignHeight(const Slide &slide)
{
    return kSlideDesignWidth / slideDesignAspect(slide);
}

SlideTextStyle slideTextElementStyle(const TextSlideElement &element, double scale)
{
    SlideTextStyle style;
    style.fontFamily = element.fontFamily;
    style.fontSize = element.fontSize * scale;
    // Rounds down to a multiple of 100 in 100 to 900: 450 gives 400, 0 gives 100, 1200 gives 900.
    style.fontWeight = std::clamp(element.fontWeightValue / 100, 1, 9) * 100;
    style.italic = element.italic;
    style.underline = element.underline;
    style.letterSpacing = element.letterSpacing * scale;
    style.lineHeight = element.lineHeight;
    return style;
}

QFont slideTextFont(const SlideTextStyle &style)
{
    QFont font(style.fontFamily);
    // QFont refuses sizes <= 0; such text measures as (almost) nothing.
    font.setPointSizeF(std::max(style.fontSize, 0.001));
    font.setWeight(QFont::Weight(style.fontWeight));
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

double resolveTextCanvasScaleInDesignSpace(QSizeF canvas, const Slide &slide)
{
    // The tighter of the two ratios wins, so the whole slide fits on the canvas. A NaN ratio
    // returns the minimum 0.01.
    const double factor = std::min(canvas.width() / kSlideDesignWidth, canvas.height() / slideDesignHeight(slide));
    if (std::isnan(factor))
        return 0.01;
    return std::clamp(factor, 0.01, 8.0);
}

double slideTextPadding(const TextSlideElement &element)
{
    // NaN padding counts as none; other values are clamped to 0 to 64.
    return std::isnan(element.backgroundPadding) ? 0.0 : std::clamp(element.backgroundPadding, 0.0, 64.0);
}

double fitTextElementScaleUncached(const TextSlideElement &element, const Slide &slide)
{
    return searchFit(element, slide);
}

double fitTextElementScaleInDesignSpace(const TextSlideElement &element, const Slide &slide)
{
    const QString key = fitKey(element, slide);
    FitCache &cache = fitCache();
    {
        QMutexLocker lock(&cache.mutex);
        const auto it = cache.values.constFind(key);
        if (it != cache.values.constEnd())
            return *it;
    }
    const double value = searchFit(element, slide);
    QMutexLocker lock(&cache.mutex);
    // Past 4096 entries the whole cache is dropped rather than evicted entry by entry.
    if (cache.values.size() > 4096)
        cache.values.clear();
    cache.values.insert(key, value);
    return value;
}

void clearTextFitCache()
{
    FitCache &cache = fitCache();
    QMutexLocker lock(&cache.mutex);
    cache.values.clear();
}

double resolveTextElementRenderScaleInDesignSpace(const TextSlideElement &element, const Slide &slide)
{
    if (!element.autoFit)
        return 1.0;
    // Capped at 1, so auto-fit only ever shrinks text.
    return std::min(1.0, fitTextElementScaleInDesignSpace(element, slide));
}

bool textElementOverflowsInDesignSpace(const TextSlideElement &element, const Slide &slide)
{
    // Measured at scale 1 with unscaled padding, the size the element has without auto-fit.
    const double pad = slideTextPadding(element);
    return !measureFits(element.text, slideTextElementStyle(element, 1.0), element.textAlign, pad,
                        boxOf(element, slide));
}

SlideTextBlock::SlideTextBlock(const QString &text, const SlideTextStyle &style, SlideTextAlign align, double maxWidth)
    : m_maxWidth(maxWidth)
{
    QString content = text;
    // CRLF is replaced before lone CR, so a CRLF pair becomes one line break, not two.
    content.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
    content.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = content.split(QLatin1Char('\n'));
    const QFont font = slideTextFont(style);
    // For example, font size 40 with line height 1.2 gives a 48-unit line. A line height of 0 or
    // less uses each line's glyph height instead.
    const double lineBox = std::max(0.0, style.fontSize) * style.lineHeight;
    QTextOption option(lineAlignment(align));
    option.setWrapMode(wrapMode());
    option.setTextDirection(Qt::LeftToRight);
    option.setUseDesignMetrics(true);

    double y = 0.0;
    double width = 0.0;
    for (const QString &paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font, referenceDevice());
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(maxWidth);
            const double glyphHeight = line.ascent() + line.descent();
            const double height = style.lineHeight > 0 ? lineBox : glyphHeight;
            // Extra leading is split evenly above and below the glyphs.
            line.setPosition(QPointF(0, y + (height - glyphHeight) / 2));
            y += height;
            // The widest natural line, not maxWidth, becomes the block width, so measureFits can
            // see text that does not fit the width.
            width = std::max(width, line.naturalTextWidth());
        }
        layout->endLayout();
        m_layouts.push_back(std::move(layout));
    }
    m_size = QSizeF(width, y);
}

SlideTextBlock::~SlideTextBlock() = default;
SlideTextBlock::SlideTextBlock(SlideTextBlock &&) noexcept = default;
SlideTextBlock &SlideTextBlock::operator=(SlideTextBlock &&) noexcept = default;

int SlideTextBlock::lineCount() const
{
    int count = 0;
    for (const auto &layout : m_layouts)
        count += layout->lineCount();
    return count;
}

void SlideTextBlock::draw(QPainter &painter, QPointF origin, const QColor &color) const
{
    // Fully transparent text is skipped. save and restore keep the pen change from leaking to the
    // caller's painter.
    if (color.alpha() == 0)
        return;
    painter.save();
    painter.setPen(color);
    for (const auto &layout : m_layouts)
        layout->draw(&painter, origin);
    painter.restore();
}

} // namespace tavix::slides
