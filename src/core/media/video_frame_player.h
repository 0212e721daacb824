#pragma once
// A playing video whose pictures are read as QImages (libmpv's software
// renderer), for painters that draw video themselves: slide backgrounds and
// video elements. Looped or not, paused or playing, at a volume (0 mutes and
// opens no audio device).
//
// Threading: one player belongs to the thread that made it; poll() and
// frame() are called there (typically once per painted frame).
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

namespace tavix::core {

class VideoFramePlayer {
public:
    struct Options {
        bool loop = false;
        bool autoplay = true;
        double volume = 0.0;       // clamped 0..1
        QSize maxSize{1920, 1080}; // frames are rendered at most this large
        // Stay paused on the last picture at the end instead of closing the
        // file (previews that play again from the start).
        bool keepOpen = false;
    };
    enum class State { starting, playing, failed };

    // Starts loading path; never throws (a player that cannot start is failed).
    VideoFramePlayer(const QString &path, Options options);
    ~VideoFramePlayer();
    VideoFramePlayer(const VideoFramePlayer &) = delete;
    VideoFramePlayer &operator=(const VideoFramePlayer &) = delete;

    // Handles the player's events and renders a new picture when one is due.
    State poll();
    State state() const;
    // The latest picture (null until the first one is rendered).
    QImage frame() const;

    // Transport for previews; each does nothing on a failed player.
    void setPaused(bool paused);
    bool isPaused() const;
    void setLooping(bool loop);
    void seekTo(std::int64_t ms);
    // 0 while unknown.
    std::int64_t durationMs() const;
    std::int64_t positionMs() const;
    // The picture's display size (empty until known).
    QSize videoSize() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tavix::core
