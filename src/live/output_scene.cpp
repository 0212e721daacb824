/*
 * Converts the scene kind and the runtime message variant to their text names, and reads a variant
 * back from text. Reading is lenient, so any unknown text becomes info, while writing gives only
 * the fixed names.
 */
#include "live/output_scene.h"

namespace tavix::live {

QString managedOutputSceneKindName(ManagedOutputSceneKind kind)
{
    return kind == ManagedOutputSceneKind::stageConfidence ? QStringLiteral("stageConfidence")
                                                           : QStringLiteral("presentation");
}

QString runtimeMessageVariantName(RuntimeMessageVariant variant)
{
    switch (variant) {
    case RuntimeMessageVariant::info:
        return QStringLiteral("info");
    case RuntimeMessageVariant::warning:
        return QStringLiteral("warning");
    case RuntimeMessageVariant::accent:
        return QStringLiteral("accent");
    }
    // Reached only for a value outside the three enumerators; info is the fallback, the same one
    // the reader uses.
    return QStringLiteral("info");
}

RuntimeMessageVariant runtimeMessageVariantFromName(const QString &name)
{
    if (name == QLatin1String("warning"))
        return RuntimeMessageVariant::warning;
    if (name == QLatin1String("accent"))
        return RuntimeMessageVariant::accent;
    return RuntimeMessageVariant::info;
}

} // namespace tavix::live
