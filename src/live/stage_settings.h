#pragma once
// One stage layout (which stage regions show, where, how large) and the live
// stage values that do not come from the layout (StageLook). Both travel to
// the stage window as JSON inside the configure message. Reading never fails:
// every key falls back on its own.
#include "core/json.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace tavix::live {

enum class StageCanvasRegion { title, current, next, status, clock, timer, progress, message, notes, groupName, video };
enum class StageLayoutPreset { currentNext, currentOnly, presenter };
enum class StageTimerFormat { mmss, hmmss };
enum class StageFont { sansBold, sansSemibold, sansRegular, monoSemibold };

QString stageCanvasRegionName(StageCanvasRegion region);
QString stageLayoutPresetName(StageLayoutPreset preset);
// "currentOnly" and "currentNext" exactly; anything else is presenter.
StageLayoutPreset stageLayoutPresetFromName(const QString &name);
QString stageTimerFormatName(StageTimerFormat format);
QString stageFontName(StageFont font);

struct StageRegionGeometry {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    // Never smaller than 5 % x 4 % of the canvas, never outside it; a value
    // that is not a finite number counts as 0.
    StageRegionGeometry clamp() const;
    StageRegionGeometry translated(double dx, double dy) const { return {x + dx, y + dy, w, h}; }
    // Every coordinate within 1e-9.
    bool nearlyEquals(const StageRegionGeometry &other) const;
    OJson toJson() const;
    static StageRegionGeometry fromJson(const OJson &json); // clamped
    bool operator==(const StageRegionGeometry &) const = default;
};

struct StageTextStyle {
    double size = 0;
    double labelSize = 0;
    StageFont font = StageFont::sansSemibold;

    OJson toJson() const;
    static std::optional<StageTextStyle> fromJson(const OJson &json);
    bool operator==(const StageTextStyle &) const = default;
};

struct StageOverlayBox {
    QString id;
    StageRegionGeometry geometry;
    QString name = QStringLiteral("Box");
    bool visible = true;
    std::int64_t fillColorValue = 0x221A2433;
    std::int64_t borderColorValue = 0xFF4F77B8;
    double borderWidth = 1.25;
    double cornerRadius = 16;

    OJson toJson() const;
    static StageOverlayBox fromJson(const OJson &json);
    bool operator==(const StageOverlayBox &) const = default;
};

struct StageDisplaySettings {
    bool showCurrentSlideText = true;
    bool showNextSlideText = true;
    bool showPresentationTitle = true;
    bool showStatus = true;
    bool showClock = true;
    bool showTimer = true;
    bool showProgress = true;
    bool showMessage = true;
    bool showNotes = false;
    QString notesText;
    bool showGroupName = false;
    bool showVideo = false;
    std::optional<QString> videoDeviceId;
    StageTimerFormat timerFormat = StageTimerFormat::mmss;
    std::optional<std::int64_t> timerRunningColor;
    std::optional<std::int64_t> timerWarningColor;
    std::optional<std::int64_t> timerOverColor;
    std::map<QString, StageTextStyle> regionText;
    bool showLabels = true;
    StageLayoutPreset layoutPreset = StageLayoutPreset::presenter;
    std::int64_t backgroundStartColorValue = 0xFF000000;
    std::int64_t backgroundEndColorValue = 0xFF000000;
    bool backgroundUseGradient = false;
    // Indexed by StageCanvasRegion; none = the preset's default place.
    std::array<std::optional<StageRegionGeometry>, 11> geometries{};
    QList<StageOverlayBox> overlayBoxes;
    std::map<QString, QString> regionNames;
    QList<QString> objectOrder;
    int layoutRevision = 2;
    QString layoutId = QStringLiteral("layout-presenter");
    std::optional<QString> layoutName;
    QList<StageDisplaySettings> otherLayouts;
    QList<QString> layoutOrder;

    std::optional<StageRegionGeometry> geometry(StageCanvasRegion region) const
    {
        return geometries[static_cast<std::size_t>(region)];
    }

    // Placement starts over; flags, timer, background, id, name and the other
    // layouts stay.
    StageDisplaySettings resetLayout(bool keepText = false,
                                     std::optional<StageLayoutPreset> preset = std::nullopt) const;
    // layoutName, else the preset's own name ("Band", "Lyrics confidence", "Speaker").
    QString displayName() const;

    // The stored place, else the preset's original default.
    StageRegionGeometry geometryFor(StageCanvasRegion region) const;
    // The place the stage display and the editor start a region at (a 64 px
    // margin grid on 1920 x 1080) for this layout's preset.
    StageRegionGeometry ds4DefaultGeometry(StageCanvasRegion region) const;
    // Every unset geometry filled from ds4DefaultGeometry.
    StageDisplaySettings withDs4Defaults() const;
    // Stored geometry clamped into the canvas.
    StageDisplaySettings updateGeometry(StageCanvasRegion region, const StageRegionGeometry &geometry) const;
    StageTextStyle textStyleFor(StageCanvasRegion region) const;
    StageDisplaySettings withRegionText(StageCanvasRegion region, const StageTextStyle &style) const;
    QString objectNameForRegion(StageCanvasRegion region) const;
    // A blank name changes nothing.
    StageDisplaySettings renameRegion(StageCanvasRegion region, const QString &name) const;
    std::optional<StageOverlayBox> overlayBoxById(const QString &id) const;
    // Appended behind every other object.
    StageDisplaySettings addOverlayBox(const StageOverlayBox &box) const;
    StageDisplaySettings updateOverlayBox(const StageOverlayBox &box) const;
    StageDisplaySettings removeOverlayBox(const QString &id) const;
    StageDisplaySettings renameOverlayBox(const QString &id, const QString &name) const;
    // Every object id ("region:<name>", "box:<id>") front to back: the stored
    // order first (unknown and repeated ids dropped), then the rest in the
    // default order.
    QList<QString> resolvedObjectOrder() const;
    // The same settings without the other layouts and their order.
    StageDisplaySettings flattened() const;
    bool isRegionShown(StageCanvasRegion region) const;
    StageDisplaySettings withRegionShown(StageCanvasRegion region, bool shown) const;

    OJson toJson() const;
    static StageDisplaySettings fromJson(const OJson &json);

    bool operator==(const StageDisplaySettings &) const = default;
};

// Text smaller than this (1080-line pixels) cannot be read from the stage.
constexpr double kStageMinimumTextSize = 28.0;

struct StageTextIssue {
    StageCanvasRegion region = StageCanvasRegion::current;
    bool isLabel = false;
    double value = 0;
    // "Current text is 24 px."
    QString message(const StageDisplaySettings &settings) const;
    bool operator==(const StageTextIssue &) const = default;
};

// Shown regions whose text or label is under 28 px, in checking order.
QList<StageTextIssue> stageTextIssues(const StageDisplaySettings &settings);
StageTextStyle stageDefaultTextStyle(StageCanvasRegion region);
QString stageRegionObjectId(StageCanvasRegion region);
QString stageBoxObjectId(const QString &boxId);
std::optional<StageCanvasRegion> stageRegionFromObjectId(const QString &objectId);
std::optional<QString> stageBoxIdFromObjectId(const QString &objectId);
std::optional<StageCanvasRegion> stageCanvasRegionFromName(const QString &name);
const std::array<StageCanvasRegion, 11> &stageCanvasRegions();

struct StageLook {
    QString currentName;
    std::optional<std::int64_t> currentColor;
    QString nextName;
    std::optional<std::int64_t> nextColor;
    int slideIndex = 0; // 1-based, 0 when unknown
    int slideCount = 0;
    QString clockLabel;
    QString timerName;
    QString timerEndsLabel;
    QString messageSentLabel;
    bool booth = false;
    QString slideNotes;

    OJson toJson() const;
    // Anything but an object gives the empty look.
    static StageLook fromJson(const OJson &json);
    bool operator==(const StageLook &) const = default;
};

std::size_t qHash(const StageLook &look, std::size_t seed = 0);

} // namespace tavix::live
