/*
 * Converts the shell layout between its running form, AppLayoutState, and its stored form,
 * AppLayoutSettings, which keeps the two enumerations as names. fromJson reads the stored object
 * key by key, and toJson writes it back. fromState takes the fifteen lasting values of a running
 * state. restoreLayoutState merges a loaded document into a current state and clamps five numbers
 * to layout_limits. The name functions map both ways and turn unknown text into tavix or explorer.
 */
#include "core/layout/app_layout_state.h"

#include <algorithm>

namespace tavix::core {

QString activityIdName(ActivityId id)
{
    switch (id) {
    case ActivityId::scripture:
        return QStringLiteral("scripture");
    case ActivityId::media:
        return QStringLiteral("media");
    case ActivityId::tavix:
        return QStringLiteral("tavix");
    case ActivityId::settings:
        return QStringLiteral("settings");
    case ActivityId::account:
        return QStringLiteral("account");
    case ActivityId::audio:
        return QStringLiteral("audio");
    }
    // Reached only when id holds a value that no case matches, such as an integer cast to
    // ActivityId; it gives the same name as the default activity.
    return QStringLiteral("tavix");
}

ActivityId activityIdFromName(const QString &name)
{
    const QString n = name.trimmed();
    // tavix is left out of the list because it is also the fallback: "tavix" and any unmatched
    // name reach the final return. Matching is exact and case-sensitive after trimming, so " media
    // " gives media but "Media" gives tavix.
    for (ActivityId id :
         {ActivityId::scripture, ActivityId::media, ActivityId::settings, ActivityId::account, ActivityId::audio})
        if (n == activityIdName(id))
            return id;
    return ActivityId::tavix;
}

QString panelTabName(PanelTab tab)
{
    return tab == PanelTab::bin ? QStringLiteral("bin") : QStringLiteral("explorer");
}

PanelTab panelTabFromName(const QString &name)
{
    // For example, "  bin " gives bin, while "Bin" or "" gives explorer.
    return name.trimmed() == u"bin" ? PanelTab::bin : PanelTab::explorer;
}

AppLayoutSettings AppLayoutSettings::fromJson(const OJson &json)
{
    AppLayoutSettings s;
    // An array, null or number gives a full set of defaults instead of failing.
    if (!json.is_object())
        return s;
    // Each number or boolean keeps the struct default when the helper yields no value, so one bad
    // key does not affect the others.
    s.sideBarWidth = jsonNumber(json, "sideBarWidth").value_or(s.sideBarWidth);
    s.panelHeight = jsonNumber(json, "panelHeight").value_or(s.panelHeight);
    s.rightBarWidth = jsonNumber(json, "rightBarWidth").value_or(s.rightBarWidth);
    s.mediaBinHeight = jsonNumber(json, "mediaBinHeight").value_or(s.mediaBinHeight);
    s.isSideBarVisible = jsonBool(json, "isSideBarVisible").value_or(s.isSideBarVisible);
    s.isPanelVisible = jsonBool(json, "isPanelVisible").value_or(s.isPanelVisible);
    s.isRightBarVisible = jsonBool(json, "isRightBarVisible").value_or(s.isRightBarVisible);
    s.isMediaBinVisible = jsonBool(json, "isMediaBinVisible").value_or(s.isMediaBinVisible);
    s.isAudioSectionOpen = jsonBool(json, "isAudioSectionOpen").value_or(s.isAudioSectionOpen);
    // Blank or whitespace-only text keeps the default name. Other text is kept untrimmed and
    // unchecked; it is only mapped to an enumeration on restore, where unknown names fall back.
    if (const auto text = jsonString(json, "panelTab"); text && !text->trimmed().isEmpty())
        s.panelTab = *text;
    if (const auto text = jsonString(json, "selectedActivity"); text && !text->trimmed().isEmpty())
        s.selectedActivity = *text;
    s.zoomLevel = jsonNumber(json, "zoomLevel").value_or(s.zoomLevel);
    s.thumbnailZoom = jsonNumber(json, "thumbnailZoom").value_or(s.thumbnailZoom);
    s.editorInspectorWidth = jsonNumber(json, "editorInspectorWidth").value_or(s.editorInspectorWidth);
    s.editorInspectorHeight = jsonNumber(json, "editorInspectorHeight").value_or(s.editorInspectorHeight);
    return s;
}

OJson AppLayoutSettings::toJson() const
{
    OJson j = OJson::object();
    j["sideBarWidth"] = sideBarWidth;
    j["panelHeight"] = panelHeight;
    j["rightBarWidth"] = rightBarWidth;
    j["mediaBinHeight"] = mediaBinHeight;
    j["isSideBarVisible"] = isSideBarVisible;
    j["isPanelVisible"] = isPanelVisible;
    j["isRightBarVisible"] = isRightBarVisible;
    j["isMediaBinVisible"] = isMediaBinVisible;
    j["isAudioSectionOpen"] = isAudioSectionOpen;
    // The enumerations are written as their name strings, converted to UTF-8 for the JSON value.
    j["panelTab"] = panelTab.toStdString();
    j["selectedActivity"] = selectedActivity.toStdString();
    j["zoomLevel"] = zoomLevel;
    j["thumbnailZoom"] = thumbnailZoom;
    j["editorInspectorWidth"] = editorInspectorWidth;
    j["editorInspectorHeight"] = editorInspectorHeight;
    return j;
}

AppLayoutSettings AppLayoutSettings::fromState(const AppLayoutState &st)
{
    AppLayoutSettings s;
    s.sideBarWidth = st.sideBarWidth;
    s.panelHeight = st.panelHeight;
    s.rightBarWidth = st.rightBarWidth;
    s.mediaBinHeight = st.mediaBinHeight;
    s.isSideBarVisible = st.isSideBarVisible;
    s.isPanelVisible = st.isPanelVisible;
    s.isRightBarVisible = st.isRightBarVisible;
    s.isMediaBinVisible = st.isMediaBinVisible;
    s.isAudioSectionOpen = st.isAudioSectionOpen;
    // The enumerations become names here. Window state, the overlay and both queries are not
    // copied.
    s.panelTab = panelTabName(st.panelTab);
    s.selectedActivity = activityIdName(st.selectedActivity);
    s.zoomLevel = st.zoomLevel;
    s.thumbnailZoom = st.thumbnailZoom;
    s.editorInspectorWidth = st.editorInspectorWidth;
    s.editorInspectorHeight = st.editorInspectorHeight;
    return s;
}

AppLayoutState restoreLayoutState(const AppLayoutState &current, const AppLayoutSettings &s,
                                  bool restoreWorkspaceLayout, bool reopenLastActivity)
{
    using namespace layout_limits;
    // Starts from current, so running-only fields and whatever a switched-off flag excludes keep
    // their present values.
    AppLayoutState st = current;
    if (restoreWorkspaceLayout) {
        st.sideBarWidth = s.sideBarWidth;
        st.panelHeight = s.panelHeight;
        st.rightBarWidth = s.rightBarWidth;
        // Only mediaBinHeight, the two zooms and the inspector sizes are clamped; for example, a
        // stored 50 becomes 96 and a zoomLevel of 2.0 becomes 1.4. The side bar width, panel
        // height and right bar width are taken as stored.
        st.mediaBinHeight = std::clamp(s.mediaBinHeight, kMediaBinMin, kMediaBinMax);
        st.isSideBarVisible = s.isSideBarVisible;
        st.isPanelVisible = s.isPanelVisible;
        st.isRightBarVisible = s.isRightBarVisible;
        st.isMediaBinVisible = s.isMediaBinVisible;
        st.isAudioSectionOpen = s.isAudioSectionOpen;
        st.panelTab = panelTabFromName(s.panelTab);
        st.zoomLevel = std::clamp(s.zoomLevel, kZoomMin, kZoomMax);
        st.thumbnailZoom = std::clamp(s.thumbnailZoom, kThumbnailZoomMin, kThumbnailZoomMax);
        st.editorInspectorWidth = std::clamp(s.editorInspectorWidth, kInspectorWidthMin, kInspectorWidthMax);
        st.editorInspectorHeight = std::clamp(s.editorInspectorHeight, kInspectorHeightMin, kInspectorHeightMax);
    }
    // This does not depend on restoreWorkspaceLayout: with the layout flag off and this flag on,
    // only the activity changes.
    if (reopenLastActivity)
        st.selectedActivity = activityIdFromName(s.selectedActivity);
    return st;
}

} // namespace tavix::core
