#pragma once
// The picture of one media item in bins, tiles and pickers: the picture
// itself, a video's thumbnail, a type glyph, or a badge while a restore is
// still bringing the file ("Downloading") or the file is not in the backup
// ("Not in your backup"). Repaints when MediaPresence says its files came
// or went.
//
// Threading: UI thread. Pictures are decoded on first paint at cacheWidth.
#include "core/media/media_item.h"
#include "core/media/media_presence.h"

#include <QImage>
#include <QWidget>
#include <functional>

namespace tavix::core {

// What the backup and restore know of a file (absent hooks answer false).
struct MediaRestoreState {
    std::function<bool(const QString &path)> isAwaited;           // a download is under way
    std::function<bool(const QString &path)> isMissingFromBackup; // the backup does not hold it
};

class Ds4MediaThumbnail : public QWidget {
    Q_OBJECT
public:
    enum class Shows { picture, glyph, downloadingBadge, notInBackupBadge };

    explicit Ds4MediaThumbnail(const MediaItemRecord &item, int cacheWidth, QWidget *parent = nullptr,
                               MediaPresence &presence = MediaPresence::instance(), MediaRestoreState restore = {});
    ~Ds4MediaThumbnail() override;

    void setItem(const MediaItemRecord &item);
    const MediaItemRecord &item() const { return m_item; }
    // The restore's state changed (e.g. its set of files missing from the backup).
    void refresh();

    // What the widget draws now (tests read this rather than pixels).
    Shows shows() const;
    // Whether the compact badge layout applies at the current size.
    bool compactBadge() const { return width() < 140 || height() < 64; }

    QSize sizeHint() const override { return {100, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString filePath() const;
    QString previewPath() const;
    void listen();
    void unlisten();
    const QImage &preview() const;

    MediaItemRecord m_item;
    int m_cacheWidth;
    MediaPresence &m_presence;
    MediaRestoreState m_restore;
    std::vector<std::pair<QString, MediaPresence::ListenerId>> m_listeners;
    mutable QImage m_preview;
    mutable QString m_previewFor;
    mutable bool m_previewFailed = false;
};

} // namespace tavix::core
