#include "ds4/assets.h"

#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library must be pulled in by name.
static void initDs4Resources() { Q_INIT_RESOURCE(ds4_assets); }

namespace tavix::ds4 {

bool registerDs4Fonts()
{
    static const bool ok = [] {
        initDs4Resources();
        bool all = true;
        QDirIterator it(QStringLiteral(":/tavix/fonts"), {QStringLiteral("*.ttf")});
        int count = 0;
        while (it.hasNext()) {
            all = QFontDatabase::addApplicationFont(it.next()) >= 0 && all;
            ++count;
        }
        QFont::insertSubstitution(QStringLiteral("IBMPlexSans"), QStringLiteral("IBM Plex Sans"));
        QFont::insertSubstitution(QStringLiteral("IBMPlexMono"), QStringLiteral("IBM Plex Mono"));
        QFont::insertSubstitution(QStringLiteral("SF Mono"), QStringLiteral("IBM Plex Mono"));
        return all && count > 0;
    }();
    return ok;
}

QString ds4GlyphPath(char16_t glyph)
{
    const char *name = nullptr;
    switch (glyph) {
    case Ds4Glyph::warning: name = "alert-02"; break;
    case Ds4Glyph::error: name = "alert-circle"; break;
    case Ds4Glyph::chevronDown: name = "arrow-down-01"; break;
    case Ds4Glyph::close: name = "cancel-01"; break;
    case Ds4Glyph::radioOff: name = "circle"; break;
    case Ds4Glyph::info: name = "information-circle"; break;
    case Ds4Glyph::radioOn: name = "radio-button"; break;
    case Ds4Glyph::check: name = "tick-02"; break;
    case Ds4Glyph::eye: name = "view"; break;
    case Ds4Glyph::eyeOff: name = "view-off-slash"; break;
    case Ds4Glyph::search: name = "search-01"; break;
    default: return {};
    }
    return QStringLiteral(":/tavix/icons/%1.svg").arg(QLatin1String(name));
}

bool paintDs4Glyph(QPainter &painter, const QRectF &rect, char16_t glyph, const QColor &color)
{
    initDs4Resources();
    const QString path = ds4GlyphPath(glyph);
    if (path.isEmpty())
        return false;
    // The SVGs stroke in currentColor; recolour the source and keep one
    // renderer per glyph and colour.
    static QHash<QString, QSvgRenderer *> cache;
    const QString key = path + color.name(QColor::HexArgb);
    QSvgRenderer *renderer = cache.value(key);
    if (!renderer) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QByteArray svg = f.readAll();
        svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
        if (color.alpha() < 255)
            svg.replace("<svg ", QByteArray("<svg opacity=\"") + QByteArray::number(color.alphaF()) + "\" ");
        renderer = new QSvgRenderer(svg);
        cache.insert(key, renderer);
    }
    if (!renderer->isValid())
        return false;
    renderer->render(&painter, rect);
    return true;
}

} // namespace tavix::ds4
