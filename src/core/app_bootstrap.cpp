#include "core/app_bootstrap.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace tavix::core {

namespace {

QString flag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

void makeDir(const QString &path)
{
    if (!QDir().mkpath(path))
        throw FileSystemError(QStringLiteral("Could not create the folder %1.").arg(path), path,
                              QStringLiteral("Permission denied or no space left"));
}

void copyFile(const QString &source, const QString &target)
{
    std::error_code ec;
    std::filesystem::copy_file(source.toStdString(), target.toStdString(), std::filesystem::copy_options::none, ec);
    if (ec)
        throw FileSystemError(QStringLiteral("Could not copy %1 to %2.").arg(source, target), target,
                              QString::fromStdString(ec.message()));
}

} // namespace

QString confinedPath(const QString &base, const QString &relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return {};
    const QString cleanBase = QDir::cleanPath(QDir(base).absolutePath());
    const QString joined = QDir::cleanPath(cleanBase + QLatin1Char('/') + relative);
    if (!joined.startsWith(cleanBase + QLatin1Char('/')))
        return {};
    return joined;
}

AppBootstrapService::AppBootstrapService(std::shared_ptr<const AppInstallPathsResolver> resolver,
                                         std::shared_ptr<const PackagedSeedBundleLocator> locator, Logger logger,
                                         const Clock *clock)
    : m_resolver(std::move(resolver)), m_locator(std::move(locator)), m_log(std::move(logger)),
      m_clock(clock ? clock : &SystemClock::instance())
{}

AppBootstrapResult AppBootstrapService::bootstrap() const
{
    const AppInstallPaths paths = m_resolver->resolve();
    m_log(QStringLiteral("Resolved app-support root: ") + paths.root);

    const auto found = m_locator->locate();
    const SeedBundleManifest manifest = found.manifest.value_or(SeedBundleManifest::defaults());
    m_log(QStringLiteral("Packaged seed search: ") + found.searchedRootPaths.join(QStringLiteral(", ")));
    if (found.bundlePath && found.manifest) {
        m_log(QStringLiteral("Packaged seed bundle found at ") + *found.bundlePath);
    } else {
        m_log(QStringLiteral("No packaged seed bundle found, continuing without seeded assets."));
        if (found.error)
            m_log(QStringLiteral("Packaged seed manifest could not be parsed: ") + *found.error);
    }

    int created = 0;
    for (const QString &dir : paths.requiredDirectoryPaths()) {
        if (!QFileInfo::exists(dir)) {
            makeDir(dir);
            ++created;
        }
    }

    const bool dbExists = QFileInfo::exists(paths.databasePath);
    const bool markerExists = QFileInfo::exists(paths.markerPath);
    m_log(QStringLiteral("Bootstrap decision: dbExists=") + flag(dbExists) + QStringLiteral(" markerExists=") +
          flag(markerExists) + QStringLiteral(" createdDirs=") + QString::number(created));

    if (!dbExists) {
        const bool dbSeeded = installSeedDatabase(paths, found);
        const QStringList mediaIds = installSeedMedia(paths, found);
        writeMarker(paths, manifest, dbSeeded, mediaIds);
        m_log(QStringLiteral("Fresh install bootstrap complete: dbSeed=") + flag(dbSeeded) +
              QStringLiteral(" mediaInstalled=") + QString::number(mediaIds.size()));
        return {paths, false};
    }
    if (created > 0 || !markerExists) {
        writeMarker(paths, manifest, false, {});
        m_log(QStringLiteral("Existing install repaired: markerWritten=true"));
        return {paths, true};
    }
    m_log(QStringLiteral("Existing install detected, bootstrap skipped."));
    return {paths, true};
}

bool AppBootstrapService::installSeedDatabase(const AppInstallPaths &paths,
                                              const PackagedSeedBundleDiscoveryResult &found) const
{
    if (!found.bundlePath || !found.manifest || !found.manifest->databaseAssetPath)
        return false;
    const QString relative = found.manifest->databaseAssetPath->trimmed();
    if (relative.isEmpty())
        return false;
    const QString source = confinedPath(*found.bundlePath, relative);
    if (source.isEmpty()) {
        m_log(QStringLiteral("Packaged seed database refused: ") + relative +
              QStringLiteral(" lies outside the seed bundle."));
        return false;
    }
    if (!QFileInfo::exists(source)) {
        m_log(QStringLiteral("Packaged seed database missing: ") + source);
        return false;
    }
    if (QFileInfo::exists(paths.databasePath))
        return false;
    copyFile(source, paths.databasePath);
    return true;
}

QStringList AppBootstrapService::installSeedMedia(const AppInstallPaths &paths,
                                                  const PackagedSeedBundleDiscoveryResult &found) const
{
    QStringList installed;
    if (!found.bundlePath || !found.manifest)
        return installed;
    for (const SeedMediaAsset &asset : found.manifest->mediaAssets) {
        const QString relative = asset.assetPath.trimmed();
        if (relative.isEmpty())
            continue;
        const QString source = confinedPath(*found.bundlePath, relative);
        if (source.isEmpty()) {
            m_log(QStringLiteral("Packaged seed media refused: ") + relative +
                  QStringLiteral(" lies outside the seed bundle."));
            continue;
        }
        if (!QFileInfo::exists(source)) {
            m_log(QStringLiteral("Packaged seed media missing: ") + source);
            continue;
        }
        const QString target = confinedPath(paths.root, asset.relativeInstallPath);
        if (target.isEmpty()) {
            m_log(QStringLiteral("Packaged seed media refused: ") + asset.relativeInstallPath +
                  QStringLiteral(" lies outside the data folder."));
            continue;
        }
        if (QFileInfo::exists(target))
            continue;
        makeDir(QFileInfo(target).absolutePath());
        copyFile(source, target);
        installed.append(asset.id);
    }
    return installed;
}

void AppBootstrapService::writeMarker(const AppInstallPaths &paths, const SeedBundleManifest &manifest,
                                      bool databaseSeeded, const QStringList &mediaIds) const
{
    makeDir(paths.bootstrapPath);
    SeedInstallStatus status;
    status.installedAt = m_clock->nowMs();
    status.seedVersion = manifest.seedVersion;
    status.appSchemaVersion = manifest.appSchemaVersion;
    status.databaseSeedInstalled = databaseSeeded;
    status.installedMediaAssetIds = mediaIds;
    status.bundledBibleAssetPath = manifest.bundledBibleAssetPath;

    OJson marker = OJson::object();
    marker["manifest"] = manifest.toJson();
    marker["installStatus"] = status.toJson();

    // Whole-file replace: a crash leaves the old marker or the new one, never half.
    const QString tmpPath = paths.markerPath + QStringLiteral(".tmp");
    QFile tmp(tmpPath);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileSystemError(QStringLiteral("Could not write %1.").arg(tmpPath), tmpPath, tmp.errorString());
    const QByteArray bytes = prettyJson(marker);
    if (tmp.write(bytes) != bytes.size() || !tmp.flush() || ::fsync(tmp.handle()) != 0) {
        const QString why = tmp.errorString();
        tmp.close();
        QFile::remove(tmpPath);
        throw FileSystemError(QStringLiteral("Could not write %1.").arg(tmpPath), tmpPath, why);
    }
    tmp.close();
    std::error_code ec;
    std::filesystem::rename(tmpPath.toStdString(), paths.markerPath.toStdString(), ec);
    if (ec)
        throw FileSystemError(QStringLiteral("Could not write %1.").arg(paths.markerPath), paths.markerPath,
                              QString::fromStdString(ec.message()));
}

} // namespace tavix::core
