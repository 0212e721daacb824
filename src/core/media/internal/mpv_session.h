#pragma once
// One short-lived libmpv player for reading a file (never for showing it).
// Owns the handle and, when asked, a software render context; the
// destructor releases both, waiting a bounded time for the player to end.
//
// Threading: one session belongs to the thread that made it.
#include <QString>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <utility>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;

namespace tavix::core::internal {

class MpvSession {
public:
    using Options = std::initializer_list<std::pair<const char *, const char *>>;

    // Creates and initialises a player with the given options on top of the
    // defaults every reader wants (no config files, scripts or terminal).
    // valid() is false when libmpv refused.
    explicit MpvSession(Options options, std::chrono::milliseconds releaseWait = std::chrono::milliseconds(250));
    ~MpvSession();
    MpvSession(const MpvSession &) = delete;
    MpvSession &operator=(const MpvSession &) = delete;

    bool valid() const { return m_handle != nullptr; }
    mpv_handle *handle() const { return m_handle; }

    // Creates the software render context (needs the option vo=libmpv).
    bool enableSoftwareRendering();
    mpv_render_context *renderContext() const { return m_render; }
    // Whether the renderer asked to be redrawn since the last call.
    bool takeRenderUpdate() { return m_renderUpdate.exchange(false); }

    bool loadFile(const QString &path);
    // The next event, waiting at most timeoutSeconds (0 polls).
    mpv_event *waitEvent(double timeoutSeconds);

    std::optional<std::int64_t> intProperty(const char *name) const;
    std::optional<double> doubleProperty(const char *name) const;
    std::optional<bool> flagProperty(const char *name) const;

private:
    static void onRenderUpdate(void *self);

    mpv_handle *m_handle = nullptr;
    mpv_render_context *m_render = nullptr;
    std::atomic<bool> m_renderUpdate{false};
    std::chrono::milliseconds m_releaseWait;
};

} // namespace tavix::core::internal
