#pragma once
// Colour values of the colour well: hex text in and out, the preset swatches,
// and the test for colours that could be mistaken for the red live and green
// preview tallies (kept out of the section colour swatches). QtGui only.
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace tavix::ds4 {

// White, black and twelve hues of the Material 500 palette.
const QList<QRgb> &ds4DefaultSwatches();
// The default swatches less the tally-like ones.
const QList<QRgb> &sectionColorSwatches();

// HSV saturation below 0.25 -> false; hue >= 345 or <= 15 degrees (red) or
// within 80..160 (green) -> true.
bool isTallyLikeColor(QRgb argb);
// Six upper-case hex digits of the RGB, no "#", no alpha.
QString ds4HexOf(const QColor &color);
// Trims, drops a first "#", needs exactly six hex digits; opaque result.
std::optional<QColor> ds4ParseHex(const QString &text);

} // namespace tavix::ds4
