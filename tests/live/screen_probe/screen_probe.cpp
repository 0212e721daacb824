// Prints what QtScreenSource lists on the platform it is started with, as one
// JSON object: {"displays": [{"id","name","x","y","width","height","scale"}],
// "primary": id or null}. The screen source test starts it with a configured
// offscreen platform, which must be chosen before the application exists.
#include "core/json.h"
#include "live/qt_screen_source.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    tavix::live::QtScreenSource source;
    OJson out = OJson::object();
    OJson list = OJson::array();
    source.listDisplays([&](bool, const QList<tavix::live::ScreenDescriptor> &displays) {
        for (const auto &d : displays) {
            list.push_back(OJson{{"id", d.id},
                                 {"name", d.name.value_or(QString())},
                                 {"x", d.visiblePosition ? d.visiblePosition->x() : 0.0},
                                 {"y", d.visiblePosition ? d.visiblePosition->y() : 0.0},
                                 {"width", d.size.width()},
                                 {"height", d.size.height()},
                                 {"scale", d.scaleFactor.value_or(0.0)}});
        }
    });
    out["displays"] = list;
    source.primaryDisplay(
        [&](bool, const std::optional<QString> &id) { out["primary"] = id ? OJson(*id) : OJson(nullptr); });
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
