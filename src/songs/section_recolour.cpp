/*
 * Finds song sections whose stored colour is one of the retired colours, and either counts them or
 * rewrites them, first in song and lyrics presentations and then in the saved section presets. run
 * reads the presentation list once and keeps the song and lyrics entries. It then walks them one
 * at a time: each song JSON is read, patched as text by patchRetiredSectionColours and, in write
 * mode, stored back before the next song starts. After the last song the presets are handled, and
 * only then does the returned future get its counts. All progress lives in one shared RunState
 * that every continuation updates.
 */
#include "songs/section_recolour.h"

#include "core/continue_on.h"
#include "core/database/tavix_database.h"

#include <QPointer>
#include <memory>

namespace tavix::songs {

namespace {

using Counts = SectionRecolourCounts;

// The presentations of the workspace, read once from a watch; fails when the
// read does.
QFuture<QList<core::ContentPresentation>> readAllPresentations(core::PresentationsRepository &repo, QObject *context)
{
    // Both callbacks share this promise, and whichever finishes it first wins. The other sees
    // isFinished and returns, so a later emission or a late failure never adds a second result.
    auto promise = std::make_shared<QPromise<QList<core::ContentPresentation>>>();
    promise->start();
    // holder scopes the watch callbacks and goes with context. It is deleted after the first
    // result or failure, so the list is read only once.
    auto *holder = new QObject(context);
    QSet<core::PresentationType> all;
    for (core::PresentationType t : core::kAllPresentationTypes)
        all.insert(t);
    // guard turns null if holder was already destroyed with its parent, so no callback calls
    // deleteLater on a dead object.
    QPointer<QObject> guard(holder);
    core::QueryWatch *watch = nullptr;
    // A throwing watch call becomes a failed future instead of escaping to the caller.
    try {
        watch =
            repo.watchPresentationsOfTypes(all, holder, [promise, guard](const QList<core::ContentPresentation> &l) {
                if (promise->future().isFinished())
                    return;
                promise->addResult(l);
                promise->finish();
                if (guard)
                    guard->deleteLater();
            });
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        holder->deleteLater();
        return promise->future();
    }
    if (watch)
        QObject::connect(watch, &core::QueryWatch::failed, holder, [promise, guard](const QString &message) {
            if (promise->future().isFinished())
                return;
            // The message becomes a runtime_error, so result() on this future rethrows it, and run
            // reports that as an unreadable library.
            promise->setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
            promise->finish();
            if (guard)
                guard->deleteLater();
        });
    return promise->future();
}

// Everything one run shares between its continuations. It lives as long as any queued continuation
// holds it, and each call to run makes its own.
struct RunState {
    Counts counts;
    QList<core::ContentPresentation> songs;
    int next = 0;
    bool write = false;
    std::shared_ptr<QPromise<Counts>> promise;
};

} // namespace

// Only these two exact values map. Every other value, the replacements included, gives nothing, so
// a second run of the job changes nothing.
std::optional<std::int64_t> retiredColourReplacement(std::int64_t color)
{
    if (color == 0xFFCC004F)
        return 0xFFB4009E;
    if (color == 0xFF2E9E4F)
        return 0xFF0891B2;
    return std::nullopt;
}

std::optional<SongColourPatch> patchRetiredSectionColours(const std::optional<QString> &json)
{
    if (!json || json->trimmed().isEmpty())
        return std::nullopt;
    // Parsing with exceptions off yields a discarded value for malformed text instead of throwing.
    OJson doc = OJson::parse(json->toStdString(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    // A document without sections is a valid song with nothing to change, not an unreadable one.
    if (!doc.contains("sections"))
        return SongColourPatch{*json, 0};
    OJson &sections = doc["sections"];
    if (!sections.is_array())
        return std::nullopt;
    int changed = 0;
    for (OJson &section : sections) {
        // Sections that are not objects, or whose colour is missing or not an integer (a float
        // included), are left as they are.
        if (!section.is_object() || !section.contains("color") || !section["color"].is_number_integer())
            continue;
        const OJson &color = section["color"];
        // Large ARGB values arrive as unsigned integers, so they are read as uint64 and converted;
        // both kinds then compare against the same int64 constants.
        const std::int64_t value =
            color.is_number_unsigned() ? std::int64_t(color.get<std::uint64_t>()) : color.get<std::int64_t>();
        if (const auto replacement = retiredColourReplacement(value)) {
            section["color"] = *replacement;
            ++changed;
        }
    }
    // Returning the input text rather than a re-dump leaves the stored JSON untouched, and changed
    // 0 makes run skip the write.
    if (changed == 0)
        return SongColourPatch{*json, 0};
    return SongColourPatch{QString::fromStdString(doc.dump()), changed};
}

SectionRecolourService::SectionRecolourService(core::PresentationsRepository &presentations,
                                               SectionPresetStore *presets, QObject *parent)
    : QObject(parent), m_presentations(presentations), m_presets(presets)
{}

QFuture<SectionRecolourCounts> SectionRecolourService::count()
{
    return run(false);
}

QFuture<SectionRecolourCounts> SectionRecolourService::apply()
{
    // apply turns an exception from run's future into counts with one failure and
    // libraryUnreadable false, so its caller always receives counts.
    return core::continueOn(this, run(true), [](QFuture<Counts> done) {
        try {
            return done.result();
        } catch (...) {
            return Counts{0, 0, 0, 0, 1, false};
        }
    });
}

QFuture<SectionRecolourCounts> SectionRecolourService::run(bool write)
{
    auto state = std::make_shared<RunState>();
    state->write = write;
    state->promise = std::make_shared<QPromise<Counts>>();
    state->promise->start();
    QFuture<Counts> out = state->promise->future();

    // finish is the exit of every run that read the library; each path through the presets step
    // calls it once.
    const auto finish = [state] {
        state->promise->addResult(state->counts);
        state->promise->finish();
    };
    // Presets last: wait for the saved list, change the retired colours.
    const auto presets = [this, state, finish] {
        if (!m_presets)
            return finish();
        core::continueOn(this, m_presets->sectionPresets(),
                         [this, state, finish](QFuture<std::optional<QList<SongSectionPreset>>> read) {
                             try {
                                 const auto saved = read.result();
                                 // With no saved list there is nothing of the operator's to
                                 // change.
                                 if (!saved)
                                     return finish();
                                 QList<SongSectionPreset> next;
                                 int changed = 0;
                                 for (SongSectionPreset p : *saved) {
                                     if (const auto r = retiredColourReplacement(p.color)) {
                                         p.color = *r;
                                         ++changed;
                                     }
                                     next.append(p);
                                 }
                                 // Recorded before saving so that count mode reports it; a failed
                                 // save below resets it to 0.
                                 state->counts.presets = changed;
                                 if (!state->write || changed == 0)
                                     return finish();
                                 core::continueOn(this, m_presets->setSectionPresets(next),
                                                  [state, finish](QFuture<void> saved) {
                                                      try {
                                                          // waitForFinished rethrows an exception stored in
                                                          // the future, which is how a failed save is
                                                          // detected.
                                                          saved.waitForFinished();
                                                      } catch (...) {
                                                          ++state->counts.failed;
                                                          state->counts.presets = 0;
                                                      }
                                                      finish();
                                                  });
                             } catch (...) {
                                 ++state->counts.failed;
                                 state->counts.presets = 0;
                                 finish();
                             }
                         });
    };
    // One song after the other, so a failure counts once and the loop goes on.
    // The loop holds itself only through the continuations it has queued.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, state, presets, self = std::weak_ptr<std::function<void()>>(step)] {
        // The closure holds itself only weakly to avoid a cycle. If no queued continuation holds
        // it any more, the loop moves on to the presets.
        const std::shared_ptr<std::function<void()>> step = self.lock();
        if (!step || state->next >= state->songs.size())
            return presets();
        // next advances before the read, so each presentation is visited once even when its read
        // fails.
        const core::ContentPresentation p = state->songs.at(state->next++);
        // One failure is counted and the run continues with the next song instead of stopping.
        auto fail = [state, step] {
            ++state->counts.failed;
            (*step)();
        };
        QFuture<std::optional<QString>> read;
        try {
            read = m_presentations.getSongJson(p.id);
        } catch (...) {
            return fail();
        }
        core::continueOn(this, read, [this, state, step, fail, id = p.id](QFuture<std::optional<QString>> done) {
            std::optional<SongColourPatch> patch;
            try {
                patch = patchRetiredSectionColours(done.result());
            } catch (...) {
                return fail();
            }
            // JSON that is unreadable or not a song object counts as skipped, not failed.
            if (!patch) {
                ++state->counts.skipped;
                return (*step)();
            }
            if (patch->changed == 0)
                return (*step)();
            // In write mode the song is counted only after its store succeeds, so songs and
            // sections never include a song whose write failed.
            const auto count = [state, changed = patch->changed] {
                state->counts.sections += changed;
                ++state->counts.songs;
            };
            if (!state->write) {
                count();
                return (*step)();
            }
            core::continueOn(this, m_presentations.updateSongJson(id, patch->json),
                             [step, fail, count](QFuture<void> stored) {
                                 try {
                                     stored.waitForFinished();
                                 } catch (...) {
                                     return fail();
                                 }
                                 count();
                                 (*step)();
                             });
        });
    };

    core::continueOn(this, readAllPresentations(m_presentations, this),
                     [state, step](QFuture<QList<core::ContentPresentation>> read) {
                         try {
                             for (const auto &p : read.result())
                                 if (p.type == core::PresentationType::song || p.type == core::PresentationType::lyrics)
                                     state->songs.append(p);
                         } catch (...) {
                             // An unreadable library ends the run at once with one failure and
                             // libraryUnreadable set; no song or preset is visited.
                             state->counts = {0, 0, 0, 0, 1, true};
                             state->promise->addResult(state->counts);
                             state->promise->finish();
                             return;
                         }
                         (*step)();
                     });
    return out;
}

} // namespace tavix::songs
