#pragma once
// The package layer of the PowerPoint reader: a .pptx file is an Open
// Packaging Conventions ZIP. PptxPackage opens it (refusing what it cannot or
// must not read with one sentence for the operator) and gives bounded access
// to its parts.
//
// Safety: the archive is never loaded whole. The central directory is read
// from the file, and parts are inflated here (raw DEFLATE through zlib, or
// stored) in chunks of at most 64 KiB, every limit tested on the bytes
// actually produced, so a part whose directory entry understates its size
// stops at the limit. Beyond the per-part limit, a deck-wide budget of inflated
// bytes and of XML kept parsed at once stops a small hostile file from making
// the reader inflate or hold many large documents.
//
// Names: "\" becomes "/" and leading "/" are removed before every lookup;
// names are case-sensitive. A later directory entry of the same name replaces
// an earlier one. Encrypted entries are refused with the "Open it in
// PowerPoint" sentence; ZIP64 archives are read like others.
//
// Threads: a package belongs to the one worker that reads the deck.
// extractPptxEntry opens the file anew and may run in any worker in parallel.
#include "pptx/pptx_deck.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct zip;

namespace tavix::pptx {

struct PptxLimits {
    qint64 maxArchiveBytes = qint64(1) << 31; // sum of declared uncompressed sizes
    int maxSlides = 1000;
    qint64 maxPartBytes = 52'428'800; // one part read into memory
    qint64 maxPathOps = 2'000'000;    // geometry operations per deck
    // Deck-wide: every byte inflated while reading one deck, and the XML parts
    // (layouts, masters, themes) kept parsed at the same time.
    qint64 maxInflatedBytes = qint64(1) << 30;
    qint64 maxRetainedXmlBytes = qint64(256) << 20;
};

// The deck-wide inflation budget ran out: the whole deck is refused, never a
// single part skipped.
class PptxDeckTooLargeException : public PptxFormatException {
public:
    PptxDeckTooLargeException()
        : PptxFormatException(QStringLiteral("This PowerPoint is too large to import safely. Export a PDF instead."))
    {}
};

inline constexpr qint64 kMaxExtractBytes = 209'715'200; // one picture copied out

struct PptxZipEntry {
    zip *archive = nullptr;
    quint64 index = 0;
    QString name;
    qint64 declaredSize = 0;
    std::optional<quint32> crc32;
    int method = 0; // ZIP compression method: 0 stored, 8 deflate
};

struct PptxRelationship {
    QString id;
    QString type;
    QString target; // resolved package path, or the raw target when external
    bool isExternal = false;

    bool operator==(const PptxRelationship &) const = default;
};

// A parsed XML part; root() is its document element.
struct PptxXmlPart;

class PptxPackage {
public:
    // Throws PptxFormatException.
    static std::unique_ptr<PptxPackage> open(const QString &path, const PptxLimits &limits = {});
    ~PptxPackage();
    PptxPackage(const PptxPackage &) = delete;
    PptxPackage &operator=(const PptxPackage &) = delete;

    const PptxLimits &limits() const { return m_limits; }

    bool has(const QString &name) const;
    std::optional<quint32> crc32Of(const QString &name) const;
    // Nothing when absent or too large (an oversizedPart warning then).
    // Throws PptxFormatException on malformed XML.
    std::shared_ptr<const PptxXmlPart> readXml(const QString &name);
    // Nothing when absent; throws PptxEntryTooLargeException past maxPartBytes.
    std::optional<QByteArray> readBytes(const QString &name);
    QList<PptxRelationship> relationships(const QString &name);
    // Asks to keep an XML part of this many bytes parsed for the rest of the
    // deck; false (and an oversizedPart warning) when that would pass
    // maxRetainedXmlBytes.
    bool retain(const QString &name, qint64 bytes);

    QList<PptxWarning> &warnings() { return m_warnings; }
    QStringList entryNames() const { return m_order; }

    void close();

    static QString normalize(const QString &name);
    static QString resolveTarget(const QString &baseFolder, const QString &target);

private:
    PptxPackage(zip *archive, const PptxLimits &limits) : m_archive(archive), m_limits(limits) {}
    const PptxZipEntry *entry(const QString &name) const;
    void inflateCounted(const PptxZipEntry &e, const QString &name, qint64 limit,
                        const std::function<void(const char *, qsizetype)> &sink);

    zip *m_archive = nullptr;
    PptxLimits m_limits;
    QHash<QString, PptxZipEntry> m_entries;
    QStringList m_order;
    QList<PptxWarning> m_warnings;
    qint64 m_inflated = 0;
    qint64 m_retained = 0;
};

bool isSupportedPicture(const QString &name);

// Streams an entry's uncompressed bytes into sink, at most limit bytes (as
// produced, whatever the directory declares). Throws PptxFormatException,
// PptxEntryTooLargeException.
void inflateEntry(const PptxZipEntry &entry, const QString &name, qint64 limit,
                  const std::function<void(const char *, qsizetype)> &sink);

// Copies one part (a picture) into destination, at most 200 MiB; the
// destination is removed on failure. Throws PptxFormatException,
// PptxEntryTooLargeException, core::FileSystemError.
void extractPptxEntry(const QString &pptxPath, const QString &partName, const QString &destination);

} // namespace tavix::pptx
