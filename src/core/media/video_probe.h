#pragma once
// Reading what a video or sound file holds without showing or playing it:
// the picture size and the duration (a probe), and the first frame as a
// picture (for thumbnails). Both use libmpv with no video or audio output
// and bound every wait, so a damaged or endless file cannot stall a caller.
//
// Threading: callable from any thread, several at once (each call has its own
// player). The Qt application must exist before the first call (libmpv needs
// the numeric locale "C", which is set once, after Qt has set its own).
#include <QImage>
#include <QSize>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavix::core {

struct VideoMetadataSnapshot {
    std::optional<std::int64_t> widthPx;
    std::optional<std::int64_t> heightPx;
    std::optional<std::int64_t> durationMs;
    bool operator==(const VideoMetadataSnapshot &) const = default;
};

// Path in, metadata out; nullopt when the file cannot be read as media.
using VideoMetadataProbe = std::function<std::optional<VideoMetadataSnapshot>(const QString &path)>;

// Opens the file with libmpv (vo=null, ao=null, paused) and reads the size of
// the selected video track (cover art of sound files does not count) and the
// duration. Width and height are null when not above 0, the duration when it
// is not above 0. Gives nullopt when the file does not open within timeoutMs.
// Releasing the player waits at most 250 ms; a slow release finishes on its own.
std::optional<VideoMetadataSnapshot> probeVideoMetadata(const QString &path, int timeoutMs = 1000);

// The first frame of the video, upright (container rotation applied) and
// scaled to fit inside maxSize keeping its aspect ratio, never enlarged.
// A null image when the file has no decodable video within timeoutMs.
// Rendered with libmpv's software renderer: no GPU or display needed.
QImage readFirstVideoFrame(const QString &path, QSize maxSize = QSize(640, 360), int timeoutMs = 5000);

// Runs probe(path) on its own thread and waits at most timeoutMs: a probe
// that hangs is abandoned (it finishes unattended) and gives nullopt.
std::optional<VideoMetadataSnapshot> probeWithTimeout(const VideoMetadataProbe &probe, const QString &path,
                                                      int timeoutMs);

// A probe started on its own thread now and read later, so a batch can probe
// the next files while it copies and records this one. Its limit runs from
// the start: result() waits at most until timeoutMs after it.
class StartedProbe {
public:
    StartedProbe(const VideoMetadataProbe &probe, const QString &path, int timeoutMs);
    // nullopt for a failed probe or one still running at its limit (it then
    // finishes unattended).
    std::optional<VideoMetadataSnapshot> result() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::chrono::steady_clock::time_point m_deadline;
};

// Sets LC_NUMERIC to "C" once per process, as libmpv requires. Called by the
// functions above; the application may call it early after creating Qt.
void ensureMediaPlaybackInitialised();

} // namespace tavix::core
