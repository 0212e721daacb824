#pragma once
// The playback behind a video preview of the media details panel: at most one
// player open per preview, reopened whenever the shown item changes, never
// starting by itself, and tolerant of late answers. A generation counter,
// raised by every reload and by dispose, lets an initialisation that finishes
// after the item changed (or after dispose) only close its own player.
//
// The player is behind MediaVideoController, so tests drive a fake and the
// program a libmpv one (src/shell/view/media_details.cpp).
//
// Threads: UI thread only.
#include "core/media/media_item.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace tavix::shell {

// One open video file.
class MediaVideoController : public QObject {
    Q_OBJECT
public:
    struct Value {
        bool initialized = false;
        bool playing = false;
        qint64 durationMs = 0;
        qint64 positionMs = 0;
        double aspectRatio = 0; // width / height, 0 while unknown
        bool operator==(const Value &) const = default;
    };
    using QObject::QObject;
    // Ends once the first picture is there; fails when the file cannot be played.
    virtual QFuture<void> initialize() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekTo(qint64 ms) = 0;
    virtual void setLooping(bool looping) = 0;
    virtual Value value() const = 0;
    // The latest picture (null before the first).
    virtual QImage frame() const { return {}; }

signals:
    void valueChanged();
};

// Opens a controller on a local file; may return null (nothing can play).
using MediaVideoControllerFactory = std::function<std::unique_ptr<MediaVideoController>(const QString &path)>;

// The item's thumbnail path (trimmed) when that file exists; else, for a
// picture, its own file when it exists; else none. Checks the disk now.
std::optional<QString> existingMediaPreviewPath(const core::MediaItemRecord &item);

class MediaPreviewPlayback : public QObject {
    Q_OBJECT
public:
    explicit MediaPreviewPlayback(MediaVideoControllerFactory factory, QObject *parent = nullptr);
    ~MediaPreviewPlayback() override;

    // Shows `item`: nothing happens for the same file, key and kind as now;
    // otherwise the player is reopened (for a video) or closed.
    void sync(const core::MediaItemRecord &item);
    // Plays or pauses; from the end it starts again at 0. Without a player
    // but with an item (a video that failed) it tries to open it again.
    QFuture<void> toggle();
    // Within 0..duration; nothing before the player is initialised.
    void seekTo(qint64 ms);
    void dispose();

    const std::optional<core::MediaItemRecord> &item() const { return m_item; }
    MediaVideoController *controller() const { return m_controller; }
    bool isDisposed() const { return m_disposed; }
    quint64 generation() const { return m_generation; }

signals:
    // The controller was replaced, initialised or its value changed.
    void changed();

private:
    QFuture<void> reload();
    QFuture<void> initialize(QPointer<MediaVideoController> controller, quint64 generation);
    static void disposeController(MediaVideoController *controller);

    MediaVideoControllerFactory m_factory;
    std::optional<core::MediaItemRecord> m_item;
    QPointer<MediaVideoController> m_controller;
    std::optional<QFuture<void>> m_pending;
    quint64 m_generation = 0;
    bool m_disposed = false;
};

} // namespace tavix::shell
