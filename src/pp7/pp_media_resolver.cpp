/*
 * Maps a ProPresenter media reference to a concrete file: an entry of the bundle's ZIP or a file
 * on disk. resolve() tries, in order, a bundle entry equal to the absolute path, a bundle entry
 * ending in the relative path, the relative path under its numbered root folder or named volume,
 * the absolute path on disk, and finally a basename matching exactly one bundle file or scanned
 * disk file. Disk hits are canonicalised and flagged when they lie outside both the show and base
 * folders. extractPpMediaEntry() writes a bundle entry out through ZipArchive.
 */
#include "pp7/pp_media_resolver.h"

#include "core/media/media_types.h"
#include "pp7/internal/pp7_limits.h"
#include "pp7/internal/zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace tavix::pp7 {

namespace {

// Backslashes become slashes and leading slashes are dropped, so "\Media\a.jpg" and "/Media/a.jpg"
// both give "Media/a.jpg".
QString normalised(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    qsizetype start = 0;
    while (start < path.size() && path[start] == QLatin1Char('/'))
        ++start;
    return path.mid(start);
}

bool climbsOut(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Any ".." component counts, after the same separator conversion.
    return p.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

QString lastComponent(const QString &path)
{
    // Gives the whole string when there is no slash, since lastIndexOf then returns -1.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// `path` is `folder` or lies below it (both canonical).
bool isWithin(const QString &path, const QString &folder)
{
    // An empty canonical path means the folder does not exist, so nothing lies within it.
    if (folder.isEmpty())
        return false;
    // The root contains everything; appending '/' would give "//" and match nothing.
    if (folder == QLatin1String("/"))
        return true;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// The one file whose name is `lowerName`, or none when there is none or
// more than one.
std::optional<PpMediaFile> uniqueByName(const QList<PpMediaFile> &files, const QString &lowerName)
{
    std::optional<PpMediaFile> found;
    for (const PpMediaFile &f : files) {
        // Compares by the entry name for bundle files, otherwise the disk path, otherwise the
        // stored name.
        const QString name = lastComponent(f.entry ? *f.entry : f.path.value_or(f.name));
        if (name.toLower() != lowerName)
            continue;
        // A second match makes the name ambiguous, which yields none rather than the first match.
        if (found)
            return std::nullopt;
        found = f;
    }
    return found;
}

} // namespace

QString PpMediaFile::identity() const
{
    if (path)
        return *path;
    // Disk files are identified by their path, bundle files by container and entry joined with
    // '#'.
    return container.value_or(QString()) + QLatin1Char('#') + entry.value_or(QString());
}

bool isPpMediaFileName(const QString &name)
{
    // Built once on first use: the union of image, video and audio extensions, lowercased.
    static const QSet<QString> kExtensions = [] {
        QSet<QString> set;
        for (const QStringList &list : {core::imageExtensions(), core::videoExtensions(), core::audioExtensions()}) {
            for (const QString &e : list)
                set.insert(e.toLower());
        }
        return set;
    }();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // `dot > 0` leaves out names such as ".jpg" with nothing before the dot.
    return dot > 0 && kExtensions.contains(name.mid(dot + 1).toLower());
}

PpMediaResolver::PpMediaResolver(std::optional<QString> showFolder, std::optional<QString> home,
                                 std::optional<QString> baseFolder, QList<PpMediaFile> bundleMedia,
                                 QList<PpMediaFile> diskMedia)
    : m_showFolder(std::move(showFolder)), m_home(std::move(home)), m_baseFolder(std::move(baseFolder)),
      m_bundleMedia(std::move(bundleMedia)), m_diskMedia(std::move(diskMedia))
{}

QList<PpMediaFile> PpMediaResolver::collectDiskMedia(const QString &folder, bool recursive)
{
    QList<PpMediaFile> files;
    if (!QFileInfo(folder).isDir())
        return files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (!isPpMediaFileName(info.fileName()))
            continue;
        // The outsideSource flag is recomputed by resolve() once a disk match is chosen.
        files.append(PpMediaFile{info.fileName(), info.size(), path, std::nullopt, std::nullopt, false});
    }
    return files;
}

std::optional<QString> PpMediaResolver::rootFolder(int root) const
{
    const auto underHome = [this](const char *sub) -> std::optional<QString> {
        if (!m_home)
            return std::nullopt;
        return sub[0] ? *m_home + QLatin1Char('/') + QLatin1String(sub) : *m_home;
    };
    // Root codes map to fixed folders: 1 the filesystem root, 2 the home itself, 3 to 8 and 11
    // folders under home, 9 /Users/Shared, 10 the show folder and 12 the base folder. Unknown
    // codes, and home-based codes without a home, give none.
    switch (root) {
    case 1:
        return QStringLiteral("/");
    case 2:
        return underHome("");
    case 3:
        return underHome("Documents");
    case 4:
        return underHome("Downloads");
    case 5:
        return underHome("Music");
    case 6:
        return underHome("Pictures");
    case 7:
        return underHome("Movies");
    case 8:
        return underHome("Library/Application Support");
    case 9:
        return QStringLiteral("/Users/Shared");
    case 10:
        return m_showFolder;
    case 11:
        return underHome("Desktop");
    case 12:
        return m_baseFolder;
    default:
        return std::nullopt;
    }
}

bool PpMediaResolver::insideSource(const QString &canonicalPath) const
{
    // Checks whichever of the show and base folders are set.
    for (const std::optional<QString> &folder : {m_showFolder, m_baseFolder}) {
        if (folder && isWithin(canonicalPath, canonical(*folder)))
            return true;
    }
    return false;
}

std::optional<PpMediaFile> PpMediaResolver::onDisk(const QString &path, const std::optional<QString> &within) const
{
    const QFileInfo info(path);
    // The media name is checked on the requested path and again on the resolved target, so a
    // media-named link to another kind of file is rejected.
    if (!info.isFile() || !isPpMediaFileName(info.fileName()))
        return std::nullopt;
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !isPpMediaFileName(real))
        return std::nullopt;
    // With `within` given, the resolved target must stay under that folder's canonical form, so a
    // link leading out of it is refused.
    if (within && !isWithin(real, canonical(*within)))
        return std::nullopt;
    // Keeps the requested path, not the canonical one, and flags files that lie outside both the
    // show and base folders.
    return PpMediaFile{info.fileName(), info.size(), path, std::nullopt, std::nullopt, !insideSource(real)};
}

std::optional<PpMediaFile> PpMediaResolver::resolve(const PpMediaRef &ref) const
{
    const std::optional<QString> absolute = ref.absolutePath();
    // Step one: a bundle entry equal to the absolute path once both are normalised.
    if (absolute && !m_bundleMedia.isEmpty()) {
        const QString wanted = normalised(*absolute);
        for (const PpMediaFile &f : m_bundleMedia) {
            if (f.entry && normalised(*f.entry) == wanted)
                return f;
        }
    }
    if (ref.relativePath && !ref.relativePath->isEmpty()) {
        const QString r = normalised(*ref.relativePath);
        // Step two: a bundle entry equal to the relative path, or ending in it at a component
        // boundary, so "a.jpg" matches "Media/a.jpg" but not "Media/xa.jpg".
        const QString suffix = QLatin1Char('/') + r;
        for (const PpMediaFile &f : m_bundleMedia) {
            const QString entry = f.entry ? normalised(*f.entry) : QString();
            if (entry == r || entry.endsWith(suffix))
                return f;
        }
        // Disk lookups under a root or a volume need a non-empty relative path with no ".."
        // component.
        if (!climbsOut(r) && !r.isEmpty()) {
            if (const auto folder = rootFolder(ref.root.value_or(-1))) {
                // Root "/" uses an empty base, so the join gives "/r" rather than "//r".
                const QString base = *folder == QLatin1String("/") ? QString() : *folder;
                if (auto found = onDisk(base + QLatin1Char('/') + r, *folder))
                    return found;
            }
            // The volume name must be a single component, so the joined path cannot leave
            // /Volumes.
            if (ref.volumeName && !ref.volumeName->isEmpty() && !ref.volumeName->contains(QLatin1Char('/')) &&
                *ref.volumeName != QLatin1String("..")) {
                const QString volume = QStringLiteral("/Volumes/") + *ref.volumeName;
                if (auto found = onDisk(volume + QLatin1Char('/') + r, volume))
                    return found;
            }
        }
    }
    // Step three: the absolute path itself on disk, with no containing folder required.
    if (absolute && !climbsOut(*absolute) && QDir::isAbsolutePath(*absolute)) {
        if (auto found = onDisk(*absolute, std::nullopt))
            return found;
    }
    // Step four: the file name alone, bundle first, then the disk scan; a name that is ambiguous
    // in the bundle falls through to the disk list.
    const QString name = ref.basename().toLower();
    if (name.isEmpty() || name == QLatin1String("..") || !isPpMediaFileName(name))
        return std::nullopt;
    if (auto found = uniqueByName(m_bundleMedia, name))
        return found;
    if (auto found = uniqueByName(m_diskMedia, name)) {
        // A file that no longer resolves gives an empty canonical path and no match.
        const QString real = canonical(*found->path);
        if (real.isEmpty())
            return std::nullopt;
        found->outsideSource = !insideSource(real);
        return found;
    }
    return std::nullopt;
}

void extractPpMediaEntry(const PpMediaFile &file, const QString &destination)
{
    if (!file.container || !file.entry)
        throw PpFormatException(QStringLiteral("not a zip entry"));
    // Opens the archive afresh on each call and takes the first entry with the stored name; the
    // size cap comes from kMaxMediaEntryBytes.
    const internal::ZipArchive archive = internal::ZipArchive::open(*file.container);
    const internal::ZipEntry *entry = archive.find(*file.entry);
    if (!entry)
        throw PpFormatException(*file.entry + QStringLiteral(" is not in the zip"));
    archive.extract(*entry, destination, internal::kMaxMediaEntryBytes);
}

} // namespace tavix::pp7
