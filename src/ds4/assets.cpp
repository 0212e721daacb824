/*
 * Resolves design-system glyph code points to SVG icons and paints them with QtSvg. A glyph maps
 * either to a file in the program's Qt resources or, for a fixed list of simple shapes, to inline
 * SVG markup built in code; paintDs4Glyph tries the file path first and the inline markup only
 * when there is no path. Before rendering, every currentColor in the SVG is replaced with the
 * requested RGB and any partial alpha becomes an opacity attribute on the root element. Each
 * glyph-and-colour pair gets one renderer, kept in a function-local cache for the life of the
 * process, and resources are registered again before each resource read.
 */
#include "ds4/assets.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library must be pulled in by name.
static void initDs4Resources()
{
    // Q_INIT_RESOURCE must be used outside any namespace, so it lives in this free function that
    // the namespaced code calls.
    Q_INIT_RESOURCE(ds4_assets);
}

namespace tavix::ds4 {

QString ds4GlyphPath(char16_t glyph)
{
    const char *name = nullptr;
    switch (glyph) {
    case Ds4Glyph::warning:
        name = "alert-02";
        break;
    case Ds4Glyph::error:
        name = "alert-circle";
        break;
    case Ds4Glyph::chevronDown:
        name = "arrow-down-01";
        break;
    case Ds4Glyph::close:
        name = "cancel-01";
        break;
    case Ds4Glyph::radioOff:
        name = "circle";
        break;
    case Ds4Glyph::info:
        name = "information-circle";
        break;
    case Ds4Glyph::radioOn:
        name = "radio-button";
        break;
    case Ds4Glyph::check:
        name = "tick-02";
        break;
    case Ds4Glyph::eye:
        name = "view";
        break;
    case Ds4Glyph::eyeOff:
        name = "view-off-slash";
        break;
    // Both search code points share one file, so they draw the same picture.
    case Ds4Glyph::search:
    case Ds4Glyph::searchAlt:
        name = "search-01";
        break;
    // Unlisted glyphs have no file; the caller then falls back to the inline shapes.
    default:
        return {};
    }
    // Builds the resource path from the base name, for example check becomes
    // ":/tavix/icons/tick-02.svg".
    return QStringLiteral(":/tavix/icons/%1.svg").arg(QLatin1String(name));
}

namespace {
// Plain geometric glyphs kept inline in the same 24 x 24, 1.5 px stroke
// style as the files, so no file is needed for a line or a square.
QByteArray inlineGlyph(char16_t glyph)
{
    // Each body holds only the shape elements; the shared svg wrapper with the stroke settings is
    // added after the switch.
    const char *body = nullptr;
    switch (glyph) {
    case Ds4Glyph::plus:
        body = R"(<path d="M12 4V20M20 12H4"/>)";
        break;
    case Ds4Glyph::minus:
        body = R"(<path d="M20 12H4"/>)";
        break;
    case Ds4Glyph::chevronRight:
        body = R"(<path d="M9 6C9 6 15 10.42 15 12C15 13.58 9 18 9 18"/>)";
        break;
    case Ds4Glyph::next:
        body = R"(<path d="M20 12H4M15 7C15 7 20 10.68 20 12C20 13.32 15 17 15 17"/>)";
        break;
    case Ds4Glyph::previous:
        body = R"(<path d="M4 12H20M9 7C9 7 4 10.68 4 12C4 13.32 9 17 9 17"/>)";
        break;
    case Ds4Glyph::maximize:
        body = R"(<rect x="5" y="5" width="14" height="14" rx="1.5"/>)";
        break;
    case Ds4Glyph::restore:
        body =
            R"(<rect x="4" y="8" width="12" height="12" rx="1.5"/><path d="M8 8V5.5C8 4.67 8.67 4 9.5 4H18.5C19.33 4 20 4.67 20 5.5V14.5C20 15.33 19.33 16 18.5 16H16"/>)";
        break;
    case Ds4Glyph::loop:
        body =
            R"(<path d="M4 11V10C4 7.79 5.79 6 8 6H19M16 3L19 6L16 9M20 13V14C20 16.21 18.21 18 16 18H5M8 21L5 18L8 15"/>)";
        break;
    case Ds4Glyph::kind:
        body = R"(<rect x="3" y="6" width="13" height="12" rx="2"/><path d="M16 10L21 7V17L16 14"/>)";
        break;
    case Ds4Glyph::clearAll:
        body =
            R"(<path d="M4 6H20M9 6V4.5C9 3.67 9.67 3 10.5 3H13.5C14.33 3 15 3.67 15 4.5V6M6 6L7 20C7.05 20.55 7.5 21 8.05 21H15.95C16.5 21 16.95 20.55 17 20L18 6M10 10.5V16.5M14 10.5V16.5"/>)";
        break;
    case Ds4Glyph::sidebar:
        body = R"(<rect x="3" y="4" width="18" height="16" rx="2"/><path d="M9 4V20"/>)";
        break;
    case Ds4Glyph::message:
        body = R"(<path d="M4 5H20V16H10L6 20V16H4Z"/><path d="M8 9H16M8 12H13"/>)";
        break;
    case Ds4Glyph::timer:
        body = R"(<circle cx="12" cy="13" r="8"/><path d="M12 9V13L14.5 15M10 2H14"/>)";
        break;
    case Ds4Glyph::play:
        body = R"(<path d="M7 4.5V19.5L19 12Z"/>)";
        break;
    case Ds4Glyph::stop:
        body = R"(<rect x="6" y="6" width="12" height="12" rx="2"/>)";
        break;
    case Ds4Glyph::settings:
        body =
            R"(<circle cx="12" cy="12" r="3"/><path d="M12 2.5V5M12 19V21.5M2.5 12H5M19 12H21.5M5.3 5.3L7 7M17 17L18.7 18.7M5.3 18.7L7 17M17 7L18.7 5.3"/>)";
        break;
    case Ds4Glyph::person:
        body = R"(<circle cx="12" cy="8" r="4"/><path d="M4 21C4 16.6 7.6 14 12 14C16.4 14 20 16.6 20 21"/>)";
        break;
    case Ds4Glyph::clock:
        body = R"(<circle cx="12" cy="12" r="9"/><path d="M12 7V12L15 14"/>)";
        break;
    case Ds4Glyph::thumbnails:
        body =
            R"(<rect x="3" y="3" width="8" height="8" rx="1.5"/><rect x="13" y="3" width="8" height="8" rx="1.5"/><rect x="3" y="13" width="8" height="8" rx="1.5"/><rect x="13" y="13" width="8" height="8" rx="1.5"/>)";
        break;
    case Ds4Glyph::gauge:
        body = R"(<path d="M3.5 17A9 9 0 1 1 20.5 17"/><path d="M12 13L16 8.5"/>)";
        break;
    case Ds4Glyph::general:
        body =
            R"(<path d="M4 7H14M18 7H20M4 17H8M12 17H20"/><circle cx="16" cy="7" r="2"/><circle cx="10" cy="17" r="2"/>)";
        break;
    case Ds4Glyph::appearance:
        body = R"(<circle cx="12" cy="12" r="9"/><path d="M12 3V21C17 21 21 17 21 12C21 7 17 3 12 3Z"/>)";
        break;
    case Ds4Glyph::display:
        body = R"(<rect x="3" y="4" width="18" height="12" rx="2"/><path d="M12 16V20M8 20H16"/>)";
        break;
    case Ds4Glyph::speaker:
        body =
            R"(<path d="M4 9H8L13 5V19L8 15H4Z"/><path d="M16.5 9C17.5 10.5 17.5 13.5 16.5 15M19 6.5C21 9.5 21 14.5 19 17.5"/>)";
        break;
    case Ds4Glyph::slides:
        body = R"(<rect x="3" y="5" width="18" height="12" rx="2"/><path d="M8 21H16M12 17V21"/>)";
        break;
    case Ds4Glyph::scripture:
        body =
            R"(<path d="M12 6C10 4.5 7 4 4 4.5V19C7 18.5 10 19 12 20.5C14 19 17 18.5 20 19V4.5C17 4 14 4.5 12 6Z"/><path d="M12 6V20.5"/>)";
        break;
    case Ds4Glyph::keyboard:
        body =
            R"(<rect x="2.5" y="6" width="19" height="12" rx="2"/><path d="M6 10H7M10 10H11M14 10H15M18 10H18.5M7 14H17"/>)";
        break;
    case Ds4Glyph::data:
        body =
            R"(<ellipse cx="12" cy="6" rx="8" ry="3"/><path d="M4 6V18C4 19.7 7.6 21 12 21C16.4 21 20 19.7 20 18V6M4 12C4 13.7 7.6 15 12 15C16.4 15 20 13.7 20 12"/>)";
        break;
    case Ds4Glyph::trash:
        body =
            R"(<path d="M4 6H20M9 6V4.5C9 3.67 9.67 3 10.5 3H13.5C14.33 3 15 3.67 15 4.5V6M6 6L7 20C7.05 20.55 7.5 21 8.05 21H15.95C16.5 21 16.95 20.55 17 20L18 6"/>)";
        break;
    case Ds4Glyph::edit:
        body =
            R"(<path d="M15 5L19 9M4 20L5 15L16.5 3.5C17.3 2.7 18.7 2.7 19.5 3.5L20.5 4.5C21.3 5.3 21.3 6.7 20.5 7.5L9 19Z"/>)";
        break;
    case Ds4Glyph::pause:
        body = R"(<rect x="6" y="5" width="4" height="14" rx="1"/><rect x="14" y="5" width="4" height="14" rx="1"/>)";
        break;
    case Ds4Glyph::image:
        body =
            R"(<rect x="3" y="4" width="18" height="16" rx="2"/><circle cx="8.5" cy="9.5" r="1.5"/><path d="M3 17L8.5 12L13 16L16 13.5L21 18"/>)";
        break;
    case Ds4Glyph::video:
        body = R"(<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M10 9V15L15 12Z"/>)";
        break;
    case Ds4Glyph::layers:
        body = R"(<path d="M12 3L21 8L12 13L3 8Z"/><path d="M3 12L12 17L21 12M3 16L12 21L21 16"/>)";
        break;
    case Ds4Glyph::import:
        body = R"(<path d="M12 3V15M7 10L12 15L17 10M4 17V19C4 20.1 4.9 21 6 21H18C19.1 21 20 20.1 20 19V17"/>)";
        break;
    case Ds4Glyph::refresh:
        body = R"(<path d="M20 11A8 8 0 1 0 18 17M20 5V11H14"/>)";
        break;
    case Ds4Glyph::transition:
        body =
            R"(<rect x="3" y="6" width="10" height="12" rx="1.5"/><path d="M16 6H17.5M19.5 6H21V8M21 11V13M21 16V18H19.5M17.5 18H16"/>)";
        break;
    case Ds4Glyph::black:
        // The one shape with a filled part uses fill="currentColor", so the recolouring in
        // paintDs4Glyph covers it as well.
        body = R"(<circle cx="12" cy="12" r="9"/><path d="M12 3A9 9 0 0 0 12 21Z" fill="currentColor"/>)";
        break;
    default:
        // An empty array tells paintDs4Glyph there is nothing to draw.
        return {};
    }
    // The wrapper sets a 24 × 24 viewBox, no fill, and a round-capped, round-joined 1.5 wide
    // stroke in currentColor, so every body draws as outlines unless an element sets its own fill.
    return QByteArray(
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" )"
               R"(stroke="currentColor" stroke-linecap="round" stroke-linejoin="round" stroke-width="1.5">)") +
           body + "</svg>";
}
} // namespace

QString ds4IconSetLicenseText()
{
    // Registering first lets the licence be read even before any glyph has been painted.
    initDs4Resources();
    QFile file(QStringLiteral(":/tavix/licenses/hugeicons.txt"));
    // An unopenable file yields an empty string rather than an error.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool paintDs4Glyph(QPainter &painter, const QRectF &rect, char16_t glyph, const QColor &color)
{
    initDs4Resources();
    QString path = ds4GlyphPath(glyph);
    // Inline markup is built only when there is no file path, so a glyph listed in both places
    // uses its file.
    const QByteArray inlined = path.isEmpty() ? inlineGlyph(glyph) : QByteArray();
    if (path.isEmpty() && inlined.isEmpty())
        return false;
    if (path.isEmpty())
        path = QStringLiteral("inline:%1").arg(int(glyph));
    // The SVGs stroke in currentColor; recolour the source and keep one
    // renderer per glyph and colour.
    static QHash<QString, QSvgRenderer *> cache;
    // The key appends the ARGB hex name, so one glyph in two colours, or two alphas of one colour,
    // gets separate renderers.
    const QString key = path + color.name(QColor::HexArgb);
    QSvgRenderer *renderer = cache.value(key);
    if (!renderer) {
        QByteArray svg = inlined;
        if (svg.isEmpty()) {
            QFile f(path);
            // A file that cannot be opened returns false and caches nothing, so a later call tries
            // again.
            if (!f.open(QIODevice::ReadOnly))
                return false;
            svg = f.readAll();
        }
        // currentColor takes only the RGB hex; alpha is carried separately by the opacity
        // attribute below.
        svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
        if (color.alpha() < 255)
            svg.replace("<svg ", QByteArray("<svg opacity=\"") + QByteArray::number(color.alphaF()) + "\" ");
        renderer = new QSvgRenderer(svg);
        cache.insert(key, renderer);
    }
    // A renderer that failed to parse is still cached, so later calls for the same key return
    // false without reparsing.
    if (!renderer->isValid())
        return false;
    // The SVG's viewBox is stretched to fill rect.
    renderer->render(&painter, rect);
    return true;
}

} // namespace tavix::ds4
