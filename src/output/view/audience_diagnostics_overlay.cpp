/*
 * Paints the audience diagnostics overlay and works out where its parts go. paintCard lays out the
 * card's header, label/value rows and wrapped footer on a fixed 600-wide design. Called with a
 * null painter, it only measures, and audienceDiagnosticsGeometry uses that height to size the
 * card. paintAudienceDiagnostics takes that geometry and draws each chip and the card under a
 * translate-and-scale by s, so their insides keep the design's scale-1 coordinates. Geometry and
 * painting stay in step only because both use the same fonts, paddings and paintCard pass.
 */
#include "output/view/audience_diagnostics_overlay.h"

#include "ds4/assets.h"
#include "ds4/keycaps.h"
#include "live/audience_paint.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tavix::output {

namespace {

using live::argb;

constexpr quint32 kText = 0xFF111216;
constexpr quint32 kSecondary = 0xFF5B5C66;
constexpr quint32 kBorder = 0xFFDCDCE3;
constexpr quint32 kSurface = 0xFFFFFFFF;

// The pixel size is rounded and clamped to at least 1, so a tiny request such as 0.4 still gives a
// valid 1-px font; weight is cast straight to QFont::Weight, so callers pass values like 500 or
// 600.
QFont uiFont(double px, int weight)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Families are listed in order of preference, and the Monospace style hint lets font matching fall
// back to some fixed-pitch face when none of them is installed.
QFont monoFont(double px)
{
    QFont f(QStringLiteral("SF Mono"));
    f.setFamilies({QStringLiteral("SF Mono"), QStringLiteral("ui-monospace"), QStringLiteral("Cascadia Mono"),
                   QStringLiteral("JetBrains Mono"), QStringLiteral("Menlo"), QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(std::max(1, int(std::lround(px))));
    return f;
}

// One card row; chips marks the row whose value is drawn as state chips instead of as text, and
// its value string is left empty.
struct Row {
    QString label;
    QString value;
    bool chips = false;
};

// Output and Display always lead, Display showing "-" for an empty subtitle. FPS (one decimal,
// e.g. 59.94 gives "59.9") and dropped frames appear only when their optionals hold a value. The
// chip row and Render always close the list.
QList<Row> rowsOf(const AudienceDiagnosticsData &d)
{
    QList<Row> rows{{QStringLiteral("Output"), d.title},
                    {QStringLiteral("Display"), d.subtitle.isEmpty() ? QStringLiteral("-") : d.subtitle}};
    if (d.framesPerSecond)
        rows.append({QStringLiteral("FPS"), QString::number(*d.framesPerSecond, 'f', 1)});
    if (d.droppedFrames)
        rows.append({QStringLiteral("Dropped frames"), QString::number(*d.droppedFrames)});
    rows.append({QStringLiteral("Layers on screen"), {}, true});
    rows.append({QStringLiteral("Render"), d.renderer});
    return rows;
}

// Card content at scale 1 (600 wide); answers the height.
double paintCard(QPainter *p, const AudienceDiagnosticsData &d)
{
    // With p null every drawing step is skipped but y advances exactly as when painting, so the
    // returned height is the one a real paint fills: pad, header, rows, footer lines at 20 each,
    // pad.
    constexpr double pad = 20;
    constexpr double width = 600;
    double y = pad;
    // Header: icon, title, keycaps.
    const QStringList caps = ds4::ds4KeycapLabels(d.shortcutLabel);
    if (p) {
        ds4::paintDs4Glyph(*p, QRectF(pad, y + 2, 24, 24), ds4::Ds4Glyph::gauge, argb(kText));
        p->setFont(uiFont(22, 600));
        p->setPen(argb(kText));
        p->drawText(QRectF(pad + 32, y, width - 2 * pad - 32, 28), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("Diagnostics"));
        // Keycaps are laid out right to left from the right padding, each at least 28 wide (text
        // advance plus 12 otherwise) and 4 apart, so the last label ends flush with the card's
        // right padding.
        double x = width - pad;
        for (auto it = caps.rbegin(); it != caps.rend(); ++it) {
            const QFont f = uiFont(16, 500);
            const double w = std::max(28.0, QFontMetricsF(f).horizontalAdvance(*it) + 12);
            x -= w;
            const QRectF cap(x, y, w, 28);
            p->setPen(QPen(argb(kBorder), 1));
            p->setBrush(argb(kSurface));
            p->drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            // A 2-px bar along the cap's bottom edge, inset 2 at each side.
            p->fillRect(QRectF(cap.left() + 2, cap.bottom() - 2, cap.width() - 4, 2), argb(kBorder));
            p->setFont(f);
            p->setPen(argb(kText));
            p->drawText(cap, Qt::AlignCenter, *it);
            x -= 4;
        }
    }
    // The header takes 28 plus a 32 gap before the first row, whether or not anything was painted.
    y += 28 + 32;
    const QFont labelFont = uiFont(18, 500);
    const QFont valueFont = monoFont(18);
    bool first = true;
    for (const Row &row : rowsOf(d)) {
        if (!first)
            y += 6;
        first = false;
        // Text rows are 24 tall; the chip row replaces this with the height its wrapped lines
        // need.
        double h = 24;
        if (row.chips) {
            struct Chip {
                QString name;
                bool on;
            };
            QList<Chip> chips;
            // The Black chip appears only during blackout and then always reads On.
            if (d.blackout)
                chips.append({QStringLiteral("Black"), true});
            chips.append({QStringLiteral("Messages"), d.messagesShowing});
            chips.append({QStringLiteral("Slide"), d.slideShowing});
            chips.append({QStringLiteral("Media"), d.mediaShowing});
            // Chips start in the value column: pad + 176 + 16 equals pad + 192, where text values
            // are drawn.
            double x = pad + 176 + 16;
            double cy = y;
            const QFont chipFont = uiFont(16, 500);
            const QFont onFont = uiFont(16, 600);
            for (const Chip &c : chips) {
                const QString state = c.on ? QStringLiteral("On") : QStringLiteral("Off");
                // A chip's width is the name with its trailing space, the state in the bolder
                // font, a 4 gap, the 20-px icon and 8 of padding at each side.
                const double w = QFontMetricsF(chipFont).horizontalAdvance(c.name + QLatin1Char(' ')) +
                                 QFontMetricsF(onFont).horizontalAdvance(state) + 4 + 20 + 16;
                if (x + w > width - pad && x > pad + 192) {
                    x = pad + 192;
                    cy += 30;
                }
                if (p) {
                    const QRectF chip(x, cy, w, 26);
                    p->setPen(QPen(argb(kBorder), 1));
                    p->setBrush(argb(kSurface));
                    p->drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
                    p->setPen(argb(kText));
                    p->setFont(chipFont);
                    const double nameW = QFontMetricsF(chipFont).horizontalAdvance(c.name + QLatin1Char(' '));
                    p->drawText(QRectF(x + 8, cy, nameW, 26), Qt::AlignLeft | Qt::AlignVCenter,
                                c.name + QLatin1Char(' '));
                    p->setFont(onFont);
                    const double stateW = QFontMetricsF(onFont).horizontalAdvance(state);
                    p->drawText(QRectF(x + 8 + nameW, cy, stateW, 26), Qt::AlignLeft | Qt::AlignVCenter, state);
                    const QRectF icon(x + 8 + nameW + stateW + 4, cy + 3, 20, 20);
                    if (c.on)
                        ds4::paintDs4Glyph(*p, icon, ds4::Ds4Glyph::check, argb(kText));
                    else
                        p->drawText(icon, Qt::AlignCenter, QStringLiteral("-"));
                }
                x += w + 14;
            }
            // The row spans from its top to the bottom of its last chip line: one line gives 26,
            // two give 56.
            h = cy - y + 26;
        }
        if (p) {
            p->setFont(labelFont);
            p->setPen(argb(kSecondary));
            p->drawText(QRectF(pad, y, 176, 24), Qt::AlignLeft | Qt::AlignVCenter, row.label);
            if (!row.chips) {
                p->setFont(valueFont);
                p->setPen(argb(kText));
                // Values are elided to the value column, 600 - 40 - 192 = 368 design pixels wide.
                const QString value =
                    QFontMetricsF(valueFont).elidedText(row.value, Qt::ElideRight, width - 2 * pad - 192);
                p->drawText(QRectF(pad + 192, y, width - 2 * pad - 192, 24), Qt::AlignLeft | Qt::AlignVCenter, value);
            }
        }
        y += h;
    }
    y += 16;
    const QFont footFont = uiFont(15, 400);
    const QString foot = audienceDiagnosticsFooter(d.shortcutLabel);
    // The footer is wrapped to 560 wide even when only measuring, because its line count sets the
    // card's height.
    const QList<live::TextLine> lines = live::breakTextLines(foot, footFont, width - 2 * pad);
    if (p) {
        p->setFont(footFont);
        p->setPen(argb(kSecondary));
        double ly = y;
        for (const live::TextLine &l : lines) {
            p->drawText(QRectF(pad, ly, width - 2 * pad, 20), Qt::AlignLeft | Qt::AlignVCenter, l.text);
            ly += 20;
        }
    }
    y += lines.size() * 20 + pad;
    return y;
}

void paintDashedRect(QPainter &p, const QRectF &r, const QColor &colour, double stroke)
{
    QPen pen(colour, stroke);
    // Dashes 6 long with gaps of 4, in pixels whatever the stroke.
    pen.setDashPattern({6 / stroke, 4 / stroke});
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

} // namespace

// Only a blank or whitespace-only label falls back to the Setup wording; any other label is
// appended as given, untrimmed.
QString audienceDiagnosticsFooter(const QString &shortcutLabel)
{
    if (shortcutLabel.trimmed().isEmpty())
        return QStringLiteral("Visible on this output until the operator hides it in Setup › Displays");
    return QStringLiteral("Visible on this output until the operator hides it with ") + shortcutLabel;
}

AudienceDiagnosticsGeometry audienceDiagnosticsGeometry(const QRectF &bounds, const AudienceDiagnosticsData &data)
{
    AudienceDiagnosticsGeometry g;
    // s maps the 1920-wide design onto bounds, e.g. 3840 wide gives 2.
    const double s = bounds.width() / 1920.0;
    g.titleSafe =
        bounds.adjusted(bounds.width() * 0.1, bounds.height() * 0.1, -bounds.width() * 0.1, -bounds.height() * 0.1);
    // The stroke follows s but stays within 1 to 4 pixels: 1280 wide still gets 1, 7680 wide gets
    // 4.
    g.titleSafeStroke = std::clamp(s, 1.0, 4.0);
    const QFont chipFont = uiFont(16, 500);
    // The chip is measured at scale 1, then scaled by s and set 8·s in from the title-safe frame's
    // bottom-right corner.
    const double chipW = QFontMetricsF(chipFont).horizontalAdvance(QStringLiteral("Title safe · 10%")) + 20;
    g.titleSafeChip =
        QRectF(g.titleSafe.right() - 8 * s - chipW * s, g.titleSafe.bottom() - 8 * s - 28 * s, chipW * s, 28 * s);
    const QFont outFont = uiFont(20, 600);
    // The width adds up as 12 left padding, the 20 glyph, an 8 gap, the text and 16 right padding;
    // painting puts the text at 40 = 12 + 20 + 8 to match.
    const double outW = 12 + 20 + 8 + QFontMetricsF(outFont).horizontalAdvance(QStringLiteral("Audience")) + 16;
    g.outputChip = QRectF(bounds.right() - 32 * s - outW * s, bounds.top() + 32 * s, outW * s, 40 * s);
    // The card's height comes from a measuring paintCard pass, scaled by s.
    g.card = QRectF(bounds.left() + 32 * s, bounds.top() + 32 * s, 600 * s, paintCard(nullptr, data) * s);
    return g;
}

void paintAudienceDiagnostics(QPainter &p, const QRectF &bounds, const AudienceDiagnosticsData &data)
{
    // The negated comparisons also reject NaN sizes; a zero width would also make s zero and break
    // the divisions by s below.
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return;
    const double s = bounds.width() / 1920.0;
    const AudienceDiagnosticsGeometry g = audienceDiagnosticsGeometry(bounds, data);
    // The outer save restores the render hints at the end, while each inner save undoes its own
    // translate and scale.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintDashedRect(p, g.titleSafe, QColor(255, 255, 255, 140), g.titleSafeStroke);

    // Title-safe chip.
    p.save();
    p.translate(g.titleSafeChip.topLeft());
    p.scale(s, s);
    // The width is divided back by s to get design units; the height is the design's 28, as in the
    // geometry.
    const QRectF chip(0, 0, g.titleSafeChip.width() / s, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(argb(kSurface));
    p.drawRoundedRect(chip, 7, 7);
    p.setFont(uiFont(16, 500));
    p.setPen(argb(kSecondary));
    p.drawText(chip, Qt::AlignCenter, QStringLiteral("Title safe · 10%"));
    p.restore();

    // Output chip.
    p.save();
    p.translate(g.outputChip.topLeft());
    p.scale(s, s);
    const QRectF out(0, 0, g.outputChip.width() / s, 40);
    p.setPen(QPen(argb(kBorder), 1));
    p.setBrush(argb(kSurface));
    p.drawRoundedRect(out.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    ds4::paintDs4Glyph(p, QRectF(12, 10, 20, 20), ds4::Ds4Glyph::display, argb(kText));
    p.setFont(uiFont(20, 600));
    p.setPen(argb(kText));
    p.drawText(QRectF(40, 0, out.width() - 40 - 16, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Audience"));
    p.restore();

    // Card with its shadow.
    live::paintSoftShadow(p, g.card, 16 * s, argb(0x24111216), QPointF(0, 8 * s), 24 * s);
    p.save();
    p.translate(g.card.topLeft());
    p.scale(s, s);
    const QRectF card(0, 0, 600, g.card.height() / s);
    p.setPen(QPen(argb(kBorder), 1));
    p.setBrush(argb(kSurface));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    // paintCard draws in the same design coordinates it measured in, with the origin at the card's
    // top-left.
    paintCard(&p, data);
    p.restore();
    p.restore();
}

} // namespace tavix::output
