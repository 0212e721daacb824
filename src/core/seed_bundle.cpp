/*
 * Reads and writes the JSON description of the packaged seed bundle and the record of what was
 * installed from it. Parsing is strict: a non-object manifest or asset, or a wrong-typed list or
 * map, throws runtime_error. toJson writes every key, with null for empty optionals.
 * PackagedSeedBundleLocator searches candidate roots in order for a manifest.json and returns the
 * first that parses, keeping the last failure otherwise.
 */
#include "core/seed_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <stdexcept>

namespace tavix::core {

namespace {

// Builds messages such as: Seed manifest key "mediaAssets" is not a list.
[[noreturn]] void wrongType(std::string_view key, const char *expected)
{
    throw std::runtime_error("Seed manifest key \"" + std::string(key) + "\" is not " + expected + ".");
}

// Built with wrongType, the same function the hand-written checks below call.
constexpr StrictJsonReader kSeedJson{&wrongType};

// An empty optional is written as JSON null rather than omitted, so every key is present.
template <typename T> OJson orNull(const std::optional<T> &v)
{
    return v ? OJson(*v) : OJson(nullptr);
}

} // namespace

SeedMediaAsset SeedMediaAsset::fromJson(const OJson &json)
{
    if (!json.is_object())
        throw std::runtime_error("Seed media asset is not an object.");
    SeedMediaAsset a;
    // The three-argument calls take a fallback, here an empty string; the two-argument ones fill
    // optional fields such as type and sizeBytes.
    a.id = kSeedJson.text(json, "id", QString());
    a.assetPath = kSeedJson.text(json, "assetPath", QString());
    a.relativeInstallPath = kSeedJson.text(json, "relativeInstallPath", QString());
    a.type = kSeedJson.text(json, "type");
    a.sizeBytes = kSeedJson.integer(json, "sizeBytes");
    return a;
}

OJson SeedMediaAsset::toJson() const
{
    OJson j = OJson::object();
    j["id"] = id;
    j["assetPath"] = assetPath;
    j["relativeInstallPath"] = relativeInstallPath;
    j["type"] = orNull(type);
    j["sizeBytes"] = orNull(sizeBytes);
    return j;
}

SeedBundleManifest SeedBundleManifest::fromJson(const OJson &json)
{
    if (!json.is_object())
        throw std::runtime_error("Seed manifest is not a JSON object.");
    SeedBundleManifest m;
    m.seedVersion = kSeedJson.integer(json, "seedVersion", 0);
    m.appSchemaVersion = kSeedJson.integer(json, "appSchemaVersion", 0);
    m.generatedAt = kSeedJson.text(json, "generatedAt", QString());
    m.summary = kSeedJson.text(json, "summary", QString());
    m.generatedBy = kSeedJson.text(json, "generatedBy");
    m.databaseAssetPath = kSeedJson.text(json, "databaseAssetPath");
    m.databaseSizeBytes = kSeedJson.integer(json, "databaseSizeBytes");
    m.bundledBibleAssetPath = kSeedJson.text(json, "bundledBibleAssetPath");
    // An absent or null list leaves mediaAssets empty; one bad asset throws and fails the whole
    // manifest.
    if (const OJson *assets = jsonField(json, "mediaAssets"); assets && !assets->is_null()) {
        if (!assets->is_array())
            wrongType("mediaAssets", "a list");
        for (const auto &a : *assets)
            m.mediaAssets.append(SeedMediaAsset::fromJson(a));
    }
    if (const OJson *counts = jsonField(json, "mediaCountsByType"); counts && !counts->is_null()) {
        if (!counts->is_object())
            wrongType("mediaCountsByType", "an object");
        for (auto it = counts->begin(); it != counts->end(); ++it) {
            const OJson &v = it.value();
            qint64 n = 0;
            // Integers are taken as they are, floats truncated toward zero (3.9 gives 3), null
            // counts as 0; anything else throws.
            if (v.is_number_integer())
                n = v.get<qint64>();
            else if (v.is_number_float())
                n = static_cast<qint64>(v.get<double>());
            else if (!v.is_null())
                wrongType("mediaCountsByType", "a map of numbers");
            m.mediaCountsByType.insert(QString::fromStdString(it.key()), n);
        }
    }
    m.totalMediaBytes = kSeedJson.integer(json, "totalMediaBytes", 0);
    return m;
}

// Empty lists and maps are written as [] and {}, never omitted.
OJson SeedBundleManifest::toJson() const
{
    OJson j = OJson::object();
    j["seedVersion"] = seedVersion;
    j["appSchemaVersion"] = appSchemaVersion;
    j["generatedAt"] = generatedAt;
    j["summary"] = summary;
    j["generatedBy"] = orNull(generatedBy);
    j["databaseAssetPath"] = orNull(databaseAssetPath);
    j["databaseSizeBytes"] = orNull(databaseSizeBytes);
    j["bundledBibleAssetPath"] = orNull(bundledBibleAssetPath);
    OJson assets = OJson::array();
    for (const auto &a : mediaAssets)
        assets.push_back(a.toJson());
    j["mediaAssets"] = assets;
    OJson counts = OJson::object();
    for (auto it = mediaCountsByType.cbegin(); it != mediaCountsByType.cend(); ++it)
        counts[it.key().toStdString()] = it.value();
    j["mediaCountsByType"] = counts;
    j["totalMediaBytes"] = totalMediaBytes;
    return j;
}

// No database or media assets: those optionals stay empty and the lists empty.
SeedBundleManifest SeedBundleManifest::defaults()
{
    SeedBundleManifest m;
    m.seedVersion = 1;
    m.appSchemaVersion = 5;
    m.generatedAt = QStringLiteral("bundled");
    m.summary = QStringLiteral("Bootstrap metadata for local writable app content.");
    m.bundledBibleAssetPath = QStringLiteral("assets/bible/tavix_public_domain_bundle.json");
    return m;
}

PackagedSeedBundleLocator::PackagedSeedBundleLocator() : m_candidates{defaultBundlePath()} {}

PackagedSeedBundleLocator::PackagedSeedBundleLocator(QStringList candidates) : m_candidates(std::move(candidates)) {}

QString PackagedSeedBundleLocator::defaultBundlePath()
{
    // Resolved next to the binary, e.g. an application in /opt/tavix/bin gives
    // /opt/tavix/share/tavix/seed.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tavix/seed"));
}

PackagedSeedBundleDiscoveryResult PackagedSeedBundleLocator::locate() const
{
    PackagedSeedBundleDiscoveryResult result;
    // All candidates are reported as searched, even when the first one succeeds.
    result.searchedRootPaths = m_candidates;
    for (const QString &candidate : m_candidates) {
        QFile file(QDir(candidate).filePath(QStringLiteral("manifest.json")));
        // A missing manifest neither counts as an error nor clears one from an earlier candidate.
        if (!file.exists())
            continue;
        try {
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(("Cannot read " + file.fileName() + ": " + file.errorString()).toStdString());
            const auto json = parseJson(file.readAll());
            if (!json)
                throw std::runtime_error("Seed manifest is not valid JSON.");
            result.bundlePath = candidate;
            result.manifest = SeedBundleManifest::fromJson(*json);
            // A success clears the error left by an earlier candidate that failed.
            result.error.reset();
            return result;
        } catch (const std::exception &e) {
            // A failure forgets any partial result and keeps looking; if no later candidate
            // succeeds, only the last error remains.
            result.bundlePath.reset();
            result.manifest.reset();
            result.error = QString::fromUtf8(e.what());
        }
    }
    return result;
}

OJson SeedInstallStatus::toJson() const
{
    OJson j = OJson::object();
    // All keys are always written, bundledBibleAssetPath as null when unset.
    j["installedAt"] = installedAt;
    j["seedVersion"] = seedVersion;
    j["appSchemaVersion"] = appSchemaVersion;
    j["databaseSeedInstalled"] = databaseSeedInstalled;
    OJson ids = OJson::array();
    for (const auto &id : installedMediaAssetIds)
        ids.push_back(id);
    j["installedMediaAssetIds"] = ids;
    j["bundledBibleAssetPath"] = orNull(bundledBibleAssetPath);
    return j;
}

} // namespace tavix::core
