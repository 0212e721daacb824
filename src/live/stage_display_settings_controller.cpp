/*
 * Implements the stage settings state queries, the controller that edits and saves them, and the
 * host that swaps controllers. The state queries read the library from the draft when one is open,
 * else from the saved root. Most operations go through whenLoaded, which runs them at once or
 * queues them until the first load or repository save. Edits then pass through save, rootWith and
 * saveRoot: in a draft they become an undo step in editDraft, otherwise they replace the saved
 * root and persist writes it. Geometry changes skip that queue, update state at once and are
 * written by a delayed timer, which commitEditing cancels and dispose flushes.
 */
#include "live/stage_display_settings_controller.h"

#include "core/continue_on.h"
#include "core/errors.h"
#include "live/stage_settings_repository.h"

#include <QPromise>
#include <QSet>

#include <cmath>

namespace tavix::live {

namespace {

// An already finished future, returned when an operation has nothing to wait for: disposed, a
// no-op, or a change kept only in the draft.
QFuture<void> ready()
{
    return QtFuture::makeReadyFuture();
}

// Rethrows only to tell the exception's type. A UserFacingError gives its own sentence, a
// std::exception adds its what() to a fixed prefix, and anything else gives the plain fixed
// sentence.
QString failureInWords(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const core::UserFacingError &e) {
        return e.sentence();
    } catch (const std::exception &e) {
        return QStringLiteral("The stage layout could not be saved: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return QStringLiteral("The stage layout could not be saved.");
}

// A non-finite size takes the fallback, then every size is held to 8..400. For example 1000 gives
// 400, 3 gives 8, and NaN with fallback 48 gives 48.
double sizeOrDefault(double v, double fallback)
{
    return std::clamp(std::isfinite(v) ? v : fallback, 8.0, 400.0);
}

} // namespace

// ---- state ----

StageLayoutLibrary StageDisplaySettingsState::layouts() const
{
    // The draft wins while editing, so every query sees unsaved editor changes.
    return StageLayoutLibrary::fromSettings(draft ? *draft : settings);
}

StageDisplaySettings StageDisplaySettingsState::working() const
{
    const StageLayoutLibrary lib = layouts();
    // An id that is no longer in the library, such as a deleted layout, falls back to the assigned
    // layout.
    if (editingLayoutId)
        if (auto layout = lib.byId(*editingLayoutId))
            return *layout;
    return lib.assigned();
}

StageDisplaySettings StageDisplaySettingsState::stageSettings() const
{
    // testOnStage is not reset by commitEditing; without a draft it has no effect, and the stage
    // shows the saved assigned layout.
    if (testOnStage && draft)
        return working();
    return StageLayoutLibrary::fromSettings(settings).assigned();
}

QList<StageLayoutIssue> StageDisplaySettingsState::issues() const
{
    const StageDisplaySettings w = working();
    QList<StageLayoutIssue> out;
    for (const StageTextIssue &i : stageTextIssues(w))
        out.append({w.layoutId, i});
    const StageLayoutLibrary library = layouts();
    for (const StageDisplaySettings &other : library.layouts()) {
        // Skipped by id so the working layout's issues are not listed twice.
        if (other.layoutId == w.layoutId)
            continue;
        for (const StageTextIssue &i : stageTextIssues(other))
            out.append({other.layoutId, i});
    }
    return out;
}

// ---- controller ----

StageDisplaySettingsController::StageDisplaySettingsController(StageDisplaySettingsRepository &repository,
                                                               core::Clock &clock, QObject *parent)
    : QObject(parent), m_repository(repository), m_clock(clock)
{
    // Each repository save reloads state from lastSaved(). If the save comes before the initial
    // load finishes, it also completes loading and releases the queued operations.
    connect(&m_repository, &StageDisplaySettingsRepository::saved, this,
            [this] { onLoaded(m_repository.lastSaved()); });
    core::continueOn(this, m_repository.load(), [this](QFuture<StageDisplaySettings> read) {
        // A failed or empty load leaves default settings, so the controller still becomes loaded
        // and its queued operations still run.
        StageDisplaySettings s;
        try {
            read.waitForFinished();
            if (read.resultCount() > 0)
                s = read.result();
        } catch (...) {
        }
        // A save may have arrived first; a later delivery wins.
        if (!m_loaded)
            onLoaded(s);
    });
}

StageDisplaySettingsController::~StageDisplaySettingsController()
{
    // Disposing here writes any pending geometry root before the controller goes.
    dispose();
}

void StageDisplaySettingsController::onLoaded(const StageDisplaySettings &settings)
{
    // Deliveries after dispose are dropped.
    if (m_disposed)
        return;
    StageDisplaySettingsState next = m_state;
    next.settings = settings;
    next.isLoading = false;
    setState(std::move(next));
    // m_loaded is set before the queue drains, so a whenLoaded called from inside a queued
    // operation runs at once instead of queuing again. Only the first delivery drains the queue.
    if (!std::exchange(m_loaded, true)) {
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &op : waiting)
            op();
    }
}

void StageDisplaySettingsController::setState(StageDisplaySettingsState next)
{
    // Every state change goes through here, so each one emits changed() exactly once.
    m_state = std::move(next);
    emit changed();
}

QFuture<void> StageDisplaySettingsController::whenLoaded(std::function<QFuture<void>()> op)
{
    if (m_disposed)
        return ready();
    // Once loaded, op runs synchronously and its own future is returned.
    if (m_loaded)
        return op();
    // Before the load, a promise stands in for op's future. The queued closure runs op when
    // loading completes, then finishes the promise, passing on op's exception if there is one.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> out = promise->future();
    // If the controller is destroyed or disposed before the load, the closure only finishes the
    // promise and does not run op.
    QPointer<StageDisplaySettingsController> self(this);
    m_waiting.append([self, op = std::move(op), promise] {
        if (!self || self->m_disposed) {
            promise->finish();
            return;
        }
        QFuture<void> inner = op();
        core::continueOn(self.data(), inner, [promise](QFuture<void> done) {
            try {
                done.waitForFinished();
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    });
    return out;
}

QFuture<void> StageDisplaySettingsController::persist(const StageDisplaySettings &root)
{
    // The returned future fails with the write's exception. saveFailed is emitted first, unless
    // the controller is gone by then.
    QFuture<void> write = m_repository.saveSettings(root);
    QPointer<StageDisplaySettingsController> self(this);
    // Watched on the repository, which outlives a disposed controller.
    return core::continueOn(&m_repository, write, [self](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            const auto error = std::current_exception();
            if (self)
                emit self->saveFailed(failureInWords(error));
            // Rethrown so the caller's future fails as well as the signal firing.
            std::rethrow_exception(error);
        }
    });
}

StageDisplaySettings StageDisplaySettingsController::rootWith(const StageDisplaySettings &layout) const
{
    // Replaces the layout with the same id in the current library (draft or saved) and returns the
    // whole root.
    return m_state.layouts().replace(layout).toSettings();
}

QFuture<void> StageDisplaySettingsController::saveRoot(const StageDisplaySettings &root)
{
    return whenLoaded([this, root] {
        // In a draft the root becomes a separate, non-coalesced undo step and nothing is written,
        // so the ready future means the change was accepted, not saved.
        if (m_state.draft) {
            editDraft(root, false);
            return ready();
        }
        // State changes before the write starts, so the UI shows the change at once. A failed
        // write does not roll it back.
        StageDisplaySettingsState next = m_state;
        next.settings = root;
        next.isLoading = false;
        setState(std::move(next));
        return persist(root);
    });
}

QFuture<void>
StageDisplaySettingsController::save(std::function<StageDisplaySettings(const StageDisplaySettings &)> change)
{
    // change sees the working layout as it is when the operation runs after loading, not as it was
    // when save was called.
    return whenLoaded([this, change = std::move(change)] { return saveRoot(rootWith(change(m_state.working()))); });
}

void StageDisplaySettingsController::editDraft(const StageDisplaySettings &next, bool coalesce)
{
    const std::int64_t now = m_clock.nowUs();
    // Merges when this is a coalescing edit, there is a step to merge into, and the previous
    // coalescing edit came under 500 ms ago. For example, drags at 0, 200 and 600 ms form one
    // step, because each drag resets the timestamp: 600−200=400.
    const bool merge = coalesce && !m_state.undoStack.isEmpty() && now - m_lastCoalescedEditUs < kCoalesceUs;
    // A non-coalescing edit resets the timestamp to 0, so the next drag starts a new step.
    m_lastCoalescedEditUs = coalesce ? now : 0;
    StageDisplaySettingsState s = m_state;
    if (!merge) {
        // History is capped at kUndoLimit by dropping the oldest snapshot.
        if (s.undoStack.size() >= kUndoLimit)
            s.undoStack.removeFirst();
        // Stores the whole root from before the change. Merged edits keep the snapshot from before
        // their burst, so one undo reverts the whole drag.
        s.undoStack.append(m_state.draft ? *m_state.draft : m_state.settings);
    }
    s.draft = next;
    // Any new edit makes the redo history invalid.
    s.redoStack.clear();
    s.isLoading = false;
    setState(std::move(s));
}

// ---- editing session ----

QFuture<void> StageDisplaySettingsController::beginEditing()
{
    // The generation lets a beginEditing that is still waiting for the load do nothing once a
    // commitEditing or a later beginEditing has come after it.
    const int generation = ++m_editGeneration;
    return whenLoaded([this, generation] {
        if (m_state.draft || generation != m_editGeneration)
            return ready();
        m_lastCoalescedEditUs = 0;
        StageDisplaySettingsState s = m_state;
        // The draft starts as a copy of the saved root, with the undo history emptied and the
        // editor on the assigned layout.
        s.draft = m_state.settings;
        s.undoStack.clear();
        s.redoStack.clear();
        s.isLoading = false;
        s.editingLayoutId.reset();
        setState(std::move(s));
        return ready();
    });
}

QFuture<void> StageDisplaySettingsController::commitEditing()
{
    if (m_disposed)
        return ready();
    // Bumped here so a beginEditing still queued behind the load will not reopen a draft after
    // this commit.
    ++m_editGeneration;
    m_lastCoalescedEditUs = 0;
    if (!m_state.draft)
        return ready();
    // A geometry save queued before the draft opened is already in the draft, which started from
    // the same settings, so this commit's write covers it.
    m_geometrySave.reset();
    m_pendingGeometryRoot.reset();
    const StageDisplaySettings root = *m_state.draft;
    StageDisplaySettingsState s = m_state;
    s.settings = root;
    s.draft.reset();
    s.undoStack.clear();
    s.redoStack.clear();
    s.isLoading = false;
    s.editingLayoutId.reset();
    setState(std::move(s));
    // Written even when hasChanges() is false.
    return persist(root);
}

void StageDisplaySettingsController::undo()
{
    // Undo and redo work only inside a draft; each one moves one whole-root snapshot between the
    // stacks.
    if (m_state.undoStack.isEmpty() || !m_state.draft)
        return;
    m_lastCoalescedEditUs = 0;
    StageDisplaySettingsState s = m_state;
    s.redoStack.append(*s.draft);
    s.draft = s.undoStack.takeLast();
    setState(std::move(s));
}

void StageDisplaySettingsController::redo()
{
    if (m_state.redoStack.isEmpty() || !m_state.draft)
        return;
    m_lastCoalescedEditUs = 0;
    StageDisplaySettingsState s = m_state;
    s.undoStack.append(*s.draft);
    s.draft = s.redoStack.takeLast();
    setState(std::move(s));
}

void StageDisplaySettingsController::setTestOnStage(bool on)
{
    // Test mode can be switched only while a draft is open.
    if (!m_state.draft || m_state.testOnStage == on)
        return;
    StageDisplaySettingsState s = m_state;
    s.testOnStage = on;
    setState(std::move(s));
}

void StageDisplaySettingsController::selectLayout(const QString &layoutId)
{
    // Unknown ids are ignored. The selection is editor state only: it is neither saved nor an undo
    // step.
    if (!m_state.layouts().contains(layoutId))
        return;
    StageDisplaySettingsState s = m_state;
    s.editingLayoutId = layoutId;
    setState(std::move(s));
}

// ---- layouts ----

QString StageDisplaySettingsController::newId()
{
    // Combines the clock's microseconds with a per-controller counter, so two ids made in the same
    // microsecond still differ, for example layout-5000-0 and layout-5000-1.
    return QStringLiteral("layout-%1-%2").arg(m_clock.nowUs()).arg(m_idSequence++);
}

QString StageDisplaySettingsController::freeName(const QString &base) const
{
    // Compares display names. If "New layout" and "New layout 2" are both taken, the result is
    // "New layout 3".
    QSet<QString> taken;
    const StageLayoutLibrary library = m_state.layouts();
    for (const StageDisplaySettings &l : library.layouts())
        taken.insert(l.displayName());
    if (!taken.contains(base))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

QFuture<void> StageDisplaySettingsController::addLayout()
{
    return whenLoaded([this] {
        // New layouts start from the presenter preset.
        StageDisplaySettings layout = builtInStageLayout(StageLayoutPreset::presenter);
        layout.layoutId = newId();
        layout.layoutName = freeName(QStringLiteral("New layout"));
        const QString id = layout.layoutId;
        // This code only runs once loaded, so saveRoot updates the state synchronously and
        // selectLayout below already finds the new id.
        QFuture<void> saved = saveRoot(m_state.layouts().add(layout).toSettings());
        selectLayout(id);
        return saved;
    });
}

QFuture<void> StageDisplaySettingsController::duplicateLayout(const QString &layoutId)
{
    return whenLoaded([this, layoutId] {
        const auto source = m_state.layouts().byId(layoutId);
        if (!source)
            return ready();
        StageDisplaySettings copy = *source;
        copy.layoutId = newId();
        // For example "Stage copy", or "Stage copy 2" when that name is already taken.
        copy.layoutName = freeName(source->displayName() + QStringLiteral(" copy"));
        const QString id = copy.layoutId;
        QFuture<void> saved = saveRoot(m_state.layouts().add(copy).toSettings());
        selectLayout(id);
        return saved;
    });
}

QFuture<void> StageDisplaySettingsController::deleteLayout(const QString &layoutId)
{
    return whenLoaded([this, layoutId] {
        const StageLayoutLibrary lib = m_state.layouts();
        // The assigned layout cannot be deleted, so the stage always has a layout to show.
        if (layoutId == lib.assignedId() || !lib.contains(layoutId))
            return ready();
        QFuture<void> saved = saveRoot(lib.remove(layoutId).toSettings());
        // The editor falls back to the assigned layout when the one open in it is removed.
        if (m_state.editingLayoutId == layoutId) {
            StageDisplaySettingsState s = m_state;
            s.editingLayoutId.reset();
            setState(std::move(s));
        }
        return saved;
    });
}

QFuture<void> StageDisplaySettingsController::renameLayout(const QString &layoutId, const QString &name)
{
    return whenLoaded([this, layoutId, name] {
        const QString trimmed = name.trimmed();
        const auto layout = m_state.layouts().byId(layoutId);
        // Names are trimmed; blank or unchanged names do nothing.
        if (!layout || trimmed.isEmpty() || trimmed == layout->displayName())
            return ready();
        StageDisplaySettings renamed = *layout;
        renamed.layoutName = trimmed;
        return saveRoot(rootWith(renamed));
    });
}

QFuture<void> StageDisplaySettingsController::assignLayout(const QString &layoutId)
{
    return whenLoaded([this, layoutId] {
        const StageLayoutLibrary lib = m_state.layouts();
        if (!lib.contains(layoutId) || lib.assignedId() == layoutId)
            return ready();
        return saveRoot(lib.assign(layoutId).toSettings());
    });
}

// ---- the working layout ----

QFuture<void> StageDisplaySettingsController::setRegionShown(StageCanvasRegion region, bool shown)
{
    return save([region, shown](const StageDisplaySettings &s) { return s.withRegionShown(region, shown); });
}

QFuture<void> StageDisplaySettingsController::setShowLabels(bool on)
{
    return save([on](StageDisplaySettings s) {
        s.showLabels = on;
        return s;
    });
}

QFuture<void> StageDisplaySettingsController::setNotesText(const QString &text)
{
    return save([text](StageDisplaySettings s) {
        s.notesText = text;
        return s;
    });
}

QFuture<void> StageDisplaySettingsController::setTimerFormat(StageTimerFormat format)
{
    return save([format](StageDisplaySettings s) {
        s.timerFormat = format;
        return s;
    });
}

QFuture<void> StageDisplaySettingsController::setTimerColors(const StageTimerColors &colors)
{
    return save([colors](StageDisplaySettings s) {
        // Only the colours that are given are set; the others keep their current values.
        if (colors.running)
            s.timerRunningColor = colors.running;
        if (colors.warning)
            s.timerWarningColor = colors.warning;
        if (colors.over)
            s.timerOverColor = colors.over;
        return s;
    });
}

QFuture<void> StageDisplaySettingsController::clearTimerColors(bool running, bool warning, bool over)
{
    return save([=](StageDisplaySettings s) {
        if (running)
            s.timerRunningColor.reset();
        if (warning)
            s.timerWarningColor.reset();
        if (over)
            s.timerOverColor.reset();
        return s;
    });
}

QFuture<void> StageDisplaySettingsController::setRegionText(StageCanvasRegion region, const StageTextStyle &style)
{
    // Sizes are checked at call time, against the region's defaults. For example, a NaN size with
    // a default of 60 is stored as 60; the font is kept as given.
    const StageTextStyle fallback = stageDefaultTextStyle(region);
    const StageTextStyle held{sizeOrDefault(style.size, fallback.size),
                              sizeOrDefault(style.labelSize, fallback.labelSize), style.font};
    return save([region, held](const StageDisplaySettings &s) { return s.withRegionText(region, held); });
}

QFuture<void> StageDisplaySettingsController::setBackgroundStartColor(std::int64_t argb)
{
    return save([argb](StageDisplaySettings s) {
        s.backgroundStartColorValue = argb;
        return s;
    });
}

QFuture<void> StageDisplaySettingsController::setBackgroundEndColor(std::int64_t argb)
{
    return save([argb](StageDisplaySettings s) {
        s.backgroundEndColorValue = argb;
        return s;
    });
}

QFuture<void> StageDisplaySettingsController::setBackgroundGradientEnabled(bool on)
{
    return save([on](StageDisplaySettings s) {
        s.backgroundUseGradient = on;
        return s;
    });
}

QFuture<void> StageDisplaySettingsController::setLayoutPreset(StageLayoutPreset preset)
{
    return save([preset](const StageDisplaySettings &s) { return s.resetLayout(true, preset); });
}

QFuture<void> StageDisplaySettingsController::resetLayout()
{
    return save([](const StageDisplaySettings &s) { return s.resetLayout(); });
}

QFuture<void> StageDisplaySettingsController::setVideoDevice(const std::optional<QString> &deviceId)
{
    return whenLoaded([this, deviceId] {
        QPointer<StageDisplaySettingsController> self(this);
        return core::continueWithResult(this, m_repository.saveVideoDevice(deviceId), [self, deviceId] {
            // Nothing is changed if the controller was destroyed or disposed while the device id
            // was being written.
            if (!self || self->m_disposed)
                return;
            self->save([deviceId](StageDisplaySettings s) {
                // An empty id is stored as no device.
                s.videoDeviceId = deviceId && !deviceId->isEmpty() ? deviceId : std::nullopt;
                return s;
            });
        });
    });
}

QFuture<void> StageDisplaySettingsController::renameRegion(StageCanvasRegion region, const QString &name)
{
    return save([region, name](const StageDisplaySettings &s) { return s.renameRegion(region, name); });
}

StageOverlayBox StageDisplaySettingsController::addOverlayBox(const std::optional<StageOverlayBox> &box)
{
    // Uses the given box as it is, else makes a box whose id comes from the clock and which has a
    // fixed default geometry.
    StageOverlayBox added;
    if (box) {
        added = *box;
    } else {
        added.id = QStringLiteral("box_%1").arg(m_clock.nowUs());
        added.geometry = {0.62, 0.18, 0.18, 0.14};
    }
    // The save's future is not returned: the box comes back at once, possibly before it is in
    // state.
    save([added](const StageDisplaySettings &s) { return s.addOverlayBox(added); });
    return added;
}

QFuture<void> StageDisplaySettingsController::removeOverlayBox(const QString &boxId)
{
    return save([boxId](const StageDisplaySettings &s) { return s.removeOverlayBox(boxId); });
}

QFuture<void> StageDisplaySettingsController::updateOverlayBox(const StageOverlayBox &box)
{
    return save([box](const StageDisplaySettings &s) { return s.updateOverlayBox(box); });
}

QFuture<void> StageDisplaySettingsController::renameOverlayBox(const QString &boxId, const QString &name)
{
    return save([boxId, name](const StageDisplaySettings &s) { return s.renameOverlayBox(boxId, name); });
}

QFuture<void> StageDisplaySettingsController::setOverlayBoxVisible(const QString &boxId, bool visible)
{
    return whenLoaded([this, boxId, visible] {
        // Visibility goes through updateOverlayBox, so it is an ordinary save or undo step. An
        // unknown box is ignored.
        auto box = m_state.working().overlayBoxById(boxId);
        if (!box)
            return ready();
        box->visible = visible;
        return updateOverlayBox(*box);
    });
}

// ---- geometry ----

void StageDisplaySettingsController::setRegionGeometry(StageCanvasRegion region, const StageRegionGeometry &geometry)
{
    // Geometry that arrives before the load is dropped, not queued, because there is no settings
    // root yet to change.
    if (!m_loaded || m_disposed)
        return;
    queueGeometrySave(m_state.working().updateGeometry(region, geometry));
}

void StageDisplaySettingsController::setOverlayBoxGeometry(const QString &boxId, const StageRegionGeometry &geometry)
{
    if (!m_loaded || m_disposed)
        return;
    const StageDisplaySettings w = m_state.working();
    auto box = w.overlayBoxById(boxId);
    if (!box)
        return;
    // Box geometry is clamped here; region geometry is left to updateGeometry.
    box->geometry = geometry.clamp();
    queueGeometrySave(w.updateOverlayBox(*box));
}

void StageDisplaySettingsController::queueGeometrySave(const StageDisplaySettings &layout)
{
    const StageDisplaySettings root = rootWith(layout);
    // In a draft every move is a coalescing undo step and nothing is written.
    if (m_state.draft) {
        editDraft(root, true);
        return;
    }
    StageDisplaySettingsState s = m_state;
    s.settings = root;
    setState(std::move(s));
    // The latest root is kept. Assigning the new timer replaces the earlier one, so a burst of
    // moves writes only its last root, 120 ms after the final move.
    m_pendingGeometryRoot = root;
    m_geometrySave = m_clock.singleShot(kGeometrySaveDelayMs, [this] {
        // exchange makes sure a root is written only once, even if dispose also finds it.
        if (auto pending = std::exchange(m_pendingGeometryRoot, std::nullopt))
            persist(*pending);
    });
}

QFuture<void> StageDisplaySettingsController::setShowMessageNow()
{
    return whenLoaded([this] {
        StageDisplaySettingsState s = m_state;
        // The saved root gets the flag and is written at once, even during a draft. The draft gets
        // the flag too, without an undo step.
        s.settings.showMessage = true;
        if (s.draft) {
            s.draft->showMessage = true;
            if (s.testOnStage) {
                StageDisplaySettings tested = m_state.working();
                tested.showMessage = true;
                // While testing, the working layout, which may not be the assigned one, also gets
                // the flag, so the stage shows the message.
                s.draft = StageLayoutLibrary::fromSettings(*s.draft).replace(tested).toSettings();
            }
        }
        const StageDisplaySettings root = s.settings;
        setState(std::move(s));
        return persist(root);
    });
}

void StageDisplaySettingsController::dispose()
{
    // A second dispose does nothing.
    if (std::exchange(m_disposed, true))
        return;
    m_geometrySave.reset();
    // A pending geometry root is written now, not lost.
    if (auto pending = std::exchange(m_pendingGeometryRoot, std::nullopt))
        persist(*pending);
    m_waiting.clear();
    // Later repository saves no longer reach onLoaded.
    disconnect(&m_repository, nullptr, this, nullptr);
}

// ---- host ----

StageDisplaySettingsHost::StageDisplaySettingsHost(core::Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{
    // The host starts with an in-memory repository until a library's repository is switched in.
    switchRepository(std::make_unique<InMemoryStageDisplaySettingsRepository>());
}

StageDisplaySettingsHost::~StageDisplaySettingsHost()
{
    if (m_controller)
        m_controller->commitEditing();
    // The controller is destroyed before the repository it refers to.
    m_controller.reset();
    m_repository.reset();
}

void StageDisplaySettingsHost::switchRepository(std::unique_ptr<StageDisplaySettingsRepository> repository)
{
    const bool replacing = m_controller != nullptr;
    if (m_controller) {
        // The draft belongs to the library it was made in: commit it there
        // before the controller and its repository go.
        m_controller->commitEditing();
        // dispose writes any pending geometry root through the old repository.
        m_controller->dispose();
        // Cut off so late signals from the old controller do not reach the host.
        disconnect(m_controller.get(), nullptr, this, nullptr);
        m_controller.release()->deleteLater();
        // The repository outlives its controller's queued continuations.
        auto *old = m_repository.release();
        old->deleteLater();
    }
    m_repository = std::move(repository);
    // The new controller starts loading at once; operations on it wait for that load.
    m_controller = std::make_unique<StageDisplaySettingsController>(*m_repository, m_clock);
    adopt();
    // controllerReplaced fires only on a real switch, not from the constructor; changed fires
    // every time.
    if (replacing)
        emit controllerReplaced();
    emit changed();
}

void StageDisplaySettingsHost::adopt()
{
    // Forwards the current controller's signals; switchRepository cuts them off before the
    // controller is replaced.
    connect(m_controller.get(), &StageDisplaySettingsController::changed, this, &StageDisplaySettingsHost::changed);
    connect(m_controller.get(), &StageDisplaySettingsController::saveFailed, this,
            &StageDisplaySettingsHost::saveFailed);
}

} // namespace tavix::live
