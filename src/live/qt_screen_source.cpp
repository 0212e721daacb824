/*
 * Builds the display list from Qt's screens and keeps it current. The free functions turn the four
 * identity strings a QScreen reports into an id and an operator-facing name. QtScreenSource maps
 * each screen to a ScreenDescriptor in QGuiApplication::screens() order. The source emits
 * screensChanged when a screen is added or removed, when the primary screen changes, and when a
 * watched screen's geometry or logical DPI changes; listeners then read the list again. Duplicate
 * ids are resolved by listing order, so idOf builds the whole listing to find the id of one
 * screen.
 */
#include "live/qt_screen_source.h"

#include <QGuiApplication>
#include <QScreen>

namespace tavix::live {

namespace {

ScreenIdentity identityOf(const QScreen *screen)
{
    return {screen->name(), screen->manufacturer(), screen->model(), screen->serialNumber()};
}

} // namespace

QString stableDisplayId(const ScreenIdentity &identity)
{
    // Example: a name of " HDMI-1", no manufacturer, a model of "X" and no serial give
    // "HDMI-1||X|".
    return QStringList{identity.name.trimmed(), identity.manufacturer.trimmed(), identity.model.trimmed(),
                       identity.serialNumber.trimmed()}
        .join(QLatin1Char('|'));
}

QStringList uniqueDisplayIds(const QList<ScreenIdentity> &identities)
{
    QStringList ids;
    for (const auto &identity : identities) {
        const QString base = stableDisplayId(identity);
        QString id = base;
        // A suffixed id could itself match a real one; keep counting.
        for (int n = 2; ids.contains(id); ++n)
            id = base + QStringLiteral("#%1").arg(n);
        ids.append(id);
    }
    return ids;
}

QString screenOperatorName(const ScreenIdentity &identity)
{
    const QString model = identity.model.trimmed();
    if (!model.isEmpty()) {
        const QString maker = identity.manufacturer.trimmed();
        // The maker is left out when the model already starts with it, so maker "Acme" and model
        // "Acme 24" read "Acme 24" rather than "Acme Acme 24".
        return maker.isEmpty() || model.startsWith(maker) ? model : maker + QLatin1Char(' ') + model;
    }
    return identity.name.trimmed();
}

QtScreenSource::QtScreenSource(QObject *parent) : ScreenSource(parent)
{
    // Screens present now are watched here; later ones are watched in the screenAdded handler.
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watchScreen(screen);
        emit screensChanged();
    });
    // A removed screen needs no disconnect, because Qt drops a connection when its sending QScreen
    // is destroyed.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen *) { emit screensChanged(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *) { emit screensChanged(); });
}

void QtScreenSource::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { emit screensChanged(); });
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { emit screensChanged(); });
}

QList<ScreenDescriptor> QtScreenSource::currentDisplays() const
{
    const auto screens = QGuiApplication::screens();
    QList<ScreenIdentity> identities;
    for (const QScreen *screen : screens)
        identities.append(identityOf(screen));
    const QStringList ids = uniqueDisplayIds(identities);

    QList<ScreenDescriptor> out;
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen *screen = screens.at(i);
        const QRect geometry = screen->geometry();
        ScreenDescriptor d;
        d.id = ids.at(i);
        const QString name = screenOperatorName(identities.at(i));
        // A blank operator name leaves name unset rather than empty.
        if (!name.isEmpty())
            d.name = name;
        d.size = QSizeF(geometry.size());
        // NOTE: the full geometry, not availableGeometry(): output windows cover
        // the whole display, panels included, and are placed from this corner.
        d.visiblePosition = QPointF(geometry.topLeft());
        d.visibleSize = QSizeF(geometry.size());
        // The pixel ratio is kept apart from size, which stays in logical units.
        d.scaleFactor = screen->devicePixelRatio();
        out.append(d);
    }
    return out;
}

std::optional<QString> QtScreenSource::idOf(const QScreen *screen) const
{
    if (!screen)
        return std::nullopt;
    const auto screens = QGuiApplication::screens();
    // The index into screens() lines up with currentDisplays, which lists the screens in that same
    // order.
    const int index = screens.indexOf(const_cast<QScreen *>(screen));
    if (index < 0)
        return std::nullopt;
    return currentDisplays().at(index).id;
}

void QtScreenSource::listDisplays(DisplaysReply reply)
{
    // Answers at once and always reports success.
    reply(true, currentDisplays());
}

void QtScreenSource::primaryDisplay(PrimaryReply reply)
{
    reply(true, idOf(QGuiApplication::primaryScreen()));
}

std::optional<QString> QtScreenSource::hostDisplayId() const
{
    // QPointer turns a destroyed host window into null, which gives no id.
    return m_hostWindow ? idOf(m_hostWindow->screen()) : std::nullopt;
}

} // namespace tavix::live
