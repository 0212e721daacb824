// The layout operations of StageDisplaySettings: default places, text
// styles, names, overlay boxes, the drawing order and the legibility check.
#include "live/stage_settings.h"

#include <QSet>

#include <cmath>

namespace tavix::live {

namespace {

// Turns a region into its slot in `geometries` and `kDefaultNames`. Both are laid out in the
// enum's declaration order, so a new enumerator must be added in the same position everywhere.
constexpr std::size_t idx(StageCanvasRegion r)
{
    return static_cast<std::size_t>(r);
}

// Converts a rectangle given in pixels on a 1920 x 1080 canvas into canvas fractions. For example,
// px(64, 64, 1104, 280) gives about {0.0333, 0.0593, 0.575, 0.259}.
StageRegionGeometry px(double x, double y, double w, double h)
{
    return {x / 1920.0, y / 1080.0, w / 1920.0, h / 1080.0};
}

// These are the names shown when `regionNames` has no entry. They are indexed by `idx()`, so the
// 11 entries follow the enum order, from title through video.
const char *const kDefaultNames[] = {"Title",    "Current", "Next",  "Status",     "Clock",      "Timer",
                                     "Progress", "Message", "Notes", "Group name", "Video input"};

// Front to back when nothing is stored.
constexpr StageCanvasRegion kDefaultOrder[] = {
    StageCanvasRegion::title,   StageCanvasRegion::status, StageCanvasRegion::clock,    StageCanvasRegion::timer,
    StageCanvasRegion::current, StageCanvasRegion::next,   StageCanvasRegion::progress, StageCanvasRegion::groupName,
    StageCanvasRegion::video,   StageCanvasRegion::notes,  StageCanvasRegion::message};

} // namespace

// Lists all 11 regions in enum order. The function-local static is built on the first call, and
// every caller shares it by reference.
const std::array<StageCanvasRegion, 11> &stageCanvasRegions()
{
    static const std::array<StageCanvasRegion, 11> all{
        StageCanvasRegion::title, StageCanvasRegion::current,   StageCanvasRegion::next,     StageCanvasRegion::status,
        StageCanvasRegion::clock, StageCanvasRegion::timer,     StageCanvasRegion::progress, StageCanvasRegion::message,
        StageCanvasRegion::notes, StageCanvasRegion::groupName, StageCanvasRegion::video};
    return all;
}

// Does a linear, exact and case-sensitive comparison against each region's name. An unknown or
// empty name gives nullopt.
std::optional<StageCanvasRegion> stageCanvasRegionFromName(const QString &name)
{
    for (StageCanvasRegion r : stageCanvasRegions())
        if (stageCanvasRegionName(r) == name)
            return r;
    return std::nullopt;
}

QString stageRegionObjectId(StageCanvasRegion region)
{
    return QStringLiteral("region:") + stageCanvasRegionName(region);
}

QString stageBoxObjectId(const QString &boxId)
{
    return QStringLiteral("box:") + boxId;
}

// mid(7) skips the seven characters of "region:". The remainder must match a region name exactly,
// or the result is nullopt.
std::optional<StageCanvasRegion> stageRegionFromObjectId(const QString &objectId)
{
    if (!objectId.startsWith(QLatin1String("region:")))
        return std::nullopt;
    return stageCanvasRegionFromName(objectId.mid(7));
}

// mid(4) skips "box:". Any remainder, even an empty one, is returned as the id, without checking
// that such a box exists.
std::optional<QString> stageBoxIdFromObjectId(const QString &objectId)
{
    if (!objectId.startsWith(QLatin1String("box:")))
        return std::nullopt;
    return objectId.mid(4);
}

// Every default label size is 28. Every default text size is at least 28. Both equal
// kStageMinimumTextSize, and stageTextIssues flags only values below it, so default styles raise
// no issue. Title, status, progress and video take the fallback {28, 28}.
StageTextStyle stageDefaultTextStyle(StageCanvasRegion region)
{
    switch (region) {
    case StageCanvasRegion::current:
        return {84, 28, StageFont::sansBold};
    case StageCanvasRegion::next:
        return {48, 28, StageFont::sansSemibold};
    case StageCanvasRegion::clock:
        return {120, 28, StageFont::monoSemibold};
    case StageCanvasRegion::timer:
        return {160, 28, StageFont::monoSemibold};
    case StageCanvasRegion::message:
        return {56, 28, StageFont::sansSemibold};
    case StageCanvasRegion::notes:
        return {32, 28, StageFont::sansSemibold};
    case StageCanvasRegion::groupName:
        return {64, 28, StageFont::sansBold};
    default:
        return {28, 28, StageFont::sansSemibold};
    }
}

// A stored geometry always wins. Otherwise the region's place comes from a per-preset table for
// current, next, status, clock and timer. Title, progress, message, notes, groupName and video
// have one place for every preset. For example, a presenter layout with no stored current geometry
// returns {0.025, 0.06, 0.58, 0.43}.
StageRegionGeometry StageDisplaySettings::geometryFor(StageCanvasRegion region) const
{
    if (const auto &g = geometries[idx(region)])
        return *g;
    // p selects the column of each three-entry table below: 0 for currentNext, 1 for currentOnly,
    // 2 for any other preset. The table entries must stay in that order.
    const int p = layoutPreset == StageLayoutPreset::currentNext   ? 0
                  : layoutPreset == StageLayoutPreset::currentOnly ? 1
                                                                   : 2;
    switch (region) {
    case StageCanvasRegion::title:
        return {0.03, 0.03, 0.34, 0.07};
    case StageCanvasRegion::current: {
        static const StageRegionGeometry g[] = {
            {0.025, 0.08, 0.45, 0.56}, {0.03, 0.08, 0.94, 0.64}, {0.025, 0.06, 0.58, 0.43}};
        return g[p];
    }
    case StageCanvasRegion::next: {
        static const StageRegionGeometry g[] = {
            {0.525, 0.08, 0.45, 0.56}, {0.23, 0.76, 0.54, 0.13}, {0.025, 0.57, 0.58, 0.23}};
        return g[p];
    }
    case StageCanvasRegion::status: {
        static const StageRegionGeometry g[] = {
            {0.43, 0.02, 0.14, 0.055}, {0.42, 0.02, 0.16, 0.055}, {0.68, 0.08, 0.22, 0.08}};
        return g[p];
    }
    case StageCanvasRegion::clock: {
        static const StageRegionGeometry g[] = {
            {0.525, 0.72, 0.45, 0.13}, {0.76, 0.02, 0.21, 0.085}, {0.64, 0.46, 0.32, 0.13}};
        return g[p];
    }
    case StageCanvasRegion::timer: {
        static const StageRegionGeometry g[] = {
            {0.025, 0.72, 0.45, 0.13}, {0.23, 0.78, 0.54, 0.12}, {0.64, 0.66, 0.32, 0.13}};
        return g[p];
    }
    case StageCanvasRegion::progress:
        return {0.03, 0.92, 0.54, 0.05};
    case StageCanvasRegion::message:
        return {0.033, 0.837, 0.933, 0.104};
    case StageCanvasRegion::notes:
        return {0.633, 0.574, 0.333, 0.167};
    case StageCanvasRegion::groupName:
        return {0.633, 0.756, 0.333, 0.067};
    case StageCanvasRegion::video:
        return {0.633, 0.574, 0.25, 0.25};
    }
    // This is reached only for a value outside the listed enumerators, which gets the whole
    // canvas.
    return {0, 0, 1, 1};
}

// Ignores the stored geometries entirely. Only current and next depend on the preset. Under
// currentOnly, current grows to 720 px tall, ending at y 784. Under currentNext, next is 428 px
// tall from y 356, which also ends at 784. Otherwise next is 112 px tall.
StageRegionGeometry StageDisplaySettings::ds4DefaultGeometry(StageCanvasRegion region) const
{
    switch (region) {
    case StageCanvasRegion::title:
        return px(1216, 700, 640, 48);
    case StageCanvasRegion::current:
        return layoutPreset == StageLayoutPreset::currentOnly ? px(64, 64, 1104, 720) : px(64, 64, 1104, 280);
    case StageCanvasRegion::next:
        return layoutPreset == StageLayoutPreset::currentNext ? px(64, 356, 1104, 428) : px(64, 356, 1104, 112);
    case StageCanvasRegion::status:
        return px(1216, 636, 640, 48);
    case StageCanvasRegion::clock:
        return px(1216, 64, 640, 168);
    case StageCanvasRegion::timer:
        return px(1216, 268, 640, 336);
    case StageCanvasRegion::progress:
        return px(64, 816, 1104, 56);
    case StageCanvasRegion::message:
        return px(64, 904, 1792, 112);
    case StageCanvasRegion::notes:
        return px(1216, 620, 640, 180);
    case StageCanvasRegion::groupName:
        return px(1216, 816, 640, 72);
    case StageCanvasRegion::video:
        return px(1216, 620, 480, 270);
    }
    return {0, 0, 1, 1};
}

// Fills only the slots that are unset and keeps stored ones even where they differ from the
// defaults. Afterwards every slot is set, so geometryFor never reaches its preset tables for the
// result.
StageDisplaySettings StageDisplaySettings::withDs4Defaults() const
{
    StageDisplaySettings s = *this;
    for (StageCanvasRegion r : stageCanvasRegions())
        if (!s.geometries[idx(r)])
            s.geometries[idx(r)] = ds4DefaultGeometry(r);
    return s;
}

// The slot is always set afterwards, so this region no longer follows preset defaults.
StageDisplaySettings StageDisplaySettings::updateGeometry(StageCanvasRegion region,
                                                          const StageRegionGeometry &geometry) const
{
    StageDisplaySettings s = *this;
    s.geometries[idx(region)] = geometry.clamp();
    return s;
}

// `regionText` is keyed by the region's name string. A missing key yields the default style
// without storing it.
StageTextStyle StageDisplaySettings::textStyleFor(StageCanvasRegion region) const
{
    const auto it = regionText.find(stageCanvasRegionName(region));
    return it != regionText.end() ? it->second : stageDefaultTextStyle(region);
}

// Replaces any existing style for the region. The other regions' entries are left as they are.
StageDisplaySettings StageDisplaySettings::withRegionText(StageCanvasRegion region, const StageTextStyle &style) const
{
    StageDisplaySettings s = *this;
    s.regionText[stageCanvasRegionName(region)] = style;
    return s;
}

// A custom name from `regionNames` wins. Otherwise the built-in name at the region's index is
// used.
QString StageDisplaySettings::objectNameForRegion(StageCanvasRegion region) const
{
    const auto it = regionNames.find(stageCanvasRegionName(region));
    return it != regionNames.end() ? it->second : QString::fromLatin1(kDefaultNames[idx(region)]);
}

// Stores the trimmed name, so "  Lyrics " becomes "Lyrics". A blank name is ignored, so a custom
// name cannot be cleared back to the default this way.
StageDisplaySettings StageDisplaySettings::renameRegion(StageCanvasRegion region, const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return *this;
    StageDisplaySettings s = *this;
    s.regionNames[stageCanvasRegionName(region)] = trimmed;
    return s;
}

// When ids repeat, the first box in list order is returned.
std::optional<StageOverlayBox> StageDisplaySettings::overlayBoxById(const QString &id) const
{
    for (const StageOverlayBox &b : overlayBoxes)
        if (b.id == id)
            return b;
    return std::nullopt;
}

// The order is resolved before appending. That way every existing object already has an explicit
// slot, and the new box id lands after all of them, at the back. The box id is not checked against
// existing ones. If it is already present, a later resolve keeps its earlier position.
StageDisplaySettings StageDisplaySettings::addOverlayBox(const StageOverlayBox &box) const
{
    StageDisplaySettings s = *this;
    s.objectOrder = resolvedObjectOrder();
    s.overlayBoxes.append(box);
    s.objectOrder.append(stageBoxObjectId(box.id));
    return s;
}

// Replaces every box whose id matches. An unknown id returns an unchanged copy and does not append
// the box.
StageDisplaySettings StageDisplaySettings::updateOverlayBox(const StageOverlayBox &box) const
{
    StageDisplaySettings s = *this;
    for (StageOverlayBox &b : s.overlayBoxes)
        if (b.id == box.id)
            b = box;
    return s;
}

// Resolving after the removal stores the full current order, so the remaining objects keep their
// relative places.
StageDisplaySettings StageDisplaySettings::removeOverlayBox(const QString &id) const
{
    StageDisplaySettings s = *this;
    s.overlayBoxes.removeIf([&](const StageOverlayBox &b) { return b.id == id; });
    s.objectOrder = s.resolvedObjectOrder();
    s.objectOrder.removeAll(stageBoxObjectId(id));
    return s;
}

// A blank name or an unknown id returns the settings unchanged. Otherwise every box with that id
// takes the trimmed name.
StageDisplaySettings StageDisplaySettings::renameOverlayBox(const QString &id, const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !overlayBoxById(id))
        return *this;
    StageDisplaySettings s = *this;
    for (StageOverlayBox &b : s.overlayBoxes)
        if (b.id == id)
            b.name = trimmed;
    return s;
}

// The known ids are the regions in kDefaultOrder followed by the boxes in list order. For example,
// with boxes a and b and a stored order of ["box:b", "box:x", "box:b"], the result is "box:b",
// then every region in default order, then "box:a". The unknown "box:x" and the repeated "box:b"
// are dropped.
QList<QString> StageDisplaySettings::resolvedObjectOrder() const
{
    QList<QString> known;
    for (StageCanvasRegion r : kDefaultOrder)
        known.append(stageRegionObjectId(r));
    for (const StageOverlayBox &b : overlayBoxes)
        known.append(stageBoxObjectId(b.id));
    // `knownSet` filters out stale ids from the stored order. `taken` makes each id appear exactly
    // once across both passes.
    const QSet<QString> knownSet(known.begin(), known.end());
    QList<QString> out;
    QSet<QString> taken;
    for (const QString &id : objectOrder)
        if (knownSet.contains(id) && !taken.contains(id)) {
            out.append(id);
            taken.insert(id);
        }
    for (const QString &id : known)
        if (!taken.contains(id)) {
            out.append(id);
            taken.insert(id);
        }
    return out;
}

// Only the nested layouts and their order are cleared. Everything else, including `layoutId` and
// geometries, is copied.
StageDisplaySettings StageDisplaySettings::flattened() const
{
    StageDisplaySettings s = *this;
    s.otherLayouts.clear();
    s.layoutOrder.clear();
    return s;
}

// Next is hidden under currentOnly whatever its flag says. This matches the visibility
// stageTextIssues uses.
bool StageDisplaySettings::isRegionShown(StageCanvasRegion region) const
{
    switch (region) {
    case StageCanvasRegion::title:
        return showPresentationTitle;
    case StageCanvasRegion::current:
        return showCurrentSlideText;
    case StageCanvasRegion::next:
        return showNextSlideText && layoutPreset != StageLayoutPreset::currentOnly;
    case StageCanvasRegion::status:
        return showStatus;
    case StageCanvasRegion::clock:
        return showClock;
    case StageCanvasRegion::timer:
        return showTimer;
    case StageCanvasRegion::progress:
        return showProgress;
    case StageCanvasRegion::message:
        return showMessage;
    case StageCanvasRegion::notes:
        return showNotes;
    case StageCanvasRegion::groupName:
        return showGroupName;
    case StageCanvasRegion::video:
        return showVideo;
    }
    return false;
}

// Only the flag changes. Turning next on under currentOnly therefore still leaves isRegionShown
// false for it.
StageDisplaySettings StageDisplaySettings::withRegionShown(StageCanvasRegion region, bool shown) const
{
    StageDisplaySettings s = *this;
    switch (region) {
    case StageCanvasRegion::title:
        s.showPresentationTitle = shown;
        break;
    case StageCanvasRegion::current:
        s.showCurrentSlideText = shown;
        break;
    case StageCanvasRegion::next:
        s.showNextSlideText = shown;
        break;
    case StageCanvasRegion::status:
        s.showStatus = shown;
        break;
    case StageCanvasRegion::clock:
        s.showClock = shown;
        break;
    case StageCanvasRegion::timer:
        s.showTimer = shown;
        break;
    case StageCanvasRegion::progress:
        s.showProgress = shown;
        break;
    case StageCanvasRegion::message:
        s.showMessage = shown;
        break;
    case StageCanvasRegion::notes:
        s.showNotes = shown;
        break;
    case StageCanvasRegion::groupName:
        s.showGroupName = shown;
        break;
    case StageCanvasRegion::video:
        s.showVideo = shown;
        break;
    }
    return s;
}

// Uses the custom or default region name, then "text" or "label", then the value rounded half away
// from zero. For example, 23.6 for an unrenamed current text gives "Current text is 24 px."
QString StageTextIssue::message(const StageDisplaySettings &settings) const
{
    return settings.objectNameForRegion(region) + QLatin1Char(' ') +
           (isLabel ? QStringLiteral("label") : QStringLiteral("text")) + QStringLiteral(" is ") +
           QString::number(std::llround(value)) + QStringLiteral(" px.");
}

// Title, status and video are never checked. Each checked region reports its text issue before its
// label issue, in the order of the table.
QList<StageTextIssue> stageTextIssues(const StageDisplaySettings &s)
{
    const std::pair<StageCanvasRegion, bool> checked[] = {
        {StageCanvasRegion::current, s.showCurrentSlideText},
        {StageCanvasRegion::next, s.showNextSlideText && s.layoutPreset != StageLayoutPreset::currentOnly},
        {StageCanvasRegion::clock, s.showClock},
        {StageCanvasRegion::timer, s.showTimer},
        {StageCanvasRegion::progress, s.showProgress},
        {StageCanvasRegion::message, s.showMessage},
        {StageCanvasRegion::notes, s.showNotes},
        {StageCanvasRegion::groupName, s.showGroupName},
    };
    QList<StageTextIssue> issues;
    for (const auto &[region, visible] : checked) {
        if (!visible)
            continue;
        const StageTextStyle style = s.textStyleFor(region);
        // The size of progress text is never checked. Only its label can raise an issue.
        if (region != StageCanvasRegion::progress && style.size < kStageMinimumTextSize)
            issues.append({region, false, style.size});
        // Progress, timer and message labels are checked even when `showLabels` is false. For
        // example, with `showLabels` false, a notes label of 20 passes but a timer label of 20 is
        // reported.
        const bool labelCounts = s.showLabels || region == StageCanvasRegion::progress ||
                                 region == StageCanvasRegion::timer || region == StageCanvasRegion::message;
        // The group name label is never checked, whatever `showLabels` says.
        if (region != StageCanvasRegion::groupName && labelCounts && style.labelSize < kStageMinimumTextSize)
            issues.append({region, true, style.labelSize});
    }
    return issues;
}

} // namespace tavix::live
