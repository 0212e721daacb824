/*
 * Keeps one player for each distinct SlideVideoRequest, creating it on first request and disposing
 * of it at the first sweep() after a paint that did not ask for it. Every videoFrame call marks
 * its entry used; sweep() erases unmarked entries and then clears the marks, so it must follow
 * each painted frame. Thumbnail paths come from the supplied callback.
 */
#include "slides/video_players.h"

#include <algorithm>

namespace tavix::slides {

SlideVideoPlayers::SlideVideoPlayers(std::function<QString(const QString &)> thumbnails, Factory factory)
    : m_thumbnails(std::move(thumbnails)), m_factory(std::move(factory))
{
    if (!m_factory) {
        // The default factory passes loop, autoplay and volume to the player; fit and stillFrame
        // are not player options, but they still distinguish requests, so changing them makes a
        // new player.
        m_factory = [](const SlideVideoRequest &r) {
            core::VideoFramePlayer::Options options;
            options.loop = r.loop;
            options.autoplay = r.autoplay;
            options.volume = r.volume;
            return std::make_unique<core::VideoFramePlayer>(r.path, options);
        };
    }
}

QString SlideVideoPlayers::videoThumbnail(const QString &videoPath)
{
    return m_thumbnails ? m_thumbnails(videoPath) : QString();
}

SlideVideoFrame SlideVideoPlayers::videoFrame(const SlideVideoRequest &request)
{
    auto it = std::find_if(m_players.begin(), m_players.end(), [&](const Entry &e) { return e.request == request; });
    if (it == m_players.end()) {
        // A null player from the factory is kept in its entry, so the factory is not called again
        // each frame and the request keeps answering failed until it is swept.
        m_players.push_back({request, m_factory(request), false});
        it = m_players.end() - 1;
    }
    it->used = true;
    if (!it->player)
        return {SlideVideoFrame::State::failed, {}};
    switch (it->player->poll()) {
    case core::VideoFramePlayer::State::failed:
        return {SlideVideoFrame::State::failed, {}};
    case core::VideoFramePlayer::State::starting:
        return {SlideVideoFrame::State::starting, {}};
    case core::VideoFramePlayer::State::playing:
        break;
    }
    return {SlideVideoFrame::State::playing, it->player->frame()};
}

void SlideVideoPlayers::sweep()
{
    std::erase_if(m_players, [](const Entry &e) { return !e.used; });
    for (Entry &e : m_players)
        e.used = false;
}

} // namespace tavix::slides
