/*
 * Builds the whole archive in memory. Each item adds a local header and body to file, and a
 * matching central-directory entry that records the header's offset collects in directory. After
 * the loop, the directory is appended, then the optional ZIP64 end record and locator, then the
 * classic end record. The bytes are written to disk in one call.
 */
#pragma once
// Writes small ZIP archives for tests: stored or deflated entries, optional
// ZIP64 end records, a directory size overstated on purpose, and sizes that
// lie, so the reader's checks meet the archives they exist for.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <zlib.h>

namespace pp7test {

struct ZipItem {
    QString name;
    QByteArray data;
    bool deflate = false;
    qint64 declaredSize = -1; // the uncompressed size to write; -1 for the real one
};

struct ZipShape {
    bool zip64 = false;
    quint64 directoryOvercount = 0; // added to the declared directory size
};

namespace detail {

// Appends the low 16 bits of v, least significant byte first, as ZIP fields require; higher bits
// are dropped.
inline void put16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Two put32 calls, low word first, keep the little-endian order across all 64 bits.
inline void put64(QByteArray &b, quint64 v)
{
    put32(b, quint32(v & 0xFFFFFFFF));
    put32(b, quint32(v >> 32));
}

// Negative window bits make zlib emit raw deflate with no header or trailer, which is the form ZIP
// method 8 stores. A buffer of deflateBound bytes lets a single Z_FINISH call end the stream, and
// the result is then trimmed to total_out.
inline QByteArray rawDeflate(const QByteArray &in)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(in.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace detail

inline bool writeZip(const QString &path, const QList<ZipItem> &items, const ZipShape &shape = {})
{
    using namespace detail;
    QByteArray file;
    QByteArray directory;
    for (const ZipItem &item : items) {
        const QByteArray name = item.name.toUtf8();
        const QByteArray body = item.deflate ? rawDeflate(item.data) : item.data;
        // The CRC covers the uncompressed data, not the deflated body, so a stored entry altered
        // after writing fails its check.
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(item.data.constData()), uInt(item.data.size())));
        // The uncompressed-size field takes declaredSize when it is set, which lets a test
        // understate the real size. The compressed size written below is always the true body
        // length.
        const quint32 size = quint32(item.declaredSize >= 0 ? item.declaredSize : item.data.size());
        const quint32 offset = quint32(file.size());
        const quint16 method = item.deflate ? 8 : 0;
        put32(file, 0x04034b50);
        put16(file, 20);
        // Flag 0x0800 marks the name as UTF-8, which matches the toUtf8 conversion above.
        put16(file, 0x0800);
        put16(file, method);
        put32(file, 0);
        put32(file, crc);
        put32(file, quint32(body.size()));
        put32(file, size);
        put16(file, quint32(name.size()));
        put16(file, 0);
        file.append(name);
        file.append(body);

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, quint32(body.size()));
        put32(directory, size);
        put16(directory, quint32(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory.append(name);
    }
    const quint64 directoryOffset = quint64(file.size());
    // The overcount inflates only the declared size; the directory bytes written are the real
    // ones. Both end records carry the same inflated figure.
    const quint64 declaredSize = quint64(directory.size()) + shape.directoryOvercount;
    file.append(directory);
    // The ZIP64 record and its locator go before the classic end record. That record is still
    // written with 32-bit counts, size and offset.
    if (shape.zip64) {
        const quint64 recordOffset = quint64(file.size());
        put32(file, 0x06064b50);
        put64(file, 44);
        put16(file, 45);
        put16(file, 45);
        put32(file, 0);
        put32(file, 0);
        put64(file, quint64(items.size()));
        put64(file, quint64(items.size()));
        put64(file, declaredSize);
        put64(file, directoryOffset);
        put32(file, 0x07064b50);
        put32(file, 0);
        put64(file, recordOffset);
        put32(file, 1);
    }
    put32(file, 0x06054b50);
    put16(file, 0);
    put16(file, 0);
    put16(file, quint32(items.size()));
    put16(file, quint32(items.size()));
    put32(file, quint32(declaredSize));
    put32(file, quint32(directoryOffset));
    put16(file, 0);
    QFile out(path);
    // Returns false if the file cannot be opened or the write is short.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size();
}

} // namespace pp7test
