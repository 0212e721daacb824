/*
 * Opens a .pptx as a ZIP archive through libzip and indexes its file entries by normalised name.
 * Parts are read on demand: stored data is copied and deflated data is inflated here with zlib,
 * under a per-part byte limit and one inflated-byte total shared by every read. PptxPackage::open
 * rejects other inputs early: a .ppt or .key suffix, an OLE header, encrypted entries, declared
 * sizes over the archive limit, or no ppt/presentation.xml. It keeps the archive open for entry,
 * readBytes, readXml and relationships. readXml and retain report oversizedPart warnings instead
 * of failing. extractPptxEntry reopens the file on its own and streams one part to disk, removing
 * the file on any failure.
 */
#include "pptx/pptx_package.h"

#include "pptx/internal/xml_part.h"
#include "pptx/internal/xml_util.h"

#include <QFile>
#include <QFileInfo>
#include <zip.h>
#include <zlib.h>

namespace tavix::pptx {

namespace {

// The sentence for anything that cannot be read as a .pptx: a refused suffix, an unreadable
// directory, an encrypted entry or a missing presentation.xml.
const QString kNotPptx = QStringLiteral("Open it in PowerPoint or Keynote and save as .pptx, or export a PDF.");
const QString kPasswordProtected =
    QStringLiteral("This PowerPoint is password-protected. Remove the password in PowerPoint, then import it.");
const QString kTooLarge = QStringLiteral("This PowerPoint is too large to import safely. Export a PDF instead.");

// Size of each compressed read and of each inflate output buffer.
constexpr qsizetype kChunk = 65536;

// zip_discard closes the archive without writing anything back; the archive is only read.
struct ZipCloser {
    void operator()(zip_t *z) const
    {
        if (z)
            zip_discard(z);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t *f) const
    {
        if (f)
            zip_fclose(f);
    }
};

// Compares the first 8 bytes with the OLE compound-file signature. A file that cannot be opened or
// is shorter than 8 bytes gives false, which leaves the error to zip_open.
bool startsWithOleHeader(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(8);
    static const char kOle[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    return head.size() == 8 && std::memcmp(head.constData(), kOle, 8) == 0;
}

// Opens the archive read-only and lists its file entries in directory order.
// Throws PptxFormatException with the "Open it in PowerPoint" sentence when
// the directory cannot be read.
ZipHandle openZip(const QString &path)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        throw PptxFormatException(kNotPptx);
    return ZipHandle(z);
}

// Returns false for directory entries, whose names end in "/". Throws when an entry cannot be
// stat'd or has no name. The encryption flag is only reported; each caller decides what to do with
// it.
bool statEntry(zip_t *z, zip_uint64_t i, PptxZipEntry &out, bool &encrypted)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
        throw PptxFormatException(kNotPptx);
    const QString name = QString::fromUtf8(st.name);
    if (name.endsWith(QLatin1Char('/')))
        return false;
    out.archive = z;
    out.index = i;
    out.name = name;
    // An unknown size counts as 0. A huge declared size is capped at 2^62 so the cast to qint64
    // stays non-negative.
    out.declaredSize = (st.valid & ZIP_STAT_SIZE) ? qint64(std::min<zip_uint64_t>(st.size, quint64(1) << 62)) : 0;
    out.crc32 = (st.valid & ZIP_STAT_CRC) ? std::optional<quint32>(st.crc) : std::nullopt;
    // An unknown compression method is treated as stored.
    out.method = (st.valid & ZIP_STAT_COMP_METHOD) ? int(st.comp_method) : ZIP_CM_STORE;
    encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    return true;
}

// POSIX-style normalisation of a part name: "." and empty segments vanish, ".." pops a
// segment (kept at the start of a relative path).
QString posixNormalize(const QString &path)
{
    // Examples: "ppt/slides/../media/a.png" gives "ppt/media/a.png", "../x" stays "../x", "/../x"
    // gives "/x" and an empty path gives ".".
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList out;
    for (const QString &seg : path.split(QLatin1Char('/'))) {
        if (seg.isEmpty() || seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            // Only a real segment is popped. Extra ".." segments are kept in a relative path and
            // dropped at the root of an absolute one.
            if (!out.isEmpty() && out.last() != QLatin1String(".."))
                out.removeLast();
            else if (!absolute)
                out.append(seg);
            continue;
        }
        out.append(seg);
    }
    const QString joined = out.join(QLatin1Char('/'));
    if (absolute)
        return QLatin1Char('/') + joined;
    return joined.isEmpty() ? QStringLiteral(".") : joined;
}

// Malformed UTF-8 becomes U+FFFD; valid text is left as it is.
void sanitizeUtf8(QByteArray &bytes)
{
    // Validates in one pass. The first bad sequence jumps to repair, which re-encodes the whole
    // buffer through QString.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        // The lead-byte pattern gives the length: 110xxxxx is 2 bytes, 1110xxxx is 3 and 11110xxx
        // is 4. Stray continuation bytes and F8..FF give 0 and are repaired.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n)
            goto repair;
        for (int k = 1; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                goto repair;
        // Leads C0 and C1 can only encode overlong forms of ASCII.
        if (len == 2 && c < 0xC2)
            goto repair;
        if (len == 3) {
            const unsigned cp = (c & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
            // Rejects overlong 3-byte forms and UTF-16 surrogates.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                goto repair;
        }
        if (len == 4) {
            // For example, F4 90 80 80 decodes to 0x110000, which is past U+10FFFF and is
            // repaired.
            const unsigned cp = (c & 0x07) << 18 | (p[i + 1] & 0x3F) << 12 | (p[i + 2] & 0x3F) << 6 | (p[i + 3] & 0x3F);
            if (cp < 0x10000 || cp > 0x10FFFF)
                goto repair;
        }
        i += len;
    }
    return;
repair:
    bytes = QString::fromUtf8(bytes).toUtf8();
}

} // namespace

// The extension test ignores case, so "Photo.JPG" is supported and "a.tiff" is not.
bool isSupportedPicture(const QString &name)
{
    const QString lower = name.toLower();
    for (const char *ext : {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".webp"})
        if (lower.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

// The sink sees a chunk only after the running size has been checked against limit. With a limit
// of 100000 and two 65536-byte chunks, the second chunk throws and the sink never receives it.
void inflateEntry(const PptxZipEntry &entry, const QString &name, qint64 limit,
                  const std::function<void(const char *, qsizetype)> &sink)
{
    try {
        if (entry.method != ZIP_CM_STORE && entry.method != ZIP_CM_DEFLATE)
            throw PptxFormatException(name + QStringLiteral(" uses an unsupported compression."));
        // ZIP_FL_COMPRESSED returns the raw stored bytes, so decompression and its size checks all
        // happen below.
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(entry.archive, entry.index, ZIP_FL_COMPRESSED));
        if (!file)
            throw std::runtime_error("open");
        qint64 produced = 0;
        const auto deliver = [&](const char *data, qsizetype size) {
            produced += size;
            if (produced > limit)
                throw PptxEntryTooLargeException(name, limit);
            if (size > 0)
                sink(data, size);
        };
        std::unique_ptr<char[]> in(new char[kChunk]);
        if (entry.method == ZIP_CM_STORE) {
            for (;;) {
                const zip_int64_t n = zip_fread(file.get(), in.get(), kChunk);
                if (n < 0)
                    throw std::runtime_error("read");
                if (n == 0)
                    break;
                deliver(in.get(), qsizetype(n));
            }
            return;
        }
        std::unique_ptr<char[]> out(new char[kChunk]);
        z_stream zs{};
        // Negative window bits select a raw deflate stream with no zlib header, which is how ZIP
        // stores deflate data.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            throw std::runtime_error("inflateInit");
        // Frees the zlib state on every exit, including throws.
        struct InflateEnd {
            z_stream *s;
            ~InflateEnd() { inflateEnd(s); }
        } guard{&zs};
        bool ended = false;
        while (!ended) {
            const zip_int64_t n = zip_fread(file.get(), in.get(), kChunk);
            if (n < 0)
                throw std::runtime_error("read");
            if (n == 0)
                break;
            zs.next_in = reinterpret_cast<Bytef *>(in.get());
            zs.avail_in = uInt(n);
            // A full output buffer may hide more output; a partly filled one
            // means this input chunk is used up.
            do {
                zs.next_out = reinterpret_cast<Bytef *>(out.get());
                zs.avail_out = uInt(kChunk);
                const int rc = inflate(&zs, Z_NO_FLUSH);
                // Z_BUF_ERROR only means no progress was possible this round and is not treated as
                // a failure.
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                    throw std::runtime_error("inflate");
                // Delivers only the bytes written this round, which may be none; deliver skips the
                // sink for empty chunks.
                deliver(out.get(), kChunk - qsizetype(zs.avail_out));
                if (rc == Z_STREAM_END)
                    ended = true;
            } while (!ended && zs.avail_out == 0);
        }
        // Input ran out before the end of the deflate stream, so the data is incomplete. Bytes
        // after the stream end are never read.
        if (!ended)
            throw std::runtime_error("truncated");
    } catch (const PptxFormatException &) {
        throw;
    } catch (const core::FileSystemError &) {
        throw;
    } catch (...) {
        throw PptxFormatException(name + QStringLiteral(" could not be read."));
    }
}

std::unique_ptr<PptxPackage> PptxPackage::open(const QString &path, const PptxLimits &limits)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Refused by suffix alone, before the file is touched.
    if (suffix == QLatin1String("ppt") || suffix == QLatin1String("key"))
        throw PptxFormatException(kNotPptx);
    if (!QFileInfo::exists(path))
        throw PptxFormatException(QStringLiteral("The file was not found: ") + path);
    // A file with an OLE header is reported as password-protected rather than as not a .pptx.
    if (startsWithOleHeader(path))
        throw PptxFormatException(kPasswordProtected);
    ZipHandle z = openZip(path);
    // z keeps ownership until release below, so a throw anywhere before then still discards the
    // archive.
    std::unique_ptr<PptxPackage> pkg(new PptxPackage(nullptr, limits));
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0)
        throw PptxFormatException(kNotPptx);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        PptxZipEntry e;
        bool encrypted = false;
        if (!statEntry(z.get(), zip_uint64_t(i), e, encrypted))
            continue;
        if (encrypted)
            throw PptxFormatException(kNotPptx);
        // Declared sizes are checked before anything is inflated. They can be false, so the limits
        // applied while inflating still hold.
        total += e.declaredSize;
        if (total > limits.maxArchiveBytes)
            throw PptxFormatException(kTooLarge);
        // Names that normalise alike, such as "ppt\a.xml" and "/ppt/a.xml", share one key. The
        // later entry replaces the value while the first keeps its place in m_order.
        const QString key = normalize(e.name);
        if (!pkg->m_entries.contains(key))
            pkg->m_order.append(key);
        pkg->m_entries.insert(key, e);
    }
    if (!pkg->m_entries.contains(QStringLiteral("ppt/presentation.xml")))
        throw PptxFormatException(kNotPptx);
    pkg->m_archive = z.release();
    return pkg;
}

PptxPackage::~PptxPackage()
{
    close();
}

// Clearing the entries drops their raw archive pointers along with the discarded archive.
void PptxPackage::close()
{
    if (m_archive)
        zip_discard(m_archive);
    m_archive = nullptr;
    m_entries.clear();
}

// Turns backslashes into slashes and strips leading slashes, so "\ppt\x.xml" gives "ppt/x.xml".
// "." and ".." are left as they are.
QString PptxPackage::normalize(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    qsizetype i = 0;
    while (i < n.size() && n.at(i) == QLatin1Char('/'))
        ++i;
    return n.mid(i);
}

// Relative targets are joined to the folder and their dots resolved: folder "ppt/slides" with
// "../media/image1.png" gives "ppt/media/image1.png". Absolute targets are only normalised, with
// no dot handling, and a base of "." means the package root.
QString PptxPackage::resolveTarget(const QString &baseFolder, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return normalize(target);
    const QString base = baseFolder == QLatin1String(".") ? QString() : baseFolder;
    const QString joined = base.isEmpty() ? target : base + QLatin1Char('/') + target;
    return normalize(posixNormalize(joined));
}

// The pointer stays valid until the entries change, for example through close.
const PptxZipEntry *PptxPackage::entry(const QString &name) const
{
    const auto it = m_entries.constFind(normalize(name));
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

bool PptxPackage::has(const QString &name) const
{
    return entry(name) != nullptr;
}

// nullopt for both a missing part and an unknown CRC.
std::optional<quint32> PptxPackage::crc32Of(const QString &name) const
{
    const PptxZipEntry *e = entry(name);
    return e ? e->crc32 : std::nullopt;
}

// Every byte read through the package adds to m_inflated, across all parts. The deck-wide limit is
// checked before each chunk reaches the sink.
void PptxPackage::inflateCounted(const PptxZipEntry &e, const QString &name, qint64 limit,
                                 const std::function<void(const char *, qsizetype)> &sink)
{
    inflateEntry(e, name, limit, [&](const char *data, qsizetype size) {
        m_inflated += size;
        if (m_inflated > m_limits.maxInflatedBytes)
            throw PptxDeckTooLargeException();
        sink(data, size);
    });
}

// A missing part gives nullopt. Unlike readXml, an oversized part throws here.
std::optional<QByteArray> PptxPackage::readBytes(const QString &name)
{
    const PptxZipEntry *e = entry(name);
    if (!e)
        return std::nullopt;
    QByteArray out;
    inflateCounted(*e, name, m_limits.maxPartBytes, [&](const char *d, qsizetype n) { out.append(d, n); });
    return out;
}

// Returns nullptr for a missing or oversized part, the latter with a warning, and throws for
// malformed XML. Nodes taken from the part stay valid only while the returned pointer is held.
std::shared_ptr<const PptxXmlPart> PptxPackage::readXml(const QString &name)
{
    const PptxZipEntry *e = entry(name);
    if (!e)
        return nullptr;
    QByteArray bytes;
    try {
        // A declared size over the limit is refused before any inflating, and the actual size is
        // checked again while inflating.
        if (e->declaredSize > m_limits.maxPartBytes)
            throw PptxEntryTooLargeException(name, m_limits.maxPartBytes);
        // The reservation is capped at 1 MiB so a false declared size cannot force a large
        // allocation.
        bytes.reserve(qsizetype(std::min<qint64>(e->declaredSize, 1 << 20)));
        inflateCounted(*e, name, m_limits.maxPartBytes, [&](const char *d, qsizetype n) { bytes.append(d, n); });
    } catch (const PptxEntryTooLargeException &) {
        m_warnings.append({PptxWarningKind::oversizedPart, name});
        return nullptr;
    }
    sanitizeUtf8(bytes);
    // A UTF-8 byte-order mark is skipped before parsing.
    qsizetype skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    auto part = std::make_shared<PptxXmlPart>();
    part->bytes = bytes.size();
    const pugi::xml_parse_result result =
        part->doc.load_buffer(bytes.constData() + skip, size_t(bytes.size() - skip),
                              pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!result || !part->root())
        throw PptxFormatException(name + QStringLiteral(" is not valid XML."));
    return part;
}

// Spends from one budget of retained XML bytes. With a 10 MB budget, 9.5 MB already retained and a
// 1 MB part, the part is refused, a warning is recorded and nothing is added.
bool PptxPackage::retain(const QString &name, qint64 bytes)
{
    if (m_retained + bytes > m_limits.maxRetainedXmlBytes) {
        m_warnings.append({PptxWarningKind::oversizedPart, name});
        return false;
    }
    m_retained += bytes;
    return true;
}

QList<PptxRelationship> PptxPackage::relationships(const QString &name)
{
    const QString normalized = normalize(name);
    const qsizetype slash = normalized.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : normalized.left(slash);
    const QString file = slash < 0 ? normalized : normalized.mid(slash + 1);
    // "ppt/slides/slide1.xml" gives "ppt/slides/_rels/slide1.xml.rels", and an empty name gives
    // the package's "_rels/.rels".
    const QString relsPath = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") +
                             file + QStringLiteral(".rels");
    QList<PptxRelationship> out;
    const auto part = readXml(relsPath);
    // Missing or oversized relationship parts give an empty list.
    if (!part)
        return out;
    for (pugi::xml_node c = part->root().first_child(); c; c = c.next_sibling()) {
        if (!xml::is(c, "Relationship") || !c.attribute("Id"))
            continue;
        PptxRelationship r;
        r.id = QString::fromUtf8(c.attribute("Id").value());
        r.type = QString::fromUtf8(c.attribute("Type").value());
        const QString target = QString::fromUtf8(c.attribute("Target").value());
        // TargetMode is compared case-insensitively. External targets are kept verbatim; internal
        // ones are resolved against the source part's folder.
        r.isExternal = QString::fromUtf8(c.attribute("TargetMode").value()).toLower() == QLatin1String("external");
        r.target = r.isExternal ? target : resolveTarget(folder, target);
        out.append(r);
    }
    return out;
}

// Works on its own archive handle and applies only kMaxExtractBytes, with no deck-wide total. It
// takes the first entry whose resolved name matches the requested part, and encryption is checked
// only on that entry.
void extractPptxEntry(const QString &pptxPath, const QString &partName, const QString &destination)
{
    ZipHandle z = openZip(pptxPath);
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0)
        throw PptxFormatException(kNotPptx);
    // A relative name has its dots resolved, so "ppt/./media/a.png" matches "ppt/media/a.png".
    // Entry names are resolved the same way below.
    const QString wanted = PptxPackage::resolveTarget(QString(), partName);
    std::optional<PptxZipEntry> found;
    for (zip_int64_t i = 0; i < count && !found; ++i) {
        PptxZipEntry e;
        bool encrypted = false;
        if (statEntry(z.get(), zip_uint64_t(i), e, encrypted) &&
            PptxPackage::resolveTarget(QString(), e.name) == wanted) {
            if (encrypted)
                throw PptxFormatException(kNotPptx);
            found = e;
        }
    }
    if (!found)
        throw PptxFormatException(partName + QStringLiteral(" is not in the PowerPoint file."));
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw core::FileSystemError(QStringLiteral("Could not create the file."), destination, out.errorString());
    try {
        inflateEntry(*found, partName, kMaxExtractBytes, [&](const char *d, qsizetype n) {
            if (out.write(d, n) != n)
                throw core::FileSystemError(QStringLiteral("Could not write the file."), destination,
                                            out.errorString());
        });
        // flush is checked so a buffered write failure is reported before the file is closed.
        if (!out.flush())
            throw core::FileSystemError(QStringLiteral("Could not write the file."), destination, out.errorString());
        out.close();
    } catch (...) {
        out.close();
        QFile::remove(destination);
        throw;
    }
}

} // namespace tavix::pptx
