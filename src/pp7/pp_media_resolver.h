#pragma once
// Finding the file a ProPresenter media reference means.
//
// A reference (PpMediaRef) holds the absolute URL from the machine that made
// the document, a root (home, documents, show folder, ...) with a path
// relative to it, and sometimes a macOS volume name. None of it is reliable on
// another machine, and none of it is trusted: a document may name
// "~/.ssh/id_rsa" as well as a picture. resolve() tries, first success wins:
//
//   1. the absolute path as an entry of the bundle;
//   2. the relative path: as a bundle entry (equal, or ending in "/" + it),
//      under its root folder, under /Volumes/<volume name>;
//   3. the absolute path on disk;
//   4. a unique file name among the bundle's media, then the disk media of
//      the source (an ambiguous name is never guessed).
//
// Safety rules on top of that order:
//   - a path with a ".." component is never followed (steps 2 and 3);
//   - only picture, video and audio files (the media library's extensions)
//     are ever resolved;
//   - a file found under a root must stay inside that root once symbolic
//     links are resolved;
//   - a file on disk outside the source (its show folder, the folder of the
//     presentation, the show's "Media" folder) is marked outsideSource: the
//     import lists it for the operator and skips it unless they include it.
//
// resolve() only tests whether files exist and reads their length; it never
// reads content. A resolver is an immutable value; any thread.
#include "pp7/pp_model.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavix::pp7 {

struct PpMediaFile {
    QString name; // file name with extension
    qint64 size = 0;
    std::optional<QString> path;      // on disk; none for a bundle entry
    std::optional<QString> container; // the bundle holding the entry
    std::optional<QString> entry;     // the entry's name in the bundle
    bool outsideSource = false;

    // The path, or the bundle's path, "#" and the entry name: the same
    // identity means the same media.
    QString identity() const;
    bool operator==(const PpMediaFile &) const = default;
};

class PpMediaResolver {
public:
    PpMediaResolver() = default;
    PpMediaResolver(std::optional<QString> showFolder, std::optional<QString> home, std::optional<QString> baseFolder,
                    QList<PpMediaFile> bundleMedia, QList<PpMediaFile> diskMedia);

    // The media of a folder on disk: every picture, video and audio file,
    // recursively or only its direct files. Listing stops quietly at a file
    // system error, keeping what it found.
    static QList<PpMediaFile> collectDiskMedia(const QString &folder, bool recursive);

    std::optional<PpMediaFile> resolve(const PpMediaRef &ref) const;

    const std::optional<QString> &showFolder() const { return m_showFolder; }
    const std::optional<QString> &home() const { return m_home; }
    const std::optional<QString> &baseFolder() const { return m_baseFolder; }
    const QList<PpMediaFile> &bundleMedia() const { return m_bundleMedia; }
    const QList<PpMediaFile> &diskMedia() const { return m_diskMedia; }

private:
    std::optional<QString> rootFolder(int root) const;
    std::optional<PpMediaFile> onDisk(const QString &path, const std::optional<QString> &within) const;
    bool insideSource(const QString &canonicalPath) const;

    std::optional<QString> m_showFolder;
    std::optional<QString> m_home;
    std::optional<QString> m_baseFolder;
    QList<PpMediaFile> m_bundleMedia;
    QList<PpMediaFile> m_diskMedia;
};

// Picture, video or audio, by the file name's extension.
bool isPpMediaFileName(const QString &name);

// Writes a bundle entry to `destination`, replacing it. Throws
// PpFormatException "not a zip entry" for a file that is no bundle entry,
// "<entry> is not in the zip" when the bundle lacks it, and the archive's
// own sentence when it cannot be read or unpacks beyond the media cap.
void extractPpMediaEntry(const PpMediaFile &file, const QString &destination);

} // namespace tavix::pp7
