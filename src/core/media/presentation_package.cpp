/*
 * Reads and writes the JSON models of a presentation package and checks a package folder before
 * import. openPresentationPackage canonicalises the folder, then resolves each named file through
 * insidePackage, which refuses entries that leave the folder either lexically or through links. It
 * reads and checks the manifest, then reads the content file's presentation and deck. Finally it
 * confirms that every media file exists, collecting their canonical paths in manifest order.
 */
#include "core/media/presentation_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavix::core {

namespace {

[[noreturn]] void reject(const QString &message)
{
    throw PresentationPackageException(message);
}

// The second argument, a description of the expected type, is ignored; the message names only the
// key.
[[noreturn]] void packageWrongType(std::string_view key, const char *)
{
    reject(QStringLiteral("Package file is malformed: \"%1\" has the wrong type.")
               .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
}

constexpr StrictJsonReader kPackageJson{&packageWrongType};

OJson optJson(const std::optional<QString> &v)
{
    // An unset optional becomes JSON null, so the writers emit the key either way.
    return v ? OJson(v->toStdString()) : OJson(nullptr);
}

OJson parseObject(const QByteArray &bytes)
{
    OJson json;
    // A parse failure surfaces as a plain UserFacingError, not a PresentationPackageException.
    // JSON that parses to an array or a scalar is refused as malformed.
    try {
        json = OJson::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const std::exception &e) {
        // Not JSON at all: the decoder's own words.
        throw UserFacingError(QString::fromUtf8(e.what()));
    }
    if (!json.is_object())
        reject(QStringLiteral("Package file is malformed."));
    return json;
}

// The canonical path of `relative` inside `root` (canonical), or a refusal
// naming the entry. A missing file gives an empty string (the caller says
// what is missing).
QString insidePackage(const QString &root, const QString &relative)
{
    const QString entry = relative;
    // root must already be canonical for the prefix tests to hold. Examples with root /p: "/etc/x"
    // and "~/x" are refused at once. "a/../../x" cleans to /x and is refused. "." cleans to /p
    // itself, which lacks the trailing "/", so it is refused too. "a/../b.png" cleans to /p/b.png
    // and passes.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1Char('~')))
        reject(QStringLiteral("Package entry is outside the package: %1.").arg(entry));
    const QString cleaned = QDir::cleanPath(root + QLatin1Char('/') + relative);
    if (!cleaned.startsWith(root + QLatin1Char('/')))
        reject(QStringLiteral("Package entry is outside the package: %1.").arg(entry));
    const QFileInfo info(cleaned);
    // A dangling link does not exist but is a link, so it goes on past this test and comes back
    // empty from the canonical step instead.
    if (!info.exists() && !info.isSymLink())
        return {};
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return {}; // a dangling link
    // Checked again after links are resolved: a link inside the folder that points outside is
    // refused, not reported as missing.
    if (!canonical.startsWith(root + QLatin1Char('/')))
        reject(QStringLiteral("Package entry is outside the package: %1.").arg(entry));
    return canonical;
}

QString presentationTypeFromPackage(const QString &text)
{
    static const QStringList known{"song", "announcement", "countdown", "media", "scripture", "lyrics"};
    // Example: " Song " reads as "song", while "Hymn" or an empty value reads as "presentation".
    const QString t = text.trimmed().toLower();
    return known.contains(t) ? t : QStringLiteral("presentation");
}

} // namespace

PresentationPackageMediaAsset PresentationPackageMediaAsset::fromJson(const OJson &json)
{
    PresentationPackageMediaAsset a;
    a.id = kPackageJson.text(json, "id", QString());
    a.type = mediaItemTypeFromStorage(kPackageJson.text(json, "type", QStringLiteral("image")));
    a.displayName = kPackageJson.text(json, "displayName", QStringLiteral("Media"));
    a.relativePath = kPackageJson.text(json, "relativePath", QString());
    a.originalMediaKey = kPackageJson.text(json, "originalMediaKey");
    a.originalFilePath = kPackageJson.text(json, "originalFilePath");
    a.originalSourcePath = kPackageJson.text(json, "originalSourcePath");
    a.mimeType = kPackageJson.text(json, "mimeType");
    return a;
}

OJson PresentationPackageMediaAsset::toJson() const
{
    OJson j = OJson::object();
    j["id"] = id.toStdString();
    j["type"] = mediaItemTypeName(type).toStdString();
    j["displayName"] = displayName.toStdString();
    j["relativePath"] = relativePath.toStdString();
    j["originalMediaKey"] = optJson(originalMediaKey);
    j["originalFilePath"] = optJson(originalFilePath);
    j["originalSourcePath"] = optJson(originalSourcePath);
    j["mimeType"] = optJson(mimeType);
    return j;
}

PresentationPackageManifest PresentationPackageManifest::fromJson(const OJson &json)
{
    PresentationPackageManifest m;
    m.schemaVersion = kPackageJson.integer(json, "schemaVersion", 0);
    m.packageKind = kPackageJson.text(json, "packageKind", QString());
    m.title = kPackageJson.text(json, "title", QStringLiteral("Package"));
    m.exportedAt = kPackageJson.integer(json, "exportedAt", 0);
    m.contentFile = kPackageJson.text(json, "contentFile", QStringLiteral("content/presentation_bundle.json"));
    // A missing or null media value gives an empty list. A non-array, or any element that is not
    // an object, fails as a wrong type of "media".
    if (const OJson *media = jsonField(json, "media"); media && !media->is_null()) {
        if (!media->is_array())
            packageWrongType("media", "a list");
        for (const OJson &entry : *media) {
            if (!entry.is_object())
                packageWrongType("media", "a list");
            m.media.append(PresentationPackageMediaAsset::fromJson(entry));
        }
    }
    return m;
}

OJson PresentationPackageManifest::toJson() const
{
    OJson j = OJson::object();
    j["schemaVersion"] = schemaVersion;
    j["packageKind"] = packageKind.toStdString();
    j["title"] = title.toStdString();
    j["exportedAt"] = exportedAt;
    j["contentFile"] = contentFile.toStdString();
    OJson media = OJson::array();
    for (const auto &a : this->media)
        media.push_back(a.toJson());
    j["media"] = media;
    return j;
}

PackagedPresentation PackagedPresentation::fromJson(const OJson &json)
{
    PackagedPresentation p;
    p.id = kPackageJson.text(json, "id", QString());
    p.deckId = kPackageJson.text(json, "deckId", QString());
    p.title = kPackageJson.text(json, "title", QStringLiteral("Presentation"));
    p.type = presentationTypeFromPackage(kPackageJson.text(json, "type", QStringLiteral("presentation")));
    p.transitionType = kPackageJson.text(json, "transitionType", QStringLiteral("cut"));
    p.transitionDurationMs = kPackageJson.integer(json, "transitionDurationMs", 0);
    p.createdAt = kPackageJson.integer(json, "createdAt", 0);
    p.updatedAt = kPackageJson.integer(json, "updatedAt", 0);
    p.notes = kPackageJson.text(json, "notes");
    return p;
}

OJson PackagedPresentation::toJson() const
{
    OJson j = OJson::object();
    j["id"] = id.toStdString();
    j["deckId"] = deckId.toStdString();
    j["title"] = title.toStdString();
    j["type"] = type.toStdString();
    j["transitionType"] = transitionType.toStdString();
    j["transitionDurationMs"] = transitionDurationMs;
    j["createdAt"] = createdAt;
    j["updatedAt"] = updatedAt;
    j["notes"] = optJson(notes);
    return j;
}

OpenedPresentationPackage openPresentationPackage(const QString &folderPath)
{
    const QFileInfo folderInfo(folderPath);
    if (folderPath.trimmed().isEmpty() || !folderInfo.isDir())
        reject(QStringLiteral("Selected package folder is unavailable."));
    OpenedPresentationPackage out;
    // This canonical folder is the root that every later insidePackage call compares against.
    out.folder = folderInfo.canonicalFilePath();

    // The fixed name also goes through insidePackage, so a manifest.json that is a link leading
    // out of the folder is refused.
    const QString manifestPath = insidePackage(out.folder, QStringLiteral("manifest.json"));
    if (manifestPath.isEmpty() || !QFileInfo(manifestPath).isFile())
        reject(QStringLiteral("Package is missing manifest.json."));
    QFile manifestFile(manifestPath);
    if (!manifestFile.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Cannot read the package manifest."), manifestPath,
                              manifestFile.errorString());
    out.manifest = PresentationPackageManifest::fromJson(parseObject(manifestFile.readAll()));
    // The version and kind are tested only after the whole manifest has been read. A wrong-typed
    // field therefore fails first, naming its key, even in an unsupported package.
    if (out.manifest.schemaVersion != 1)
        reject(QStringLiteral("Unsupported package version: %1.").arg(out.manifest.schemaVersion));
    if (out.manifest.packageKind != QLatin1String("presentation_bundle"))
        reject(QStringLiteral("Unsupported package type."));

    // An unsafe contentFile is refused as outside the package before its existence is tested.
    const QString contentPath = insidePackage(out.folder, out.manifest.contentFile);
    if (contentPath.isEmpty() || !QFileInfo(contentPath).isFile())
        reject(QStringLiteral("Package content file is missing."));
    QFile contentFile(contentPath);
    if (!contentFile.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Cannot read the package content."), contentPath,
                              contentFile.errorString());
    const OJson content = parseObject(contentFile.readAll());
    const OJson *presentation = jsonField(content, "presentation");
    const OJson *deck = jsonField(content, "deck");
    // presentation and deck may each be missing or null; any other non-object value is malformed.
    if ((presentation && !presentation->is_object() && !presentation->is_null()) ||
        (deck && !deck->is_object() && !deck->is_null()))
        reject(QStringLiteral("Package file is malformed."));
    out.presentation = presentation && presentation->is_object() ? PackagedPresentation::fromJson(*presentation)
                                                                 : PackagedPresentation{};
    out.deck = deck && deck->is_object() ? *deck : OJson::object();

    // Every media file is checked before the import writes anything.
    for (const PresentationPackageMediaAsset &asset : out.manifest.media) {
        const QString file = insidePackage(out.folder, asset.relativePath);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            reject(QStringLiteral("Package media is missing: ") + asset.displayName);
        // assetFiles[i] belongs to manifest.media[i]. The first missing file throws, so no partial
        // result is ever returned.
        out.assetFiles.append(file);
    }
    return out;
}

std::optional<qsizetype> findPackagedAsset(const PresentationPackageManifest &manifest, const QString &path,
                                           const QString &mediaKey)
{
    const QString p = path.trimmed();
    const QString k = mediaKey.trimmed();
    // Assets are visited in order and each one tests the key before the path. An earlier asset
    // matching only by path therefore wins over a later one matching by key. A blank key and a
    // blank path give nullopt, and an unset optional never equals a string.
    for (qsizetype i = 0; i < manifest.media.size(); ++i) {
        const PresentationPackageMediaAsset &asset = manifest.media.at(i);
        if (!k.isEmpty() && asset.originalMediaKey == k)
            return i;
        if (!p.isEmpty() && asset.originalFilePath == p)
            return i;
    }
    return std::nullopt;
}

} // namespace tavix::core
