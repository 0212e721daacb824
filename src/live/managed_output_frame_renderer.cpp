/*
 * Turns managed output scenes and slides into frames: it paints onto a QImage and reads the pixels
 * back as tightly packed RGBA, BGRA or an opaque PNG. The PNG path splits the rows into strips,
 * deflates them in parallel on the global thread pool and joins the raw deflate pieces into one
 * zlib stream whose Adler-32 is combined from the per-strip checksums. Scene frames reuse one
 * surface while the requested logical size stays the same; slide frames paint a fixed 1920×1080
 * thumbnail each time and always come back as PNG.
 */
#include "live/managed_output_frame_renderer.h"

#include "slides/slide_canvas.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace tavix::live {

// Bytes R,G,B,A in memory become B,G,R,A. On a little-endian host the first memory byte is the
// word's low byte, so bits 0–7 and 16–23 trade places; on a big-endian host it is the top byte,
// hence masks shifted by eight bits. Trailing bytes past the last full word stay unchanged.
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
    // NaN, infinities, zero and negatives give 0, which callers reject; fractions truncate, so
    // 1919.7 gives 1919.
    return std::isfinite(value) && value > 0 ? int(value) : 0;
}

void appendBigEndian32(QByteArray &out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char (&type)[5], const QByteArray &data)
{
    appendBigEndian32(out, quint32(data.size()));
    // The CRC covers the type and the data but not the length, hence the start offset taken after
    // the length is written.
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    appendBigEndian32(
        out, quint32(crc32_z(0, reinterpret_cast<const Bytef *>(out.constData() + start), size_t(out.size() - start))));
}

// One run of rows, "sub"-filtered and deflated on its own. Every strip but the
// last ends on a byte boundary without closing the stream, so the raw deflate
// outputs joined in order are one valid stream (no strip refers back into
// another: each starts with an empty window).
struct PngStrip {
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    QByteArray deflated;
    uLong adler = 1;
    size_t rawSize = 0;
    bool ok = false;
};

void deflateStrip(const QImage &rgb, PngStrip &strip)
{
    const size_t rowBytes = size_t(rgb.width()) * 3;
    std::vector<unsigned char> raw((rowBytes + 1) * size_t(strip.rows));
    for (int r = 0; r < strip.rows; ++r) {
        const uchar *src = rgb.constScanLine(strip.firstRow + r);
        unsigned char *dst = raw.data() + (rowBytes + 1) * size_t(r);
        // The first pixel has no left neighbour and is copied as is; later bytes wrap modulo 256,
        // so a left value of 200 and a current value of 10 store 66.
        dst[0] = 1; // sub: each byte minus the same channel of the pixel to its left
        ++dst;
        std::memcpy(dst, src, std::min<size_t>(3, rowBytes));
        for (size_t i = 3; i < rowBytes; ++i)
            dst[i] = static_cast<unsigned char>(src[i] - src[i - 3]);
    }
    strip.rawSize = raw.size();
    // The checksum covers the filtered bytes, which are what the zlib stream decompresses to; each
    // strip starts from 1 so the strips can be combined later.
    strip.adler = adler32_z(1, raw.data(), raw.size());
    z_stream z{};
    // Negative window bits produce raw deflate without a zlib header or trailer, so the strips can
    // be joined and the zlib wrapper written once around them.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // The buffer is sized to deflateBound plus a margin, so a single deflate call is expected to
    // consume the whole strip.
    strip.deflated.resize(qsizetype(deflateBound(&z, uLong(raw.size())) + 64));
    z.next_in = raw.data();
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef *>(strip.deflated.data());
    z.avail_out = uInt(strip.deflated.size());
    const int result = deflate(&z, strip.last ? Z_FINISH : Z_SYNC_FLUSH);
    // A middle strip succeeds only if all input was taken; the last must end the stream.
    strip.ok = strip.last ? result == Z_STREAM_END : (result == Z_OK && z.avail_in == 0);
    strip.deflated.resize(qsizetype(z.total_out));
    deflateEnd(&z);
}

} // namespace

QByteArray encodeOpaquePng(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int height = rgb.height();
    // Strips of at least 64 rows, one per core at most.
    const int count = std::clamp(std::min(height / 64, QThread::idealThreadCount()), 1, 8);
    std::vector<PngStrip> strips(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Boundaries use 64-bit products so large heights cannot overflow; a height of 1080 in 8
        // strips gives 135 rows each, and uneven splits differ by at most one row.
        strips[size_t(i)].firstRow = int(qint64(height) * i / count);
        strips[size_t(i)].rows = int(qint64(height) * (i + 1) / count) - strips[size_t(i)].firstRow;
        strips[size_t(i)].last = i == count - 1;
    }
    QSemaphore done;
    // Workers take strips 1 to count−1 while this thread deflates strip 0; rgb and the strips are
    // captured by reference and stay alive because the semaphore waits for every worker before
    // they are read.
    for (int i = 1; i < count; ++i) {
        QThreadPool::globalInstance()->start([&rgb, &done, strip = &strips[size_t(i)]] {
            deflateStrip(rgb, *strip);
            done.release();
        });
    }
    deflateStrip(rgb, strips.front());
    done.acquire(count - 1);

    QByteArray data;
    data.append(char(0x78)); // zlib header: deflate, 32 KiB window, fastest
    data.append(char(0x01));
    uLong adler = 1;
    for (const PngStrip &strip : strips) {
        // A single failed strip makes the whole encoding empty, which readBack turns into no
        // frame.
        if (!strip.ok)
            return {};
        data.append(strip.deflated);
        // adler32_combine needs the byte length of the appended part, so the result equals the
        // checksum of all strips' raw bytes in order.
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.rawSize));
    }
    // The zlib trailer holds the combined Adler-32 in big-endian order.
    appendBigEndian32(data, quint32(adler));

    QByteArray header;
    appendBigEndian32(header, quint32(rgb.width()));
    appendBigEndian32(header, quint32(height));
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, standard filters, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", {});
    return png;
}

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
        frame.bytes = encodeOpaquePng(image);
        if (frame.bytes.isEmpty())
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
    // BGRA is derived from the RGBA copy by swapping the first and third byte of every pixel.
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
    // The surface is reused, so it is cleared every frame; otherwise the previous frame would show
    // wherever the scene paints nothing.
    m_surface.fill(Qt::black);
    {
        QPainter painter(&m_surface);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The painter lives in its own block so painting has ended before readBack reads the
        // surface.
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
        // Without media in the services the shared VideoStillCanvasMedia instance is used.
        canvas.media = m_services.media ? m_services.media : &VideoStillCanvasMedia::shared();
        canvas.presence = m_services.presence;
        canvas.paint(painter, QRectF(0, 0, 1920, 1080));
    }
    return readBack(image, ManagedOutputFrameFormat::png);
}

} // namespace tavix::live
