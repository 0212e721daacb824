#pragma once
// The seed bundle: content that ships with the program and is copied into a
// fresh data folder once. It is a folder holding "manifest.json" and the files
// the manifest names by paths relative to that folder:
//
//   { "seedVersion": 3, "appSchemaVersion": 12, "generatedAt": "...",
//     "summary": "...", "generatedBy": null, "databaseAssetPath": "db/tavix.db",
//     "databaseSizeBytes": 12345, "bundledBibleAssetPath": "...",
//     "mediaAssets": [ { "id": "...", "assetPath": "media/a.png",
//                        "relativeInstallPath": "media/images/a.png",
//                        "type": "image", "sizeBytes": 10 } ],
//     "mediaCountsByType": { "image": 1 }, "totalMediaBytes": 10 }
//
// Reading is strict about types (a present value of the wrong type fails the
// read) and lenient about presence (a missing key takes its default). Numbers
// read as integers accept doubles and drop the fraction.
#include "core/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavix::core {

struct SeedMediaAsset {
    QString id;
    QString assetPath;
    QString relativeInstallPath;
    std::optional<QString> type;
    std::optional<qint64> sizeBytes;

    static SeedMediaAsset fromJson(const OJson &json); // throws std::runtime_error
    OJson toJson() const;
    bool operator==(const SeedMediaAsset &) const = default;
};

struct SeedBundleManifest {
    qint64 seedVersion = 0;
    qint64 appSchemaVersion = 0;
    QString generatedAt;
    QString summary;
    std::optional<QString> generatedBy;
    std::optional<QString> databaseAssetPath;
    std::optional<qint64> databaseSizeBytes;
    std::optional<QString> bundledBibleAssetPath;
    QList<SeedMediaAsset> mediaAssets;
    QMap<QString, qint64> mediaCountsByType;
    qint64 totalMediaBytes = 0;

    // Throws std::runtime_error naming the key when a value has the wrong type.
    static SeedBundleManifest fromJson(const OJson &json);
    OJson toJson() const;
    // The manifest used when no bundle is found.
    static SeedBundleManifest defaults();
    bool operator==(const SeedBundleManifest &) const = default;
};

struct PackagedSeedBundleDiscoveryResult {
    QStringList searchedRootPaths;
    std::optional<QString> bundlePath;
    std::optional<SeedBundleManifest> manifest;
    std::optional<QString> error;
};

class PackagedSeedBundleLocator {
public:
    // Candidates default to <executable dir>/../share/tavix/seed.
    PackagedSeedBundleLocator();
    explicit PackagedSeedBundleLocator(QStringList candidates);
    virtual ~PackagedSeedBundleLocator() = default;

    // Never throws: a broken manifest is reported in `error` and skipped.
    virtual PackagedSeedBundleDiscoveryResult locate() const;

    static QString defaultBundlePath();

private:
    QStringList m_candidates;
};

struct SeedInstallStatus {
    qint64 installedAt = 0;
    qint64 seedVersion = 0;
    qint64 appSchemaVersion = 0;
    bool databaseSeedInstalled = false;
    QStringList installedMediaAssetIds;
    std::optional<QString> bundledBibleAssetPath;

    OJson toJson() const;
};

} // namespace tavix::core
