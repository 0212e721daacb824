#pragma once
// The managed media tree: every picture, video and sound file the operator
// brings in is copied below <data folder>/media, so slides never depend on
// where an imported file lived. The tree is shared by all libraries; which
// library uses a file is recorded in media_items, not in the layout.
//
//   media/images      imported pictures
//   media/videos      imported videos
//   media/audio       imported sound files
//   media/thumbnails  generated video thumbnails
//
// Copies get sanitised names that never overwrite an existing file, and
// deleteManagedAsset only ever removes files whose real path (links followed)
// lies inside the media root.
//
// Threading: every member may be called from any thread; copies into the
// tree are serialised process-wide so two copies never pick the same name.
#include "core/media/media_item.h"

#include <QString>
#include <optional>

namespace tavix::core {

// A safe file-name stem: runs of characters outside [A-Za-z0-9._-] become one
// "_", runs of "_" collapse, leading and trailing "_" go; "media" when nothing
// is left. Letters outside ASCII count as forbidden ("Café" gives "Caf").
QString sanitizeMediaStem(const QString &value);

// The folder name of a type below the media root: "images", "videos", "audio".
QString managedFolderName(MediaItemType type);

class MediaStorageService {
public:
    // supportDirectory: the program's data folder; empty means the platform's
    // (AppDataDir::supportDirectoryPath()) asked on every call.
    explicit MediaStorageService(QString supportDirectory = {});

    // Each returns the absolute folder path, creating it (with parents) when
    // missing. Throws FileSystemError when it cannot be created.
    QString mediaRootDirectory() const;
    QString managedDirectoryForType(MediaItemType type) const;
    QString thumbnailDirectory() const;

    // Copies sourcePath into the type's folder under a new unique name derived
    // from preferredName (trimmed) or else the source's file name: sanitised
    // stem plus the lower-cased extension, then stem_2, stem_3, ... while a
    // file of that name exists. Returns the copy's path. Never overwrites.
    // Throws FileSystemError (missing source, no space, no permission).
    QString copyIntoManagedStorage(const QString &sourcePath, const std::optional<QString> &preferredName,
                                   MediaItemType type) const;

    // Deletes filePath and then thumbnailPath, each only when it is a file
    // whose canonical path lies inside the canonical media root. Silent for
    // empty paths, paths outside the root and files already gone.
    void deleteManagedAsset(const QString &filePath, const std::optional<QString> &thumbnailPath = std::nullopt) const;

    // Whether path names an existing file inside the media root (links followed).
    bool isInsideMediaRoot(const QString &path) const;

private:
    QString supportDirectory() const;
    QString m_supportDirectory;
};

} // namespace tavix::core
