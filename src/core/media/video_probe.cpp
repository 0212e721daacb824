/*
 * Opens media files in short-lived mpv sessions to read metadata or render the first frame,
 * bounding every event wait by a deadline fixed before the file is even checked. Both readers loop
 * on session events, deciding from each one whether they have enough, must give up, or keep
 * waiting. StartedProbe runs any probe function on a detached thread that shares a mutex-guarded
 * block with the waiting object, so an abandoned probe can still finish and store its result after
 * the caller has gone.
 */
#include "core/media/video_probe.h"

#include "core/media/internal/mpv_session.h"

#include <QFileInfo>
#include <QTransform>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mutex>
#include <thread>

namespace tavix::core {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 so a passed deadline never becomes a negative wait.
double secondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration<double>(deadline - Clock::now()).count();
    return left > 0 ? left : 0;
}

// !(x > 0) also rejects NaN; 2.5 rounds away from zero to 3.
std::optional<std::int64_t> positiveRounded(std::optional<double> value)
{
    if (!value || !(*value > 0))
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(*value));
}

// A null payload counts as no error.
bool endedWithError(const mpv_event *event)
{
    const auto *end = static_cast<const mpv_event_end_file *>(event->data);
    return end && end->reason == MPV_END_FILE_REASON_ERROR;
}

} // namespace

std::optional<VideoMetadataSnapshot> probeVideoMetadata(const QString &path, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // One decoding thread: the decoder is opened for the track's first
    // frame only, and starting one thread per core was most of a probe's time.
    internal::MpvSession mpv({{"vo", "null"}, {"ao", "null"}, {"audio-display", "no"}, {"vd-lavc-threads", "1"}});
    if (!mpv.valid() || !mpv.loadFile(path))
        return std::nullopt;

    bool loaded = false;
    VideoMetadataSnapshot snapshot;
    // Decoded sizes go through positiveRounded so zero or negative values are stored as absent.
    auto readDecodedSize = [&] {
        const auto w = mpv.intProperty("width");
        const auto h = mpv.intProperty("height");
        snapshot.widthPx = positiveRounded(w ? std::optional<double>(double(*w)) : std::nullopt);
        snapshot.heightPx = positiveRounded(h ? std::optional<double>(double(*h)) : std::nullopt);
    };
    while (true) {
        const double left = secondsLeft(deadline);
        // On timeout, a file that got as far as loading still yields what was read (perhaps the
        // duration only); otherwise nothing.
        if (left <= 0)
            return loaded ? std::optional(snapshot) : std::nullopt;
        const mpv_event *event = mpv.waitEvent(left);
        switch (event->event_id) {
        case MPV_EVENT_SHUTDOWN:
            return loaded ? std::optional(snapshot) : std::nullopt;
        case MPV_EVENT_END_FILE:
            // An end of file before FILE_LOADED means the file never opened.
            if (endedWithError(event) || !loaded)
                return std::nullopt;
            return snapshot;
        case MPV_EVENT_VIDEO_RECONFIG:
            // Only awaited when the container did not state the size.
            if (loaded) {
                readDecodedSize();
                return snapshot;
            }
            break;
        case MPV_EVENT_FILE_LOADED: {
            loaded = true;
            // Container duration in seconds; whole milliseconds, truncated.
            if (const auto seconds = mpv.doubleProperty("duration"); seconds && *seconds > 0) {
                // Truncation, not rounding: 10.0009 s gives 10000 ms, and a duration under 1 ms
                // leaves the field empty.
                const auto ms = static_cast<std::int64_t>(*seconds * 1000.0);
                if (ms > 0)
                    snapshot.durationMs = ms;
            }
            // Cover art of a sound file is not a video.
            const bool hasVideo = mpv.intProperty("current-tracks/video/id").has_value() &&
                                  !mpv.flagProperty("current-tracks/video/albumart").value_or(false);
            // Sound-only files return here with just the duration.
            if (!hasVideo)
                return snapshot;
            // The demuxer usually knows the size without decoding; some
            // codecs state it only in their first frame.
            const auto w = mpv.intProperty("current-tracks/video/demux-w");
            const auto h = mpv.intProperty("current-tracks/video/demux-h");
            if (w && h && *w > 0 && *h > 0) {
                snapshot.widthPx = *w;
                snapshot.heightPx = *h;
                return snapshot;
            }
            // Decoding may already have produced a size; otherwise the loop keeps waiting for
            // VIDEO_RECONFIG or the deadline.
            if (mpv.intProperty("width")) {
                readDecodedSize();
                return snapshot;
            }
            break;
        }
        default:
            break;
        }
    }
}

QImage readFirstVideoFrame(const QString &path, QSize maxSize, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // An empty maxSize would give a zero scale, so it is rejected up front.
    if (!QFileInfo(path).isFile() || maxSize.isEmpty())
        return {};
    internal::MpvSession mpv({{"vo", "libmpv"},
                              {"ao", "null"},
                              {"aid", "no"},
                              {"audio-display", "no"},
                              // NOTE: the software renderer of libmpv 0.35 asserts on rotated
                              // video; frames are rendered as stored and turned here.
                              {"video-rotate", "no"}});
    if (!mpv.valid() || !mpv.enableSoftwareRendering() || !mpv.loadFile(path))
        return {};

    QSize display;
    int rotation = 0;
    bool frameReady = false;
    while (true) {
        const double left = secondsLeft(deadline);
        if (left <= 0)
            return {};
        // Short waits: the renderer signals through a flag, not an event.
        const mpv_event *event = mpv.waitEvent(std::min(left, 0.01));
        switch (event->event_id) {
        case MPV_EVENT_SHUTDOWN:
            return {};
        case MPV_EVENT_END_FILE:
            // A normal end does not return here; the loop keeps waiting for a frame until the
            // deadline.
            if (endedWithError(event))
                return {};
            break;
        case MPV_EVENT_FILE_LOADED:
            // A file without a video track (or with only cover art) has no
            // frame to wait for.
            if (!mpv.intProperty("current-tracks/video/id") ||
                mpv.flagProperty("current-tracks/video/albumart").value_or(false))
                return {};
            break;
        case MPV_EVENT_VIDEO_RECONFIG: {
            // dwidth/dheight: the stored size with the pixel aspect applied.
            const auto w = mpv.intProperty("dwidth");
            const auto h = mpv.intProperty("dheight");
            if (w && h && *w > 0 && *h > 0)
                display = QSize(int(*w), int(*h));
            // Angles wrap into 0..359, e.g. 450 becomes 90; a missing tag means no rotation.
            rotation = int(mpv.intProperty("current-tracks/video/demux-rotation").value_or(0)) % 360;
            break;
        }
        default:
            break;
        }
        // frameReady latches, so a frame signalled before the size was known is still rendered
        // once the size arrives.
        if (mpv.takeRenderUpdate() && (mpv_render_context_update(mpv.renderContext()) & MPV_RENDER_UPDATE_FRAME))
            frameReady = true;
        if (!frameReady || display.isEmpty())
            continue;

        const bool quarterTurn = rotation == 90 || rotation == 270;
        const QSize upright = quarterTurn ? display.transposed() : display;
        // Scale is chosen for the upright picture but applied to the stored one: display 1920x1080
        // turned 90 degrees with maxSize 640x360 gives upright 1080x1920, scale 0.1875 and a
        // 360x203 render, which after the turn is 203x360 and fits.
        const double scale =
            std::min({1.0, double(maxSize.width()) / upright.width(), double(maxSize.height()) / upright.height()});
        const QSize size(std::max(1, int(std::lround(display.width() * scale))),
                         std::max(1, int(std::lround(display.height() * scale))));
        // The renderer wants a 64-byte aligned stride and a 16-byte aligned buffer.
        std::size_t stride = (std::size_t(size.width()) * 4 + 63) & ~std::size_t(63);
        const std::size_t bytes = stride * std::size_t(size.height());
        std::unique_ptr<uchar, decltype(&std::free)> buffer(static_cast<uchar *>(std::aligned_alloc(64, bytes)),
                                                            &std::free);
        if (!buffer)
            return {};
        int sizeParam[2] = {size.width(), size.height()};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, sizeParam}, {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>("rgb0")},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, buffer.get()},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_render(mpv.renderContext(), params) < 0)
            return {};
        // This QImage borrows the buffer freed on return; both branches below build a new image
        // that owns its pixels first.
        const QImage frame(buffer.get(), size.width(), size.height(), qsizetype(stride), QImage::Format_RGBX8888);
        // The container's rotation is clockwise, as QTransform's on screen.
        return rotation ? frame.transformed(QTransform().rotate(rotation)) : frame.copy();
    }
}

// Owned jointly by the StartedProbe and its thread, so whichever ends last frees it; finished and
// result are only touched under mutex.
struct StartedProbe::Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<VideoMetadataSnapshot> result;
};

// The deadline starts at construction, before the thread exists; an empty probe counts as finished
// with no result.
StartedProbe::StartedProbe(const VideoMetadataProbe &probe, const QString &path, int timeoutMs)
    : m_shared(std::make_shared<Shared>()), m_deadline(Clock::now() + std::chrono::milliseconds(timeoutMs))
{
    if (!probe) {
        m_shared->finished = true;
        return;
    }
    // The thread captures copies of the probe, the path and the shared block, so it needs nothing
    // from the caller once detached; any exception becomes nullopt.
    std::thread([shared = m_shared, probe, path] {
        std::optional<VideoMetadataSnapshot> result;
        try {
            result = probe(path);
        } catch (...) {
            result.reset();
        }
        const std::lock_guard lock(shared->mutex);
        shared->result = result;
        shared->finished = true;
        shared->done.notify_all();
    }).detach();
}

std::optional<VideoMetadataSnapshot> StartedProbe::result() const
{
    std::unique_lock lock(m_shared->mutex);
    // wait_until with a predicate returns its value at the deadline, so an unfinished probe gives
    // nullopt; after the deadline later calls return at once, with the result if the thread has
    // finished by then.
    if (!m_shared->done.wait_until(lock, m_deadline, [&] { return m_shared->finished; }))
        return std::nullopt;
    return m_shared->result;
}

std::optional<VideoMetadataSnapshot> probeWithTimeout(const VideoMetadataProbe &probe, const QString &path,
                                                      int timeoutMs)
{
    // The temporary's destructor does not join the detached thread, so this returns by the
    // deadline even when the probe hangs.
    return StartedProbe(probe, path, timeoutMs).result();
}

} // namespace tavix::core
