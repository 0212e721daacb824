#pragma once
// The stage display settings of the current library: the layout the stage
// screen shows, the other named layouts, and the stage layout editor's draft
// with its undo history.
//
// Outside the editor every change is written at once (geometry changes,
// which arrive at pointer-move rate, 120 ms after the last of a burst).
// Between beginEditing and commitEditing changes go to a draft instead:
// whole-root snapshots for undo (at most 100), coalescing changes less than
// 500 ms apart merged into one step, nothing written until the commit. The
// stage screen shows the saved assigned layout, or the draft's working layout
// while testOnStage is on. There is no way to throw a draft away: leaving the
// editor always commits it.
//
// Operations that arrive before the first load wait for it (geometry changes
// are dropped instead); after dispose() nothing touches state or store. A
// failed write fails the returned future and emits saveFailed() with a
// sentence for the operator.
//
// StageDisplaySettingsHost holds the controller of the active library and
// makes a fresh one on each library switch, committing an open draft to the
// library it belongs to first.
//
// Threads: UI thread only.
#include "core/clock.h"
#include "live/stage_layout_library.h"
#include "live/stage_settings.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace tavix::live {

class StageDisplaySettingsRepository;

struct StageLayoutIssue {
    QString layoutId;
    StageTextIssue issue;
    bool operator==(const StageLayoutIssue &) const = default;
};

struct StageDisplaySettingsState {
    StageDisplaySettings settings;
    bool isLoading = true;
    std::optional<StageDisplaySettings> draft;
    QList<StageDisplaySettings> undoStack; // oldest first
    QList<StageDisplaySettings> redoStack; // most recent last
    bool testOnStage = false;
    std::optional<QString> editingLayoutId;

    // The library of the draft, else of the saved root.
    StageLayoutLibrary layouts() const;
    // The layout open in the editor (the assigned one when none is chosen).
    StageDisplaySettings working() const;
    // What the stage screen shows.
    StageDisplaySettings stageSettings() const;
    bool hasChanges() const { return draft && !undoStack.isEmpty(); }
    bool canUndo() const { return !undoStack.isEmpty(); }
    bool canRedo() const { return !redoStack.isEmpty(); }
    // The working layout's issues first, then those of the others.
    QList<StageLayoutIssue> issues() const;
};

struct StageTimerColors {
    std::optional<std::int64_t> running;
    std::optional<std::int64_t> warning;
    std::optional<std::int64_t> over;
};

class StageDisplaySettingsController : public QObject {
    Q_OBJECT
public:
    static constexpr int kUndoLimit = 100;
    static constexpr std::int64_t kCoalesceUs = 500'000;
    static constexpr std::int64_t kGeometrySaveDelayMs = 120;

    // Loads from the repository at once; both must outlive this object.
    StageDisplaySettingsController(StageDisplaySettingsRepository &repository, core::Clock &clock,
                                   QObject *parent = nullptr);
    ~StageDisplaySettingsController() override;

    const StageDisplaySettingsState &state() const { return m_state; }
    bool isLoaded() const { return m_loaded; }
    bool isDisposed() const { return m_disposed; }

    // ---- editing session ----
    QFuture<void> beginEditing();
    QFuture<void> commitEditing();
    void undo();
    void redo();
    void setTestOnStage(bool on);
    void selectLayout(const QString &layoutId);

    // ---- layouts ----
    QFuture<void> addLayout();
    QFuture<void> duplicateLayout(const QString &layoutId);
    QFuture<void> deleteLayout(const QString &layoutId);
    QFuture<void> renameLayout(const QString &layoutId, const QString &name);
    QFuture<void> assignLayout(const QString &layoutId);

    // ---- the working layout ----
    QFuture<void> setRegionShown(StageCanvasRegion region, bool shown);
    QFuture<void> setShowCurrentSlideText(bool on) { return setRegionShown(StageCanvasRegion::current, on); }
    QFuture<void> setShowNextSlideText(bool on) { return setRegionShown(StageCanvasRegion::next, on); }
    QFuture<void> setShowPresentationTitle(bool on) { return setRegionShown(StageCanvasRegion::title, on); }
    QFuture<void> setShowStatus(bool on) { return setRegionShown(StageCanvasRegion::status, on); }
    QFuture<void> setShowClock(bool on) { return setRegionShown(StageCanvasRegion::clock, on); }
    QFuture<void> setShowTimer(bool on) { return setRegionShown(StageCanvasRegion::timer, on); }
    QFuture<void> setShowProgress(bool on) { return setRegionShown(StageCanvasRegion::progress, on); }
    QFuture<void> setShowMessage(bool on) { return setRegionShown(StageCanvasRegion::message, on); }
    QFuture<void> setShowNotes(bool on) { return setRegionShown(StageCanvasRegion::notes, on); }
    QFuture<void> setShowGroupName(bool on) { return setRegionShown(StageCanvasRegion::groupName, on); }
    QFuture<void> setShowVideo(bool on) { return setRegionShown(StageCanvasRegion::video, on); }
    QFuture<void> setShowLabels(bool on);
    QFuture<void> setNotesText(const QString &text);
    QFuture<void> setTimerFormat(StageTimerFormat format);
    QFuture<void> setTimerColors(const StageTimerColors &colors);
    QFuture<void> clearTimerColors(bool running, bool warning, bool over);
    // Sizes outside 8..400 (or not numbers) are held to that range.
    QFuture<void> setRegionText(StageCanvasRegion region, const StageTextStyle &style);
    QFuture<void> setBackgroundStartColor(std::int64_t argb);
    QFuture<void> setBackgroundEndColor(std::int64_t argb);
    QFuture<void> setBackgroundGradientEnabled(bool on);
    QFuture<void> setLayoutPreset(StageLayoutPreset preset);
    QFuture<void> resetLayout();
    QFuture<void> setVideoDevice(const std::optional<QString> &deviceId);
    QFuture<void> renameRegion(StageCanvasRegion region, const QString &name);
    // Adds box, or a new default box; returns the box added.
    StageOverlayBox addOverlayBox(const std::optional<StageOverlayBox> &box = std::nullopt);
    QFuture<void> removeOverlayBox(const QString &boxId);
    QFuture<void> updateOverlayBox(const StageOverlayBox &box);
    QFuture<void> renameOverlayBox(const QString &boxId, const QString &name);
    QFuture<void> setOverlayBoxVisible(const QString &boxId, bool visible);

    // ---- geometry, at pointer-move rate ----
    void setRegionGeometry(StageCanvasRegion region, const StageRegionGeometry &geometry);
    void setOverlayBoxGeometry(const QString &boxId, const StageRegionGeometry &geometry);

    // Switches the message region on in the saved root (and in the draft, and
    // in the layout under test), bypassing undo.
    QFuture<void> setShowMessageNow();

    // Flushes a pending geometry save and stops every operation.
    void dispose();

signals:
    void changed();
    void saveFailed(const QString &message);

private:
    QFuture<void> whenLoaded(std::function<QFuture<void>()> op);
    QFuture<void> save(std::function<StageDisplaySettings(const StageDisplaySettings &)> change);
    QFuture<void> saveRoot(const StageDisplaySettings &root);
    QFuture<void> persist(const StageDisplaySettings &root);
    StageDisplaySettings rootWith(const StageDisplaySettings &layout) const;
    void editDraft(const StageDisplaySettings &next, bool coalesce);
    void queueGeometrySave(const StageDisplaySettings &layout);
    void setState(StageDisplaySettingsState next);
    void onLoaded(const StageDisplaySettings &settings);
    QString newId();
    QString freeName(const QString &base) const;

    StageDisplaySettingsRepository &m_repository;
    core::Clock &m_clock;
    StageDisplaySettingsState m_state;
    bool m_loaded = false;
    bool m_disposed = false;
    QList<std::function<void()>> m_waiting;
    std::unique_ptr<core::Clock::Timer> m_geometrySave;
    std::optional<StageDisplaySettings> m_pendingGeometryRoot;
    int m_idSequence = 0;
    std::int64_t m_lastCoalescedEditUs = 0;
    int m_editGeneration = 0;
};

// The controller of the active library. A switch commits an open editor draft
// through the old controller (so it reaches the library it was made in),
// disposes it and makes a fresh one over the new repository.
class StageDisplaySettingsHost : public QObject {
    Q_OBJECT
public:
    explicit StageDisplaySettingsHost(core::Clock &clock, QObject *parent = nullptr);
    ~StageDisplaySettingsHost() override;

    StageDisplaySettingsController &controller() { return *m_controller; }
    const StageDisplaySettingsController &controller() const { return *m_controller; }
    void switchRepository(std::unique_ptr<StageDisplaySettingsRepository> repository);

signals:
    // The controller was replaced (a library switch).
    void controllerReplaced();
    // The current controller's state changed, or it was replaced.
    void changed();
    void saveFailed(const QString &message);

private:
    void adopt();

    core::Clock &m_clock;
    std::unique_ptr<StageDisplaySettingsRepository> m_repository;
    std::unique_ptr<StageDisplaySettingsController> m_controller;
};

} // namespace tavix::live
