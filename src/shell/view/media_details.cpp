/*
 * Builds the media details panel and its parts: the send-to-layer menu, a polled video controller
 * over core::VideoFramePlayer, the preview frame with its transport row, and the panel itself.
 * Ds4MediaDetails::setData compares the new data with its stored copy and calls rebuild only on a
 * change. rebuild discards the body but detaches and reuses the Ds4MediaPreview, so the preview's
 * MediaPreviewPlayback and its controller survive rebuilds while some item is shown. The preview
 * redraws its frame and transport on MediaPreviewPlayback::changed. On every paint the frame asks
 * the playback's controller for the current picture, and falls back first to a decoded still, then
 * to a type glyph.
 */
#include "shell/view/media_details.h"

#include "core/media/video_frame_player.h"
#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/empty_state.h"
#include "ds4/scope.h"
#include "ds4/settings_form.h"
#include "shell/media_labels.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPromise>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

// ---- send menu ----

QList<TavixContextMenuEntry> mediaSendMenuEntries(const std::optional<QString> &targetLabel, bool propsAllowed)
{
    // Each action's menu value is its Ds4MediaSend enumerator cast to int. showDs4MediaSendMenu
    // turns the value back with Ds4MediaSend(value.toInt()), so these values and the enum's order
    // must stay in step.
    auto media = TavixContextMenuEntry::action(int(Ds4MediaSend::mediaLayer), QStringLiteral("Media layer"));
    media.icon = Ds4Glyph::layers;
    // Callers pass propsAllowed as true only for images (see the send buttons in the panel and in
    // the selection bar), so this entry's state follows the item's type.
    auto props = TavixContextMenuEntry::action(int(Ds4MediaSend::propsLayer), QStringLiteral("Props layer"), false,
                                               propsAllowed);
    props.icon = Ds4Glyph::layers;
    // With a target label such as Intro, the entry reads Set as background of “Intro” and gets
    // true as its last argument. With no label it reads the generic text and gets false, the same
    // slot the props entry fills with propsAllowed.
    auto background = TavixContextMenuEntry::action(int(Ds4MediaSend::background),
                                                    targetLabel ? QStringLiteral("Set as background of “") +
                                                                      *targetLabel + QStringLiteral("”")
                                                                : QStringLiteral("Set as slide background"),
                                                    false, targetLabel.has_value());
    background.icon = Ds4Glyph::image;
    // Results come back by value, not by position, so the separator does not shift any choice.
    return {media, props, TavixContextMenuEntry::separator(), background};
}

void showDs4MediaSendMenu(QWidget *context, const std::optional<QString> &targetLabel, bool propsAllowed,
                          const QPoint &globalPos, std::function<void(std::optional<Ds4MediaSend>)> onResult)
{
    // The entries are rebuilt on every call, so the labels always reflect the target label and
    // props flag given now.
    showTavixContextMenu(context, globalPos, mediaSendMenuEntries(targetLabel, propsAllowed),
                         [onResult = std::move(onResult)](const QVariant &value) {
                             // A null onResult is accepted: the menu still opens and the choice is
                             // dropped.
                             if (!onResult)
                                 return;
                             // An invalid QVariant means the menu closed with no entry chosen, and
                             // the caller gets std::nullopt.
                             if (!value.isValid())
                                 return onResult(std::nullopt);
                             onResult(Ds4MediaSend(value.toInt()));
                         });
}

// ---- the libmpv player ----

namespace {

// Adapts core::VideoFramePlayer to MediaVideoController by polling. A 33 ms timer copies the
// player's state into a Value and emits valueChanged only on a change. An 8 s single-shot deadline
// fails initialize() for a file that never reaches the playing state. settle() resolves the
// QPromise exactly once, whichever comes first: a poll, the deadline or the destructor.
class LibmpvVideoController final : public MediaVideoController {
public:
    // The player starts paused and muted, does not loop, caps frames at 960x540, and keeps the
    // file open so the last picture stays after the end.
    explicit LibmpvVideoController(const QString &path)
        : m_player(path, {.loop = false, .autoplay = false, .volume = 0.0, .maxSize = {960, 540}, .keepOpen = true})
    {
        // This gives about 30 polls a second, and each poll can pick up at most one new frame, so
        // the interval also bounds the preview's redraw rate.
        m_poll.setInterval(33);
        connect(&m_poll, &QTimer::timeout, this, &LibmpvVideoController::poll);
        m_poll.start();
        // A file that never shows a picture counts as undecodable.
        m_deadline.setSingleShot(true);
        m_deadline.setInterval(8000);
        // The deadline only matters before the first successful poll, because settle(true) stops
        // it.
        connect(&m_deadline, &QTimer::timeout, this, [this] { settle(false); });
        m_deadline.start();
        // The promise is started at once, so initialize() returns a running future that settle()
        // later finishes, whether or not anyone asked for it yet.
        m_init.start();
    }
    // If the controller is destroyed before the player ever played, the pending future still
    // finishes, carrying the failure, so nothing waits on it forever.
    ~LibmpvVideoController() override { settle(false); }

    // Finishes when the first poll sees State::playing. It carries an exception once the player
    // fails or the 8 s deadline passes first.
    QFuture<void> initialize() override { return m_init.future(); }
    void play() override { m_player.setPaused(false); }
    void pause() override { m_player.setPaused(true); }
    void seekTo(qint64 ms) override { m_player.seekTo(ms); }
    void setLooping(bool looping) override { m_player.setLooping(looping); }
    Value value() const override { return m_value; }
    QImage frame() const override { return m_player.frame(); }

private:
    void poll()
    {
        // A failure stops polling for good. The last Value stays as it was and no further
        // valueChanged is emitted.
        const auto state = m_player.poll();
        if (state == core::VideoFramePlayer::State::failed) {
            m_poll.stop();
            settle(false);
            return;
        }
        Value v;
        // initialized holds only in polls where the player reports State::playing, and that same
        // poll settles the promise as a success. Later calls to settle return at once.
        v.initialized = state == core::VideoFramePlayer::State::playing;
        if (v.initialized)
            settle(true);
        v.playing = v.initialized && !m_player.isPaused();
        v.durationMs = m_player.durationMs();
        const qint64 position = m_player.positionMs();
        // The position is clamped to a known duration: 10 020 ms against a 10 000 ms file becomes
        // 10 000. With a duration of 0 (unknown) the raw position passes through.
        v.positionMs = v.durationMs > 0 ? std::min(position, v.durationMs) : position;
        const QSize size = m_player.videoSize();
        // An aspect of 0 marks an unknown video size, and the frame painter then draws at 16:9.
        v.aspectRatio = size.isEmpty() ? 0 : double(size.width()) / size.height();
        // At the end of a kept-open file the player pauses on the last picture.
        if (v.durationMs > 0 && v.positionMs >= v.durationMs - 50)
            v.positionMs = v.durationMs;
        // A new picture changes the QImage cache key even when every Value field is equal, so new
        // frames are still announced while position and state hold steady.
        const bool framed = m_player.frame().cacheKey() != m_frameKey;
        // The key is stored right away so the next poll compares against this picture.
        m_frameKey = m_player.frame().cacheKey();
        // valueChanged is what drives MediaPreviewPlayback and, through it, the preview's sync and
        // repaint.
        if (v != m_value || framed) {
            m_value = v;
            emit valueChanged();
        }
    }
    // The first call decides success or failure. Repeat calls from later polls, from the deadline
    // or from the destructor return at once.
    void settle(bool ok)
    {
        if (m_settled)
            return;
        m_settled = true;
        // Stopping the deadline keeps a late timeout from reporting failure for a file that
        // already played.
        m_deadline.stop();
        if (!ok)
            m_init.setException(std::make_exception_ptr(std::runtime_error("This video cannot be played.")));
        // When ok is false, the future finishes with the runtime_error set above, and anyone
        // waiting on it gets that exception rethrown.
        m_init.finish();
    }

    core::VideoFramePlayer m_player;
    QTimer m_poll;
    QTimer m_deadline;
    QPromise<void> m_init;
    bool m_settled = false;
    Value m_value;
    // Cache key of the last picture seen by poll. Comparing keys avoids comparing image data.
    qint64 m_frameKey = 0;
};

// The 16:9 frame: the player's picture in its own aspect, else the still,
// else the type icon.
class PreviewFrame final : public QWidget {
public:
    explicit PreviewFrame(Ds4MediaPreview *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("ds4-media-preview-frame"));
        ds4Watch(this);
    }
    // Resetting m_stillFor makes still() decode again on the next paint or shows() call, even when
    // the new item has the same key. An edited record therefore gets a fresh picture.
    void setItem(const core::MediaItemRecord &item)
    {
        m_item = item;
        m_stillFor.reset();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // The 4 px inset on each side is kept outside the 16:9 ratio. At ds4Px(1) == 1 and width 320,
    // the height is (320 - 8) * 9 / 16 + 8 = 183.5, rounded up to 184.
    int heightForWidth(int width) const override { return int(std::ceil((width - ds4Px(8)) * 9.0 / 16 + ds4Px(8))); }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

    // Uses the same order of checks as paintEvent, so callers learn what is drawn: a live frame
    // first, then a decodable still, then the icon.
    Ds4MediaPreview::Shows shows() const
    {
        MediaVideoController *c = m_owner->playback().controller();
        if (c && c->value().initialized && !c->frame().isNull())
            return Ds4MediaPreview::Shows::video;
        return still().isNull() ? Ds4MediaPreview::Shows::icon : Ds4MediaPreview::Shows::still;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        ds4PaintBox(p, rect(), ds4Px(12), c.surfaceAlt);
        // The picture area is inset 4 px inside the 12 px-rounded box and clipped to 8 px corners,
        // so every kind of content shares the same backdrop and corners.
        const QRectF box = QRectF(rect()).adjusted(ds4Px(4), ds4Px(4), -ds4Px(4), -ds4Px(4));
        p.setClipPath(ds4RoundedPath(box, ds4Px(8)));
        p.fillRect(box, c.mediaBackdrop.color());
        MediaVideoController *controller = m_owner->playback().controller();
        if (controller && controller->value().initialized && !controller->frame().isNull()) {
            const QImage frame = controller->frame();
            // Contain-fit for video. A 4:3 video (ratio 1.333) in a 312x175.5 box first tries
            // 312x234. That is too tall, so it becomes 234x175.5, centred with backdrop bars at
            // the sides.
            double ratio = controller->value().aspectRatio;
            if (ratio <= 0)
                ratio = 16.0 / 9.0;
            QSizeF size(box.width(), box.width() / ratio);
            if (size.height() > box.height())
                size = QSizeF(box.height() * ratio, box.height());
            p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), frame);
            return;
        }
        const QImage &picture = still();
        if (!picture.isNull()) {
            // Cover the box.
            const double scale = std::max(box.width() / picture.width(), box.height() / picture.height());
            const QSizeF size(picture.width() * scale, picture.height() * scale);
            p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
            return;
        }
        // With neither a frame nor a still, a 32 px glyph for the item's type is drawn in the
        // tertiary text colour.
        const double icon = ds4Px(32);
        paintDs4Glyph(p, QRectF(box.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                      m_item.type == core::MediaItemType::video ? Ds4Glyph::video : Ds4Glyph::image, c.textTertiary);
    }

private:
    const QImage &still() const
    {
        // The file is checked once per item; a file that vanishes later keeps
        // the decoded picture, one that fails to decode gives the icon.
        if (!m_stillFor || *m_stillFor != m_item.mediaKey) {
            m_stillFor = m_item.mediaKey;
            m_still = QImage();
            // If existingMediaPreviewPath finds no file, m_still stays null and the frame shows
            // the icon.
            if (const auto path = existingMediaPreviewPath(m_item)) {
                QImageReader reader(*path);
                // Applies the image's stored orientation so rotated photos draw upright.
                reader.setAutoTransform(true);
                const QSize size = reader.size();
                // Only images wider than 960 px are scaled down on read: 4000x3000 comes in as
                // 960x720. A size the reader cannot tell is read at full size.
                if (size.isValid() && size.width() > 960)
                    reader.setScaledSize(size.scaled(960, 960, Qt::KeepAspectRatio));
                // A failed decode also gives a null image. It is not retried until setItem resets
                // the cache.
                m_still = reader.read();
            }
        }
        return m_still;
    }

    Ds4MediaPreview *m_owner;
    core::MediaItemRecord m_item;
    // Key of the item whose still is cached. It is mutable so const paint and shows() can fill the
    // cache.
    mutable std::optional<QString> m_stillFor;
    mutable QImage m_still;
};

} // namespace

// The returned controller starts paused, and its 8 s decode deadline runs from this call.
std::unique_ptr<MediaVideoController> makeLibmpvVideoController(const QString &path)
{
    return std::make_unique<LibmpvVideoController>(path);
}

// ---- preview ----

Ds4MediaPreview::Ds4MediaPreview(const core::MediaItemRecord &item, MediaVideoControllerFactory factory,
                                 QWidget *parent)
    : QWidget(parent), m_item(item), m_playback(std::move(factory))
{
    setObjectName(QStringLiteral("ds4-media-preview"));
    auto *column = new QVBoxLayout(this);
    ds4SetLayoutMetrics(column, {}, 8);
    auto *frame = new PreviewFrame(this);
    m_frame = frame;
    column->addWidget(m_frame);

    // The transport row is built for every item. sync() shows it only for videos.
    m_transport = new QWidget;
    auto *row = new QHBoxLayout(m_transport);
    ds4SetLayoutMetrics(row, {}, 8);
    ds4SetFixedHeight(m_transport, 28);
    m_play = new Ds4IconButton(Ds4Glyph::play, QStringLiteral("Play preview"));
    m_play->setObjectName(QStringLiteral("ds4-media-preview-play"));
    m_play->setIconSize(20);
    // Play toggles through MediaPreviewPlayback, which creates and drives the controller. The
    // button never touches a player directly.
    m_play->setOnTap([this] { m_playback.toggle(); });
    row->addWidget(m_play);
    m_clock = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::mono), &Ds4Colors::textSecondary);
    m_clock->setObjectName(QStringLiteral("ds4-media-preview-clock"));
    row->addWidget(m_clock);
    // sync() recreates the scrub slider, so the slider sits in its own host layout and keeps its
    // slot in the row each time.
    auto *scrubHost = new QWidget;
    m_scrubHost = scrubHost;
    auto *scrubRow = new QHBoxLayout(scrubHost);
    scrubRow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(scrubHost, 1);
    column->addWidget(m_transport);

    // The connection is made before the first m_playback.sync, so changes raised while loading the
    // item already update the view.
    connect(&m_playback, &MediaPreviewPlayback::changed, this, &Ds4MediaPreview::sync);
    frame->setItem(item);
    m_playback.sync(item);
    // A final explicit sync covers the case where loading raised no change, so the transport
    // matches the item from the start.
    sync();
}

Ds4MediaPreview::~Ds4MediaPreview()
{
    // The playback is disposed while this widget is still intact, before m_playback's own
    // destructor runs.
    m_playback.dispose();
}

void Ds4MediaPreview::setItem(const core::MediaItemRecord &item)
{
    m_item = item;
    // m_frame is always the PreviewFrame made in the constructor, which is what makes this cast
    // hold.
    static_cast<PreviewFrame *>(m_frame)->setItem(item);
    m_playback.sync(item);
    sync();
}

Ds4MediaPreview::Shows Ds4MediaPreview::shows() const
{
    return static_cast<PreviewFrame *>(m_frame)->shows();
}

int Ds4MediaPreview::heightForWidth(int width) const
{
    // A video adds the 8 px column spacing and the 28 px transport row. An image is the frame
    // alone, matching sync() hiding the transport.
    int h = m_frame->heightForWidth(width);
    if (m_item.type == core::MediaItemType::video)
        h += ds4PxRound(8) + ds4PxRound(28);
    return h;
}

QSize Ds4MediaPreview::sizeHint() const
{
    return {320, heightForWidth(320)};
}

void Ds4MediaPreview::sync()
{
    // The frame repaints on every sync, since a new picture is what most changes bring.
    m_frame->update();
    const bool video = m_item.type == core::MediaItemType::video;
    m_transport->setVisible(video);
    if (!video)
        return;
    MediaVideoController *c = m_playback.controller();
    MediaVideoController::Value v;
    // With no controller the view uses the duration on record and Value's defaults for everything
    // else, so it shows as not playing.
    if (c)
        v = c->value();
    else
        v.durationMs = m_item.durationMs.value_or(0);
    // Seeking is wired only once the controller reports initialized. Before that the slider is
    // shown but has no handler.
    const bool wired = c && v.initialized;
    m_play->setGlyph(v.playing ? Ds4Glyph::pause : Ds4Glyph::play);
    m_play->setToolTip(v.playing ? QStringLiteral("Pause preview") : QStringLiteral("Play preview"));
    m_clock->setText(ds4MediaClock(v.positionMs) + QStringLiteral(" / ") + ds4MediaClock(v.durationMs));
    const qint64 duration = v.durationMs;
    // Keeps the slider value inside its range. A position of -5 becomes 0, and with an unknown
    // duration of 0 every position becomes 0.
    const qint64 position = std::clamp<qint64>(v.positionMs, 0, std::max<qint64>(0, duration));
    // The slider is made again only when its range or wiring changes.
    if (!m_scrub || duration != m_scrubDuration || wired != m_scrubWired) {
        // Deleting the old slider also takes it out of the host layout, so only one slider sits
        // there.
        delete m_scrub;
        // A duration of 0 still needs a non-empty range, so the maximum becomes 1.
        m_scrub = new Ds4Slider(double(position), 0, duration > 0 ? double(duration) : 1.0, Ds4SliderStyle::mediaScrub);
        m_scrub->setObjectName(QStringLiteral("ds4-media-preview-scrub"));
        if (wired && duration > 0)
            m_scrub->onChanged = [this](double value) { m_playback.seekTo(qRound64(value)); };
        m_scrubHost->layout()->addWidget(m_scrub);
        m_scrubDuration = duration;
        m_scrubWired = wired;
    } else {
        // With the same range and wiring, only the value moves and the slider widget stays.
        m_scrub->setValue(double(position));
    }
    // The accessible name is set on every sync, so it always states the current position and the
    // duration as clock strings.
    m_scrub->setAccessibleName(QStringLiteral("Scrub, ") + ds4MediaClock(position) + QStringLiteral(" of ") +
                               ds4MediaClock(duration));
}

// ---- the panel ----

Ds4MediaDetails::Ds4MediaDetails(MediaVideoControllerFactory factory, QWidget *parent)
    : QWidget(parent), m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("ds4-media-details"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    ds4Watch(this);
    // The first rebuild runs with no item, so the panel starts in the Nothing selected state.
    rebuild();
}

void Ds4MediaDetails::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ds4ColorsOf(this).surface.color());
}

void Ds4MediaDetails::setData(const Ds4MediaDetailsData &data)
{
    // Two empty optionals count as the same item. Otherwise MediaItemRecord's operator== decides.
    const bool sameItem =
        data.item.has_value() == m_data.item.has_value() && (!data.item || *data.item == *m_data.item);
    const bool sameRest = data.count == m_data.count && data.position == m_data.position &&
                          data.hasPrevious == m_data.hasPrevious && data.hasNext == m_data.hasNext &&
                          data.live == m_data.live && data.targetLabel == m_data.targetLabel &&
                          data.busy == m_data.busy && data.canDelete == m_data.canDelete;
    m_data = data;
    // Skips only when nothing changed and a body exists. m_body is a QPointer, so a body deleted
    // elsewhere forces a rebuild. The callbacks are not compared, and they need not be, since the
    // taps read them when they run.
    if (sameItem && sameRest && m_body)
        return;
    rebuild();
}

void Ds4MediaDetails::rebuild()
{
    // The preview (and its player) stays across rebuilds of the same panel.
    if (m_preview)
        m_preview->setParent(nullptr);
    // The old body is hidden at once and deleted on a later event loop pass, so it never shows
    // next to the new one.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    if (!m_data.item) {
        // With no item the preview is deleted, which ends its player as well. The next item makes
        // a fresh one.
        delete m_preview;
        auto *wrap = new QWidget;
        auto *l = new QVBoxLayout(wrap);
        ds4SetLayoutMetrics(l, {12, 12, 12, 12});
        l->addWidget(Ds4EmptyState::hero(Ds4Glyph::image, QStringLiteral("Nothing selected"),
                                         QStringLiteral("Select an image or video to see its details and send "
                                                        "it to the audience.")));
        m_body = wrap;
        m_layout->addWidget(wrap);
        return;
    }
    // A copy, because the send lambda below captures the item by value and must not depend on
    // m_data.
    const core::MediaItemRecord item = *m_data.item;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    ds4SetLayoutMetrics(column, {12, 12, 12, 12});

    // Header row.
    auto *header = new QWidget;
    ds4SetFixedHeight(header, 28);
    auto *hrow = new QHBoxLayout(header);
    ds4SetLayoutMetrics(hrow, {}, 2);
    auto *title = new Ds4Label(QStringLiteral("Details"), Ds4FontSpec(Ds4Type::title3), &Ds4Colors::text);
    title->setAccessibleDescription(QStringLiteral("header"));
    hrow->addWidget(title, 1);
    // Navigation shows only when more than one item is selected. position is 0-based, so the
    // second of three reads 2 of 3 selected.
    if (m_data.count > 1) {
        auto *of = new Ds4Label(mediaCountLabel(m_data.position + 1) + QStringLiteral(" of ") +
                                    mediaCountLabel(m_data.count) + QStringLiteral(" selected"),
                                Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary);
        of->setObjectName(QStringLiteral("ds4-media-details-position"));
        hrow->addWidget(of);
        ds4AddSpacing(hrow, 2);
        auto *prev = new Ds4IconButton(Ds4Glyph::previous, QStringLiteral("Previous selected item"));
        prev->setSize(Ds4ControlSize::mini);
        // At the ends of the selection no handler is set, so that button does nothing when tapped.
        if (m_data.hasPrevious)
            prev->setOnTap([this] {
                if (onPrevious)
                    onPrevious();
            });
        auto *next = new Ds4IconButton(Ds4Glyph::next, QStringLiteral("Next selected item"));
        next->setSize(Ds4ControlSize::mini);
        if (m_data.hasNext)
            next->setOnTap([this] {
                if (onNext)
                    onNext();
            });
        hrow->addWidget(prev);
        hrow->addWidget(next);
    }
    auto *trash = new Ds4IconButton(Ds4Glyph::trash, QStringLiteral("Delete ") + item.displayName);
    trash->setObjectName(QStringLiteral("ds4-media-details-delete"));
    trash->setSize(Ds4ControlSize::mini);
    // Delete is wired only while not busy and while deletion is allowed.
    if (!m_data.busy && m_data.canDelete)
        trash->setOnTap([this] {
            if (onDelete)
                onDelete();
        });
    hrow->addWidget(trash);
    column->addWidget(header);

    ds4AddSpacing(column, 14);
    // The first item creates the preview and its player. Later items reuse both through setItem,
    // which keeps one player for the panel's lifetime.
    if (!m_preview)
        m_preview = new Ds4MediaPreview(item, m_factory);
    else
        m_preview->setItem(item);
    // Adding the detached preview to the new column parents it to the new content.
    column->addWidget(m_preview);

    ds4AddSpacing(column, 14);
    auto *name = new Ds4Label(item.displayName, Ds4FontSpec(Ds4Type::title2), &Ds4Colors::text);
    name->setObjectName(QStringLiteral("ds4-media-details-name"));
    name->setWordWrap(true);
    // Limits the name to two lines of title2 text. Longer names are cut off by the height.
    name->setMaximumHeight(int(ds4LineHeight(Ds4Type::title2) * 2 + 1));
    column->addWidget(name);
    ds4AddSpacing(column, 2);
    // While the item is live, the kind line appends the Media layer note and turns the live
    // colour.
    auto *kind = new Ds4Label(ds4MediaKind(item) + (m_data.live ? QStringLiteral(" · live on the Media layer") : ""),
                              Ds4FontSpec(Ds4Type::small), m_data.live ? &Ds4Colors::live : &Ds4Colors::textSecondary);
    kind->setObjectName(QStringLiteral("ds4-media-details-kind"));
    column->addWidget(kind);

    ds4AddSpacing(column, 14);
    auto *props = new QWidget;
    props->setObjectName(QStringLiteral("ds4-media-details-properties"));
    props->setAutoFillBackground(false);
    auto *plist = new QVBoxLayout(props);
    ds4SetLayoutMetrics(plist, {8, 8, 8, 8});
    for (const Ds4MediaProperty &prop : ds4MediaProperties(item)) {
        auto *row = new QWidget;
        ds4SetFixedHeight(row, 24);
        auto *r = new QHBoxLayout(row);
        ds4SetLayoutMetrics(r, {8, 0, 8, 0}, 8);
        auto *label = new Ds4Label(prop.label, Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
        ds4SetFixedWidth(label, 96);
        // Monospaced properties use the mono face. The tooltip carries the full value, since a 1
        // px minimum width lets a long value be cut off.
        auto *value =
            new Ds4Label(prop.value, Ds4FontSpec(prop.monospaced ? Ds4Type::mono : Ds4Type::small), &Ds4Colors::text);
        value->setMinimumWidth(1);
        value->setToolTip(prop.value);
        r->addWidget(label);
        r->addWidget(value, 1);
        plist->addWidget(row);
    }
    column->addWidget(props);

    ds4AddSpacing(column, 14);
    auto *target =
        new Ds4Label(m_data.targetLabel ? QStringLiteral("Background target: ") + *m_data.targetLabel
                                        : QStringLiteral("Select a slide in Show to use media as its background."),
                     Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
    target->setWordWrap(true);
    column->addWidget(target);

    ds4AddSpacing(column, 14);
    auto *send = new Ds4Button(QStringLiteral("Send to layer"));
    send->setObjectName(QStringLiteral("ds4-media-details-send"));
    send->setKind(Ds4ButtonKind::tinted);
    send->setSize(Ds4ControlSize::large);
    send->setIcon(Ds4Glyph::layers);
    if (!m_data.busy) {
        QPointer<Ds4Button> button(send);
        // The button is held by QPointer, and the panel by another inside, because the menu's
        // answer can arrive after a rebuild or after the panel is gone.
        send->setOnTap([this, button, item] {
            if (!button)
                return;
            QPointer<Ds4MediaDetails> self(this);
            // Props is offered only for images. The menu opens at the button's bottom-left corner,
            // and m_data.targetLabel is read at tap time, so it reflects the latest setData.
            showDs4MediaSendMenu(button, m_data.targetLabel, item.type == core::MediaItemType::image,
                                 button->mapToGlobal(QPoint(0, button->QWidget::height())),
                                 [self](std::optional<Ds4MediaSend> chosen) {
                                     if (self && chosen && self->onSend)
                                         self->onSend(*chosen);
                                 });
        });
    }
    column->addWidget(send, 0, Qt::AlignHCenter);
    // Take off air appears only while the focused item is live. Unlike Send and Delete, it is
    // wired even while busy.
    if (m_data.live) {
        ds4AddSpacing(column, 8);
        auto *off = new Ds4Button(QStringLiteral("Take off air"));
        off->setObjectName(QStringLiteral("ds4-media-details-off-air"));
        off->setIcon(Ds4Glyph::close);
        off->setOnTap([this] {
            if (onTakeOffAir)
                onTakeOffAir();
        });
        column->addWidget(off, 0, Qt::AlignHCenter);
    }
    ds4AddSpacing(column, 8);
    auto *note = new Ds4Label(QStringLiteral("Goes straight to the audience."), Ds4FontSpec(Ds4Type::caption),
                              &Ds4Colors::textSecondary);
    note->setAlignment(Qt::AlignHCenter);
    column->addWidget(note);
    column->addStretch(1);

    // The scroll view becomes m_body, so the next rebuild can find and remove it.
    auto *scroll = new Ds4ScrollIndicatorView(content);
    scroll->setObjectName(QStringLiteral("ds4-media-details-scroll"));
    m_body = scroll;
    m_layout->addWidget(scroll);
}

} // namespace tavix::shell
