#pragma once
// Presentation packages: a folder that carries one presentation (its record,
// its deck and the media files its slides use) from one library to another.
//
//   manifest.json                       the manifest (JSON object)
//   <contentFile>                       {"presentation": {...}, "deck": {...}}
//                                       default "content/presentation_bundle.json"
//   <media[i].relativePath>             the media files
//
// Every model has a reader and a writer; keys are written in the order
// below, nulls included. Readers default missing keys, truncate numbers to
// integers and fail on a present value of the wrong JSON type.
//
// Safety: a package may only name files inside its own folder. An entry
// that is absolute, climbs out, or resolves (links followed) outside the
// folder is refused with a sentence naming the entry; all of this is checked
// before anything is written.
#include "core/errors.h"
#include "core/json.h"
#include "core/media/media_item.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavix::core {

// The rejection of a package; the message is the text shown to the user.
class PresentationPackageException : public UserFacingError {
public:
    using UserFacingError::UserFacingError;
};

struct PresentationPackageMediaAsset {
    QString id;
    MediaItemType type = MediaItemType::image;
    QString displayName = QStringLiteral("Media");
    QString relativePath;
    std::optional<QString> originalMediaKey;
    std::optional<QString> originalFilePath;
    std::optional<QString> originalSourcePath;
    std::optional<QString> mimeType;

    static PresentationPackageMediaAsset fromJson(const OJson &json);
    OJson toJson() const;
    bool operator==(const PresentationPackageMediaAsset &) const = default;
};

struct PresentationPackageManifest {
    std::int64_t schemaVersion = 0;
    QString packageKind;
    QString title = QStringLiteral("Package");
    std::int64_t exportedAt = 0;
    QString contentFile = QStringLiteral("content/presentation_bundle.json");
    QList<PresentationPackageMediaAsset> media;

    static PresentationPackageManifest fromJson(const OJson &json);
    OJson toJson() const;
    bool operator==(const PresentationPackageManifest &) const = default;
};

struct PackagedPresentation {
    QString id;
    QString deckId;
    QString title = QStringLiteral("Presentation");
    // "song", "announcement", "countdown", "media", "scripture", "lyrics" or
    // "presentation" (anything else reads as that).
    QString type = QStringLiteral("presentation");
    QString transitionType = QStringLiteral("cut");
    std::int64_t transitionDurationMs = 0;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    std::optional<QString> notes;

    static PackagedPresentation fromJson(const OJson &json);
    OJson toJson() const;
    bool operator==(const PackagedPresentation &) const = default;
};

// A package checked and read, ready to import: nothing has been written.
struct OpenedPresentationPackage {
    QString folder; // canonical
    PresentationPackageManifest manifest;
    PackagedPresentation presentation;
    OJson deck; // the deck's JSON, for the slide model's reader
    // The canonical file inside the folder of each asset, by its place in
    // manifest.media: ids may repeat or be blank, places never do.
    QStringList assetFiles;
};

// Checks and reads the package at folderPath. Throws
// PresentationPackageException with the user's sentence:
//   "Selected package folder is unavailable.", "Package is missing
//   manifest.json.", "Package file is malformed.", "Unsupported package
//   version: <n>.", "Unsupported package type.", "Package content file is
//   missing.", "Package media is missing: <displayName>", and
//   "Package entry is outside the package: <entry>." for unsafe paths.
// JSON that does not parse fails with the decoder's own message; a model
// value of the wrong type fails with a sentence naming the key.
OpenedPresentationPackage openPresentationPackage(const QString &folderPath);

// The place in manifest.media of the asset a packaged reference names: the
// first whose originalMediaKey equals the trimmed key (when not blank) or
// whose originalFilePath equals the trimmed path (when not blank). nullopt
// when none does.
std::optional<qsizetype> findPackagedAsset(const PresentationPackageManifest &manifest, const QString &path,
                                           const QString &mediaKey = {});

} // namespace tavix::core
