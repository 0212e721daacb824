/*
 * Copies imported files into per-type folders under the support folder's media directory and
 * removes them again. Every folder accessor goes through ensureDirectory, so asking for a path
 * also creates it. copyIntoManagedStorage derives a sanitised name, then, under one process-wide
 * mutex, probes for a free name and copies. deleteManagedAsset removes only entries that
 * isInsideMediaRoot places under the canonical media root.
 */
#include "core/media/media_storage.h"

#include "core/app_paths.h"
#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <mutex>

namespace tavix::core {

namespace {

// A function-local static, built on first use in a thread-safe way and shared by every
// MediaStorageService of the process, so copies made through separate instances are serialised
// too.
std::mutex &copyMutex()
{
    static std::mutex m;
    return m;
}

QString ensureDirectory(const QString &path)
{
    // mkpath also succeeds when the folder already exists; the path is returned in absolute form
    // either way.
    if (!QDir().mkpath(path))
        throw FileSystemError(QStringLiteral("Could not create the folder."), path);
    return QDir(path).absolutePath();
}

} // namespace

QString sanitizeMediaStem(const QString &value)
{
    static const QRegularExpression forbidden(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    static const QRegularExpression edges(QStringLiteral("^_+|_+$"));
    QString s = value.trimmed();
    if (s.isEmpty())
        return QStringLiteral("media");
    s.replace(forbidden, QStringLiteral("_"));
    s.replace(underscores, QStringLiteral("_"));
    s.remove(edges);
    return s.isEmpty() ? QStringLiteral("media") : s;
}

QString managedFolderName(MediaItemType type)
{
    // Any value no case returns for, image included, leaves the switch and gets "images".
    switch (type) {
    case MediaItemType::video:
        return QStringLiteral("videos");
    case MediaItemType::audio:
        return QStringLiteral("audio");
    case MediaItemType::image:
        break;
    }
    return QStringLiteral("images");
}

MediaStorageService::MediaStorageService(QString supportDirectory) : m_supportDirectory(std::move(supportDirectory)) {}

QString MediaStorageService::supportDirectory() const
{
    return m_supportDirectory.isEmpty() ? AppDataDir::supportDirectoryPath() : m_supportDirectory;
}

QString MediaStorageService::mediaRootDirectory() const
{
    return ensureDirectory(QDir(supportDirectory()).filePath(QStringLiteral("media")));
}

QString MediaStorageService::managedDirectoryForType(MediaItemType type) const
{
    return ensureDirectory(QDir(mediaRootDirectory()).filePath(managedFolderName(type)));
}

QString MediaStorageService::thumbnailDirectory() const
{
    return ensureDirectory(QDir(mediaRootDirectory()).filePath(QStringLiteral("thumbnails")));
}

QString MediaStorageService::copyIntoManagedStorage(const QString &sourcePath,
                                                    const std::optional<QString> &preferredName,
                                                    MediaItemType type) const
{
    const QDir folder(managedDirectoryForType(type));
    const QString preferred = preferredName ? preferredName->trimmed() : QString();
    const QString name = preferred.isEmpty() ? QFileInfo(sourcePath).fileName() : preferred;

    // The extension is everything from the last dot of the name (not of a
    // leading dot alone), as a file-name extension is usually understood.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps ".profile" whole as a stem with no extension, while "Clip.Final.MOV" gives
    // stem "Clip.Final" and extension ".mov".
    const bool hasExtension = dot > 0;
    const QString extension = hasExtension ? name.mid(dot).toLower() : QString();
    const QString stem = sanitizeMediaStem(hasExtension ? name.left(dot) : name);

    if (!QFileInfo(sourcePath).isFile())
        throw FileSystemError(QStringLiteral("Cannot copy the file: it does not exist."), sourcePath,
                              QStringLiteral("No such file or directory"));

    // The lock spans both the free-name probe and the copy, so two threads cannot both find the
    // same name free before either file exists. Example: with Clip.mov and Clip_2.mov present, the
    // loop settles on Clip_3.mov.
    const std::lock_guard lock(copyMutex());
    QString target = folder.filePath(stem + extension);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder.filePath(stem + QLatin1Char('_') + QString::number(n) + extension);

    QFile source(sourcePath);
    // QFile::copy writes to a temporary file and renames it into place, and
    // refuses to replace an existing target.
    if (!source.copy(target))
        throw FileSystemError(QStringLiteral("Cannot copy the file into the media library."), sourcePath,
                              source.errorString());
    return target;
}

bool MediaStorageService::isInsideMediaRoot(const QString &path) const
{
    if (path.trimmed().isEmpty())
        return false;
    // Both sides are canonical, so links and ".." are resolved. A path that does not exist
    // canonicalises to empty and answers false. The trailing "/" keeps a sibling such as media2
    // from matching media, and keeps the root itself from counting as inside.
    const QString root = QFileInfo(mediaRootDirectory()).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || canonical.isEmpty())
        return false;
    return canonical.startsWith(root + QLatin1Char('/'));
}

void MediaStorageService::deleteManagedAsset(const QString &filePath, const std::optional<QString> &thumbnailPath) const
{
    for (const QString &path : {filePath, thumbnailPath.value_or(QString())}) {
        if (path.trimmed().isEmpty())
            continue;
        const QFileInfo info(path);
        if (!info.isFile() || !isInsideMediaRoot(path))
            continue;
        // The entry itself must sit in the tree too: a link placed inside
        // pointing at a managed file is removed, never what it points at.
        const QString location =
            QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') + info.fileName();
        if (!isInsideMediaRoot(location))
            continue;
        QFile::remove(location);
    }
}

} // namespace tavix::core
