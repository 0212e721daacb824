#include "core/media/internal/mpv_session.h"

#include "core/media/video_probe.h"

#include <QCoreApplication>
#include <clocale>
#include <condition_variable>
#include <memory>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mutex>
#include <thread>

namespace tavix::core {

void ensureMediaPlaybackInitialised()
{
    // NOTE: QCoreApplication sets the locale from the environment when it is
    // created; libmpv refuses to start unless numbers parse with a dot, so
    // this must run after the application exists.
    static std::once_flag once;
    std::call_once(once, [] { std::setlocale(LC_NUMERIC, "C"); });
}

} // namespace tavix::core

namespace tavix::core::internal {

MpvSession::MpvSession(Options options, std::chrono::milliseconds releaseWait) : m_releaseWait(releaseWait)
{
    ensureMediaPlaybackInitialised();
    mpv_handle *h = mpv_create();
    if (!h)
        return;
    const std::pair<const char *, const char *> defaults[] = {
        {"config", "no"},   {"load-scripts", "no"},  {"ytdl", "no"},
        {"terminal", "no"}, {"msg-level", "all=no"}, {"input-default-bindings", "no"},
        {"osc", "no"},      {"hwdec", "no"},         {"sid", "no"},
        {"pause", "yes"},   {"idle", "yes"},         {"keep-open", "yes"},
    };
    for (const auto &[name, value] : defaults)
        mpv_set_option_string(h, name, value);
    for (const auto &[name, value] : options)
        mpv_set_option_string(h, name, value);
    if (mpv_initialize(h) < 0) {
        mpv_terminate_destroy(h);
        return;
    }
    m_handle = h;
}

MpvSession::~MpvSession()
{
    if (!m_handle)
        return;
    // Tearing a player down can block on a stuck demuxer or decoder. The
    // release runs on its own thread; we wait for it a bounded time and let a
    // slow one finish unattended.
    struct Release {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto release = std::make_shared<Release>();
    std::thread([release, handle = m_handle, render = m_render] {
        if (render)
            mpv_render_context_free(render);
        mpv_terminate_destroy(handle);
        const std::lock_guard lock(release->mutex);
        release->finished = true;
        release->done.notify_all();
    }).detach();
    std::unique_lock lock(release->mutex);
    release->done.wait_for(lock, m_releaseWait, [&] { return release->finished; });
}

void MpvSession::onRenderUpdate(void *self)
{
    // Called on a libmpv thread; only a flag may be touched here.
    static_cast<MpvSession *>(self)->m_renderUpdate = true;
}

bool MpvSession::enableSoftwareRendering()
{
    if (!m_handle || m_render)
        return m_render != nullptr;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&m_render, m_handle, params) < 0) {
        m_render = nullptr;
        return false;
    }
    mpv_render_context_set_update_callback(m_render, &MpvSession::onRenderUpdate, this);
    return true;
}

bool MpvSession::loadFile(const QString &path)
{
    if (!m_handle)
        return false;
    const QByteArray encoded = path.toUtf8();
    const char *cmd[] = {"loadfile", encoded.constData(), nullptr};
    return mpv_command(m_handle, cmd) >= 0;
}

mpv_event *MpvSession::waitEvent(double timeoutSeconds)
{
    return mpv_wait_event(m_handle, timeoutSeconds);
}

std::optional<std::int64_t> MpvSession::intProperty(const char *name) const
{
    std::int64_t value = 0;
    if (!m_handle || mpv_get_property(m_handle, name, MPV_FORMAT_INT64, &value) < 0)
        return std::nullopt;
    return value;
}

std::optional<double> MpvSession::doubleProperty(const char *name) const
{
    double value = 0;
    if (!m_handle || mpv_get_property(m_handle, name, MPV_FORMAT_DOUBLE, &value) < 0)
        return std::nullopt;
    return value;
}

std::optional<bool> MpvSession::flagProperty(const char *name) const
{
    int value = 0;
    if (!m_handle || mpv_get_property(m_handle, name, MPV_FORMAT_FLAG, &value) < 0)
        return std::nullopt;
    return value != 0;
}

} // namespace tavix::core::internal
