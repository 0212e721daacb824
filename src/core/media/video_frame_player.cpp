/*
 * Plays one media file through an mpv session and turns its pictures into QImages. Any failure in
 * the constructor leaves the session null and the state failed, which makes every transport call a
 * no-op. poll() must be called repeatedly on the owning thread: it drains queued events, tracks
 * the display size and renders a new frame into Impl when one is due, and the getters only read
 * what it stored.
 */
#include "core/media/video_frame_player.h"

#include "core/media/internal/mpv_session.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mpv/client.h>
#include <mpv/render.h>

namespace tavix::core {

// mpv is null once the player has failed; display and frame stay empty until poll() sees a video
// reconfig and renders.
struct VideoFramePlayer::Impl {
    std::unique_ptr<internal::MpvSession> mpv;
    Options options;
    State state = State::starting;
    QSize display;
    QImage frame;
};

VideoFramePlayer::VideoFramePlayer(const QString &path, Options options) : d(std::make_unique<Impl>())
{
    d->options = options;
    // NaN would make clamp meaningless, so it is read as mute; otherwise e.g. 1.7 becomes 1.0 and
    // -0.2 becomes 0.0.
    const double volume = std::isnan(options.volume) ? 0.0 : std::clamp(options.volume, 0.0, 1.0);
    if (!QFileInfo(path).isFile()) {
        d->state = State::failed;
        return;
    }
    const QByteArray volumeText = QByteArray::number(volume * 100.0, 'f', 1);
    d->mpv = std::make_unique<internal::MpvSession>(internal::MpvSession::Options{
        {"vo", "libmpv"},
        {"ao", volume > 0 ? "pipewire,pulse,alsa,null" : "null"},
        {"audio", volume > 0 ? "auto" : "no"},
        {"volume", volumeText.constData()},
        {"loop-file", options.loop ? "inf" : "no"},
        {"pause", options.autoplay ? "no" : "yes"},
        {"keep-open", options.keepOpen ? "yes" : "no"},
        // NOTE: the software renderer of libmpv 0.35 asserts on rotated video.
        {"video-rotate", "no"},
    });
    // Rendering must be enabled before the file loads; dropping the session on any failure is what
    // turns the other methods into no-ops.
    if (!d->mpv->valid() || !d->mpv->enableSoftwareRendering() || !d->mpv->loadFile(path)) {
        d->mpv.reset();
        d->state = State::failed;
    }
}

VideoFramePlayer::~VideoFramePlayer() = default;

VideoFramePlayer::State VideoFramePlayer::state() const
{
    return d->state;
}

QImage VideoFramePlayer::frame() const
{
    return d->frame;
}

void VideoFramePlayer::setPaused(bool paused)
{
    if (d->mpv)
        mpv_set_property_string(d->mpv->handle(), "pause", paused ? "yes" : "no");
}

bool VideoFramePlayer::isPaused() const
{
    return !d->mpv || d->mpv->flagProperty("pause").value_or(true);
}

void VideoFramePlayer::setLooping(bool loop)
{
    if (d->mpv)
        mpv_set_property_string(d->mpv->handle(), "loop-file", loop ? "inf" : "no");
}

void VideoFramePlayer::seekTo(std::int64_t ms)
{
    if (!d->mpv)
        return;
    // Negative times seek to 0; 1500 ms becomes "1.500" seconds. The command is asynchronous, so
    // the position changes only later.
    const QByteArray seconds = QByteArray::number(double(std::max<std::int64_t>(0, ms)) / 1000.0, 'f', 3);
    const char *args[] = {"seek", seconds.constData(), "absolute+exact", nullptr};
    mpv_command_async(d->mpv->handle(), 0, args);
}

std::int64_t VideoFramePlayer::durationMs() const
{
    const auto seconds = d->mpv ? d->mpv->doubleProperty("duration") : std::nullopt;
    // Rounds to the nearest millisecond, e.g. 12.3456 s gives 12346; unknown or non-positive
    // values give 0.
    return seconds && *seconds > 0 ? std::int64_t(std::llround(*seconds * 1000)) : 0;
}

std::int64_t VideoFramePlayer::positionMs() const
{
    const auto seconds = d->mpv ? d->mpv->doubleProperty("time-pos") : std::nullopt;
    return seconds && *seconds > 0 ? std::int64_t(std::llround(*seconds * 1000)) : 0;
}

QSize VideoFramePlayer::videoSize() const
{
    return d->display;
}

VideoFramePlayer::State VideoFramePlayer::poll()
{
    if (!d->mpv || d->state == State::failed)
        return d->state;
    for (;;) {
        // Zero timeout: only events already queued are read, so poll() never blocks the painting
        // thread.
        const mpv_event *event = d->mpv->waitEvent(0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_SHUTDOWN) {
            d->state = State::failed;
            return d->state;
        }
        if (event->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
                d->state = State::failed;
                return d->state;
            }
        }
        if (event->event_id == MPV_EVENT_VIDEO_RECONFIG) {
            const auto w = d->mpv->intProperty("dwidth");
            const auto h = d->mpv->intProperty("dheight");
            if (w && h && *w > 0 && *h > 0)
                d->display = QSize(int(*w), int(*h));
        }
    }
    // Otherwise the previous frame stays: rendering needs a known size, a flagged render update
    // and a frame due from the context.
    if (d->display.isEmpty() || !d->mpv->takeRenderUpdate() ||
        !(mpv_render_context_update(d->mpv->renderContext()) & MPV_RENDER_UPDATE_FRAME))
        return d->state;
    // Fits inside maxSize without enlarging: a 3840x2160 video with the default 1920x1080 limit
    // gets scale 0.5 and a 1920x1080 frame; max(1, ...) keeps a tiny limit from giving an empty
    // image.
    const double scale = std::min({1.0, double(d->options.maxSize.width()) / d->display.width(),
                                   double(d->options.maxSize.height()) / d->display.height()});
    const QSize size(std::max(1, int(std::lround(d->display.width() * scale))),
                     std::max(1, int(std::lround(d->display.height() * scale))));
    // The renderer wants a 64-byte aligned stride and buffer.
    std::size_t stride = (std::size_t(size.width()) * 4 + 63) & ~std::size_t(63);
    {
        // The stride rounds four bytes per pixel up to a multiple of 64, e.g. width 1918 needs
        // 7672 bytes and gets 7680, so the buffer size is a multiple of 64 as aligned_alloc
        // requires.
        std::unique_ptr<uchar, decltype(&std::free)> buffer(
            static_cast<uchar *>(std::aligned_alloc(64, stride * std::size_t(size.height()))), &std::free);
        if (!buffer)
            return d->state;
        int sizeParam[2] = {size.width(), size.height()};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, sizeParam}, {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>("rgb0")},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, buffer.get()},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_render(d->mpv->renderContext(), params) < 0)
            return d->state;
        // The QImage only wraps the buffer, which is freed at the end of this block, so copy()
        // keeps an owned picture.
        d->frame = QImage(buffer.get(), size.width(), size.height(), qsizetype(stride), QImage::Format_RGBX8888).copy();
    }
    // The state leaves starting only once a frame has actually been rendered.
    d->state = State::playing;
    return d->state;
}

} // namespace tavix::core
