/*
 * Lays out and paints the stage display for one output scene inside a canvas box. build prepares a
 * Scene from the scene's settings and look and scales every size from a 1920×1080 reference. It
 * produces a plan of object rectangles plus a parallel list of painter closures that share the
 * prepared scene. planStageDisplay returns only the plan. paintStageDisplay runs the painters over
 * a background and then draws the message band. Text sizes are fitted by a bisection whose results
 * are cached behind a mutex, and long texts are capped before layout.
 */
#include "live/stage_display.h"

#include "live/audience_paint.h"
#include "live/output_scene_controllers.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <functional>
#include <memory>

namespace tavix::live {

namespace {

// Past this a text cannot show anyway, even at the smallest size on a whole
// 1080-line screen; laying out more would only cost time.
constexpr int kMaxStageTextLength = 12000;

// Longer texts are cut to the cap and get one mark character appended, so 20000 characters become
// 12001.
QString capped(const QString &text)
{
    return text.size() > kMaxStageTextLength ? text.left(kMaxStageTextLength) + QChar(0x2026) : text;
}

constexpr quint32 kWhite = 0xFFFFFFFF;
constexpr quint32 kBlack = 0xFF000000;
constexpr quint32 kAmber = 0xFFFFB224;

// Colours that differ between the booth look and the normal look. variant is indexed by the
// message variant, clamped to 0–2 in paintBand.
struct Palette {
    QColor secondary;
    QColor cameraBorder;
    QColor variant[3];
};

Palette paletteFor(bool booth)
{
    return booth ? Palette{argb(0xFFC8C9D2), argb(0x5CFFFFFF), {argb(0xFF4BA3FF), argb(kAmber), argb(0xFFB7B1FF)}}
                 : Palette{argb(0xFFA6A7B2), argb(0x29FFFFFF), {argb(0xFF4BA3FF), argb(kAmber), argb(0xFFA39CFF)}};
}

// Sizes of one region: units and its label.
struct Metrics {
    // scale maps reference units to the canvas; u converts one reference length.
    double scale = 1.0;
    bool booth = false;
    std::optional<double> storedLabelSize;

    double u(double v) const { return v * scale; }
    // A stored per-region label size wins; otherwise it is 32 in the booth look and 28 in the
    // normal look, in reference units.
    double labelSize() const { return storedLabelSize.value_or(booth ? 32.0 : 28.0); }
    // Line box of a label in canvas pixels: at scale 1 that is 28 × 9/7 = 36, or 32 × 1.25 = 40 in
    // the booth look.
    double labelLine() const { return labelSize() * scale * (booth ? 1.25 : 9.0 / 7.0); }
    QColor panel() const { return argb(booth ? 0xFF000000 : 0xFF16171C); }
    QColor band() const { return argb(booth ? 0xFF111114 : 0xFF1E1F26); }
    // Only the booth look draws rings around panels and the message band; the normal look gets
    // none.
    std::optional<QColor> ring() const { return booth ? std::optional<QColor>(argb(0x5CFFFFFF)) : std::nullopt; }
};

// Starts from the application font. The pixel size is rounded and kept at least 1, so 0.4 px
// becomes 1.
QFont inheritedFont(int weight, double px)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QFont labelFont(const Metrics &m)
{
    return inheritedFont(600, m.labelSize() * m.scale);
}

// Draws lines from top-left, each in a line box of lineHeight with the glyphs
// centred in it; returns the height used.
double drawLines(QPainter &p, QPointF topLeft, const QList<TextLine> &lines, const QFont &font, double lineHeight,
                 const QColor &color)
{
    const QFontMetricsF fm(font);
    // Centres ascent plus descent in the line box: with lineHeight 36, ascent 22 and descent 6,
    // the baseline sits 4 + 22 = 26 below the box top.
    const double baseline = (lineHeight - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    p.setFont(font);
    p.setPen(color);
    double y = topLeft.y();
    for (const TextLine &line : lines) {
        p.drawText(QPointF(topLeft.x(), y + baseline), line.text);
        y += lineHeight;
    }
    // This is lines × lineHeight, so 0 when there are no lines.
    return y - topLeft.y();
}

// One line cut to width with an ellipsis.
TextLine oneLine(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF fm(font);
    QString flat = text;
    // Newlines become spaces before eliding, so multi-line text shows its start on one line. A
    // negative width is treated as 0.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString cut = fm.elidedText(capped(flat), Qt::ElideRight, std::max(0.0, width));
    return {cut, fm.horizontalAdvance(cut)};
}

double measureHeight(const QString &text, const QFont &font, double width, double lineHeightFactor)
{
    // Uses the font's rounded pixel size, not the size that was requested.
    return breakTextLines(text, font, width).size() * font.pixelSize() * lineHeightFactor;
}

// A single line scaled down (never up) to width, drawn centre-left in a box
// of the line's height at top. Returns the height used.
double drawFittedLine(QPainter &p, double left, double top, double width, const QString &text, const QFont &font,
                      const QColor &color)
{
    const QFontMetricsF fm(font);
    const double natural = fm.horizontalAdvance(text);
    // Shrinks only when the text is wider than the box: natural 400 in width 300 gives k = 0.75. A
    // zero-width text keeps k = 1.
    const double k = natural > width && natural > 0 ? width / natural : 1.0;
    const double h = font.pixelSize();
    p.save();
    p.translate(left, top);
    p.scale(k, k);
    drawLines(p, QPointF(0, 0), {{text, natural}}, font, h, color);
    p.restore();
    // Reports the scaled pixel size, so a 60 px line at k = 0.75 reports 45.
    return h * k;
}

// Content drawn at the region's width, shrunk uniformly (never grown) to fit
// its height, anchored top-left. draw(painter, width) paints and answers its
// height; it is run once to measure on a null device.
void shrinkToRegion(QPainter &p, const QRectF &r, const std::function<double(QPainter &, double)> &draw)
{
    // The measuring pass paints into a 1×1 scratch image with an empty clip, so draw only reports
    // its height and nothing reaches the real painter.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    double height = 0;
    {
        QPainter measure(&scratch);
        measure.setClipRect(QRectF(0, 0, 0, 0));
        height = draw(measure, r.width());
    }
    // Only shrinks: content 500 high in a 400 region gives k = 0.8. The factor applies to both
    // axes, so the drawn width also becomes 0.8 of the region width.
    const double k = height > r.height() && height > 0 ? r.height() / height : 1.0;
    p.save();
    p.translate(r.topLeft());
    p.scale(k, k);
    draw(p, r.width());
    p.restore();
}

void paintLabelRow(QPainter &p, const QRectF &row, const Metrics &m, const Palette &pal, const QString &label,
                   std::optional<std::int64_t> colour, const QString &name)
{
    const QFont font = labelFont(m);
    const double line = m.labelLine();
    double x = row.left();
    // The label may take the whole row; the colour dot and the name are placed after its measured
    // width.
    const TextLine l = oneLine(label, font, row.width());
    drawLines(p, QPointF(x, row.top()), {l}, font, line, pal.secondary);
    x += l.width;
    if (colour) {
        // A 16-unit gap, then a 16-unit dot centred in the label line. The stored colour is cast
        // to 32 bits for argb.
        x += m.u(16);
        const double d = m.u(16);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(argb(quint32(*colour)));
        p.drawEllipse(QRectF(x, row.top() + (line - d) / 2, d, d));
        p.restore();
        x += d;
    }
    if (!name.isEmpty()) {
        x += m.u(16);
        // The name is elided to the space right of the dot; when none is left, the width clamps to
        // 0.
        const TextLine n = oneLine(name, font, row.right() - x);
        drawLines(p, QPointF(x, row.top()), {n}, font, line, argb(kWhite));
    }
}

// ---- fit cache ----

struct FitKey {
    // Every fitting input is part of the key, so any change in text, font or bounds misses the
    // cache. Doubles compare exactly.
    QString text;
    int font;
    double start, maxHeight, maxWidth, minSize;
    bool operator==(const FitKey &) const = default;
};

size_t qHash(const FitKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.start, k.maxHeight, k.maxWidth, k.minSize);
}

// Serialises every access to the process-wide fit cache.
QMutex fitMutex;
QHash<FitKey, double> &fitCache()
{
    static QHash<FitKey, double> cache;
    return cache;
}

// Finds the largest size between minSize and start whose wrapped height, at 8/7 line spacing, fits
// maxHeight.
double fitUncached(const QString &text, StageFont font, double start, double maxHeight, double maxWidth, double minSize)
{
    const auto fits = [&](double size) {
        return measureHeight(text, stageFont(font, size), maxWidth, 8.0 / 7.0) <= maxHeight;
    };
    // The requested size is used as is when it already fits; it is never enlarged.
    if (fits(start))
        return start;
    double low = minSize;
    double high = start;
    // Twelve halvings narrow the range to 1/4096 of start − minSize; with 120 and 12 that is about
    // 0.03 px.
    for (int i = 0; i < 12; ++i) {
        const double mid = (low + high) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid;
    }
    // Returns the last midpoint known to fit. When no midpoint fit, it returns minSize itself,
    // untested, so the result never drops below minSize.
    return low;
}

// ---- the region pieces ----

struct Scene {
    // What one paint needs, derived once from the scene: trimmed and capped texts, and which
    // regions show.
    StageDisplaySettings settings;
    StageLook look;
    QString title, body, nextText, clockText, timerText;
    bool showCurrent = false, showNext = false, showClock = false, showTimer = false, showProgress = false,
         showMessage = false, showNotes = false, showGroupName = false, showVideo = false;
    bool flowMode = false;
};

Scene prepare(const ManagedOutputScene &scene)
{
    Scene s;
    // withDs4Defaults fills unset settings, and the geometry checks below compare against those
    // defaults.
    s.settings = scene.stageSettings.withDs4Defaults();
    s.look = scene.stageLook;
    s.title = scene.title.trimmed();
    s.body = capped(scene.body.trimmed());
    const QString next = capped(scene.subtitle.trimmed());
    // An empty next text shows a fixed placeholder, so the next region always has text.
    s.nextText = next.isEmpty() ? QStringLiteral("No next slide") : next;
    // A clock label from the look overrides the scene's own clock text.
    s.clockText = !s.look.clockLabel.isEmpty() ? s.look.clockLabel : scene.clockLabel.trimmed();
    s.timerText = scene.timerLabel.trimmed();
    const StageDisplaySettings &st = s.settings;
    // The current text is hidden when it is empty or when it repeats the title exactly.
    s.showCurrent = st.showCurrentSlideText && !s.body.isEmpty() && s.body != s.title;
    s.showNext = st.showNextSlideText && st.layoutPreset != StageLayoutPreset::currentOnly;
    s.showClock = st.showClock && !s.clockText.isEmpty();
    s.showTimer = st.showTimer && !s.timerText.isEmpty();
    // Progress needs a positive, 1-based slide index and a positive count; an index of 0 hides it.
    s.showProgress = st.showProgress && s.look.slideIndex > 0 && s.look.slideCount > 0;
    // Besides the setting, a message needs the overlay visible and non-blank text.
    s.showMessage = st.showMessage && scene.overlayVisible && !scene.overlayMessage.trimmed().isEmpty();
    s.showNotes = st.showNotes;
    s.showGroupName = st.showGroupName && !s.look.currentName.isEmpty();
    s.showVideo = st.showVideo;
    // Compared with the stored geometry: withDs4Defaults filled the unset ones.
    const auto atDefault = [&](StageCanvasRegion r) {
        return st.geometryFor(r).nearlyEquals(st.ds4DefaultGeometry(r));
    };
    // Flow mode stacks current and next text in one block. It applies only when both show and both
    // regions sit at their default geometry, so moving either region falls back to separate
    // painting.
    s.flowMode =
        s.showCurrent && s.showNext && atDefault(StageCanvasRegion::current) && atDefault(StageCanvasRegion::next);
    return s;
}

QRectF regionRect(const StageDisplaySettings &s, StageCanvasRegion r, const QRectF &box)
{
    const StageRegionGeometry g = s.geometryFor(r);
    // Geometry is given in fractions of the box: {0.5, 0.1, 0.5, 0.2} on a 1920×1080 box at the
    // origin gives (960, 108, 960, 216).
    return {box.left() + g.x * box.width(), box.top() + g.y * box.height(), g.w * box.width(), g.h * box.height()};
}

Metrics metricsFor(const Scene &s, StageCanvasRegion r, double scale)
{
    Metrics m{scale, s.look.booth, std::nullopt};
    // A per-region text entry, keyed by the region's name, supplies the label size; otherwise
    // Metrics falls back to its default.
    const auto it = s.settings.regionText.find(stageCanvasRegionName(r));
    if (it != s.settings.regionText.end())
        m.storedLabelSize = it->second.labelSize;
    return m;
}

void paintSlideText(QPainter &p, const QRectF &r, const Metrics &m, const Palette &pal, bool isNext,
                    const QString &name, std::optional<std::int64_t> colour, const QString &text,
                    const StageTextStyle &style, bool showLabels)
{
    const double gap = m.u(isNext ? 12 : 16);
    const double size = style.size * m.scale;
    double y = r.top();
    // Labels get a row only when the region also has room for the gap and one line of text at the
    // style size.
    if (showLabels && r.height() >= m.labelLine() + gap + size) {
        paintLabelRow(p, QRectF(r.left(), y, r.width(), m.labelLine()), m, pal,
                      isNext ? QStringLiteral("Next") : QStringLiteral("Current"), colour, name);
        y += m.labelLine() + gap;
    }
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    if (!isNext) {
        // Current text is fitted to the height left below the label, down to 12 units, and drawn
        // at 8/7 line spacing.
        const double fit = stageFitTextSize(text, style.font, size, r.bottom() - y, r.width(), m.u(12));
        const QFont font = stageFont(style.font, fit);
        drawLines(p, QPointF(r.left(), y), breakTextLines(text, font, r.width()), font, fit * 8.0 / 7.0, argb(kWhite));
    } else {
        // Next text is not fitted. It keeps the style size and shows as many 1.25-spaced lines as
        // fit, at least one. stageFirstLines cuts by source lines, and breakTextLines caps the
        // wrapped count.
        const int lines = std::max(1, int(std::floor((r.bottom() - y) / (1.25 * size))));
        const QFont font = stageFont(style.font, size);
        drawLines(p, QPointF(r.left(), y), breakTextLines(stageFirstLines(text, lines), font, r.width(), lines), font,
                  size * 1.25, pal.secondary);
    }
    p.restore();
}

void paintSlidesFlow(QPainter &p, const QRectF &block, const Scene &s, const Metrics &cm, const Metrics &nm,
                     const Palette &pal)
{
    const double sc = cm.scale;
    const bool labels = s.settings.showLabels;
    const bool band = s.settings.layoutPreset == StageLayoutPreset::currentNext;
    const StageTextStyle cs = s.settings.textStyleFor(StageCanvasRegion::current);
    const StageTextStyle ns = s.settings.textStyleFor(StageCanvasRegion::next);
    const double W = block.width();
    const double H = block.height();
    // A label row costs a label line plus a gap: 16 units under current, 12 under next. Without
    // labels both are 0.
    const double curLB = labels ? cm.labelLine() + 16 * sc : 0;
    const double nextLB = labels ? nm.labelLine() + 12 * sc : 0;
    // The current-next preset reserves two lines for next text; other presets reserve one.
    const int m = band ? 2 : 1;
    const double available = H - curLB;
    // Next font: the style size unless the height forces it down, and never below 12 units.
    // Example at scale 1 with H 800 and 36 label lines: available is 748, and (748 − 32 − 48 − 48)
    // / 2 × 0.8 = 248, so a 40 px style stays 40.
    const double nextFont =
        std::max(12 * sc, std::min(ns.size * sc, (available - 32 * sc - 48 * sc - nextLB) / m * 48.0 / 60.0));
    const double nextLH = 1.25 * nextFont;
    // Current text gets what remains after the 48-unit gap and the reserved next lines. Continuing
    // the example: 748 − 48 − (2 × 50 + 48) = 552.
    const double curMax = std::max(0.0, available - 48 * sc - (m * nextLH + nextLB));
    const double curSize = stageFitTextSize(s.body, cs.font, cs.size * sc, curMax, W, 12 * sc);
    const QFont curFont = stageFont(cs.font, curSize);
    const QList<TextLine> curLines = breakTextLines(s.body, curFont, W);
    const double h = curLines.size() * curSize * 8.0 / 7.0;
    const double used = curLB + h + 48 * sc + nextLB;
    // With the band preset, next text may take every whole line left under the laid-out current
    // text; other presets show one line.
    const int nextLines = band ? std::max(1, int(std::floor((H - used) / nextLH))) : 1;
    const QFont nextFontFace = stageFont(ns.font, nextFont);
    const QList<TextLine> next = breakTextLines(stageFirstLines(s.nextText, nextLines), nextFontFace, W, nextLines);
    const double total = curLB + h + 48 * sc + nextLB + next.size() * nextLH;
    // If the stack still overflows, everything is scaled down together: a total of 1000 in H 800
    // gives k = 0.8.
    const double k = total > H && total > 0 ? H / total : 1.0;

    // Drawing repeats the measured layout in block coordinates, so the drawn positions add up to
    // the totals above.
    p.save();
    p.setClipRect(block, Qt::IntersectClip);
    p.translate(block.topLeft());
    p.scale(k, k);
    double y = 0;
    if (labels) {
        paintLabelRow(p, QRectF(0, y, W, cm.labelLine()), cm, pal, QStringLiteral("Current"), s.look.currentColor,
                      s.look.currentName);
        y += curLB;
    }
    y += drawLines(p, QPointF(0, y), curLines, curFont, curSize * 8.0 / 7.0, argb(kWhite));
    y += 48 * sc;
    if (labels) {
        paintLabelRow(p, QRectF(0, y, W, nm.labelLine()), nm, pal, QStringLiteral("Next"), s.look.nextColor,
                      s.look.nextName);
        y += nextLB;
    }
    drawLines(p, QPointF(0, y), next, nextFontFace, nextLH, pal.secondary);
    p.restore();
}

void paintClock(QPainter &p, const QRectF &r, const Scene &s, const Metrics &m, const Palette &pal)
{
    // Label, 8-unit gap and a width-fitted clock line are shrunk together to fit the region.
    const StageTextStyle style = s.settings.textStyleFor(StageCanvasRegion::clock);
    shrinkToRegion(p, r, [&](QPainter &q, double width) {
        double y = 0;
        if (s.settings.showLabels) {
            const QFont lf = labelFont(m);
            drawLines(q, QPointF(0, 0), {oneLine(QStringLiteral("Clock"), lf, width)}, lf, m.labelLine(),
                      pal.secondary);
            y += m.labelLine() + m.u(8);
        }
        y += drawFittedLine(q, 0, y, width, s.clockText, stageFont(style.font, style.size * m.scale), argb(kWhite));
        return y;
    });
}

void paintDashedFrame(QPainter &p, const QRectF &r, const QColor &colour, double stroke, double radius)
{
    // Inset by half the stroke so the stroked line stays inside r. The corner radius shrinks by
    // the same amount, but not below 0.
    const QRectF inner = r.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const double rr = std::max(0.0, radius - stroke / 2);
    QPainterPath outline;
    outline.addRoundedRect(inner, rr, rr);
    const double dash = 3 * stroke;
    const double period = 2 * dash;
    const double length = outline.length();
    // A zero-length outline or a zero stroke draws nothing.
    if (length <= 0 || period <= 0)
        return;
    // A whole number of equal periods, so no stub is left where it closes.
    const int n = std::max(1, int(std::lround(length / period)));
    // Example: an outline 1000 long with stroke 4 gives a period of 24 and n = round(41.7) = 42.
    // Each segment is about 23.8 long, and its first half is dashed.
    const double segment = length / n;
    QPainterPath dashes;
    for (int i = 0; i < n; ++i) {
        const double a = i * segment;
        const double b = a + segment / 2;
        const int steps = 8;
        // Each dash is sampled at nine points along the path, so it bends with the rounded
        // corners.
        for (int j = 0; j <= steps; ++j) {
            // Clamped to 1, since pointAtPercent takes a fraction of the whole path length.
            const QPointF pt = outline.pointAtPercent(std::min(1.0, (a + (b - a) * j / steps) / length));
            if (j == 0)
                dashes.moveTo(pt);
            else
                dashes.lineTo(pt);
        }
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(dashes);
    p.restore();
}

void paintCountdown(QPainter &p, const QRectF &r, const Scene &s, const Metrics &m, const Palette &pal)
{
    const StageTextStyle style = s.settings.textStyleFor(StageCanvasRegion::timer);
    // The phase comes from the countdown text itself; see stageTimerPhase.
    const StageTimerPhase phase = stageTimerPhase(s.timerText);
    const StageDisplaySettings &st = s.settings;
    const auto colour = [](std::optional<std::int64_t> v) {
        return v ? std::optional<QColor>(argb(quint32(*v))) : std::nullopt;
    };
    QString caption;
    QColor captionColour, digitColour;
    // Each phase uses its configured colour when set, else a fixed default. Under a minute and
    // over time, caption and digits share one colour.
    switch (phase) {
    case StageTimerPhase::running:
        caption = QStringLiteral("Remaining");
        captionColour = pal.secondary;
        digitColour = colour(st.timerRunningColor).value_or(argb(kWhite));
        break;
    case StageTimerPhase::underMinute:
        caption = QStringLiteral("Under 1 minute");
        captionColour = digitColour = colour(st.timerWarningColor).value_or(argb(kAmber));
        break;
    case StageTimerPhase::overTime:
        caption = QStringLiteral("Over time");
        captionColour = digitColour = colour(st.timerOverColor).value_or(argb(kBlack));
        break;
    }
    // Over time with no configured colour draws an amber panel with black text. With a configured
    // colour, the normal panel gets a 4-unit border in that colour instead.
    const bool amberPanel = phase == StageTimerPhase::overTime && !st.timerOverColor;
    const QString name = s.look.timerName.isEmpty() ? QStringLiteral("Timer") : s.look.timerName;
    const QString ends = s.look.timerEndsLabel;
    shrinkToRegion(p, r, [&](QPainter &q, double width) {
        const double pad = m.u(24);
        const double radius = m.u(20);
        const QFont lf = labelFont(m);
        const QFont digits = [&] {
            QFont f = stageFont(style.font, style.size * m.scale);
            // Digit spacing is tightened by 2% of the size.
            f.setLetterSpacing(QFont::AbsoluteSpacing, -0.02 * style.size * m.scale);
            return f;
        }();
        const double innerW = std::max(0.0, width - 2 * pad);
        const QFontMetricsF dfm(digits);
        const double natural = dfm.horizontalAdvance(s.timerText);
        // The digit height is the pixel size scaled the way drawFittedLine will scale the line, so
        // the panel hugs the drawn digits.
        const double digitH = digits.pixelSize() * (natural > innerW && natural > 0 ? innerW / natural : 1.0);
        // Panel height is padding, label line, 8-unit gap, digits and padding. At scale 1 with a
        // 36 label line and 120 px digits that fit: 24 + 36 + 8 + 120 + 24 = 212.
        const double panelH = pad + m.labelLine() + m.u(8) + digitH + pad;
        const QRectF panel(0, 0, width, panelH);
        q.save();
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        q.setBrush(amberPanel ? argb(kAmber) : m.panel());
        q.drawRoundedRect(panel, radius, radius);
        std::optional<std::pair<QColor, double>> border;
        // Border: a configured over-time colour at 4 units, or the booth ring at 2 units while
        // running; otherwise none.
        if (phase == StageTimerPhase::overTime && st.timerOverColor)
            border = {argb(quint32(*st.timerOverColor)), m.u(4)};
        else if (phase == StageTimerPhase::running && m.ring())
            border = {*m.ring(), m.u(2)};
        if (border) {
            const double w = border->second;
            q.setBrush(Qt::NoBrush);
            q.setPen(QPen(border->first, w));
            q.drawRoundedRect(panel.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius - w / 2, radius - w / 2);
        }
        q.restore();
        // Caption takes the free width, the timer's name follows.
        const TextLine nameLine = oneLine(name, lf, innerW / 2);
        // The timer's name is capped at half the inner width and right-aligned. The caption is
        // elided to the rest, minus a 16-unit gap.
        const double captionW = std::max(0.0, innerW - m.u(16) - nameLine.width);
        drawLines(q, QPointF(pad, pad), {oneLine(caption, lf, captionW)}, lf, m.labelLine(), captionColour);
        drawLines(q, QPointF(pad + innerW - nameLine.width, pad), {nameLine}, lf, m.labelLine(),
                  amberPanel ? argb(kBlack) : pal.secondary);
        drawFittedLine(q, pad, pad + m.labelLine() + m.u(8), innerW, s.timerText, digits, digitColour);
        // Under a minute, a dashed frame is stroked over the panel as well.
        if (phase == StageTimerPhase::underMinute)
            paintDashedFrame(q, panel, colour(st.timerWarningColor).value_or(argb(kAmber)), m.u(4), radius);
        double height = panelH;
        // The end-time label goes 40 units below the panel, and its height is included in what
        // shrinkToRegion scales.
        if (!ends.isEmpty()) {
            height += m.u(40);
            drawLines(q, QPointF(0, height), {oneLine(ends, lf, width)}, lf, m.labelLine(), pal.secondary);
            height += m.labelLine();
        }
        return height;
    });
}

void paintProgress(QPainter &p, const QRectF &r, const Scene &s, const Metrics &m, const Palette &pal)
{
    const int index = s.look.slideIndex;
    const int count = s.look.slideCount;
    // Label and bar sit at the region's bottom: a label line, a 12-unit gap, then an 8-unit bar.
    const double total = m.labelLine() + m.u(12) + m.u(8);
    const double top = r.bottom() - total;
    const QFont lf = labelFont(m);
    drawLines(p, QPointF(r.left(), top),
              {oneLine(QStringLiteral("Slide %1 of %2").arg(index).arg(count), lf, r.width())}, lf, m.labelLine(),
              pal.secondary);
    const double barTop = top + m.labelLine() + m.u(12);
    const double W = r.width();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double radius = m.u(4);
    // More segments than pixels would draw nothing visible: show the share.
    if (count > W) {
        // The filled share is index / count, capped at 1, so slide 500 of 1000 fills half the
        // width.
        p.setBrush(argb(0x29FFFFFF));
        p.drawRoundedRect(QRectF(r.left(), barTop, W, m.u(8)), radius, radius);
        p.setBrush(argb(kWhite));
        p.drawRoundedRect(QRectF(r.left(), barTop, W * std::min(1.0, double(index) / count), m.u(8)), radius, radius);
        p.restore();
        return;
    }
    // Gaps shrink when there are many slides: at scale 1, W 600 and 10 slides give gap min(6, 21)
    // = 6 and segments of (600 − 54) / 10 = 54.6.
    const double gap = std::min(m.u(6), (W / count) * 0.35);
    const double seg = (W - gap * (count - 1)) / count;
    for (int i = 1; i <= count; ++i) {
        // Slides before the index are mid-bright, the current one white and later ones faint. i
        // starts at 1 to match the 1-based index.
        p.setBrush(argb(i < index ? 0x7AFFFFFF : i == index ? kWhite : 0x29FFFFFF));
        p.drawRoundedRect(QRectF(r.left() + (i - 1) * (seg + gap), barTop, seg, m.u(8)), radius, radius);
    }
    p.restore();
}

void paintNotes(QPainter &p, const QRectF &r, const Scene &s, const Metrics &m, const Palette &pal)
{
    const StageTextStyle style = s.settings.textStyleFor(StageCanvasRegion::notes);
    // stageNotesText picks the notes from the look and settings. An empty result becomes a single
    // space before layout.
    QString text = capped(stageNotesText(s.look, s.settings).trimmed());
    if (text.isEmpty())
        text = QStringLiteral(" ");
    shrinkToRegion(p, r, [&](QPainter &q, double width) {
        double y = 0;
        if (s.settings.showLabels) {
            const QFont lf = labelFont(m);
            drawLines(q, QPointF(0, 0), {oneLine(QStringLiteral("Notes"), lf, width)}, lf, m.labelLine(),
                      pal.secondary);
            y += m.labelLine() + m.u(8);
        }
        const QFont f = stageFont(style.font, style.size * m.scale);
        // Notes use 1.25 line spacing, and label and text are shrunk together to fit the region.
        y += drawLines(q, QPointF(0, y), breakTextLines(text, f, width), f, f.pixelSize() * 1.25, argb(kWhite));
        return y;
    });
}

void paintGroupName(QPainter &p, const QRectF &r, const Scene &s, const Metrics &m)
{
    const StageTextStyle style = s.settings.textStyleFor(StageCanvasRegion::groupName);
    const double size = style.size * m.scale;
    const QFont f = stageFont(style.font, size);
    const QFontMetricsF fm(f);
    QString name = s.look.currentName;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The colour dot takes 0.4 of the size plus a 0.3 gap, and only when the group has a colour.
    const double dot = s.look.currentColor ? 0.4 * size + 0.3 * size : 0;
    const double w = dot + fm.horizontalAdvance(name);
    const double h = 1.1 * size;
    // Scales down to fit both width and height, never up: size 40, width 500 and height 44 in a
    // 400×60 region give k = min(1, 0.8, 1.36) = 0.8.
    const double k = std::min({1.0, w > 0 ? r.width() / w : 1.0, h > 0 ? r.height() / h : 1.0});
    p.save();
    // Centred vertically in the region after scaling.
    p.translate(r.left(), r.top() + (r.height() - h * k) / 2);
    p.scale(k, k);
    if (s.look.currentColor) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(argb(quint32(*s.look.currentColor)));
        p.drawEllipse(QRectF(0, (h - 0.4 * size) / 2, 0.4 * size, 0.4 * size));
        p.restore();
    }
    drawLines(p, QPointF(dot, 0), {{name, w - dot}}, f, h, argb(kWhite));
    p.restore();
}

void paintVideo(QPainter &p, const QRectF &r, const Metrics &m, const Palette &pal)
{
    // Cameras come with the stage camera; until then the panel shows its
    // placeholder.
    const double radius = m.u(20);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(argb(0xFF111114));
    p.drawRoundedRect(r, radius, radius);
    const double bw = m.u(2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pal.cameraBorder, bw));
    p.drawRoundedRect(r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), radius - bw / 2, radius - bw / 2);
    // The placeholder caption sits inside a 16-unit inset, wraps to at most three lines and is
    // centred there, each line on its own width.
    const QRectF inner = r.adjusted(m.u(16), m.u(16), -m.u(16), -m.u(16));
    const QFont lf = labelFont(m);
    const QList<TextLine> lines = breakTextLines(QStringLiteral("Video input"), lf, inner.width(), 3);
    const double h = lines.size() * m.labelLine();
    double y = inner.top() + (inner.height() - h) / 2;
    p.setFont(lf);
    for (const TextLine &l : lines) {
        drawLines(p, QPointF(inner.left() + (inner.width() - l.width) / 2, y), {l}, lf, m.labelLine(), pal.secondary);
        y += m.labelLine();
    }
    p.restore();
}

void paintVariantIcon(QPainter &p, const QRectF &circle, RuntimeMessageVariant variant, double iconSize)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = circle.center();
    const QRectF icon(c.x() - iconSize / 2, c.y() - iconSize / 2, iconSize, iconSize);
    p.setPen(Qt::NoPen);
    p.setBrush(argb(kBlack));
    // All icons are black shapes sized from iconSize; w is the bar width used by the two letter
    // shapes.
    const double w = iconSize * 0.14;
    switch (variant) {
    case RuntimeMessageVariant::info: // an "i"
        p.drawEllipse(QRectF(c.x() - w * 0.7, icon.top() + iconSize * 0.08, w * 1.4, w * 1.4));
        p.drawRoundedRect(QRectF(c.x() - w / 2, icon.top() + iconSize * 0.36, w, iconSize * 0.56), w / 2, w / 2);
        break;
    case RuntimeMessageVariant::warning: // an "!"
        p.drawRoundedRect(QRectF(c.x() - w / 2, icon.top() + iconSize * 0.06, w, iconSize * 0.6), w / 2, w / 2);
        p.drawEllipse(QRectF(c.x() - w * 0.7, icon.bottom() - iconSize * 0.2, w * 1.4, w * 1.4));
        break;
    case RuntimeMessageVariant::accent: { // a four-pointed spark
        QPainterPath star;
        const double R = iconSize / 2, rr = iconSize * 0.14;
        // Eight points alternate between the outer radius and 0.14 of the size, starting straight
        // up at −π/2, which gives four long points.
        for (int i = 0; i < 8; ++i) {
            const double a = M_PI / 4 * i - M_PI / 2;
            const double rad = i % 2 == 0 ? R : rr;
            const QPointF pt(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
            i == 0 ? star.moveTo(pt) : star.lineTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
        break;
    }
    }
    p.restore();
}

struct Band {
    QRectF rect;
    QFont textFont;
    QList<TextLine> lines;
    double lineHeight = 0;
    double textWidth = 0;
    std::optional<TextLine> sent;
};

Band layoutBand(const QRectF &box, const QRectF &region, const Scene &s, const ManagedOutputScene &scene,
                const Metrics &m)
{
    Band b;
    const StageTextStyle style = s.settings.textStyleFor(StageCanvasRegion::message);
    const double W = region.width();
    const bool hasSent = !s.look.messageSentLabel.isEmpty();
    // Free width is the region less 64 units of side padding, the 48-unit variant circle and a
    // 24-unit gap, and less another 24 when a sent label follows the text.
    const double free = std::max(0.0, W - m.u(64) - m.u(48) - m.u(24) - (hasSent ? m.u(24) : 0));
    // With a sent label, the text gets three quarters of the free width and the label the
    // remaining quarter.
    b.textWidth = hasSent ? free * 0.75 : free;
    b.textFont = inheritedFont(600, style.size * m.scale);
    b.lineHeight = b.textFont.pixelSize() * 8.0 / 7.0;
    b.lines = breakTextLines(capped(scene.overlayMessage.trimmed()), b.textFont, b.textWidth);
    if (hasSent)
        b.sent = oneLine(QStringLiteral("From booth · ") + s.look.messageSentLabel, labelFont(m), free * 0.25);
    // Content height is the tallest of the circle, the wrapped text and the sent label.
    const double content = std::max({m.u(48), b.lines.size() * b.lineHeight, hasSent ? m.labelLine() : 0.0});
    // The band is at least the region height and grows to content plus 48 units of padding, but
    // never past the box height.
    double h = std::max(region.height(), content + m.u(48));
    h = std::min(h, box.height());
    // The band grows upward from the region's bottom and is clamped into the box: bottom 1000 and
    // h 200 in a 1080 box give top 800, while h 1080 gives top 0.
    const double top = std::clamp(region.bottom() - h, box.top(), box.top() + std::max(0.0, box.height() - h));
    b.rect = QRectF(region.left(), top, W, h);
    return b;
}

void paintBand(QPainter &p, const Band &b, const Scene &s, const ManagedOutputScene &scene, const Metrics &m,
               const Palette &pal)
{
    const double radius = m.u(20);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m.band());
    p.drawRoundedRect(b.rect, radius, radius);
    if (auto ring = m.ring()) {
        const double w = m.u(2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(*ring, w));
        p.drawRoundedRect(b.rect.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius - w / 2, radius - w / 2);
    }
    // Everything after the background is clipped to the band rectangle.
    p.setClipRect(b.rect, Qt::IntersectClip);
    const QRectF inner = b.rect.adjusted(m.u(32), m.u(24), -m.u(32), -m.u(24));
    const double cy = inner.center().y();
    const int variant = static_cast<int>(scene.overlayVariant);
    const QRectF circle(inner.left(), cy - m.u(24), m.u(48), m.u(48));
    p.setPen(Qt::NoPen);
    // The variant's integer value picks the circle colour; values outside 0–2 fall to the nearest
    // end.
    p.setBrush(pal.variant[std::clamp(variant, 0, 2)]);
    p.drawEllipse(circle);
    paintVariantIcon(p, circle, scene.overlayVariant, m.u(24));
    const double textLeft = circle.right() + m.u(24);
    const double textH = b.lines.size() * b.lineHeight;
    // Text and sent label are each centred on the band's vertical middle.
    drawLines(p, QPointF(textLeft, cy - textH / 2), b.lines, b.textFont, b.lineHeight, argb(kWhite));
    if (b.sent) {
        const QFont lf = labelFont(m);
        drawLines(p, QPointF(textLeft + b.textWidth + m.u(24), cy - m.labelLine() / 2), {*b.sent}, lf, m.labelLine(),
                  pal.secondary);
    }
    p.restore();
    (void)s;
}

void paintBackground(QPainter &p, const QRectF &box, const Scene &s)
{
    // The booth look paints plain black and ignores the stored background colours.
    if (s.look.booth) {
        p.fillRect(box, argb(kBlack));
        return;
    }
    const QColor start = argb(quint32(s.settings.backgroundStartColorValue));
    if (!s.settings.backgroundUseGradient) {
        p.fillRect(box, start);
        return;
    }
    // The gradient runs diagonally from the box's top-left to its bottom-right.
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, start);
    g.setColorAt(1, argb(quint32(s.settings.backgroundEndColorValue)));
    p.fillRect(box, g);
}

void paintBox(QPainter &p, const QRectF &r, const StageOverlayBox &b, double scale)
{
    const double radius = b.cornerRadius * scale;
    const double bw = b.borderWidth * scale;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.addRoundedRect(r, radius, radius);
    p.fillPath(outer, argb(quint32(b.fillColorValue)));
    // The border is filled as the ring between the outer rounded rect and one inset by the border
    // width, so it lies wholly inside r. The inner radius shrinks by the width, but not below 0.
    if (bw > 0) {
        QPainterPath inner;
        const double ir = std::max(0.0, radius - bw);
        inner.addRoundedRect(r.adjusted(bw, bw, -bw, -bw), ir, ir);
        p.fillPath(outer.subtracted(inner), argb(quint32(b.borderColorValue)));
    }
    p.restore();
}

using Painter = std::function<void(QPainter &)>;

struct Built {
    StageDisplayPlan plan;
    // painters[i] paints plan.objects[i]. band is painted separately, after every object.
    QList<Painter> painters; // parallel to plan.objects
    std::optional<Band> band;
    // Keeps the prepared scene alive as long as the painters that captured it.
    std::shared_ptr<const Scene> scene;
};

Built build(const QRectF &box, const ManagedOutputScene &in)
{
    Built b;
    // The painters outlive this call: they share the prepared scene.
    const auto sp = std::make_shared<const Scene>(prepare(in));
    b.scene = sp;
    const Scene &s = *sp;
    // One scale for both axes, from the 1920×1080 reference: a 1280×720 box gives 0.667, and a
    // 1920×1200 box gives 1.
    const double scale = std::min(box.width() / 1920.0, box.height() / 1080.0);
    b.plan.scale = scale;
    b.plan.flowMode = s.flowMode;
    b.plan.nextText = s.nextText;
    b.plan.timerPhase = stageTimerPhase(s.timerText);
    const Palette pal = paletteFor(s.look.booth);
    const StageDisplaySettings &st = s.settings;
    QHash<QString, std::pair<QRectF, Painter>> drawn;
    const auto rect = [&](StageCanvasRegion r) { return regionRect(st, r, box); };
    const auto metrics = [&](StageCanvasRegion r) { return metricsFor(s, r, scale); };
    const auto put = [&](StageCanvasRegion r, QRectF area, Painter painter) {
        drawn.insert(stageRegionObjectId(r), {area, std::move(painter)});
    };
    using R = StageCanvasRegion;
    if (s.flowMode) {
        const QRectF cur = rect(R::current);
        // In flow mode, the block runs from the current region's top to 16 units above where the
        // progress region sits by default.
        const double bottom = box.top() + st.ds4DefaultGeometry(R::progress).y * box.height() - 16 * scale;
        const QRectF block(cur.left(), cur.top(), cur.width(), std::max(0.0, bottom - cur.top()));
        put(R::current, block, [sp, block, cm = metrics(R::current), nm = metrics(R::next), pal](QPainter &p) {
            const Scene &s = *sp;
            paintSlidesFlow(p, block, s, cm, nm, pal);
        });
    } else {
        if (s.showCurrent)
            put(R::current, rect(R::current), [sp, r = rect(R::current), m = metrics(R::current), pal](QPainter &p) {
                const Scene &s = *sp;
                paintSlideText(p, r, m, pal, false, s.look.currentName, s.look.currentColor, s.body,
                               s.settings.textStyleFor(R::current), s.settings.showLabels);
            });
        if (s.showNext)
            put(R::next, rect(R::next), [sp, r = rect(R::next), m = metrics(R::next), pal](QPainter &p) {
                const Scene &s = *sp;
                paintSlideText(p, r, m, pal, true, s.look.nextName, s.look.nextColor, s.nextText,
                               s.settings.textStyleFor(R::next), s.settings.showLabels);
            });
    }
    if (s.showProgress)
        put(R::progress, rect(R::progress), [sp, r = rect(R::progress), m = metrics(R::progress), pal](QPainter &p) {
            const Scene &s = *sp;
            paintProgress(p, r, s, m, pal);
        });
    if (s.showNotes)
        put(R::notes, rect(R::notes), [sp, r = rect(R::notes), m = metrics(R::notes), pal](QPainter &p) {
            const Scene &s = *sp;
            paintNotes(p, r, s, m, pal);
        });
    if (s.showGroupName)
        put(R::groupName, rect(R::groupName), [sp, r = rect(R::groupName), m = metrics(R::groupName)](QPainter &p) {
            const Scene &s = *sp;
            paintGroupName(p, r, s, m);
        });
    // The video placeholder needs nothing from the scene, so it captures no scene pointer.
    if (s.showVideo)
        put(R::video, rect(R::video),
            [r = rect(R::video), m = metrics(R::video), pal](QPainter &p) { paintVideo(p, r, m, pal); });
    if (s.showClock)
        put(R::clock, rect(R::clock), [sp, r = rect(R::clock), m = metrics(R::clock), pal](QPainter &p) {
            const Scene &s = *sp;
            paintClock(p, r, s, m, pal);
        });
    if (s.showTimer)
        put(R::timer, rect(R::timer), [sp, r = rect(R::timer), m = metrics(R::timer), pal](QPainter &p) {
            const Scene &s = *sp;
            paintCountdown(p, r, s, m, pal);
        });
    // Visible overlay boxes are placed by their own fractional geometry and keyed by box id
    // alongside the regions.
    for (const StageOverlayBox &box_ : st.overlayBoxes) {
        if (!box_.visible)
            continue;
        const StageRegionGeometry g = box_.geometry;
        const QRectF r(box.left() + g.x * box.width(), box.top() + g.y * box.height(), g.w * box.width(),
                       g.h * box.height());
        drawn.insert(stageBoxObjectId(box_.id), {r, [r, box_, scale](QPainter &p) { paintBox(p, r, box_, scale); }});
    }
    const QList<QString> order = st.resolvedObjectOrder();
    // resolvedObjectOrder is walked backwards, so the first id in it is appended last and painted
    // on top. Ids that produced no object this time are skipped.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto found = drawn.constFind(*it);
        if (found == drawn.constEnd())
            continue;
        b.plan.objects.append({*it, found->first});
        b.painters.append(found->second);
    }
    // The message band stays outside the ordering; only its rect goes into the plan.
    if (s.showMessage) {
        b.band = layoutBand(box, rect(R::message), s, in, metrics(R::message));
        b.plan.band = b.band->rect;
    }
    return b;
}

} // namespace

// Reads "m:ss" or "h:mm:ss" text. A leading sign or a total of zero means over time, under 60
// seconds means under a minute, and anything unparsable counts as running. For example "1:30" is
// 90 s and running, "0:45" is under a minute, and "-0:10" and "0:00" are over time.
StageTimerPhase stageTimerPhase(const QString &countdownText)
{
    QString t = countdownText.trimmed();
    bool signed_ = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        signed_ = true;
        t = t.mid(1);
    }
    const QStringList parts = t.split(QLatin1Char(':'));
    // A single field, or more than three, is not read as a countdown.
    if (parts.size() < 2 || parts.size() > 3)
        return StageTimerPhase::running;
    qint64 seconds = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const qint64 v = part.toLongLong(&ok);
        // Digits only: toLongLong would take " 5" or "+5".
        if (!ok || v < 0 || part.isEmpty() ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
            return StageTimerPhase::running;
        // Fields over a billion are treated as unparsable, which keeps seconds × 60 + v well
        // inside 64 bits.
        if (v > 1'000'000'000)
            return StageTimerPhase::running;
        // Each field multiplies the total so far by 60, so "1:00:00" gives 3600.
        seconds = seconds * 60 + v;
    }
    if (signed_ || seconds == 0)
        return StageTimerPhase::overTime;
    return seconds < 60 ? StageTimerPhase::underMinute : StageTimerPhase::running;
}

// Keeps at most n newline-separated lines. When there are more, trailing whitespace is trimmed and
// one mark character appended, so three lines a, b, c with n 2 keep a and b plus the mark. A
// negative n keeps only the mark.
QString stageFirstLines(const QString &text, int n)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= n)
        return text;
    QString kept = lines.mid(0, std::max(0, n)).join(QLatin1Char('\n'));
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    return kept + QChar(0x2026);
}

QFont stageFont(StageFont font, double pixelSize)
{
    // The three sans styles reuse the application font at weights 700, 600 and 400. The mono style
    // asks for a list of monospaced families, with a monospace style hint as fallback.
    switch (font) {
    case StageFont::sansBold:
        return inheritedFont(700, pixelSize);
    case StageFont::sansSemibold:
        return inheritedFont(600, pixelSize);
    case StageFont::sansRegular:
        return inheritedFont(400, pixelSize);
    case StageFont::monoSemibold: {
        QFont f(QStringLiteral("SF Mono"));
        f.setFamilies({QStringLiteral("SF Mono"), QStringLiteral("ui-monospace"), QStringLiteral("Cascadia Mono"),
                       QStringLiteral("JetBrains Mono"), QStringLiteral("Menlo"), QStringLiteral("monospace")});
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
        f.setWeight(QFont::DemiBold);
        return f;
    }
    }
    // Reached only for a value outside the enumerators, which gets the semibold sans.
    return inheritedFont(600, pixelSize);
}

double stageFitTextSize(const QString &text, StageFont font, double startSize, double maxHeight, double maxWidth,
                        double minSize)
{
    const FitKey key{text, static_cast<int>(font), startSize, maxHeight, maxWidth, minSize};
    {
        // The cache is checked under the lock but the fitting runs unlocked, so two callers may
        // compute the same key and both insert it.
        QMutexLocker lock(&fitMutex);
        if (auto it = fitCache().constFind(key); it != fitCache().constEnd())
            return *it;
    }
    const double size = fitUncached(text, font, startSize, maxHeight, maxWidth, minSize);
    QMutexLocker lock(&fitMutex);
    // Once more than 256 sizes are cached, the whole cache is dropped before the insert; single
    // entries are never evicted.
    if (fitCache().size() > 256)
        fitCache().clear();
    fitCache().insert(key, size);
    return size;
}

// Empties the fit cache under the same lock as lookups.
void clearStageFitCache()
{
    QMutexLocker lock(&fitMutex);
    fitCache().clear();
}

StageDisplayPlan planStageDisplay(const QRectF &box, const ManagedOutputScene &scene)
{
    // Builds the same objects as painting does and discards the painters, so plan and paint agree
    // for the same box and scene.
    return build(box, scene).plan;
}

void paintStageDisplay(QPainter &painter, const QRectF &box, const ManagedOutputScene &scene)
{
    // Written as !(x > 0) so NaN sizes are rejected along with zero and negative ones.
    if (!(box.width() > 0) || !(box.height() > 0))
        return;
    const Built b = build(box, scene);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Paint order is background, then objects back to front, then the message band on top. The
    // painter state is restored afterwards.
    paintBackground(painter, box, *b.scene);
    for (const Painter &paint : b.painters)
        paint(painter);
    if (b.band) {
        const Metrics m = metricsFor(*b.scene, StageCanvasRegion::message, b.plan.scale);
        paintBand(painter, *b.band, *b.scene, scene, m, paletteFor(b.scene->look.booth));
    }
    painter.restore();
}

} // namespace tavix::live
