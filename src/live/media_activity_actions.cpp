/*
 * Turns a media item into a slide background, writes it through the slides repository, and
 * refreshes the preview when a changed slide is the selected one. Each asynchronous action starts
 * a shared QPromise and chains repository futures through `after`, which runs the next step on
 * this object's thread. The last step of the chain resolves the promise, and an exception thrown
 * at any step rejects it instead. setAsBackground asks slideTarget for the slide, or hands
 * scripture targets to setScriptureBackground, which updates the template and then every slide of
 * the scratch deck. The audience senders pass items straight to the audience controller.
 */
#include "live/media_activity_actions.h"

#include "core/continue_on.h"
#include "core/database/tavix_database.h"

#include <QPromise>
#include <memory>

namespace tavix::live {

namespace {

// Shared so that each nested continuation can hold the same promise and whichever step ends the
// chain can settle it.
template <class R> using Promise = std::shared_ptr<QPromise<R>>;

// Started before it is returned, so resolve and reject only have to add a result or an exception
// and then finish.
template <class R> Promise<R> startedPromise()
{
    auto p = std::make_shared<QPromise<R>>();
    p->start();
    return p;
}

// Adds the single result and finishes, so the future becomes ready with that value.
template <class R> void resolve(const Promise<R> &p, R value)
{
    p->addResult(std::move(value));
    p->finish();
}

// The exception is stored in the future, and a caller reading the result gets it rethrown.
template <class R> void reject(const Promise<R> &p, std::exception_ptr error)
{
    p->setException(error);
    p->finish();
}

// handler(value) runs on context's thread once `f` is done; a failure of `f`
// or of the handler fails the promise. Nothing runs when context is gone (the
// promise, dropped with the handler, then cancels its future).
template <class T, class R, class H> void after(QObject *context, QFuture<T> f, Promise<R> p, H handler)
{
    core::continueOn(context, f, [p, handler = std::move(handler)](QFuture<T> done) mutable {
        try {
            // For a void future waitForFinished rethrows a stored exception, and for others
            // result() does the same, so a failed repository call lands in the catch and rejects
            // p.
            if constexpr (std::is_void_v<T>) {
                done.waitForFinished();
                handler();
            } else {
                handler(done.result());
            }
        } catch (...) {
            reject(p, std::current_exception());
        }
    });
}

// A video is recognised by type, by a positive duration, or by extension; the path is lowercased
// first, so "Clip.MOV" counts even when typed as something else.
bool looksLikeVideo(const core::MediaItemRecord &media)
{
    if (media.type == core::MediaItemType::video || (media.durationMs && *media.durationMs > 0))
        return true;
    const QString path = media.filePath.toLower();
    for (const char *ext : {".mp4", ".mov", ".m4v", ".webm"})
        if (path.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

QStringList slideIds(const QList<slides::Slide> &list)
{
    QStringList ids;
    for (const slides::Slide &s : list)
        ids << s.id;
    return ids;
}

// Each slide gets the same item in list order; a sound leaves every slide unchanged, because
// applyMediaToSlideBackground returns it as is.
QList<slides::Slide> applyToAll(const QList<slides::Slide> &list, const core::MediaItemRecord &item)
{
    QList<slides::Slide> out;
    out.reserve(list.size());
    for (const slides::Slide &s : list)
        out.append(applyMediaToSlideBackground(s, item));
    return out;
}

} // namespace

slides::Slide applyMediaToSlideBackground(const slides::Slide &slide, const core::MediaItemRecord &media)
{
    // A sound has no picture: as a background it would be played as a video
    // of nothing and its path shown as a broken picture.
    if (media.type == core::MediaItemType::audio)
        return slide;
    slides::SlideBackground bg = slide.background;
    if (looksLikeVideo(media)) {
        // A blank or absent thumbnail clears the picture, so no still from an earlier background
        // stays behind the video.
        const bool thumbnail = media.thumbnailPath && !media.thumbnailPath->trimmed().isEmpty();
        bg.imagePath = thumbnail ? media.thumbnailPath : std::nullopt;
        // The media key goes with the video path, not with the thumbnail picture.
        bg.imageMediaKey.reset();
        bg.videoPath = media.filePath;
        bg.videoMediaKey = media.mediaKey;
    } else {
        bg.imagePath = media.filePath;
        bg.imageMediaKey = media.mediaKey;
        // A picture removes any earlier video path and key, so the slide carries no video from a
        // previous background.
        bg.videoPath.reset();
        bg.videoMediaKey.reset();
    }
    bg.imageFit = slides::SlideBackgroundImageFit::fill;
    bg.videoFit = slides::SlideBackgroundImageFit::fill;
    bg.videoAutoplay = true;
    bg.videoLoop = true;
    return slide.copyWith({.background = bg, .touch = true});
}

MediaActivityActions::MediaActivityActions(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{}

std::optional<QString> MediaActivityActions::activeDeckId() const
{
    // Blank or whitespace-only ids count as no deck, and the id comes back trimmed, e.g. " d1 "
    // gives "d1", which is what the scratch-deck comparison and repository reads use.
    const auto id = m_deps.workflow->state().activeDeckId();
    if (!id || id->trimmed().isEmpty())
        return std::nullopt;
    return id->trimmed();
}

bool MediaActivityActions::targetsScriptureTemplate() const
{
    // Either condition is enough; when scriptureActivitySelected is unset, only the open deck id
    // decides.
    return activeDeckId() == kTransientScriptureDeckId ||
           (m_deps.scriptureActivitySelected && m_deps.scriptureActivitySelected());
}

QFuture<std::optional<MediaSlideTarget>> MediaActivityActions::slideTarget()
{
    auto p = startedPromise<std::optional<MediaSlideTarget>>();
    if (targetsScriptureTemplate()) {
        // Without a template provider the scripture case resolves to none; it does not fall back
        // to the deck's selected slide.
        if (!m_deps.activeScriptureTemplate) {
            resolve(p, std::optional<MediaSlideTarget>());
            return p->future();
        }
        after(this, m_deps.activeScriptureTemplate(), p, [p](const slides::DeckSlide &t) {
            resolve(p, std::optional<MediaSlideTarget>(MediaSlideTarget{t.deckId, t.slide}));
        });
        return p->future();
    }
    const auto deckId = activeDeckId();
    const auto selected = m_deps.runtime->state().selectedSlideId;
    if (!deckId || !selected) {
        resolve(p, std::optional<MediaSlideTarget>());
        return p->future();
    }
    // The deck is read fresh and searched for the selected id; a missing deck, or a selection no
    // longer in it, gives none.
    after(this, m_deps.slides->getDeck(*deckId), p,
          [p, deckId = *deckId, selected = *selected](const std::optional<slides::SlideDeck> &deck) {
              std::optional<MediaSlideTarget> target;
              if (deck) {
                  for (const slides::Slide &s : deck->slides)
                      if (s.id == selected) {
                          target = MediaSlideTarget{deckId, s};
                          break;
                      }
              }
              resolve(p, target);
          });
    return p->future();
}

QFuture<int> MediaActivityActions::deckSlideCount()
{
    const auto deckId = activeDeckId();
    // A ready future, with no repository read, when the scripture template is the target or no
    // deck is open.
    if (targetsScriptureTemplate() || !deckId)
        return QtFuture::makeReadyFuture(0);
    auto p = startedPromise<int>();
    after(this, m_deps.slides->getDeck(*deckId), p,
          [p](const std::optional<slides::SlideDeck> &deck) { resolve(p, deck ? int(deck->slides.size()) : 0); });
    return p->future();
}

QFuture<void> MediaActivityActions::refreshWhenSelected(const QStringList &ids, bool deckIsActive)
{
    // The selection is read when this is called, after the write has completed. A ready future
    // comes back when the deck is not the open one, no changed id is selected, or refreshPreview
    // is unset.
    const auto selected = m_deps.runtime->state().selectedSlideId;
    if (deckIsActive && selected && ids.contains(*selected) && m_deps.refreshPreview)
        return m_deps.refreshPreview();
    return QtFuture::makeReadyFuture();
}

QFuture<bool> MediaActivityActions::setAsBackground(const core::MediaItemRecord &item)
{
    if (item.type == core::MediaItemType::audio)
        return QtFuture::makeReadyFuture(false);
    if (targetsScriptureTemplate())
        return setScriptureBackground(item);
    auto p = startedPromise<bool>();
    // The chain is target, then write, then refresh; true is resolved only after the preview
    // refresh has finished, and a missing target resolves false without writing.
    after(this, slideTarget(), p, [this, p, item](const std::optional<MediaSlideTarget> &target) {
        if (!target)
            return resolve(p, false);
        const slides::Slide updated = applyMediaToSlideBackground(target->slide, item);
        after(this, m_deps.slides->updateSlide(target->deckId, updated), p, [this, p, id = updated.id] {
            after(this, refreshWhenSelected({id}, true), p, [p] { resolve(p, true); });
        });
    });
    return p->future();
}

QFuture<bool> MediaActivityActions::setScriptureBackground(const core::MediaItemRecord &item)
{
    auto p = startedPromise<bool>();
    // The scratch deck follows the template's new look.
    auto scratchDeck = [this, p, item] {
        after(this, m_deps.slides->getDeck(kTransientScriptureDeckId), p,
              [this, p, item](const std::optional<slides::SlideDeck> &deck) {
                  if (!deck || deck->slides.isEmpty())
                      return resolve(p, true);
                  const QList<slides::Slide> updated = applyToAll(deck->slides, item);
                  after(this, m_deps.slides->updateSlides(kTransientScriptureDeckId, updated), p, [this, p, updated] {
                      // The refresh only runs when the scratch deck is the open one, since the
                      // scripture activity can be in front while another deck is open.
                      const bool active = activeDeckId() == kTransientScriptureDeckId;
                      after(this, refreshWhenSelected(slideIds(updated), active), p, [p] { resolve(p, true); });
                  });
              });
    };
    // Without a template provider only the scratch deck is updated, and the result is still true.
    if (!m_deps.activeScriptureTemplate) {
        scratchDeck();
        return p->future();
    }
    after(this, m_deps.activeScriptureTemplate(), p, [this, p, item, scratchDeck](const slides::DeckSlide &t) {
        after(this, m_deps.slides->updateSlide(t.deckId, applyMediaToSlideBackground(t.slide, item)), p, scratchDeck);
    });
    return p->future();
}

QFuture<bool> MediaActivityActions::applyBackgroundToAllSlides(const core::MediaItemRecord &item)
{
    if (item.type == core::MediaItemType::audio)
        return QtFuture::makeReadyFuture(false);
    // This ignores the scripture target and writes to whichever deck is open, including the
    // scratch deck when it is the open one.
    const auto deckId = activeDeckId();
    if (!deckId)
        return QtFuture::makeReadyFuture(false);
    auto p = startedPromise<bool>();
    after(this, m_deps.slides->getDeck(*deckId), p,
          [this, p, item, deckId = *deckId](const std::optional<slides::SlideDeck> &deck) {
              if (!deck || deck->slides.isEmpty())
                  return resolve(p, false);
              const QList<slides::Slide> updated = applyToAll(deck->slides, item);
              after(this, m_deps.slides->updateSlides(deckId, updated), p, [this, p, updated] {
                  after(this, refreshWhenSelected(slideIds(updated), true), p, [p] { resolve(p, true); });
              });
          });
    return p->future();
}

void MediaActivityActions::sendToAudienceMediaLayer(const core::MediaItemRecord &item)
{
    m_deps.audience->sendMediaItem(item);
}

bool MediaActivityActions::sendToAudiencePropsLayer(const core::MediaItemRecord &item)
{
    // The result is the audience controller's own; nothing is checked here.
    return m_deps.audience->sendPropsImageItem(item);
}

} // namespace tavix::live
