#pragma once
// A read-only ZIP reader for ".probundle" and ".proplaylist" files.
//
// It reads the central directory (classic and ZIP64 end records), stored and
// deflated entries, and nothing else (no encryption, no multi-disk). Every
// inconsistency is refused with PpFormatException, with one exception:
//
// NOTE: the application's own exports declare a central directory 98 bytes
// larger than it is, in both end records, so that it would end past the
// ZIP64 end record that follows it. When the declared size overshoots by
// exactly that much, the size is taken from where the end record starts
// (the directory is repaired in memory); any other mismatch is refused.
//
// Inflating is capped per call: an entry that unpacks to more than its cap,
// or to more than its declared size, is refused before the excess is held
// in memory or written, so a zip bomb costs at most the cap. The archive is
// opened and closed per call; a ZipArchive value may be read from any
// thread, one call at a time per value.
#include <QList>
#include <QString>

namespace tavix::pp7::internal {

struct ZipEntry {
    QString name; // as stored, "/"-separated
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint64 localHeaderOffset = 0;
    quint16 method = 0; // 0 stored, 8 deflated
    quint16 flags = 0;
    quint32 crc32 = 0;

    bool isDirectory() const { return name.endsWith(QLatin1Char('/')); }
};

class ZipArchive {
public:
    // Reads the directory of the archive at `path`. Throws PpFormatException
    // for an archive it cannot read, with the words of the problem.
    static ZipArchive open(const QString &path);

    const QString &path() const { return m_path; }
    const QList<ZipEntry> &entries() const { return m_entries; }
    // The directory size had the exporter's known overcount and was mended.
    bool repaired() const { return m_repaired; }
    // The first entry with exactly this name, or nullptr.
    const ZipEntry *find(const QString &name) const;

    // The entry's content, at most `cap` bytes. Throws PpFormatException.
    QByteArray read(const ZipEntry &entry, quint64 cap) const;
    // Writes the entry's content to `destination` (replacing it), at most
    // `cap` bytes; a partial file is removed on failure. Throws
    // PpFormatException.
    void extract(const ZipEntry &entry, const QString &destination, quint64 cap) const;

private:
    QString m_path;
    quint64 m_directoryOffset = 0;
    QList<ZipEntry> m_entries;
    bool m_repaired = false;
};

} // namespace tavix::pp7::internal
