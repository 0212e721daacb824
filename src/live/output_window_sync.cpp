/*
 * Decides when an output window must be sent a new configure, and keeps per-role counters of those
 * decisions. Display and scene content are reduced to text signatures, and assess() pairs the
 * current ones with those last recorded. requestSync sends forced syncs and display changes at
 * once. It holds content-only changes as one pending assessment per role until a clock timer
 * flushes it. Sending is delegated to the caller's trySync, and signatures are recorded only on
 * success, so later changes are compared against what the window last accepted.
 */
#include "live/output_window_sync.h"

#include "core/continue_on.h"
#include "core/json.h"
#include "core/utils.h"
#include "slides/slide_background.h"

#include <algorithm>

namespace tavix::live {

using core::jsonField;
using core::jsonNotFalse;
using core::jsonText;

namespace {

QString num(double d)
{
    const OJson j(d);
    return jsonText(&j);
}

QString b(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// A slide has dynamic video when its background names a non-blank video path or media key and its
// "videoAutoplay" passes jsonNotFalse. It also has one when any element of type "video" with a
// non-blank file path passes the same check on "autoplay".
bool slideHasDynamicVideo(const OJson &slide)
{
    if (!slide.is_object())
        return false;
    if (const OJson *bg = jsonField(slide, "background"); bg && bg->is_object()) {
        const bool hasVideo =
            !jsonText(*bg, "videoPath").trimmed().isEmpty() || !jsonText(*bg, "videoMediaKey").trimmed().isEmpty();
        if (hasVideo && jsonNotFalse(*bg, "videoAutoplay"))
            return true;
    }
    if (const OJson *elements = jsonField(slide, "elements"); elements && elements->is_array()) {
        for (const auto &e : *elements) {
            if (e.is_object() && jsonText(e, "type").trimmed() == QLatin1String("video") &&
                !jsonText(e, "filePath").trimmed().isEmpty() && jsonNotFalse(e, "autoplay"))
                return true;
        }
    }
    return false;
}

} // namespace

QString outputDisplaySignature(const std::optional<OutputDisplayInfo> &d)
{
    if (!d)
        return {};
    // Joins six fields with '|': id, x, y, width, height and scale, with an unknown scale written
    // as 0. A display without a scale factor therefore signs the same as one with scale 0, and an
    // absent display yields an empty string.
    return QStringList{d->id, num(d->x), num(d->y), num(d->width), num(d->height), num(d->scaleFactor.value_or(0.0))}
        .join(QLatin1Char('|'));
}

QString managedOutputSceneContentSignature(const std::optional<ManagedOutputScene> &scene)
{
    if (!scene)
        return {};
    const ManagedOutputScene &s = *scene;
    QVariantList p;
    // Exactly 66 entries: 12 scene texts and flags, 2 transition, 7 stage layout, 2 stage JSON, 3
    // slide, 3 background, 11 media, 8 props, 5 message, 10 reserved, and 3 for element count,
    // preload count and preload ids.
    p.reserve(66);
    p << managedOutputRoleName(s.role) << managedOutputSceneKindName(s.kind) << s.title << s.body << s.subtitle
      << s.statusLabel << s.activationToken << s.clockLabel << s.timerLabel << s.overlayMessage
      << runtimeMessageVariantName(s.overlayVariant) << b(s.overlayVisible);
    // Clamped as in the configure map, so durations of 50 ms and 100 ms both sign as 120 and give
    // the same signature.
    p << (s.transition ? s.transition->storageKey() : QString())
      << (s.transition ? QString::number(std::clamp(s.transition->durationMs, 120, 2000)) : QString());
    p << stageLayoutPresetName(s.stageLayoutPreset) << b(s.stageShowCurrentSlideText) << b(s.stageShowNextSlideText)
      << b(s.stageShowPresentationTitle) << b(s.stageShowClock) << b(s.stageShowTimer) << b(s.stageShowLabels);
    p << QString::fromStdString(s.stageLook.toJson().dump()) << QString::fromStdString(s.stageSettings.toJson().dump());
    // The slide is fingerprinted only by id, updatedAt, name, three background fields and the
    // element count, so a slide change shows only when one of those differs.
    const OJson *slide = s.slide ? &*s.slide : nullptr;
    p << jsonText(jsonField(slide, "id")) << jsonText(jsonField(slide, "updatedAt"))
      << jsonText(jsonField(slide, "name"));
    const OJson *bg = jsonField(slide, "background");
    p << jsonText(jsonField(bg, "colorValue")) << jsonText(jsonField(bg, "imagePath"))
      << jsonText(jsonField(bg, "imageFit"));
    if (const auto &m = s.mediaLayer) {
        p << QString::number(m->mediaItemId) << m->mediaKey << core::mediaItemTypeName(m->type) << m->path
          << m->displayName << slides::slideBackgroundImageFitName(m->fit) << b(m->loop) << b(m->autoplay)
          << b(m->muted) << num(m->volume) << m->activationToken;
    } else {
        // An absent layer adds as many empty entries as a present one would (11, 8 and 5), keeping
        // every later field at the same position.
        for (int i = 0; i < 11; ++i)
            p << QString();
    }
    if (const auto &pr = s.propsLayer) {
        p << audiencePropsLayerTypeName(pr->type) << pr->displayName
          << (pr->mediaItemId ? QString::number(*pr->mediaItemId) : QString()) << pr->mediaKey.value_or(QString())
          << pr->path.value_or(QString()) << pr->text.value_or(QString()) << audiencePropPositionName(pr->position)
          << pr->activationToken;
    } else {
        for (int i = 0; i < 8; ++i)
            p << QString();
    }
    if (const auto &m = s.messageLayer) {
        p << m->text << m->displayName << audienceMessagePositionName(m->position) << audienceMessageStyleName(m->style)
          << m->activationToken;
    } else {
        for (int i = 0; i < 5; ++i)
            p << QString();
    }
    for (int i = 0; i < 10; ++i) // reserved for the announcement layer
        p << QString();
    const OJson *elements = jsonField(slide, "elements");
    p << (elements && elements->is_array() ? QString::number(elements->size()) : QString());
    p << QString::number(s.preloadSlides.size());
    QStringList ids;
    for (const auto &pre : s.preloadSlides)
        ids << jsonText(pre, "id");
    p << ids.join(QLatin1Char('|'));
    return core::composePerfSignature(p);
}

// True for an autoplaying video media layer, or when the current slide or any preload slide has
// dynamic video; false without a scene.
bool managedOutputSceneHasDynamicVideo(const std::optional<ManagedOutputScene> &scene)
{
    if (!scene)
        return false;
    if (scene->mediaLayer && scene->mediaLayer->type == core::MediaItemType::video && scene->mediaLayer->autoplay)
        return true;
    if (scene->slide && slideHasDynamicVideo(*scene->slide))
        return true;
    return std::any_of(scene->preloadSlides.begin(), scene->preloadSlides.end(), slideHasDynamicVideo);
}

OutputWindowSyncService::OutputWindowSyncService(core::Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{}

OutputWindowSyncService::~OutputWindowSyncService()
{
    dispose();
}

OutputWindowSyncAssessment OutputWindowSyncService::assess(const ManagedOutputWindowState &state, bool force)
{
    RoleState &r = m_roles[state.role];
    ++r.diagnostics.assessments;
    if (force)
        ++r.diagnostics.forcedSyncs;
    return {state,
            force,
            outputDisplaySignature(state.display),
            managedOutputSceneContentSignature(state.scene),
            r.lastDisplaySignature,
            r.lastContentSignature};
}

void OutputWindowSyncService::requestSync(const OutputWindowSyncAssessment &a, TrySync trySync, IsDisposed isDisposed,
                                          IsOutputActive isOutputActive, Trace trace)
{
    const ManagedOutputRole role = a.state.role;
    // A forced sync forgets the role's pending change, timer and last signatures, then sends at
    // once without checking that the output is active or has a display.
    if (a.force) {
        clearRole(role);
        attemptSync(a, true, trySync, trace);
        return;
    }
    // Unforced syncs need an active output with a display; otherwise the request is dropped
    // without being counted.
    if (!isOutputActive(role) || !a.state.display)
        return;
    RoleState &r = m_roles[role];
    if (!a.hasRelevantChange()) {
        ++r.diagnostics.skippedIdenticalSyncs;
        return;
    }
    // A display change drops any pending content change and sends now; the new assessment already
    // carries the current content.
    if (a.displayChanged()) {
        r.timer.reset();
        r.pending.reset();
        attemptSync(a, false, trySync, trace);
        return;
    }
    // Only the latest assessment is kept; a request that replaces a still-pending one counts as
    // coalesced.
    if (r.pending)
        ++r.diagnostics.coalescedRequests;
    r.pending = a;
    ++r.diagnostics.debouncedRequests;
    r.timer = m_clock.singleShot(kDebounceMs,
                                 [this, role, trySync, isDisposed, trace] { flush(role, trySync, isDisposed, trace); });
}

void OutputWindowSyncService::flush(ManagedOutputRole role, TrySync trySync, IsDisposed isDisposed, Trace trace)
{
    // The pending assessment is taken and cleared before the disposed check, so a flush after
    // disposal drops it.
    RoleState &r = m_roles[role];
    if (!r.pending)
        return;
    const OutputWindowSyncAssessment a = *r.pending;
    r.pending.reset();
    if (isDisposed())
        return;
    ++r.diagnostics.flushes;
    attemptSync(a, false, trySync, trace);
}

void OutputWindowSyncService::attemptSync(const OutputWindowSyncAssessment &a, bool force, const TrySync &trySync,
                                          const Trace &trace)
{
    ++m_roles[a.state.role].diagnostics.attempts;
    core::continueOn(this, trySync(a, {.force = force}), [this, a, trace](QFuture<bool> done) {
        bool ok = false;
        // Success needs a valid future holding a result that is true; a future that throws on
        // result() counts as a failure.
        try {
            ok = done.isValid() && done.resultCount() > 0 && done.result();
        } catch (...) {
            ok = false; // a failed send is retried by the next change
        }
        if (trace)
            trace(QStringLiteral("output sync %1 %2")
                      .arg(managedOutputRoleName(a.state.role), ok ? QStringLiteral("ok") : QStringLiteral("failed")));
        // Only a success records signatures, so the next assessment compares against the state the
        // window last received.
        if (ok) {
            ++m_roles[a.state.role].diagnostics.successfulSyncs;
            recordSyncedAssessment(a);
        }
    });
}

void OutputWindowSyncService::recordSyncedAssessment(const OutputWindowSyncAssessment &a)
{
    RoleState &r = m_roles[a.state.role];
    r.lastDisplaySignature = a.displaySignature;
    r.lastContentSignature = a.contentSignature;
}

void OutputWindowSyncService::clearRole(ManagedOutputRole role)
{
    RoleState &r = m_roles[role];
    r.timer.reset();
    r.pending.reset();
    r.lastDisplaySignature.reset();
    r.lastContentSignature.reset();
}

// Drops pending debounced syncs but keeps the recorded signatures and counters; the destructor
// calls it as well.
void OutputWindowSyncService::dispose()
{
    for (auto &[role, r] : m_roles) {
        r.timer.reset();
        r.pending.reset();
    }
}

OutputWindowSyncDiagnostics OutputWindowSyncService::diagnostics(ManagedOutputRole role) const
{
    // Reads without creating an entry, returning zeroed counters for a role that was never
    // assessed.
    auto it = m_roles.find(role);
    return it == m_roles.end() ? OutputWindowSyncDiagnostics{} : it->second.diagnostics;
}

} // namespace tavix::live
