/*
 * Converts stage display settings and their parts to and from JSON, and names the enums used in
 * that JSON. readOne reads a single layout. fromJson adds the layouts nested in otherLayouts, one
 * level deep, and toJson writes everything back. Values read from JSON are clamped or given
 * defaults, so a layout read from a partial document is complete. A layout whose revision is below
 * 2 has its placement reset as it is read.
 */
#include "live/stage_settings.h"

#include "core/json.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tavix::live {

using core::jsonField;
using core::jsonInteger;
using core::jsonIsTrue;
using core::jsonNotFalse;
using core::jsonNumber;
using core::jsonOptionalText;
using core::jsonText;

namespace {

// Both tables are in the enum order of StageCanvasRegion, because the enum's value indexes them.
const char *const kRegionNames[] = {"title",    "current", "next",  "status",    "clock", "timer",
                                    "progress", "message", "notes", "groupName", "video"};
const char *const kGeometryKeys[] = {"titleGeometry", "currentGeometry",   "nextGeometry",     "statusGeometry",
                                     "clockGeometry", "timerGeometry",     "progressGeometry", "messageGeometry",
                                     "notesGeometry", "groupNameGeometry", "videoGeometry"};

OJson optInt(const std::optional<std::int64_t> &v)
{
    return v ? OJson(*v) : OJson(nullptr);
}
OJson optText(const std::optional<QString> &v)
{
    return v ? OJson(v->toStdString()) : OJson(nullptr);
}

StageDisplaySettings readOne(const OJson &json)
{
    StageDisplaySettings s;
    s.showCurrentSlideText = jsonNotFalse(json, "showCurrentSlideText");
    s.showNextSlideText = jsonNotFalse(json, "showNextSlideText");
    s.showPresentationTitle = jsonNotFalse(json, "showPresentationTitle");
    s.showStatus = jsonNotFalse(json, "showStatus");
    s.showClock = jsonNotFalse(json, "showClock");
    s.showTimer = jsonNotFalse(json, "showTimer");
    s.showProgress = jsonNotFalse(json, "showProgress");
    s.showMessage = jsonNotFalse(json, "showMessage");
    s.showLabels = jsonNotFalse(json, "showLabels");
    s.showNotes = jsonIsTrue(json, "showNotes");
    s.showGroupName = jsonIsTrue(json, "showGroupName");
    s.showVideo = jsonIsTrue(json, "showVideo");
    s.backgroundUseGradient = jsonIsTrue(json, "backgroundUseGradient");
    s.videoDeviceId = jsonOptionalText(jsonField(json, "videoDeviceId"));
    s.layoutName = jsonOptionalText(jsonField(json, "layoutName"));
    s.notesText = jsonText(jsonField(json, "notesText"));
    // Any value other than "hmmss" reads as mmss, including a missing value.
    s.timerFormat = jsonText(jsonField(json, "timerFormat")) == QLatin1String("hmmss") ? StageTimerFormat::hmmss
                                                                                       : StageTimerFormat::mmss;
    s.timerRunningColor = jsonInteger(jsonField(json, "timerRunningColor"));
    s.timerWarningColor = jsonInteger(jsonField(json, "timerWarningColor"));
    s.timerOverColor = jsonInteger(jsonField(json, "timerOverColor"));
    if (const OJson *rt = jsonField(json, "regionText"); rt && rt->is_object()) {
        for (auto it = rt->begin(); it != rt->end(); ++it) {
            // A region style that fails to parse is dropped, and that region keeps no style.
            if (auto style = StageTextStyle::fromJson(it.value()))
                s.regionText[QString::fromStdString(it.key())] = *style;
        }
    }
    const OJson *presetValue = jsonField(json, "layoutPreset");
    s.layoutPreset =
        stageLayoutPresetFromName(presetValue && presetValue->is_string() ? jsonText(presetValue) : QString());
    s.backgroundStartColorValue = jsonInteger(jsonField(json, "backgroundStartColorValue")).value_or(0xFF000000);
    s.backgroundEndColorValue = jsonInteger(jsonField(json, "backgroundEndColorValue")).value_or(0xFF000000);
    // A geometry that is missing or not an object stays unset, and the region then has no stored
    // geometry.
    for (std::size_t i = 0; i < 11; ++i) {
        const OJson *g = jsonField(json, kGeometryKeys[i]);
        if (g && g->is_object())
            s.geometries[i] = StageRegionGeometry::fromJson(*g);
    }
    if (const OJson *boxes = jsonField(json, "overlayBoxes"); boxes && boxes->is_array()) {
        for (const auto &b : *boxes)
            if (b.is_object())
                s.overlayBoxes.append(StageOverlayBox::fromJson(b));
    }
    if (const OJson *names = jsonField(json, "regionNames"); names && names->is_object()) {
        for (auto it = names->begin(); it != names->end(); ++it)
            if (!it.value().is_null())
                s.regionNames[QString::fromStdString(it.key())] = jsonText(&it.value());
    }
    if (const OJson *order = jsonField(json, "objectOrder"); order && order->is_array()) {
        for (const auto &e : *order) {
            const QString t = jsonText(&e);
            // Null and empty ids are dropped from the object order. The layout order below keeps
            // every entry as read.
            if (!e.is_null() && !t.isEmpty())
                s.objectOrder.append(t);
        }
    }
    // A missing revision reads as 1, which triggers the reset below.
    s.layoutRevision = static_cast<int>(jsonInteger(jsonField(json, "layoutRevision")).value_or(1));
    s.layoutId = jsonOptionalText(jsonField(json, "layoutId"))
                     .value_or(QStringLiteral("layout-") + stageLayoutPresetName(s.layoutPreset));
    if (const OJson *order = jsonField(json, "layoutOrder"); order && order->is_array()) {
        for (const auto &e : *order)
            s.layoutOrder.append(jsonText(&e));
    }
    if (s.layoutRevision < 2)
        s = s.resetLayout();
    return s;
}

} // namespace

QString stageCanvasRegionName(StageCanvasRegion region)
{
    // The enum's value is used directly as an index into kRegionNames.
    return QString::fromLatin1(kRegionNames[static_cast<int>(region)]);
}

QString stageLayoutPresetName(StageLayoutPreset preset)
{
    switch (preset) {
    case StageLayoutPreset::currentNext:
        return QStringLiteral("currentNext");
    case StageLayoutPreset::currentOnly:
        return QStringLiteral("currentOnly");
    case StageLayoutPreset::presenter:
        break;
    }
    // Presenter has no case of its own and falls through to this return.
    return QStringLiteral("presenter");
}

StageLayoutPreset stageLayoutPresetFromName(const QString &name)
{
    if (name == QLatin1String("currentOnly"))
        return StageLayoutPreset::currentOnly;
    if (name == QLatin1String("currentNext"))
        return StageLayoutPreset::currentNext;
    // Any unknown name, the empty name included, maps to presenter.
    return StageLayoutPreset::presenter;
}

QString stageTimerFormatName(StageTimerFormat format)
{
    return format == StageTimerFormat::hmmss ? QStringLiteral("hmmss") : QStringLiteral("mmss");
}

QString stageFontName(StageFont font)
{
    switch (font) {
    case StageFont::sansBold:
        return QStringLiteral("sansBold");
    case StageFont::sansSemibold:
        return QStringLiteral("sansSemibold");
    case StageFont::sansRegular:
        return QStringLiteral("sansRegular");
    case StageFont::monoSemibold:
        return QStringLiteral("monoSemibold");
    }
    // A value outside the four fonts falls back to sansSemibold.
    return QStringLiteral("sansSemibold");
}

StageRegionGeometry StageRegionGeometry::clamp() const
{
    // NaN passes every comparison in std::clamp untouched; it must not reach
    // a painter or the store.
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    StageRegionGeometry g;
    // The size is clamped before the position, so the position's range uses the final size.
    // Example: x 0.98 with w 0.1 becomes x 0.9.
    g.w = std::clamp(finite(w), 0.05, 1.0);
    g.h = std::clamp(finite(h), 0.04, 1.0);
    g.x = std::clamp(finite(x), 0.0, 1.0 - g.w);
    g.y = std::clamp(finite(y), 0.0, 1.0 - g.h);
    return g;
}

bool StageRegionGeometry::nearlyEquals(const StageRegionGeometry &o) const
{
    constexpr double e = 1e-9;
    // Each coordinate may differ by at most 1e-9 in absolute terms.
    return std::abs(x - o.x) <= e && std::abs(y - o.y) <= e && std::abs(w - o.w) <= e && std::abs(h - o.h) <= e;
}

OJson StageRegionGeometry::toJson() const
{
    OJson j = OJson::object();
    j["x"] = x;
    j["y"] = y;
    j["w"] = w;
    j["h"] = h;
    return j;
}

StageRegionGeometry StageRegionGeometry::fromJson(const OJson &json)
{
    // Missing coordinates read as 0, so an empty object becomes the smallest box allowed at the
    // top-left corner: 0.05 wide and 0.04 tall.
    return StageRegionGeometry{jsonNumber(json, "x").value_or(0), jsonNumber(json, "y").value_or(0),
                               jsonNumber(json, "w").value_or(0), jsonNumber(json, "h").value_or(0)}
        .clamp();
}

OJson StageTextStyle::toJson() const
{
    OJson j = OJson::object();
    j["size"] = size;
    j["labelSize"] = labelSize;
    j["font"] = stageFontName(font).toStdString();
    return j;
}

std::optional<StageTextStyle> StageTextStyle::fromJson(const OJson &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto size = jsonNumber(jsonField(json, "size"));
    const auto labelSize = jsonNumber(jsonField(json, "labelSize"));
    // A style needs both sizes, and a style without one is rejected as a whole.
    if (!size || !labelSize)
        return std::nullopt;
    StageTextStyle style{std::clamp(*size, 8.0, 400.0), std::clamp(*labelSize, 8.0, 400.0), StageFont::sansSemibold};
    const QString font = jsonText(jsonField(json, "font"));
    // An unknown or missing font name keeps sansSemibold.
    for (StageFont f : {StageFont::sansBold, StageFont::sansSemibold, StageFont::sansRegular, StageFont::monoSemibold})
        if (stageFontName(f) == font)
            style.font = f;
    return style;
}

OJson StageOverlayBox::toJson() const
{
    OJson j = OJson::object();
    j["id"] = id.toStdString();
    j["geometry"] = geometry.toJson();
    j["name"] = name.toStdString();
    j["visible"] = visible;
    j["fillColorValue"] = fillColorValue;
    j["borderColorValue"] = borderColorValue;
    j["borderWidth"] = borderWidth;
    j["cornerRadius"] = cornerRadius;
    return j;
}

StageOverlayBox StageOverlayBox::fromJson(const OJson &json)
{
    StageOverlayBox b;
    b.id = jsonText(jsonField(json, "id"));
    const OJson *g = jsonField(json, "geometry");
    // A box with no geometry field gets the geometry read from an empty object, the minimum size
    // at the origin.
    b.geometry = StageRegionGeometry::fromJson(g ? *g : OJson::object());
    b.name = jsonOptionalText(jsonField(json, "name")).value_or(QStringLiteral("Box"));
    b.visible = jsonNotFalse(json, "visible");
    b.fillColorValue = jsonInteger(jsonField(json, "fillColorValue")).value_or(0x221A2433);
    b.borderColorValue = jsonInteger(jsonField(json, "borderColorValue")).value_or(0xFF4F77B8);
    // A missing border width reads as 1.25 and a missing radius as 16. Both are then kept within
    // their ranges.
    b.borderWidth = std::clamp(jsonNumber(json, "borderWidth").value_or(1.25), 0.5, 8.0);
    b.cornerRadius = std::clamp(jsonNumber(json, "cornerRadius").value_or(16), 0.0, 48.0);
    return b;
}

StageDisplaySettings StageDisplaySettings::resetLayout(bool keepText, std::optional<StageLayoutPreset> preset) const
{
    StageDisplaySettings s = *this;
    if (preset)
        s.layoutPreset = *preset;
    // Only placement is cleared. The show flags, colours, timer settings and the layout's name and
    // id are kept.
    s.geometries = {};
    s.overlayBoxes.clear();
    s.regionNames.clear();
    s.objectOrder.clear();
    if (!keepText)
        s.regionText.clear();
    // Revision 2 marks the layout as current, so readOne does not reset it again.
    s.layoutRevision = 2;
    return s;
}

QString StageDisplaySettings::displayName() const
{
    if (layoutName)
        return *layoutName;
    switch (layoutPreset) {
    case StageLayoutPreset::currentNext:
        return QStringLiteral("Band");
    case StageLayoutPreset::currentOnly:
        return QStringLiteral("Lyrics confidence");
    case StageLayoutPreset::presenter:
        break;
    }
    return QStringLiteral("Speaker");
}

OJson StageDisplaySettings::toJson() const
{
    OJson j = OJson::object();
    j["showCurrentSlideText"] = showCurrentSlideText;
    j["showNextSlideText"] = showNextSlideText;
    j["showPresentationTitle"] = showPresentationTitle;
    j["showStatus"] = showStatus;
    j["showClock"] = showClock;
    j["showTimer"] = showTimer;
    j["showProgress"] = showProgress;
    j["showMessage"] = showMessage;
    j["showNotes"] = showNotes;
    j["showGroupName"] = showGroupName;
    j["showVideo"] = showVideo;
    j["videoDeviceId"] = optText(videoDeviceId);
    j["notesText"] = notesText.toStdString();
    j["timerFormat"] = stageTimerFormatName(timerFormat).toStdString();
    j["timerRunningColor"] = optInt(timerRunningColor);
    j["timerWarningColor"] = optInt(timerWarningColor);
    j["timerOverColor"] = optInt(timerOverColor);
    OJson rt = OJson::object();
    for (const auto &[name, style] : regionText)
        rt[name.toStdString()] = style.toJson();
    j["regionText"] = rt;
    j["showLabels"] = showLabels;
    j["layoutPreset"] = stageLayoutPresetName(layoutPreset).toStdString();
    j["backgroundStartColorValue"] = backgroundStartColorValue;
    j["backgroundEndColorValue"] = backgroundEndColorValue;
    j["backgroundUseGradient"] = backgroundUseGradient;
    for (std::size_t i = 0; i < 11; ++i)
        j[kGeometryKeys[i]] = geometries[i] ? geometries[i]->toJson() : OJson(nullptr);
    OJson boxes = OJson::array();
    for (const auto &b : overlayBoxes)
        boxes.push_back(b.toJson());
    j["overlayBoxes"] = boxes;
    OJson names = OJson::object();
    for (const auto &[k, v] : regionNames)
        names[k.toStdString()] = v.toStdString();
    j["regionNames"] = names;
    OJson order = OJson::array();
    for (const auto &id : objectOrder)
        order.push_back(id.toStdString());
    j["objectOrder"] = order;
    j["layoutRevision"] = layoutRevision;
    j["layoutId"] = layoutId.toStdString();
    j["layoutName"] = optText(layoutName);
    OJson others = OJson::array();
    // Each nested layout is written with its own otherLayouts and layoutOrder fields.
    for (const auto &o : otherLayouts)
        others.push_back(o.toJson());
    j["otherLayouts"] = others;
    OJson lo = OJson::array();
    for (const auto &id : layoutOrder)
        lo.push_back(id.toStdString());
    j["layoutOrder"] = lo;
    return j;
}

StageDisplaySettings StageDisplaySettings::fromJson(const OJson &json)
{
    StageDisplaySettings s = readOne(json);
    if (const OJson *others = jsonField(json, "otherLayouts"); others && others->is_array()) {
        for (const auto &o : *others) {
            if (!o.is_object())
                continue;
            StageDisplaySettings nested = readOne(o);
            // Nested layouts keep no layouts and no order of their own. Only the root carries
            // them, which keeps nesting one level deep.
            nested.otherLayouts.clear();
            nested.layoutOrder.clear();
            s.otherLayouts.append(nested);
        }
    }
    return s;
}

OJson StageLook::toJson() const
{
    OJson j = OJson::object();
    j["currentName"] = currentName.toStdString();
    j["currentColor"] = optInt(currentColor);
    j["nextName"] = nextName.toStdString();
    j["nextColor"] = optInt(nextColor);
    j["slideIndex"] = slideIndex;
    j["slideCount"] = slideCount;
    j["clockLabel"] = clockLabel.toStdString();
    j["timerName"] = timerName.toStdString();
    j["timerEndsLabel"] = timerEndsLabel.toStdString();
    j["messageSentLabel"] = messageSentLabel.toStdString();
    j["booth"] = booth;
    j["slideNotes"] = slideNotes.toStdString();
    return j;
}

StageLook StageLook::fromJson(const OJson &json)
{
    StageLook l;
    // A value that is not an object gives the default look.
    if (!json.is_object())
        return l;
    l.currentName = jsonText(jsonField(json, "currentName"));
    l.currentColor = jsonInteger(jsonField(json, "currentColor"));
    l.nextName = jsonText(jsonField(json, "nextName"));
    l.nextColor = jsonInteger(jsonField(json, "nextColor"));
    l.slideIndex = static_cast<int>(jsonInteger(jsonField(json, "slideIndex")).value_or(0));
    l.slideCount = static_cast<int>(jsonInteger(jsonField(json, "slideCount")).value_or(0));
    l.clockLabel = jsonText(jsonField(json, "clockLabel"));
    l.timerName = jsonText(jsonField(json, "timerName"));
    l.timerEndsLabel = jsonText(jsonField(json, "timerEndsLabel"));
    l.messageSentLabel = jsonText(jsonField(json, "messageSentLabel"));
    l.booth = jsonIsTrue(json, "booth");
    l.slideNotes = jsonText(jsonField(json, "slideNotes"));
    return l;
}

std::size_t qHash(const StageLook &l, std::size_t seed)
{
    // Each optional colour is hashed as its value or -1, together with whether it is set, so an
    // unset colour and a colour of -1 hash differently.
    return qHashMulti(seed, l.currentName, l.currentColor.value_or(-1), l.currentColor.has_value(), l.nextName,
                      l.nextColor.value_or(-1), l.nextColor.has_value(), l.slideIndex, l.slideCount, l.clockLabel,
                      l.timerName, l.timerEndsLabel, l.messageSentLabel, l.booth, l.slideNotes);
}

} // namespace tavix::live
