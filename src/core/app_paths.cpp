/*
 * Builds the data folder's path layout and turns folder-creation failures into operator sentences.
 * AppInstallPathsResolver::resolve asks AppDataDir for the root and hands it to
 * AppInstallPaths::forRoot, which only joins strings. makeFolder is what touches the disk: it
 * creates one path and, on failure, throws with folderFailureSentence, which may walk up the path
 * with fileInTheWay to name a file blocking it.
 */
#include "core/app_paths.h"

#include "core/errors.h"

#include <QDir>
#include <QStandardPaths>
#include <filesystem>

namespace tavix::core {

QString AppDataDir::defaultOverride()
{
#ifdef TAVIX_DEV_DATA_DIR
    return QStringLiteral(TAVIX_DEV_DATA_DIR);
#else
    return {};
#endif
}

// Without TAVIX_RELEASE_BUILD, a non-blank trimmed override is created and returned as an absolute
// path. A blank override falls through to the platform folder, as does every call in release
// builds.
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

// Pure string joining: nothing is created or checked, so the paths are valid even before the
// folders exist.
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
    // Root comes first, then media before its images and videos sub-folders.
    return {root, mediaPath, imagesPath, videosPath, bootstrapPath};
}

namespace {

// "~/..." for paths in the home folder: shorter on the launch card.
QString shownPath(const QString &path)
{
    const QString home = QDir::homePath();
    const QString clean = QDir::cleanPath(path);
    // The size check skips a home of "/", which would match every path. The trailing '/' keeps
    // "/home/u2" from matching a home of "/home/u". Example: home "/home/u" and path
    // "/home/u/.local/share/Tavix" give "~/.local/share/Tavix".
    if (home.size() > 1 && (clean == home || clean.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + clean.mid(home.size());
    return clean;
}

// The nearest ancestor of `path` (or the path itself) that exists but is not
// a folder, or empty.
QString fileInTheWay(const QString &path)
{
    std::filesystem::path p = std::filesystem::path(QDir::cleanPath(path).toStdString());
    for (; !p.empty(); p = p.parent_path()) {
        std::error_code ec;
        const auto status = std::filesystem::status(p, ec);
        // A status error (a missing or unreadable entry) does not stop the walk; it moves on to
        // the parent.
        if (!ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status))
            return QString::fromStdString(p.string());
        // The parent of the root is the root itself, so without this check the loop would never
        // end.
        if (p == p.root_path())
            break;
    }
    return {};
}

} // namespace

QString folderFailureSentence(const std::error_code &error, const QString &path)
{
    const QString shown = shownPath(path);
    // The codes are compared with the POSIX errno values that std::filesystem reports on this
    // platform.
    switch (error.value()) {
    case EACCES:
    case EPERM:
        return QStringLiteral("The library folder can't be written. Check the permissions of %1.").arg(shown);
    case EROFS:
        return QStringLiteral("The library folder is on a read-only disk (%1).").arg(shown);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("The disk is full. Free some space and start Tavix again.");
    case ENOTDIR:
    case EEXIST:
        if (const QString file = fileInTheWay(path); !file.isEmpty())
            return QStringLiteral("The library folder can't be created: %1 is a file, not a folder.")
                .arg(shownPath(file));
        // ENOTDIR or EEXIST with no file found on the path falls through to the generic sentence
        // below.
        break;
    default:
        break;
    }
    const QString reason = QString::fromStdString(error.message());
    return reason.isEmpty() ? QStringLiteral("The library folder %1 can't be created.").arg(shown)
                            : QStringLiteral("The library folder %1 can't be created: %2.").arg(shown, reason);
}

void makeFolder(const QString &path)
{
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, and a folder that
    // already exists is not an error.
    std::filesystem::create_directories(path.toStdString(), ec);
    if (ec)
        throw FileSystemError(folderFailureSentence(ec, path), path, QString::fromStdString(ec.message()));
}

AppInstallPaths AppInstallPathsResolver::resolve() const
{
    // Uses the default override, so development builds honour TAVIX_DEV_DATA_DIR here.
    return AppInstallPaths::forRoot(AppDataDir::supportDirectoryPath());
}

} // namespace tavix::core
