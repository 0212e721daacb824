/*
 * Runs the video preview of one media item through a controller made by the injected factory, and
 * finds a still picture for an item. sync restarts only when the item's identity changes, and
 * calls reload. reload swaps in a fresh controller owned by this object, bumps a generation
 * counter and starts initialization. The initialization callback compares that generation to
 * discard answers meant for replaced controllers. toggle and seekTo act only on an initialized
 * controller. dispose makes sync, toggle and reload's signal inert from then on. changed() is
 * emitted on every swap, after initialization and whenever the controller's value changes.
 */
#include "shell/media_preview_playback.h"

#include "core/continue_on.h"

#include <QFileInfo>

#include <algorithm>

namespace tavix::shell {

std::optional<QString> existingMediaPreviewPath(const core::MediaItemRecord &item)
{
    // The trimmed thumbnail path is used first when it names an existing file. Otherwise only an
    // image falls back to its own file, so a video without a thumbnail gets none.
    if (item.thumbnailPath) {
        const QString thumbnail = item.thumbnailPath->trimmed();
        if (!thumbnail.isEmpty() && QFileInfo(thumbnail).isFile())
            return thumbnail;
    }
    if (item.type == core::MediaItemType::image && !item.filePath.isEmpty() && QFileInfo(item.filePath).isFile())
        return item.filePath;
    return std::nullopt;
}

MediaPreviewPlayback::MediaPreviewPlayback(MediaVideoControllerFactory factory, QObject *parent)
    : QObject(parent), m_factory(std::move(factory))
{}

MediaPreviewPlayback::~MediaPreviewPlayback()
{
    dispose();
}

void MediaPreviewPlayback::disposeController(MediaVideoController *controller)
{
    // Closing may wait for the player; it happens after the current event.
    if (controller)
        controller->deleteLater();
}

void MediaPreviewPlayback::sync(const core::MediaItemRecord &item)
{
    if (m_disposed)
        return;
    const auto isVideo = [](const core::MediaItemRecord &r) { return r.type == core::MediaItemType::video; };
    // Only the path, the key and whether it is a video are compared; a change to any other field
    // keeps the running controller and the previously stored record.
    if (m_item && m_item->filePath == item.filePath && m_item->mediaKey == item.mediaKey &&
        isVideo(*m_item) == isVideo(item))
        return;
    m_item = item;
    reload();
}

QFuture<void> MediaPreviewPlayback::reload()
{
    MediaVideoController *old = m_controller;
    m_controller = nullptr;
    m_pending.reset();
    // Bumping the generation marks any initialization still pending for the old controller as
    // stale, so its callback disposes that controller instead of touching the new one.
    ++m_generation;
    QFuture<void> started = QtFuture::makeReadyFuture();
    const QString path = m_item ? m_item->filePath.trimmed() : QString();
    // A non-video item, a blank path, a missing factory or a factory that returns null leaves no
    // controller and returns a ready future.
    if (m_item && m_item->type == core::MediaItemType::video && !path.isEmpty() && m_factory) {
        std::unique_ptr<MediaVideoController> made = m_factory(path);
        if (made) {
            m_controller = made.release();
            m_controller->setParent(this);
            connect(m_controller, &MediaVideoController::valueChanged, this, &MediaPreviewPlayback::changed);
            started = initialize(m_controller, m_generation);
            m_pending = started;
        }
    }
    disposeController(old);
    if (!m_disposed)
        emit changed();
    return started;
}

QFuture<void> MediaPreviewPlayback::initialize(QPointer<MediaVideoController> controller, quint64 generation)
{
    return core::continueOn(this, controller->initialize(), [this, controller, generation](QFuture<void> done) {
        // The generation captured when initialization started must still be current, and the
        // object must not be disposed.
        const bool stale = m_disposed || generation != m_generation;
        if (stale) {
            // Reload or dispose has already taken it away; make sure it goes.
            if (controller && controller != m_controller)
                disposeController(controller);
            return;
        }
        bool ok = false;
        // waitForFinished rethrows an exception stored in the future; catching it here counts the
        // initialization as failed.
        try {
            done.waitForFinished();
            ok = !done.isCanceled();
        } catch (const std::exception &) {
        }
        // The QPointer is null if the controller was deleted while it was initializing.
        if (!controller) {
            ok = false;
        } else if (ok) {
            // The preview never starts by itself.
            controller->setLooping(false);
            controller->pause();
        } else if (controller == m_controller) {
            m_controller = nullptr;
            disposeController(controller);
        }
        m_pending.reset();
        emit changed();
    });
}

QFuture<void> MediaPreviewPlayback::toggle()
{
    if (m_disposed)
        return QtFuture::makeReadyFuture();
    // With an item but no controller, for example after a failed initialization, toggle retries
    // through reload.
    if (!m_controller && m_item)
        return reload();
    if (!m_controller)
        return QtFuture::makeReadyFuture();
    const MediaVideoController::Value v = m_controller->value();
    if (!v.initialized)
        return QtFuture::makeReadyFuture();
    if (v.playing) {
        m_controller->pause();
    } else {
        // At or past the end, playback restarts from 0 instead of resuming at the end.
        if (v.durationMs > 0 && v.positionMs >= v.durationMs)
            m_controller->seekTo(0);
        m_controller->play();
    }
    return QtFuture::makeReadyFuture();
}

void MediaPreviewPlayback::seekTo(qint64 ms)
{
    if (!m_controller)
        return;
    const MediaVideoController::Value v = m_controller->value();
    if (!v.initialized || v.durationMs <= 0)
        return;
    // Requests are held to 0..duration, so a drag past either end lands on that end.
    m_controller->seekTo(std::clamp<qint64>(ms, 0, v.durationMs));
}

void MediaPreviewPlayback::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // The bump makes a pending initialization stale, so its callback only disposes its own
    // controller and emits nothing.
    ++m_generation;
    MediaVideoController *old = m_controller;
    m_controller = nullptr;
    m_pending.reset();
    disposeController(old);
}

} // namespace tavix::shell
