#include "core/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace tavix::core {

QString AppDataDir::defaultOverride()
{
#ifdef TAVIX_DEV_DATA_DIR
    return QStringLiteral(TAVIX_DEV_DATA_DIR);
#else
    return {};
#endif
}

QString AppDataDir::supportDirectoryPath(const QString &overridePath)
{
#ifndef TAVIX_RELEASE_BUILD
    const QString trimmed = overridePath.trimmed();
    if (!trimmed.isEmpty()) {
        QDir().mkpath(trimmed);
        return QDir(trimmed).absolutePath();
    }
#else
    Q_UNUSED(overridePath);
#endif
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

AppInstallPaths AppInstallPaths::forRoot(const QString &root)
{
    const QDir r(root);
    AppInstallPaths p;
    p.root = root;
    p.databasePath = r.filePath(QStringLiteral("tavix.db"));
    p.mediaPath = r.filePath(QStringLiteral("media"));
    p.imagesPath = r.filePath(QStringLiteral("media/images"));
    p.videosPath = r.filePath(QStringLiteral("media/videos"));
    p.bootstrapPath = r.filePath(QStringLiteral(".bootstrap"));
    p.markerPath = r.filePath(QStringLiteral(".bootstrap/seed_install.json"));
    return p;
}

QStringList AppInstallPaths::requiredDirectoryPaths() const
{
    return {root, mediaPath, imagesPath, videosPath, bootstrapPath};
}

AppInstallPaths AppInstallPathsResolver::resolve() const
{
    return AppInstallPaths::forRoot(AppDataDir::supportDirectoryPath());
}

} // namespace tavix::core
