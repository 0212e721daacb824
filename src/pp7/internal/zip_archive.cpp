/*
 * Reads a ZIP archive's central directory into ZipEntry values and streams single entries out of
 * it, into memory or into a file. open() finds the end record by scanning the file's tail
 * backwards, switches to the ZIP64 end record when a locator precedes it, checks each count, size
 * and offset against the bytes that bound it, and parses every directory header, widening marked
 * fields from the ZIP64 extra field. read() and extract() share inflateEntry(), which reopens the
 * file, skips the local header and passes the bytes to a sink while counting them against the cap
 * and the declared size and checking the CRC. Failures throw PpFormatException through refuse().
 */
#include "pp7/internal/zip_archive.h"

#include "pp7/pp_model.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <zlib.h>

namespace tavix::pp7::internal {

namespace {

// Record signatures, each compared with a little-endian 32-bit read at the start of its record.
constexpr quint32 kEndRecord = 0x06054b50;
constexpr quint32 kZip64Locator = 0x07064b50;
constexpr quint32 kZip64EndRecord = 0x06064b50;
constexpr quint32 kDirectoryHeader = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
// How much the application's exports overstate their directory size.
constexpr quint64 kKnownOvercount = 98;
// Upper bound on the entry count, checked before the directory is read and the entry list is
// reserved.
constexpr quint64 kMaxEntries = 200000;
// Size of each read from the archive and of the inflate output buffer, so memory per call stays
// bounded whatever the entry's size.
constexpr qint64 kChunk = 64 * 1024;

// Little-endian reads from unaligned bytes; the cast to uchar keeps bytes above 0x7F from
// sign-extending, so the bytes {0x01, 0x02} give 0x0201. u32 and u64 are built from two narrower
// reads.
quint16 u16(const char *p)
{
    const auto *b = reinterpret_cast<const uchar *>(p);
    return quint16(b[0] | b[1] << 8);
}

quint32 u32(const char *p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

quint64 u64(const char *p)
{
    return quint64(u32(p)) | quint64(u32(p + 4)) << 32;
}

// Every rejection in this file goes through here, so callers only ever see PpFormatException.
[[noreturn]] void refuse(const QString &why)
{
    throw PpFormatException(why);
}

QString inconsistent()
{
    return QStringLiteral("The archive's directory is inconsistent.");
}

// A failed seek and a short read both count as a truncated archive, so callers can index the
// result up to `size` without checking its length.
QByteArray readAt(QFile &file, quint64 offset, quint64 size)
{
    if (!file.seek(qint64(offset)))
        refuse(QStringLiteral("The archive ends early."));
    QByteArray bytes = file.read(qint64(size));
    if (quint64(bytes.size()) != size)
        refuse(QStringLiteral("The archive ends early."));
    return bytes;
}

QString megabytes(quint64 bytes)
{
    // Rounds up to whole megabytes, so 1 byte reports as 1 and 1048577 bytes as 2.
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

} // namespace

ZipArchive ZipArchive::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("The file cannot be opened (%1).").arg(file.errorString()));
    const quint64 size = quint64(file.size());
    // 22 bytes is the fixed part of the end record, so a smaller file cannot hold one.
    if (size < 22)
        refuse(QStringLiteral("The file is not a ZIP archive."));

    // The end record sits within the last 64 KiB + 22 bytes (its comment).
    const quint64 tailSize = std::min<quint64>(size, 22 + 0xFFFF);
    const QByteArray tail = readAt(file, size - tailSize, tailSize);
    qint64 at = -1;
    // Scans backwards from the last position where a full record fits. A candidate counts only if
    // its comment length (offset 20) makes it end exactly at the end of the file, which keeps a
    // signature inside a comment or inside entry data from matching. For a 1000-byte file with a
    // 10-byte comment, the match is at i = 968.
    for (qint64 i = qint64(tailSize) - 22; i >= 0; --i) {
        const char *p = tail.constData() + i;
        if (u32(p) == kEndRecord && quint64(i) + 22 + u16(p + 20) == tailSize) {
            at = i;
            break;
        }
    }
    if (at < 0)
        refuse(QStringLiteral("The file is not a ZIP archive."));
    // Turns the index within the tail into a file offset.
    const quint64 endRecord = size - tailSize + quint64(at);
    const char *e = tail.constData() + at;
    quint64 disk = u16(e + 4);
    quint64 directoryDisk = u16(e + 6);
    quint64 entriesHere = u16(e + 8);
    quint64 total = u16(e + 10);
    quint64 directorySize = u32(e + 12);
    quint64 directoryOffset = u32(e + 16);
    // The directory must end where the next record starts; this becomes the ZIP64 record's offset
    // when there is one.
    quint64 directoryEnd = endRecord;

    // A ZIP64 locator, when present, is the 20 bytes immediately before the classic end record.
    if (endRecord >= 20) {
        const QByteArray locator = readAt(file, endRecord - 20, 20);
        if (u32(locator.constData()) == kZip64Locator) {
            const quint64 recordOffset = u64(locator.constData() + 8);
            // The 56-byte fixed ZIP64 record must lie wholly before the locator.
            if (recordOffset + 56 > endRecord - 20)
                refuse(inconsistent());
            const QByteArray record = readAt(file, recordOffset, 56);
            const char *r = record.constData();
            if (u32(r) != kZip64EndRecord)
                refuse(inconsistent());
            // The classic fields either agree or say "see the ZIP64 record".
            const auto agrees = [](quint64 classic, quint64 marker, quint64 wide) {
                return classic == marker || classic == wide;
            };
            // A classic value that is neither the marker nor equal to the wide value means the
            // records disagree: a classic total of 3 against a ZIP64 count of 5 is refused, while
            // 0xFFFF against 5 is accepted.
            if (!agrees(total, 0xFFFF, u64(r + 32)) || !agrees(directorySize, 0xFFFFFFFF, u64(r + 40)) ||
                !agrees(directoryOffset, 0xFFFFFFFF, u64(r + 48)))
                refuse(inconsistent());
            disk = u32(r + 16);
            directoryDisk = u32(r + 20);
            entriesHere = u64(r + 24);
            total = u64(r + 32);
            directorySize = u64(r + 40);
            directoryOffset = u64(r + 48);
            directoryEnd = recordOffset;
        }
    }
    // Only single-file archives are read: both disk numbers must be zero and this disk must hold
    // every entry.
    if (disk != 0 || directoryDisk != 0 || entriesHere != total)
        refuse(QStringLiteral("Archives split over several files are not supported."));
    if (directoryOffset > directoryEnd)
        refuse(inconsistent());

    ZipArchive archive;
    archive.m_path = path;
    archive.m_directoryOffset = directoryOffset;
    // `room` is the space from the directory's start to the next record. The declared size must
    // equal it or exceed it by exactly kKnownOvercount: with a directory at 1000 ending at 1500,
    // 500 is accepted, 598 is mended to 500 and 599 is refused.
    const quint64 room = directoryEnd - directoryOffset;
    if (directorySize != room) {
        if (directorySize != room + kKnownOvercount)
            refuse(inconsistent());
        directorySize = room;
        archive.m_repaired = true;
    }
    if (total > kMaxEntries)
        refuse(QStringLiteral("The archive holds too many entries."));

    const QByteArray directory = readAt(file, directoryOffset, directorySize);
    const char *d = directory.constData();
    quint64 pos = 0;
    // The kMaxEntries check above bounds this reservation.
    archive.m_entries.reserve(qsizetype(total));
    for (quint64 i = 0; i < total; ++i) {
        // Each header's 46-byte fixed part must fit in what is left of the directory and must
        // start with the header signature.
        if (pos + 46 > directorySize || u32(d + pos) != kDirectoryHeader)
            refuse(inconsistent());
        const char *h = d + pos;
        const quint64 nameLength = u16(h + 28);
        const quint64 extraLength = u16(h + 30);
        const quint64 commentLength = u16(h + 32);
        // `next` is where the following header starts; the name, extra field and comment must also
        // end within the directory.
        const quint64 next = pos + 46 + nameLength + extraLength + commentLength;
        if (next > directorySize)
            refuse(inconsistent());
        ZipEntry entry;
        entry.flags = u16(h + 8);
        entry.method = u16(h + 10);
        entry.crc32 = u32(h + 16);
        entry.compressedSize = u32(h + 20);
        entry.uncompressedSize = u32(h + 24);
        entry.localHeaderOffset = u32(h + 42);
        entry.name = QString::fromUtf8(h + 46, qsizetype(nameLength));
        // ZIP64 sizes and offset replace the 0xFFFFFFFF fields, in this order.
        const char *extra = h + 46 + nameLength;
        // Walks the extra field's id/length blocks. A block whose length runs past the extra field
        // is refused, and trailing bytes too short for a block header are ignored.
        for (quint64 x = 0; x + 4 <= extraLength;) {
            const quint16 id = u16(extra + x);
            const quint64 length = u16(extra + x + 2);
            if (x + 4 + length > extraLength)
                refuse(inconsistent());
            if (id == 0x0001) {
                quint64 field = x + 4;
                const quint64 fieldEnd = x + 4 + length;
                // Only fields holding the 0xFFFFFFFF marker take a 64-bit value, in this fixed
                // order, so an entry with only its offset marked reads the offset from the block's
                // first 8 bytes.
                for (quint64 *value : {&entry.uncompressedSize, &entry.compressedSize, &entry.localHeaderOffset}) {
                    if (*value != 0xFFFFFFFF)
                        continue;
                    if (field + 8 > fieldEnd)
                        refuse(inconsistent());
                    *value = u64(extra + field);
                    field += 8;
                }
            }
            x += 4 + length;
        }
        // The 30-byte local header must end at or before the directory's start; inflateEntry reads
        // it from this offset.
        if (entry.localHeaderOffset > directoryOffset || directoryOffset - entry.localHeaderOffset < 30)
            refuse(inconsistent());
        archive.m_entries.append(entry);
        pos = next;
    }
    // The declared entry count must use up the directory exactly; leftover bytes are refused.
    if (pos != directorySize)
        refuse(inconsistent());
    return archive;
}

// Linear search in directory order, so with duplicate names the earliest wins. The pointer stays
// valid only while this archive's entry list is unchanged.
const ZipEntry *ZipArchive::find(const QString &name) const
{
    for (const ZipEntry &entry : m_entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

namespace {

// Streams the entry's content into `sink`, checking sizes, cap and CRC.
void inflateEntry(const QString &path, quint64 directoryOffset, const ZipEntry &entry, quint64 cap,
                  const std::function<void(const char *, qsizetype)> &sink)
{
    const QString name = entry.name;
    // Reports the cap, rounded up to whole megabytes, rather than the entry's own size.
    const auto tooLarge = [&] {
        refuse(QStringLiteral("“%1” unpacks to more than %2 MB; the bundle is damaged or is not a real export.")
                   .arg(name, megabytes(cap)));
    };
    // Bit 0 of the general-purpose flags marks encryption.
    if (entry.flags & 0x1)
        refuse(QStringLiteral("“%1” is encrypted.").arg(name));
    // Refused up front when the declared size already exceeds the cap, before the file is opened.
    if (entry.uncompressedSize > cap)
        tooLarge();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("The file cannot be opened (%1).").arg(file.errorString()));
    // Data starts after the local header's 30 fixed bytes plus its own name and extra lengths,
    // which can differ from the directory's.
    const QByteArray local = readAt(file, entry.localHeaderOffset, 30);
    if (u32(local.constData()) != kLocalHeader)
        refuse(inconsistent());
    const quint64 dataStart = entry.localHeaderOffset + 30 + u16(local.constData() + 26) + u16(local.constData() + 28);
    // The compressed data must end at or before the directory's start; the check is written as a
    // subtraction so the sum cannot overflow.
    if (entry.compressedSize > directoryOffset || dataStart > directoryOffset - entry.compressedSize)
        refuse(inconsistent());
    if (!file.seek(qint64(dataStart)))
        refuse(QStringLiteral("The archive ends early."));

    // Output is counted against the smaller of the cap and the declared size. Going past the cap
    // reports the entry as too large; going past only the declared size is an inconsistency. With
    // cap 100 and declared size 50, a chunk that takes the count past 50 is refused as
    // inconsistent before it reaches the sink.
    const quint64 limit = std::min(cap, entry.uncompressedSize);
    quint64 produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    const auto deliver = [&](const char *data, qsizetype n) {
        produced += quint64(n);
        if (produced > limit) {
            if (produced > cap)
                tooLarge();
            refuse(inconsistent());
        }
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(n));
        sink(data, n);
    };

    quint64 remaining = entry.compressedSize;
    // Stored data is copied unchanged, so its two sizes must match.
    if (entry.method == 0) {
        if (entry.compressedSize != entry.uncompressedSize)
            refuse(inconsistent());
        while (remaining > 0) {
            const QByteArray chunk = file.read(qint64(std::min<quint64>(remaining, kChunk)));
            if (chunk.isEmpty())
                refuse(QStringLiteral("The archive ends early."));
            remaining -= quint64(chunk.size());
            deliver(chunk.constData(), chunk.size());
        }
    } else if (entry.method == 8) {
        z_stream z{};
        // Negative window bits select raw deflate without a zlib header, the form ZIP entries
        // carry.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            refuse(QStringLiteral("The archive cannot be unpacked."));
        // Ends the inflate stream on every exit, including when refuse() throws inside the loop.
        struct End {
            z_stream *z;
            ~End() { inflateEnd(z); }
        } end{&z};
        QByteArray out(kChunk, Qt::Uninitialized);
        int status = Z_OK;
        // Feeds compressed input in chunks until the stream ends. Running out of declared
        // compressed bytes first means the sizes are wrong.
        while (status != Z_STREAM_END) {
            if (remaining == 0)
                refuse(inconsistent());
            const QByteArray in = file.read(qint64(std::min<quint64>(remaining, kChunk)));
            if (in.isEmpty())
                refuse(QStringLiteral("The archive ends early."));
            remaining -= quint64(in.size());
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
            z.avail_in = uInt(in.size());
            // Drains the output buffer for as long as inflate fills it completely, because one
            // input chunk can expand to many buffers. Z_BUF_ERROR only means no progress was
            // possible, so it is tolerated.
            do {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                status = inflate(&z, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                    refuse(QStringLiteral("“%1” is damaged.").arg(name));
                deliver(out.constData(), out.size() - qsizetype(z.avail_out));
            } while (status != Z_STREAM_END && z.avail_out == 0);
        }
    } else {
        refuse(QStringLiteral("“%1” is packed in a way this program does not read.").arg(name));
    }
    // The final count must equal the declared size exactly, and the running CRC must match the
    // directory's.
    if (produced != entry.uncompressedSize || crc != entry.crc32)
        refuse(QStringLiteral("“%1” is damaged.").arg(name));
}

} // namespace

QByteArray ZipArchive::read(const ZipEntry &entry, quint64 cap) const
{
    QByteArray out;
    // Appends each delivered piece, so the result never grows beyond what deliver has already
    // checked.
    inflateEntry(m_path, m_directoryOffset, entry, cap, [&](const char *data, qsizetype n) { out.append(data, n); });
    return out;
}

void ZipArchive::extract(const ZipEntry &entry, const QString &destination, quint64 cap) const
{
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        refuse(QStringLiteral("“%1” cannot be written (%2).").arg(destination, out.errorString()));
    // Any exception, from unpacking or from writing, closes and deletes the partly written file
    // before it is rethrown.
    try {
        inflateEntry(m_path, m_directoryOffset, entry, cap, [&](const char *data, qsizetype n) {
            if (out.write(data, n) != n)
                refuse(QStringLiteral("“%1” cannot be written (%2).").arg(destination, out.errorString()));
        });
        if (!out.flush())
            refuse(QStringLiteral("“%1” cannot be written (%2).").arg(destination, out.errorString()));
    } catch (...) {
        out.close();
        QFile::remove(destination);
        throw;
    }
}

} // namespace tavix::pp7::internal
