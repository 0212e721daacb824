#pragma once
// Icons the design system draws with, shipped in the program's Qt resources
// (":/tavix/icons") from assets/icons. Its fonts are the program's shipped
// fonts (core/fonts/shipped_fonts.h), registered by every entry point.
//
// Icons: the program names glyphs of its icon font "TavixIcons" by private-use
// code point (U+E000 and up). Those we draw are mapped to SVG files of the free
// hugeicons set and rendered with QtSvg in any colour.
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace tavix::ds4 {

// Code points of "TavixIcons" that the design system draws.
namespace Ds4Glyph {
inline constexpr char16_t warning = 0xE005; // also the hold button's alert glyph
inline constexpr char16_t error = 0xE006;
inline constexpr char16_t chevronDown = 0xE00F;
inline constexpr char16_t close = 0xE021; // also the search field's clear glyph
inline constexpr char16_t radioOff = 0xE027;
inline constexpr char16_t info = 0xE05C;
inline constexpr char16_t radioOn = 0xE089;
inline constexpr char16_t check = 0xE0A9;
inline constexpr char16_t eye = 0xE0B7;
inline constexpr char16_t eyeOff = 0xE0B8;
inline constexpr char16_t search = 0xE0F0; // no code point named by the design; ours
inline constexpr char16_t plus = 0xE000;
inline constexpr char16_t chevronRight = 0xE015;
inline constexpr char16_t kind = 0xE029;
inline constexpr char16_t clearAll = 0xE02A;
inline constexpr char16_t restore = 0xE036;
inline constexpr char16_t minus = 0xE071;
inline constexpr char16_t next = 0xE07A;
inline constexpr char16_t previous = 0xE088;
inline constexpr char16_t loop = 0xE08A;
inline constexpr char16_t maximize = 0xE09C;
// The operator window's toolbar, status bar and Setup pages.
inline constexpr char16_t scripture = 0xE01C;
inline constexpr char16_t message = 0xE01E;
inline constexpr char16_t display = 0xE023;
inline constexpr char16_t gauge = 0xE028;
inline constexpr char16_t appearance = 0xE035;
inline constexpr char16_t data = 0xE040;
inline constexpr char16_t keyboard = 0xE05F;
inline constexpr char16_t sidebar = 0xE062;
inline constexpr char16_t speaker = 0xE077;
inline constexpr char16_t play = 0xE083;
inline constexpr char16_t slides = 0xE086;
inline constexpr char16_t searchAlt = 0xE091; // the toolbar's search, same picture as `search`
inline constexpr char16_t settings = 0xE094;
inline constexpr char16_t general = 0xE09B;
inline constexpr char16_t stop = 0xE09F;
inline constexpr char16_t timer = 0xE0AB;
inline constexpr char16_t person = 0xE0AF;
inline constexpr char16_t clock = 0xE0F1;      // no code point named by the design; ours
inline constexpr char16_t thumbnails = 0xE0F2; // no code point named by the design; ours
// The media views and the template strip.
inline constexpr char16_t trash = 0xE041;
inline constexpr char16_t edit = 0xE081;
inline constexpr char16_t pause = 0xE0F8; // ours, as are the five below
inline constexpr char16_t image = 0xE0F9;
inline constexpr char16_t video = 0xE0FA;
inline constexpr char16_t layers = 0xE0FB;
inline constexpr char16_t import = 0xE0FC;
inline constexpr char16_t refresh = 0xE0FD;
// The output inspector's own (no code points named by the design).
inline constexpr char16_t transition = 0xE0D2;
inline constexpr char16_t black = 0xE0D6;
} // namespace Ds4Glyph

// The resource path of a glyph's SVG file, or empty when the glyph has none
// (the few simple shapes drawn from inline SVG below have no file either).
QString ds4GlyphPath(char16_t glyph);
// The licence of the icon set the glyphs come from ("assets/licenses/hugeicons.txt").
QString ds4IconSetLicenseText();

// Draws `glyph` fitted into `rect` in `color`. Returns false (drawing nothing)
// for a glyph without an SVG.
bool paintDs4Glyph(QPainter &painter, const QRectF &rect, char16_t glyph, const QColor &color);

} // namespace tavix::ds4
