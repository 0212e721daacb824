#include "output/prepared_transition_surface.h"

#include "core/media/media_presence.h"
#include "slides/slide_canvas.h"

#include <QDataStream>
#include <QIODevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavix::output {

namespace {

QSize pixelSize(const QRectF &bounds, double deviceScale)
{
    return {std::max(1, int(std::ceil(bounds.width() * deviceScale))),
            std::max(1, int(std::ceil(bounds.height() * deviceScale)))};
}

// What a scene's picture depends on: the slide's still stamp and how it is
// shown. Scenes that move (videos) or are not drawn from a slide are not
// kept.
std::optional<QByteArray> readyPictureKey(const PreparedAudienceScene &scene, QSize pixels)
{
    const auto *view = std::get_if<live::AudienceSlideLayerView>(&scene.view);
    if (!view || !view->slide)
        return std::nullopt;
    core::MediaPresence &presence =
        view->services.presence ? *view->services.presence : core::MediaPresence::instance();
    const std::optional<QByteArray> stamp = slides::slideStillStamp(*view->slide, presence);
    if (!stamp)
        return std::nullopt;
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << pixels << view->transparentVideoBackground << view->nativeVideoPaths << view->stillVideoPreview
        << quint64(quintptr(view->services.media)) << QStringList(view->nativeVideoElementIds.values()) << *stamp;
    return key;
}

} // namespace

void PreparedAudienceScene::paint(QPainter &painter, const QRectF &box) const
{
    std::visit([&](const auto &v) { v.paint(painter, box); }, view);
}

double transitionEaseOut(double t)
{
    constexpr double x1 = 0.215, y1 = 0.61, x2 = 0.355, y2 = 1.0;
    if (!(t > 0.0))
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    auto bezier = [](double a, double b, double m) {
        return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
    };
    // x(m) grows monotonically: bisect for the m whose x is t.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (bezier(x1, x2, mid) < t)
            lo = mid;
        else
            hi = mid;
    }
    return bezier(y1, y2, (lo + hi) / 2);
}

PreparedAudienceTransitionSurface::PreparedAudienceTransitionSurface(const core::Clock &clock) : m_clock(clock) {}

void PreparedAudienceTransitionSurface::update(const live::PresentationTransition &transition,
                                               std::optional<PreparedAudienceScene> scene)
{
    m_transition = transition;
    if (!m_started) {
        m_started = true;
        m_controllerDurationMs = transition.duration();
        m_current = std::move(scene);
        m_currentRevision = m_nextRevision++;
        return;
    }
    // A finished transition has already let go of its outgoing scene.
    if (m_previous && !isAnimating())
        m_previous.reset();
    if (transition.duration() != m_controllerDurationMs)
        m_controllerDurationMs = transition.duration();
    const std::optional<AudiencePreparedSceneDescriptor> next = scene ? std::optional(scene->descriptor) : std::nullopt;
    const std::optional<AudiencePreparedSceneDescriptor> now =
        m_current ? std::optional(m_current->descriptor) : std::nullopt;
    if (next == now) {
        // Same scene, new drawing (a changed body): in place, no animation.
        m_current = std::move(scene);
        m_currentRevision = m_nextRevision++;
        return;
    }
    if (transition.type == live::PresentationTransitionType::cut) {
        m_previous.reset();
        m_current = std::move(scene);
        m_currentRevision = m_nextRevision++;
        m_runDurationMs = 0;
        return;
    }
    // The incoming scene of a running transition becomes the outgoing one;
    // the earlier outgoing scene is dropped.
    m_previous = std::move(m_current);
    m_previousRevision = m_currentRevision;
    m_current = std::move(scene);
    m_currentRevision = m_nextRevision++;
    m_runDurationMs = m_controllerDurationMs;
    m_runStartMs = m_clock.nowMs();
    m_settledFramePending = true;
}

double PreparedAudienceTransitionSurface::progress() const
{
    if (!m_previous || m_runDurationMs <= 0)
        return 1.0;
    const double elapsed = double(m_clock.nowMs() - m_runStartMs);
    return std::clamp(elapsed / m_runDurationMs, 0.0, 1.0);
}

bool PreparedAudienceTransitionSurface::isAnimating() const
{
    return m_previous && progress() < 1.0;
}

const PreparedAudienceScene *PreparedAudienceTransitionSurface::outgoing() const
{
    return isAnimating() ? &*m_previous : nullptr;
}

AudienceRenderPacket PreparedAudienceTransitionSurface::packet() const
{
    const PreparedAudienceScene *out = outgoing();
    return prepareAudienceRenderPacket(m_current ? std::optional(m_current->descriptor) : std::nullopt,
                                       out ? std::optional(out->descriptor) : std::nullopt,
                                       AudienceRenderRealizationPath::drawnFallback, m_transition);
}

const QImage &PreparedAudienceTransitionSurface::layerImage(Layer &layer, const PreparedAudienceScene &scene,
                                                            std::uint64_t revision, const QRectF &bounds,
                                                            double deviceScale) const
{
    const QSize size = pixelSize(bounds, deviceScale);
    if (layer.revision != revision || layer.size != size || layer.image.isNull()) {
        layer.revision = revision;
        layer.size = size;
        const std::optional<QByteArray> key = readyPictureKey(scene, size);
        if (key) {
            layer.image = takeReady(*key);
            if (!layer.image.isNull())
                return layer.image;
        }
        // A picture still shared with the ready ones is never drawn over.
        if (layer.image.size() != size || !layer.image.isDetached())
            layer.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        layer.image.fill(Qt::transparent);
        {
            QPainter p(&layer.image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            p.scale(deviceScale, deviceScale);
            scene.paint(p, QRectF(QPointF(0, 0), bounds.size()));
        }
        if (key)
            keepReady(*key, layer.image);
    }
    return layer.image;
}

QImage PreparedAudienceTransitionSurface::takeReady(const QByteArray &key) const
{
    const auto it = std::find_if(m_ready.begin(), m_ready.end(), [&](const ReadyPicture &r) { return r.key == key; });
    if (it == m_ready.end())
        return {};
    std::rotate(m_ready.begin(), it, it + 1);
    return m_ready.front().image;
}

void PreparedAudienceTransitionSurface::keepReady(const QByteArray &key, const QImage &image) const
{
    const auto it = std::find_if(m_ready.begin(), m_ready.end(), [&](const ReadyPicture &r) { return r.key == key; });
    if (it != m_ready.end())
        m_ready.erase(it);
    m_ready.insert(m_ready.begin(), {key, image});
    if (m_ready.size() > kReadyPictures)
        m_ready.resize(kReadyPictures);
}

bool PreparedAudienceTransitionSurface::isPrepared(const PreparedAudienceScene &scene) const
{
    if (m_paintedScale <= 0)
        return false;
    const std::optional<QByteArray> key = readyPictureKey(scene, pixelSize(m_paintedBounds, m_paintedScale));
    return key && std::any_of(m_ready.begin(), m_ready.end(), [&](const ReadyPicture &r) { return r.key == *key; });
}

bool PreparedAudienceTransitionSurface::prepare(const PreparedAudienceScene &scene) const
{
    if (m_paintedScale <= 0)
        return false;
    const QSize size = pixelSize(m_paintedBounds, m_paintedScale);
    const std::optional<QByteArray> key = readyPictureKey(scene, size);
    if (!key || std::any_of(m_ready.begin(), m_ready.end(), [&](const ReadyPicture &r) { return r.key == *key; }))
        return false;
    // A fade mixes into its own picture: made now, its memory is touched
    // while idle rather than in the fade's first frame.
    const bool fades = m_transition.type == live::PresentationTransitionType::fade ||
                       m_transition.type == live::PresentationTransitionType::dissolve;
    if (fades && m_blend.size() != size) {
        m_blend = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_blend.fill(Qt::transparent);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.scale(m_paintedScale, m_paintedScale);
        scene.paint(p, QRectF(QPointF(0, 0), m_paintedBounds.size()));
    }
    // Behind the scene shown and the one before it: a preparation pushes out
    // the least recently used, never what is on screen.
    m_ready.insert(m_ready.begin() + std::ptrdiff_t(std::min<std::size_t>(2, m_ready.size())), {*key, image});
    if (m_ready.size() > kReadyPictures)
        m_ready.resize(kReadyPictures);
    return true;
}

void PreparedAudienceTransitionSurface::paint(QPainter &painter, const QRectF &bounds, Below below) const
{
    if (!m_current)
        return;
    const QTransform t = painter.deviceTransform();
    double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1.0;
    m_paintedBounds = bounds;
    m_paintedScale = scale;
    const PreparedAudienceScene *out = outgoing();
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (m_transition.type == live::PresentationTransitionType::cut || !out) {
        // Idle: painted afresh each time (files may have arrived since), but
        // through the layer, so a transition starts with its outgoing picture
        // ready and paints only the incoming scene.
        // The mixing picture stays: a fresh one at every fade cost its first
        // frame the page faults of a whole window's memory.
        m_outgoingLayer = {};
        m_incomingLayer.revision = 0;
        m_settledFramePending = false;
        painter.drawImage(bounds, layerImage(m_incomingLayer, *m_current, m_currentRevision, bounds, scale));
        painter.restore();
        return;
    }
    if (m_incomingLayer.revision == m_previousRevision && m_outgoingLayer.revision != m_previousRevision)
        std::swap(m_incomingLayer, m_outgoingLayer);
    const double curved = transitionEaseOut(progress());
    const QImage &outgoingImage = layerImage(m_outgoingLayer, *out, m_previousRevision, bounds, scale);
    const QImage &incomingImage = layerImage(m_incomingLayer, *m_current, m_currentRevision, bounds, scale);
    if (m_transition.type == live::PresentationTransitionType::fade ||
        m_transition.type == live::PresentationTransitionType::dissolve) {
        // Each pixel goes straight from the old value to the new one (alpha
        // included), so what both scenes share stays put. Fading the old
        // scene out under the new one instead would let whatever lies below
        // shine through halfway, dimming a picture that does not change.
        if (below == Below::nothing) {
            // Nothing under it to show through: mixing straight into the
            // target gives what drawing the mixing picture would, and saves
            // two whole-frame passes (the copy into the mixing picture and
            // drawing that picture), most of the fade's first frame.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(bounds, outgoingImage);
            painter.setOpacity(curved);
            painter.drawImage(bounds, incomingImage);
            painter.restore();
            return;
        }
        if (m_blend.size() != outgoingImage.size())
            m_blend = QImage(outgoingImage.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter blend(&m_blend);
        blend.setCompositionMode(QPainter::CompositionMode_Source);
        blend.drawImage(0, 0, outgoingImage);
        // Source at an opacity below 1 interpolates between source and destination.
        blend.setOpacity(curved);
        blend.drawImage(0, 0, incomingImage);
        blend.end();
        painter.drawImage(bounds, m_blend);
        painter.restore();
        return;
    }
    // The slides move the incoming scene in over the outgoing one.
    painter.setOpacity(1.0 - curved);
    painter.drawImage(bounds, outgoingImage);
    const double dx = m_transition.type == live::PresentationTransitionType::slideLeft
                          ? (1.0 - curved) * bounds.width()
                          : -(1.0 - curved) * bounds.width();
    painter.setOpacity(curved);
    painter.drawImage(bounds.translated(dx, 0), incomingImage);
    painter.restore();
}

} // namespace tavix::output
