#include "live/service_transport.h"

#include "core/continue_on.h"
#include "core/database/tavix_database.h"
#include "core/log.h"
#include "live/live_settings.h"
#include "slides/slide_projection.h"
#include "songs/song_copyright.h"

namespace tavix::live {

// ---- live-on-select ----

LiveOnSelectController::LiveOnSelectController(core::TavixDatabase *database, QObject *parent)
    : QObject(parent), m_database(database)
{
    // Without a database the controller counts as loaded at once and keeps its default, and
    // setEnabled then changes only memory.
    if (!m_database) {
        m_loaded = true;
        m_loadedFuture = QtFuture::makeReadyFuture();
        return;
    }
    // The continuation runs on this object's thread.
    m_loadedFuture = core::continueOn(this, readLiveOnSelect(*m_database), [this](QFuture<bool> read) {
        // Set before the result is read, so a failed read still counts as loaded.
        m_loaded = true;
        bool stored = false;
        try {
            stored = read.result();
        } catch (const std::exception &error) {
            core::devLog(QStringLiteral("live on select: read failed: ") + QString::fromUtf8(error.what()));
            return;
        }
        // The operator's own choice made meanwhile wins.
        if (m_userChanged || stored == m_enabled)
            return;
        m_enabled = stored;
        emit changed();
    });
}

QFuture<void> LiveOnSelectController::setEnabled(bool value)
{
    // Set even when the value does not change, so no explicit call is ever overridden by a later
    // load.
    m_userChanged = true;
    if (m_enabled != value) {
        m_enabled = value;
        emit changed();
    }
    if (!m_database)
        return QtFuture::makeReadyFuture();
    // Memory already holds the new value, whether or not the returned write succeeds.
    return writeLiveOnSelect(*m_database, value);
}

// ---- transport ----

namespace {

// Program-wide, so two re-sends in one microsecond still differ.
std::int64_t g_retriggerCounter = 0;

QByteArray jsonText(const OJson &json)
{
    try {
        return QByteArray::fromStdString(json.dump());
    } catch (const std::exception &) {
        // Text that is not valid UTF-8 cannot be encoded; compare it replaced.
        return QByteArray::fromStdString(json.dump(-1, ' ', false, OJson::error_handler_t::replace));
    }
}

QByteArray jsonText(const QList<OJson> &list)
{
    QByteArray out;
    for (const auto &j : list)
        out += jsonText(j) + '\n';
    return out;
}

std::optional<slides::Slide> findSlide(const slides::SlideDeck &deck, const QString &id)
{
    for (const auto &s : deck.slides)
        if (s.id == id)
            return s;
    return std::nullopt;
}

} // namespace

ServiceTransportController::ServiceTransportController(PresentationRuntimeController &runtime,
                                                       const ServiceWorkflowController &workflow,
                                                       OutputManagementController &outputs,
                                                       const LiveOnSelectController &liveOnSelect, DeckSource &decks,
                                                       const SongContext &song, core::Clock &clock, QObject *parent)
    : QObject(parent), m_runtime(runtime), m_workflow(workflow), m_outputs(outputs), m_liveOnSelect(liveOnSelect),
      m_decks(decks), m_song(song), m_clock(clock)
{}

bool ServiceTransportController::sameFrame(const PresentationFrame &a, const PresentationFrame &b)
{
    // The JSON parts are compared as dumped text, so any change in the slide's content or in the
    // preloaded slides counts as a different frame.
    return a.slideId == b.slideId && a.presentationId == b.presentationId && a.deckId == b.deckId &&
           a.slideName == b.slideName && a.label == b.label && a.bodySummary == b.bodySummary &&
           jsonText(a.slideJson) == jsonText(b.slideJson) && jsonText(a.preloadSlides) == jsonText(b.preloadSlides);
}

PendingTransitionMetadata ServiceTransportController::transition() const
{
    // Every transport change carries the open presentation's transition and this controller's
    // kSource tag.
    return {m_workflow.state().activePresentation.transition, kSource};
}

QFuture<std::optional<slides::SlideDeck>> ServiceTransportController::activeDeck()
{
    const auto deckId = m_workflow.state().activeDeckId();
    if (!deckId)
        return QtFuture::makeReadyFuture(std::optional<slides::SlideDeck>());
    return m_decks.getDeck(*deckId);
}

template <class F> QFuture<void> ServiceTransportController::withDeck(F &&body)
{
    // Checked before fetching, so with no deck open no fetch is made; body runs only when the
    // fetch yields a deck, and it runs on this object's thread.
    if (!m_workflow.state().activeDeckId())
        return QtFuture::makeReadyFuture();
    return core::continueOn(this, activeDeck(),
                            [body = std::forward<F>(body)](QFuture<std::optional<slides::SlideDeck>> read) {
                                if (const auto deck = read.result())
                                    body(*deck);
                            });
}

void ServiceTransportController::stage(const slides::SlideDeck &deck, const slides::Slide &slide,
                                       const std::optional<QString> &slotKey)
{
    const auto song = m_song.activeSong();
    QList<slides::Slide> ordered = slides::buildOrderedSlides(deck);
    const QList<songs::SongSlot> slotList = songs::songSlotsFor(deck, m_song.activeArrangementId(), song);
    // Without a slot key, the slide's id is used as the key to look up.
    const int index = songs::resolveSlotIndex(slotList, slotKey ? slotKey : std::optional<QString>(slide.id));

    slides::Slide shown = slide;
    if (index >= 0 && index == slotList.size() - 1 && m_song.copyrightEnabled() && song) {
        if (const auto line = songs::songCopyrightLine(song->details))
            shown = songs::withCopyrightLine(slide, *line);
    }
    // The changed slide also replaces its copy in the ordered list, so the frame's slide list and
    // its shown slide agree.
    for (auto &s : ordered)
        if (s.id == shown.id)
            s = shown;

    std::optional<QList<slides::Slide>> preload;
    // With no slot found, preload stays absent rather than empty.
    if (index >= 0) {
        preload.emplace();
        // At most the three slots after the shown one; index 5 of 7 slots preloads slot 6 only.
        for (int i = index + 1; i < slotList.size() && i <= index + 3; ++i)
            preload->append(slotList.at(i).slide);
    }
    const auto &open = m_workflow.state().activePresentation;
    const PresentationFrame frame =
        slides::buildPresentationFrame(open.deckId, ordered, open.id, shown, QString(), preload);
    // The runtime gets the key of the resolved slot, or the passed key when no slot matched.
    m_runtime.stagePreview(frame, slide.id, index >= 0 ? std::optional<QString>(slotList.at(index).key()) : slotKey);
}

QFuture<void> ServiceTransportController::previewSelected()
{
    if (!m_runtime.state().selectedSlideId)
        return QtFuture::makeReadyFuture();
    return withDeck([this](const slides::SlideDeck &deck) {
        const auto &s = m_runtime.state();
        // Checked again because the selection may change while the deck loads.
        if (!s.selectedSlideId)
            return;
        if (const auto slide = findSlide(deck, *s.selectedSlideId))
            stage(deck, *slide, s.selectedSlotKey);
    });
}

QFuture<void> ServiceTransportController::previewSlide(const slides::Slide &slide)
{
    return withDeck([this, slide](const slides::SlideDeck &deck) { stage(deck, slide, std::nullopt); });
}

QFuture<void> ServiceTransportController::selectAndPreviewSlide(const slides::Slide &slide, bool goLive)
{
    // The selection is made at once, with the slide id as its key, before the deck arrives.
    m_runtime.selectSlide(slide.id, slide.id);
    return withDeck([this, slide, goLive](const slides::SlideDeck &deck) {
        stage(deck, slide, slide.id);
        if (goLive)
            goLiveNow(PresentationOutputChannel::audience);
    });
}

QFuture<void> ServiceTransportController::selectAndPreviewSlot(const songs::SongSlot &slot, bool goLive)
{
    if (!m_workflow.state().activeDeckId())
        return QtFuture::makeReadyFuture();
    const QString key = slot.key();
    m_runtime.selectSlide(slot.slide.id, key);
    return withDeck([this, slot, key, goLive](const slides::SlideDeck &deck) {
        stage(deck, slot.slide, key);
        if (goLive)
            goLiveNow(PresentationOutputChannel::audience);
    });
}

QFuture<QList<songs::SongSlot>> ServiceTransportController::activeSlots()
{
    // Gives an empty list when no deck is open or the fetch yields none.
    return core::continueOn(this, activeDeck(), [this](QFuture<std::optional<slides::SlideDeck>> read) {
        const auto deck = read.result();
        if (!deck)
            return QList<songs::SongSlot>();
        return songs::songSlotsFor(*deck, m_song.activeArrangementId(), m_song.activeSong());
    });
}

QFuture<void> ServiceTransportController::step(int delta)
{
    return withDeck([this, delta](const slides::SlideDeck &deck) {
        if (deck.slides.isEmpty())
            return;
        const auto slotList = songs::songSlotsFor(deck, m_song.activeArrangementId(), m_song.activeSong());
        if (slotList.isEmpty())
            return;
        const auto &s = m_runtime.state();
        const songs::SlotCursor cursor{s.selectedSlotKey, s.selectedSlideId, s.previewSlotKey,
                                       s.previewSlideId,  s.liveSlotKey,     s.liveSlideId};
        // Example: anchor 4, delta +1 and 5 slots give clamp(5, 0, 4) = 4, so stepping past the
        // last slot stays on it.
        const int anchor = songs::slotAnchorIndex(slotList, cursor);
        const int target = std::clamp(anchor + delta, 0, static_cast<int>(slotList.size()) - 1);
        const auto &slot = slotList.at(target);
        m_runtime.selectSlide(slot.slide.id, slot.key());
        stage(deck, slot.slide, slot.key());
        // With live-on-select on, each step also goes live on the selected channel.
        if (m_liveOnSelect.enabled())
            goLiveNow(m_runtime.state().selectedOutputChannel);
    });
}

QFuture<void> ServiceTransportController::goLive(std::optional<PresentationOutputChannel> channel)
{
    const auto target = channel.value_or(m_runtime.state().selectedOutputChannel);
    // A staged preview goes live at once; otherwise the selected slide is staged first and taken
    // live only if staging produced a preview.
    if (m_runtime.state().previewContent) {
        goLiveNow(target);
        return QtFuture::makeReadyFuture();
    }
    return core::continueOn(this, previewSelected(), [this, target](QFuture<void> staged) {
        staged.waitForFinished();
        if (m_runtime.state().previewContent)
            goLiveNow(target);
    });
}

void ServiceTransportController::goLiveNow(PresentationOutputChannel channel)
{
    const auto &s = m_runtime.state();
    if (!s.previewContent)
        return;
    const auto live = s.activeSceneFor(channel);
    if (live && sameFrame(live->frame, *s.previewContent)) {
        // Already on air: only the live marker moves to the previewed slot.
        if (channel == PresentationOutputChannel::audience && s.previewSlotKey != s.liveSlotKey)
            m_runtime.markLiveSlot(s.previewSlotKey);
    } else {
        // A different frame goes live through the runtime with the open presentation's transition.
        m_runtime.goLive(transition(), channel);
    }
    // Runs in both branches, so even an unchanged frame brings up an audience output that was
    // switched off.
    ensureAudienceOutput(channel);
}

void ServiceTransportController::ensureAudienceOutput(PresentationOutputChannel channel)
{
    if (channel != PresentationOutputChannel::audience)
        return;
    const auto audience = m_outputs.state().audienceOutput();
    // Does nothing when the audience output is already on or has no display assigned.
    if (audience.enabled || !audience.displayId)
        return;
    m_outputs.setOutputEnabled(ManagedOutputRole::audience, true);
}

QFuture<void> ServiceTransportController::clearLive(std::optional<PresentationOutputChannel> channel)
{
    // Clears at once; the returned future is already finished.
    m_runtime.clearLive(channel.value_or(m_runtime.state().selectedOutputChannel));
    return QtFuture::makeReadyFuture();
}

QFuture<void> ServiceTransportController::retriggerCurrentLive()
{
    // With nothing live there is nothing to send again.
    if (!m_runtime.state().liveSlideId)
        return QtFuture::makeReadyFuture();
    return withDeck([this](const slides::SlideDeck &deck) {
        // Copies: the runtime replaces its state while these are in use.
        const auto liveSlideId = m_runtime.state().liveSlideId;
        const auto liveSlotKey = m_runtime.state().liveSlotKey;
        if (!liveSlideId)
            return;
        const auto slide = findSlide(deck, *liveSlideId);
        if (!slide)
            return;
        // Joins the clock's microseconds with the program-wide counter, e.g. "5000:0" then
        // "5000:1", so no two re-sends share a token.
        const QString token = QStringLiteral("%1:%2").arg(m_clock.nowUs()).arg(g_retriggerCounter++);
        const auto &open = m_workflow.state().activePresentation;
        const auto frame =
            slides::buildPresentationFrame(open.deckId, slides::buildOrderedSlides(deck), open.id, *slide, token);
        // Sets the live frame directly, without a preview step, and always on the audience
        // channel.
        m_runtime.setLiveFrame(frame, liveSlideId, liveSlotKey, transition(), PresentationOutputChannel::audience);
    });
}

} // namespace tavix::live
