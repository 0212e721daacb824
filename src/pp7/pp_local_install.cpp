/*
 * Locates ProPresenter workspaces under a home folder and summarises them. findLocalProPresenter()
 * walks both application folders and both workspace kinds, keeps each workspace that holds a
 * Libraries folder once by canonical path, and orders them newest first by lastUsed().
 * summarizeInstallNow() counts .pro files, reads the playlist document and totals the media bytes.
 * summarizeInstall() and PpLocalInstallProvider run the same work on the global thread pool, and
 * the provider caches one future under its mutex until invalidate().
 */
#include "pp7/pp_local_install.h"

#include "core/errors.h"
#include "pp7/pp7_readers.h"
#include "pp7/pp_source_scanner.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>
#include <algorithm>

namespace tavix::pp7 {

namespace {

// When the workspace last changed: the newest of its library folder's direct
// entries, or the folder itself when it is empty.
QDateTime lastUsed(const QString &libraries)
{
    QDateTime newest;
    const QFileInfoList entries = QDir(libraries).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        const QDateTime modified = e.lastModified();
        if (!newest.isValid() || modified > newest)
            newest = modified;
    }
    // An empty library folder falls back to the folder's own modification time.
    return newest.isValid() ? newest : QFileInfo(libraries).lastModified();
}

// Always returns two candidates, the Mac-layout folder first; XDG_DATA_HOME falls back to
// ~/.local/share when it is unset or empty.
QStringList applicationFolders(const QString &home)
{
    QStringList folders{home + QStringLiteral("/Library/Application Support/RenewedVision/ProPresenter")};
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = home + QStringLiteral("/.local/share");
    folders.append(data + QStringLiteral("/RenewedVision/ProPresenter"));
    return folders;
}

} // namespace

std::optional<QString> ppRealHomeDir()
{
    QString home;
    if (qEnvironmentVariableIsSet("HOME"))
        home = qEnvironmentVariable("HOME");
    else if (qEnvironmentVariableIsSet("USERPROFILE"))
        home = qEnvironmentVariable("USERPROFILE");
    else
        return std::nullopt;
    // `container > 0` requires the marker after the first character, so
    // /Users/x/Library/Containers/app/Data becomes /Users/x, while a home that starts with the
    // marker is kept whole.
    const qsizetype container = home.indexOf(QLatin1String("/Library/Containers/"));
    return container > 0 ? home.left(container) : home;
}

QList<PpInstall> findLocalProPresenter(const QString &home)
{
    struct Found {
        QString path;
        QDateTime used;
    };
    QList<Found> found;
    QSet<QString> seen;
    for (const QString &app : applicationFolders(home)) {
        for (const char *kind : {"UserWorkspaces", "LocalWorkspaces"}) {
            const QString folder = app + QLatin1Char('/') + QLatin1String(kind);
            if (!QFileInfo(folder).isDir())
                continue;
            const QFileInfoList candidates = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QFileInfo &candidate : candidates) {
                const QString libraries = candidate.absoluteFilePath() + QStringLiteral("/Libraries");
                // Deduplicates by canonical path, so a workspace reached through a symlink, or
                // through both application folders, is listed once.
                const QString canonicalPath = candidate.canonicalFilePath();
                if (!QFileInfo(libraries).isDir() || seen.contains(canonicalPath))
                    continue;
                seen.insert(canonicalPath);
                found.append(Found{candidate.absoluteFilePath(), lastUsed(libraries)});
            }
        }
    }
    // Newest first; stable_sort keeps discovery order among workspaces with equal times.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.used > b.used; });
    QList<PpInstall> installs;
    for (const Found &f : found)
        installs.append(PpInstall{f.path});
    return installs;
}

PpInstallSummary summarizeInstallNow(const PpInstall &install)
{
    PpInstallSummary summary;
    const QString libraries = install.path + QStringLiteral("/Libraries");
    if (QFileInfo(libraries).isDir()) {
        for (const QFileInfo &library : QDir(libraries).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QFileInfo &file : QDir(library.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Hidden)) {
                const QString name = file.fileName();
                // Extension compared case-insensitively; `dot > 0` leaves out a file named only
                // ".pro".
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                if (dot > 0 && name.mid(dot).toLower() == QLatin1String(".pro"))
                    ++summary.presentations;
            }
        }
    }
    const QString playlistFile = install.path + QStringLiteral("/Playlists/Library");
    if (QFileInfo::exists(playlistFile)) {
        // A playlist file that cannot be read or decoded leaves playlists empty instead of failing
        // the summary; a missing file counts as zero.
        try {
            summary.playlists = int(readPp7PlaylistDocument(PpFileReader().readFile(playlistFile)).size());
        } catch (const std::exception &) {
            summary.playlists = std::nullopt;
        }
    } else {
        summary.playlists = 0;
    }
    const QString media = install.path + QStringLiteral("/Media");
    if (QFileInfo(media).isDir()) {
        QDirIterator it(media, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // Sizes of all files, hidden ones included, at any depth.
            summary.mediaBytes += it.fileInfo().size();
        }
    }
    return summary;
}

QFuture<PpInstallSummary> summarizeInstall(const PpInstall &install)
{
    // Chains onto a ready future so the work runs on the global pool; the install is captured by
    // value, so the caller's object may go away first.
    return QtFuture::makeReadyFuture().then(QThreadPool::globalInstance(),
                                            [install] { return summarizeInstallNow(install); });
}

QFuture<std::optional<PpLocalInstall>> PpLocalInstallProvider::value()
{
    // The mutex guards only creating and copying the future, not the work it runs.
    QMutexLocker lock(&m_mutex);
    // Created once; later calls share the same future, finished or not, until invalidate().
    if (!m_value) {
        m_value =
            QtFuture::makeReadyFuture().then(QThreadPool::globalInstance(), []() -> std::optional<PpLocalInstall> {
                const std::optional<QString> home = ppRealHomeDir();
                if (!home)
                    return std::nullopt;
                const QList<PpInstall> installs = findLocalProPresenter(*home);
                if (installs.isEmpty())
                    return std::nullopt;
                // Only the first, most recently used workspace is offered.
                PpLocalInstall local{installs.first(), std::nullopt};
                try {
                    local.summary = summarizeInstallNow(local.install);
                } catch (const std::exception &) {
                    // The install is still worth offering without its figures.
                }
                return local;
            });
    }
    return *m_value;
}

void PpLocalInstallProvider::invalidate()
{
    QMutexLocker lock(&m_mutex);
    // Drops the cached future so the next value() starts a fresh search.
    m_value.reset();
}

} // namespace tavix::pp7
