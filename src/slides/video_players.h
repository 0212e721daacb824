#pragma once
// Canvas media that plays videos: one VideoFramePlayer per distinct request
// (path, fit, loop, autoplay, volume). A changed request is a new player; the
// old one is disposed at the next sweep(), so a replaced player never shows.
//
// Threading: the thread that paints (players belong to it).
#include "core/media/video_frame_player.h"
#include "slides/video_background.h"

#include <QList>
#include <functional>
#include <memory>

namespace tavix::slides {

class SlideVideoPlayers : public SlideCanvasMedia {
public:
    using Factory = std::function<std::unique_ptr<core::VideoFramePlayer>(const SlideVideoRequest &)>;
    // thumbnails: the still picture of a video (empty for none); factory
    // makes players (default: libmpv).
    explicit SlideVideoPlayers(std::function<QString(const QString &)> thumbnails = {}, Factory factory = {});

    QString videoThumbnail(const QString &videoPath) override;
    SlideVideoFrame videoFrame(const SlideVideoRequest &request) override;

    // Disposes the players not asked for since the previous sweep; call after
    // each painted frame.
    void sweep();
    int playerCount() const { return int(m_players.size()); }

private:
    struct Entry {
        SlideVideoRequest request;
        std::unique_ptr<core::VideoFramePlayer> player;
        bool used = false;
    };
    std::function<QString(const QString &)> m_thumbnails;
    Factory m_factory;
    std::vector<Entry> m_players;
};

} // namespace tavix::slides
