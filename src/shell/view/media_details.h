#pragma once
// The details panel of the media workspace ("ds4-media-details"): the focused
// item's preview (a still, or a small paused player for a video with its
// transport row), name, kind, properties and background target, the
// send-to-layer button with its menu, "Take off air" while the item is live,
// and the delete button.
//
// Video previews play through libmpv (core::VideoFramePlayer, software
// frames drawn here). A file that vanished or a video that cannot be decoded
// falls back to the thumbnail or the type icon; play then tries again.
//
// Keys: "ds4-media-details", "ds4-media-details-send",
// "ds4-media-details-off-air", "ds4-media-details-delete",
// "ds4-media-preview-frame", "ds4-media-preview-play",
// "ds4-media-preview-scrub", "ds4-media-preview-clock".
//
// Threads: UI thread only.
#include "core/media/media_item.h"
#include "ds4/menus.h"
#include "shell/media_preview_playback.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace tavix::ds4 {
class Ds4Button;
class Ds4IconButton;
class Ds4Label;
class Ds4Slider;
} // namespace tavix::ds4

namespace tavix::shell {

enum class Ds4MediaSend { mediaLayer, propsLayer, background };

// The send menu's entries: "Media layer", "Props layer" (only with props
// allowed), a divider and the background entry (only with a target label).
QList<ds4::TavixContextMenuEntry> mediaSendMenuEntries(const std::optional<QString> &targetLabel, bool propsAllowed);
// Opens the menu at globalPos; onResult gets the choice, none when dismissed.
void showDs4MediaSendMenu(QWidget *context, const std::optional<QString> &targetLabel, bool propsAllowed,
                          const QPoint &globalPos, std::function<void(std::optional<Ds4MediaSend>)> onResult);

// The libmpv player behind a preview (paused at the start, polled while shown).
std::unique_ptr<MediaVideoController> makeLibmpvVideoController(const QString &path);

// The preview of one item: the 16:9 frame and, for videos, the transport row.
class Ds4MediaPreview : public QWidget {
    Q_OBJECT
public:
    Ds4MediaPreview(const core::MediaItemRecord &item, MediaVideoControllerFactory factory, QWidget *parent = nullptr);
    ~Ds4MediaPreview() override;
    void setItem(const core::MediaItemRecord &item);
    MediaPreviewPlayback &playback() { return m_playback; }
    // What the frame draws now: the player's picture, the still, or the icon.
    enum class Shows { video, still, icon };
    Shows shows() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void sync();
    core::MediaItemRecord m_item;
    MediaPreviewPlayback m_playback;
    QWidget *m_frame;
    QWidget *m_transport;
    ds4::Ds4IconButton *m_play;
    ds4::Ds4Label *m_clock;
    ds4::Ds4Slider *m_scrub = nullptr;
    QPointer<QWidget> m_scrubHost;
    bool m_scrubWired = false;
    qint64 m_scrubDuration = -1;
};

struct Ds4MediaDetailsData {
    std::optional<core::MediaItemRecord> item;
    int count = 0;    // selected items
    int position = 0; // the focused item's place among them
    bool hasPrevious = false;
    bool hasNext = false;
    bool live = false;
    std::optional<QString> targetLabel;
    bool busy = false;
    bool canDelete = false;
};

class Ds4MediaDetails : public QWidget {
    Q_OBJECT
public:
    explicit Ds4MediaDetails(MediaVideoControllerFactory factory, QWidget *parent = nullptr);
    void setData(const Ds4MediaDetailsData &data);
    const Ds4MediaDetailsData &data() const { return m_data; }
    Ds4MediaPreview *preview() const { return m_preview; }

    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onDelete;
    std::function<void()> onTakeOffAir;
    std::function<void(Ds4MediaSend)> onSend;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    MediaVideoControllerFactory m_factory;
    Ds4MediaDetailsData m_data;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_body;
    QPointer<Ds4MediaPreview> m_preview;
};

} // namespace tavix::shell
