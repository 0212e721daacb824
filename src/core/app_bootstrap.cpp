/*
 * Prepares the per-user data folder at startup. It resolves the install paths, looks for the
 * packaged seed bundle, creates missing required folders, and takes the folder lock before
 * deciding anything. With no database it copies the seed database and media, then writes the
 * bootstrap marker recording what landed. With an existing database it only rewrites the marker
 * when folders had to be recreated or the marker was missing. Seed paths from the manifest go
 * through confinedPath, checkSeedSource and canonical-path checks, so copies come only from
 * regular files inside the bundle and land only inside the media folder.
 */
#include "core/app_bootstrap.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace tavix::core {

namespace {

QString flag(bool b)
{
    // Spells a bool as "true" or "false" for the decision log line.
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

void copyFile(const QString &source, const QString &target)
{
    // copy_options::none makes copy_file fail when the target already exists instead of
    // overwriting it. The error-code form lets the failure be rethrown as a FileSystemError with a
    // readable sentence.
    std::error_code ec;
    std::filesystem::copy_file(source.toStdString(), target.toStdString(), std::filesystem::copy_options::none, ec);
    if (ec)
        throw FileSystemError(folderFailureSentence(ec, target), target, QString::fromStdString(ec.message()));
}

bool within(const QString &path, const QString &folder)
{
    // The appended slash makes this a folder-boundary test: "/a/media2/x" is not within
    // "/a/media", and "/a/media" is not within itself.
    return !path.isEmpty() && !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// Anything at the path, a dangling link included.
bool occupied(const QString &path)
{
    // symlink_status does not follow links, so a link whose target is gone still occupies the
    // path.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path.toStdString(), ec));
}

// The four verdicts of checkSeedSource. Only usable lets a copy go ahead.
enum class SeedSource { usable, outside, missing, notRegular };

// A seed file must be a regular file of the bundle itself: not a link, not a
// device or pipe, and not reached through a linked folder leading out.
SeedSource checkSeedSource(const QString &bundle, const QString &relative, QString &source)
{
    // The lexical check comes first: an absolute path or one climbing out with ".." is refused
    // before the disk is consulted.
    source = confinedPath(bundle, relative);
    if (source.isEmpty())
        return SeedSource::outside;
    std::error_code ec;
    // Not following links here is what refuses a seed that is itself a symlink, since its status
    // is a link, not a regular file.
    const auto status = std::filesystem::symlink_status(source.toStdString(), ec);
    if (ec || !std::filesystem::exists(status))
        return SeedSource::missing;
    if (!std::filesystem::is_regular_file(status))
        return SeedSource::notRegular;
    // Canonical paths resolve every linked folder on the way. A regular file reached through a
    // folder link inside the bundle that points elsewhere resolves outside the bundle and fails
    // here.
    if (!within(QFileInfo(source).canonicalFilePath(), QFileInfo(bundle).canonicalFilePath()))
        return SeedSource::outside;
    return SeedSource::usable;
}

} // namespace

QString confinedPath(const QString &base, const QString &relative)
{
    // An empty or absolute relative path yields an empty string, which callers read as outside.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return {};
    const QString cleanBase = QDir::cleanPath(QDir(base).absolutePath());
    // cleanPath collapses "..", so "a/../../x" lands beside the base and fails the prefix test. A
    // path resolving to the base itself, such as "a/..", also fails because it lacks the trailing
    // slash.
    const QString joined = QDir::cleanPath(cleanBase + QLatin1Char('/') + relative);
    if (!joined.startsWith(cleanBase + QLatin1Char('/')))
        return {};
    return joined;
}

// ---- DataFolderLock ---------------------------------------------------------------

QString alreadyRunningMessage()
{
    return QStringLiteral("Tavix is already running. Only one copy can use this library at a time.");
}

std::shared_ptr<DataFolderLock> DataFolderLock::acquire(const QString &root)
{
    const QString path = QDir(root).filePath(QString::fromLatin1(kFileName));
    // The constructor only builds the QLockFile. Nothing is locked until tryLock below succeeds,
    // and the shared pointer lets the bootstrap result carry the lock to its caller.
    auto lock = std::shared_ptr<DataFolderLock>(new DataFolderLock(path));
    // A running copy holds its lock for as long as it runs, however long
    // that is; only the lock of a process that is gone counts as stale.
    lock->m_file->setStaleLockTime(0);
    // A timeout of 0 returns at once instead of waiting. A lock held by another live process then
    // reports LockFailedError.
    if (lock->m_file->tryLock(0))
        return lock;
    switch (lock->m_file->error()) {
    case QLockFile::LockFailedError:
        throw AlreadyRunningError(alreadyRunningMessage());
    case QLockFile::PermissionError:
        // The lock file can't be created in the root, reported as a permission failure on the
        // folder.
        throw FileSystemError(folderFailureSentence(std::make_error_code(std::errc::permission_denied), root), path,
                              QStringLiteral("The lock file can't be created."));
    default:
        throw FileSystemError(
            QStringLiteral("The library folder %1 can't be locked for this copy of Tavix.").arg(QDir::cleanPath(root)),
            path, QStringLiteral("QLockFile failed"));
    }
}

DataFolderLock::DataFolderLock(const QString &path) : m_file(std::make_unique<QLockFile>(path)) {}

DataFolderLock::~DataFolderLock() = default;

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
    // Using the bundle needs both a path and a parsed manifest. Without them the default manifest
    // is still what the marker records.
    if (found.bundlePath && found.manifest) {
        m_log(QStringLiteral("Packaged seed bundle found at ") + *found.bundlePath);
    } else {
        m_log(QStringLiteral("No packaged seed bundle found, continuing without seeded assets."));
        if (found.error)
            m_log(QStringLiteral("Packaged seed manifest could not be parsed: ") + *found.error);
    }

    int created = 0;
    // Folders are created before locking because the lock file lives inside the root, which may
    // not exist on first start.
    for (const QString &dir : paths.requiredDirectoryPaths()) {
        if (!QFileInfo::exists(dir)) {
            makeFolder(dir);
            // This count later marks an existing install as damaged and due for a repaired marker.
            ++created;
        }
    }
    // Before anything is decided or copied: a second copy stops here.
    const std::shared_ptr<DataFolderLock> lock = DataFolderLock::acquire(paths.root);

    const bool dbExists = QFileInfo::exists(paths.databasePath);
    const bool markerExists = QFileInfo::exists(paths.markerPath);
    m_log(QStringLiteral("Bootstrap decision: dbExists=") + flag(dbExists) + QStringLiteral(" markerExists=") +
          flag(markerExists) + QStringLiteral(" createdDirs=") + QString::number(created));

    // No database means a fresh install. Each seed copy is attempted independently, and the marker
    // lists only what was actually installed.
    if (!dbExists) {
        const bool dbSeeded = installSeedDatabase(paths, found);
        const QStringList mediaIds = installSeedMedia(paths, found);
        writeMarker(paths, manifest, dbSeeded, mediaIds);
        m_log(QStringLiteral("Fresh install bootstrap complete: dbSeed=") + flag(dbSeeded) +
              QStringLiteral(" mediaInstalled=") + QString::number(mediaIds.size()));
        return {paths, false, lock};
    }
    // A recreated folder or a missing marker means the install was incomplete. The marker is
    // rewritten with no seeds recorded, since nothing is copied on this path.
    if (created > 0 || !markerExists) {
        writeMarker(paths, manifest, false, {});
        m_log(QStringLiteral("Existing install repaired: markerWritten=true"));
        return {paths, true, lock};
    }
    m_log(QStringLiteral("Existing install detected, bootstrap skipped."));
    return {paths, true, lock};
}

bool AppBootstrapService::installSeedDatabase(const AppInstallPaths &paths,
                                              const PackagedSeedBundleDiscoveryResult &found) const
{
    // A missing bundle, manifest or database entry just means no database seed, not an error.
    if (!found.bundlePath || !found.manifest || !found.manifest->databaseAssetPath)
        return false;
    const QString relative = found.manifest->databaseAssetPath->trimmed();
    if (relative.isEmpty())
        return false;
    QString source;
    switch (checkSeedSource(*found.bundlePath, relative, source)) {
    case SeedSource::outside:
        m_log(QStringLiteral("Packaged seed database refused: ") + relative +
              QStringLiteral(" lies outside the seed bundle."));
        return false;
    case SeedSource::missing:
        m_log(QStringLiteral("Packaged seed database missing: ") + source);
        return false;
    case SeedSource::notRegular:
        m_log(QStringLiteral("Packaged seed database refused: ") + relative +
              QStringLiteral(" is not a regular file."));
        return false;
    case SeedSource::usable:
        break;
    }
    // An existing library file is never replaced. This returns false rather than letting copyFile
    // throw on it.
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
    // Each asset is judged on its own: a refused or missing one is logged and skipped, while a
    // failing copy throws and ends the whole bootstrap.
    for (const SeedMediaAsset &asset : found.manifest->mediaAssets) {
        const QString relative = asset.assetPath.trimmed();
        if (relative.isEmpty())
            continue;
        QString source;
        switch (checkSeedSource(*found.bundlePath, relative, source)) {
        case SeedSource::outside:
            m_log(QStringLiteral("Packaged seed media refused: ") + relative +
                  QStringLiteral(" lies outside the seed bundle."));
            continue;
        case SeedSource::missing:
            m_log(QStringLiteral("Packaged seed media missing: ") + source);
            continue;
        case SeedSource::notRegular:
            m_log(QStringLiteral("Packaged seed media refused: ") + relative +
                  QStringLiteral(" is not a regular file."));
            continue;
        case SeedSource::usable:
            break;
        }
        // Only into the media folders: never the library file, the marker
        // or anything else of the data folder.
        const QString target = confinedPath(paths.root, asset.relativeInstallPath.trimmed());
        if (!within(target, QDir::cleanPath(paths.mediaPath))) {
            m_log(QStringLiteral("Packaged seed media refused: ") + asset.relativeInstallPath +
                  QStringLiteral(" lies outside the media folder."));
            continue;
        }
        // Whatever already sits at the target is left untouched, and the asset is not recorded as
        // installed.
        if (occupied(target))
            continue;
        const QString folder = QFileInfo(target).absolutePath();
        makeFolder(folder);
        // Appending "/." makes canonicalFilePath resolve the folder itself through any links, and
        // the trailing slash lets the media folder itself pass as a parent. For example,
        // "/r/media" becomes "/r/media/", which is within "/r/media".
        if (!within(QFileInfo(folder + QStringLiteral("/.")).canonicalFilePath() + QLatin1Char('/'),
                    QFileInfo(paths.mediaPath).canonicalFilePath())) {
            m_log(QStringLiteral("Packaged seed media refused: ") + asset.relativeInstallPath +
                  QStringLiteral(" leads out of the media folder through a link."));
            continue;
        }
        copyFile(source, target);
        // The marker records the asset's id, not its path.
        installed.append(asset.id);
    }
    return installed;
}

void AppBootstrapService::writeMarker(const AppInstallPaths &paths, const SeedBundleManifest &manifest,
                                      bool databaseSeeded, const QStringList &mediaIds) const
{
    makeFolder(paths.bootstrapPath);
    SeedInstallStatus status;
    // The time comes from the injected clock, which defaults to the system clock when none is
    // given.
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
    // errno is read right after the failing call; a failure that left none
    // counts as a disk error.
    const auto failed = [](const QString &path, const QString &why) {
        // EIO stands in when the failing call left errno at 0, so the error code is never "no
        // error".
        const int err = errno ? errno : EIO;
        return FileSystemError(folderFailureSentence(std::error_code(err, std::generic_category()), path), path, why);
    };
    QFile tmp(tmpPath);
    // Cleared so a value left by an earlier call is not blamed on this open.
    errno = 0;
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw failed(tmpPath, tmp.errorString());
    const QByteArray bytes = prettyJson(marker);
    // A short write counts as failure. fsync puts the new bytes on disk before the rename makes
    // them the marker.
    if (tmp.write(bytes) != bytes.size() || !tmp.flush() || ::fsync(tmp.handle()) != 0) {
        // The error is built before close and remove, so it carries the errno and message of the
        // failing step.
        const FileSystemError error = failed(tmpPath, tmp.errorString());
        tmp.close();
        QFile::remove(tmpPath);
        throw error;
    }
    tmp.close();
    std::error_code ec;
    // On the same filesystem rename replaces the old marker in one step, which is what keeps the
    // whole-file guarantee.
    std::filesystem::rename(tmpPath.toStdString(), paths.markerPath.toStdString(), ec);
    if (ec)
        throw FileSystemError(folderFailureSentence(ec, paths.markerPath), paths.markerPath,
                              QString::fromStdString(ec.message()));
}

} // namespace tavix::core
