#include "live/managed_output_frame_renderer.h"

#include "slides/slide_canvas.h"

#include <QBuffer>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <utility>

namespace tavix::live {

void swapRedBlueChannels(QByteArray &bytes)
{
    char *data = bytes.data();
    const qsizetype length = bytes.size();
    // A word per pixel: the first and third byte in memory change places.
    for (qsizetype i = 0; i + 3 < length; i += 4) {
        quint32 v;
        std::memcpy(&v, data + i, 4);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
#else
        v = (v & 0x00FF00FFu) | ((v >> 16) & 0xFF00u) | ((v & 0xFF00u) << 16);
#endif
        std::memcpy(data + i, &v, 4);
    }
}

namespace {

int truncatedSide(double value)
{
    return std::isfinite(value) && value > 0 ? int(value) : 0;
}

} // namespace

PaintedManagedOutputFrameRenderer::PaintedManagedOutputFrameRenderer(AudienceViewServices services)
    : m_services(services)
{}

std::optional<ManagedOutputFrame> PaintedManagedOutputFrameRenderer::readBack(const QImage &image,
                                                                              ManagedOutputFrameFormat format)
{
    if (image.isNull())
        return std::nullopt;
    ManagedOutputFrame frame;
    frame.width = image.width();
    frame.height = image.height();
    frame.format = format;
    if (format == ManagedOutputFrameFormat::png) {
        QBuffer buffer(&frame.bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return std::nullopt;
        return frame;
    }
    // RGBA8888 premultiplied keeps the byte order red, green, blue, alpha
    // on every host; the copy strips any row padding.
    const QImage rgba = image.format() == QImage::Format_RGBA8888_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const qsizetype rowBytes = qsizetype(rgba.width()) * 4;
    frame.bytes.resize(rowBytes * rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(frame.bytes.data() + rowBytes * y, rgba.constScanLine(y), size_t(rowBytes));
    if (format == ManagedOutputFrameFormat::bgra8888)
        swapRedBlueChannels(frame.bytes);
    return frame;
}

std::optional<ManagedOutputFrame>
PaintedManagedOutputFrameRenderer::renderSceneFrame(const std::optional<ManagedOutputScene> &scene,
                                                    ManagedOutputFrameFormat format, QSizeF logicalSize,
                                                    bool preferNativeVideoPaths)
{
    if (!scene)
        return std::nullopt;
    const int width = truncatedSide(logicalSize.width());
    const int height = truncatedSide(logicalSize.height());
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // One surface per size: reused while the size stays, replaced when it changes.
    if (m_surface.isNull() || m_surfaceSize != logicalSize) {
        m_surface = QImage(width, height, QImage::Format_RGBA8888_Premultiplied);
        m_surfaceSize = logicalSize;
        ++m_surfacesCreated;
    }
    m_surface.fill(Qt::black);
    {
        QPainter painter(&m_surface);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        ManagedOutputFrameSceneCanvas{*scene, preferNativeVideoPaths, m_services}.paint(
            painter, QRectF(0, 0, logicalSize.width(), logicalSize.height()));
    }
    return readBack(m_surface, format);
}

std::optional<ManagedOutputFrame>
PaintedManagedOutputFrameRenderer::renderSlideFrame(const std::optional<slides::Slide> &slide)
{
    if (!slide)
        return std::nullopt;
    // A one-off picture: nothing of it is kept.
    QImage image(1920, 1080, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        slides::SlideCanvas canvas;
        canvas.slide = *slide;
        canvas.mode = slides::SlideCanvasMode::thumbnail;
        canvas.media = m_services.media ? m_services.media : &VideoStillCanvasMedia::shared();
        canvas.presence = m_services.presence;
        canvas.paint(painter, QRectF(0, 0, 1920, 1080));
    }
    return readBack(image, ManagedOutputFrameFormat::png);
}

} // namespace tavix::live
