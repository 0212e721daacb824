/*
 * Turns the stage camera id into the stored JSON-string text and back, and sets or removes that id
 * in a stage display settings map and in its nested layouts.
 */
#include "core/settings/stage_camera.h"

namespace tavix::core::stage_camera {

std::optional<QString> decodeDeviceId(const std::optional<QString> &storedText)
{
    if (!storedText)
        return std::nullopt;
    // Only quoted JSON text yields an id, which is the form encodeDeviceId writes. A bare unquoted
    // name fails here and reads as no camera.
    const auto json = parseJson(storedText->toUtf8());
    if (!json || !json->is_string())
        return std::nullopt;
    const QString id = QString::fromStdString(json->get<std::string>());
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

QString encodeDeviceId(const QString &deviceId)
{
    return QString::fromStdString(OJson(deviceId).dump());
}

OJson withDevice(const OJson &settings, const std::optional<QString> &deviceId)
{
    OJson copy = settings;
    if (deviceId)
        copy["videoDeviceId"] = *deviceId;
    else
        copy.erase("videoDeviceId");
    // The array is rebuilt element by element. Objects recurse, so their own "otherLayouts" are
    // updated as well, and non-object elements are copied unchanged.
    const auto others = copy.find("otherLayouts");
    if (others != copy.end() && others->is_array()) {
        OJson layouts = OJson::array();
        for (const OJson &layout : *others)
            layouts.push_back(layout.is_object() ? withDevice(layout, deviceId) : layout);
        *others = layouts;
    }
    return copy;
}

} // namespace tavix::core::stage_camera
