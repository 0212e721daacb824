/*
 * Scans one ProPresenter source (a show folder, a library folder, a single presentation, a zipped
 * bundle or playlist, or an older format) into a PpScan of presentations, playlists, warnings and
 * a media byte total. Scanner picks a route by sniffSource, reads every document through
 * PpFileReader, and wraps each read in guarded so that a failure becomes a warning instead of
 * ending the scan. PpFileReader reads on a detached helper thread with a per-file timeout, so a
 * file that never arrives is reported as not downloaded while the rest go on. finish runs last: it
 * drops duplicate presentations by id, preferring copies under "Libraries", and adds up the sizes
 * of the distinct media the kept presentations resolve.
 */
#include "pp7/pp_source_scanner.h"

#include "core/errors.h"
#include "pp7/internal/pp7_limits.h"
#include "pp7/internal/zip_archive.h"
#include "pp7/pp7_readers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

namespace tavix::pp7 {

namespace {

// Returns the extension with its dot, lower-cased: "Song.PRO" gives ".pro". A dot at position 0
// does not count, so ".pro" alone has no extension.
QString lowerExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot).toLower() : QString();
}

// Uses the same dot rule, so ".hidden" comes back whole.
QString withoutExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

// Splits only on "/", so callers turn backslashes into "/" first. With no slash, lastIndexOf gives
// -1 and the whole text is returned.
QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Integer division rounds down: 1.5 MiB shows as "1".
QString megabytes(quint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

// Throws PpFormatException when the file cannot be opened or read, and when it exceeds maxBytes,
// whether by its reported size or by the bytes actually read.
QByteArray readWhole(const QString &path, quint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PpFormatException(QStringLiteral("The file cannot be opened (%1).").arg(file.errorString()));
    if (quint64(file.size()) > maxBytes)
        throw PpFormatException(QStringLiteral("The file is larger than %1 MB.").arg(megabytes(maxBytes)));
    // In chunks, not read(limit): that would allocate the whole limit up
    // front; the file may also have grown since its size was asked.
    QByteArray bytes;
    // The reservation is bounded by the cap, so a huge reported size cannot force a huge
    // allocation.
    bytes.reserve(qsizetype(std::min<quint64>(quint64(file.size()), maxBytes)));
    while (true) {
        // An empty chunk means end of file or an error; file.error() after the loop tells the two
        // apart.
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
        // The cap is checked after each chunk, so at most one 64 KiB chunk beyond it is held
        // before the throw.
        if (quint64(bytes.size()) > maxBytes)
            throw PpFormatException(QStringLiteral("The file is larger than %1 MB.").arg(megabytes(maxBytes)));
    }
    if (file.error() != QFileDevice::NoError)
        throw PpFormatException(QStringLiteral("The file cannot be read (%1).").arg(file.errorString()));
    return bytes;
}

// The entries of a folder sorted by full path (code unit order). A folder
// that cannot be listed fails the scan.
QFileInfoList sortedEntries(const QString &folder)
{
    // Listing needs a directory that is both readable and searchable. Otherwise FileSystemError
    // carries the folder, and since the callers do not catch it, the whole scan fails.
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        throw core::FileSystemError(QStringLiteral("The folder cannot be read."), folder);
    // Hidden entries are included, and "." and ".." are left out.
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Code-unit order is case-sensitive, so "B.pro" sorts before "a.pro". Libraries and their
    // files are therefore read in the same order on every scan.
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.absoluteFilePath() < b.absoluteFilePath(); });
    return entries;
}

// The show folder above `start` (a folder): the parent of the nearest
// folder named "Libraries", from `start` upwards.
std::optional<QString> showFolderFrom(const QString &start)
{
    // The search starts at `start` itself. For ".../ProPresenter/Libraries/Default", "Default" is
    // not a match, the walk goes up to "Libraries", and its parent ".../ProPresenter" is returned.
    // At the file system root, cdUp fails or leaves the path unchanged, which ends the loop with
    // none.
    QDir dir(QFileInfo(start).absoluteFilePath());
    while (true) {
        if (dir.dirName() == QLatin1String("Libraries")) {
            QDir parent = dir;
            if (!parent.cdUp())
                return std::nullopt;
            return parent.absolutePath();
        }
        const QString here = dir.absolutePath();
        if (!dir.cdUp() || dir.absolutePath() == here)
            return std::nullopt;
    }
}

// PpFormatException gives its prefixed toString and FileSystemError its message; any other
// exception gives what() read as UTF-8.
QString textOf(const std::exception &e)
{
    if (const auto *format = dynamic_cast<const PpFormatException *>(&e))
        return format->toString();
    if (const auto *fs = dynamic_cast<const core::FileSystemError *>(&e))
        return fs->message();
    return QString::fromUtf8(e.what());
}

// Gathers presentations, playlists and warnings while scan runs, then finish turns them into the
// result. Its members only ever grow, so each instance serves one scan.
class Scanner {
public:
    Scanner(const PpFileReader &reader, std::optional<QString> home) : m_reader(reader), m_home(std::move(home)) {}

    PpScan scan(const QString &path)
    {
        const QFileInfo info(path);
        const QString fileName = info.fileName();
        switch (sniffSource(path)) {
        case PpSourceKind::showFolder:
            readShowFolder(info.absoluteFilePath());
            break;
        // A library folder takes its show folder from the nearest "Libraries" above it, when there
        // is one.
        case PpSourceKind::libraryFolder: {
            const QString folder = info.absoluteFilePath();
            const std::optional<QString> show = showFolderFrom(folder);
            readLibrary(folder, show, resolverFor(show, folder));
            break;
        }
        // A single file is treated as a one-file library named after its parent folder. Its path
        // relative to the show folder lets finish and title treat it like a library file.
        case PpSourceKind::pro: {
            const QString folder = info.absolutePath();
            const std::optional<QString> show = showFolderFrom(folder);
            const PpMediaResolver resolver = resolverFor(show, folder);
            std::optional<QString> relative;
            if (show)
                relative = QDir(*show).relativeFilePath(info.absoluteFilePath());
            const QString file = info.absoluteFilePath();
            // It goes through m_reader.read, so the per-file timeout applies here too.
            readPresentation(
                file, [&] { return m_reader.read(file); }, QFileInfo(folder).fileName(), resolver, relative);
            break;
        }
        // Both kinds are zip archives holding presentations, media and possibly a playlist.
        case PpSourceKind::proBundle:
        case PpSourceKind::proPlaylist:
            readContainer(info.absoluteFilePath());
            break;
        // These older formats are not read; each gives one olderFormat warning naming the file,
        // with no detail.
        case PpSourceKind::pro6:
        case PpSourceKind::pro6Bundle:
        case PpSourceKind::pro6Playlist:
        case PpSourceKind::olderXml:
            m_warnings.append(PpWarning{PpWarningKind::olderFormat, fileName, QString()});
            break;
        case PpSourceKind::unknown:
            m_warnings.append(PpWarning{PpWarningKind::unreadable, fileName, QString()});
            break;
        }
        return finish();
    }

private:
    // PpNotDownloaded derives from std::runtime_error, so it must be caught first; swapping the
    // handlers would report it as unreadable. Exceptions not derived from std::exception pass
    // through.
    template <class Step> void guarded(const QString &subject, Step step)
    {
        try {
            step();
        } catch (const PpNotDownloaded &) {
            m_warnings.append(PpWarning{PpWarningKind::notDownloaded, subject, QString()});
        } catch (const std::exception &e) {
            m_warnings.append(PpWarning{PpWarningKind::unreadable, subject, textOf(e)});
        }
    }

    // With a show folder, disk media is everything under its "Media" folder, recursively. Without
    // one, it is only the direct files of `folder`. Neither case has bundle media.
    PpMediaResolver resolverFor(const std::optional<QString> &show, const QString &folder) const
    {
        if (show) {
            return PpMediaResolver(show, m_home, folder, {},
                                   PpMediaResolver::collectDiskMedia(*show + QStringLiteral("/Media"), true));
        }
        return PpMediaResolver(std::nullopt, m_home, folder, {}, PpMediaResolver::collectDiskMedia(folder, false));
    }

    // Every subfolder of "Libraries" is a library, read in sorted order with the show's one
    // resolver. The playlists file and the groups file are read only when present, and each is
    // guarded on its own.
    void readShowFolder(const QString &show)
    {
        const PpMediaResolver resolver(show, m_home, show, {},
                                       PpMediaResolver::collectDiskMedia(show + QStringLiteral("/Media"), true));
        for (const QFileInfo &entry : sortedEntries(show + QStringLiteral("/Libraries"))) {
            if (entry.isDir())
                readLibrary(entry.absoluteFilePath(), show, resolver);
        }
        const QString playlists = show + QStringLiteral("/Playlists/Library");
        if (QFileInfo(playlists).isFile()) {
            guarded(QStringLiteral("Playlists"),
                    [&] { m_playlists.append(readPp7PlaylistDocument(m_reader.read(playlists))); });
        }
        const QString groups = show + QStringLiteral("/Configuration/Groups");
        if (QFileInfo(groups).isFile())
            guarded(QStringLiteral("Groups"), [&] { m_presets.append(readPp7Groups(m_reader.read(groups))); });
    }

    // Only direct ".pro" files are taken, with the extension matched in any case. readEach hands
    // them over in sorted order.
    void readLibrary(const QString &folder, const std::optional<QString> &show, const PpMediaResolver &resolver)
    {
        const QString library = QFileInfo(folder).fileName();
        QStringList files;
        for (const QFileInfo &entry : sortedEntries(folder)) {
            if (entry.isFile() && lowerExtension(entry.fileName()) == QLatin1String(".pro"))
                files.append(entry.absoluteFilePath());
        }
        m_reader.readEach(files, [&](const QString &path, const std::function<QByteArray()> &bytes) {
            std::optional<QString> relative;
            if (show)
                relative = QDir(*show).relativeFilePath(path);
            readPresentation(path, bytes, library, resolver, relative);
        });
    }

    // Calling bytes() may throw PpNotDownloaded or a read error, and the reader may throw too.
    // guarded turns either into a warning that names the file.
    void readPresentation(const QString &path, const std::function<QByteArray()> &bytes, const QString &library,
                          const PpMediaResolver &resolver, const std::optional<QString> &relative)
    {
        const QString fileName = QFileInfo(path).fileName();
        guarded(fileName, [&] {
            PpPresentation presentation = readPp7Presentation(bytes());
            m_scanned.append(PpScannedPresentation{std::move(presentation), library, fileName, resolver, relative});
        });
    }

    // The entries are sorted into three kinds. An entry named "data", in any case, is the playlist
    // document, and the last such entry wins. ".pro" entries are presentations. Files with a media
    // extension become bundle media, which is the only media this resolver sees.
    void readContainer(const QString &path)
    {
        const QFileInfo info(path);
        const QString library = withoutExtension(info.fileName());
        try {
            // A bundle that cannot be opened gives one unreadable warning for the whole bundle
            // through the catch below. Each inner document failure is a separate warning.
            const internal::ZipArchive archive = internal::ZipArchive::open(path);
            const internal::ZipEntry *data = nullptr;
            QList<const internal::ZipEntry *> presentations;
            QList<PpMediaFile> media;
            for (const internal::ZipEntry &entry : archive.entries()) {
                if (entry.isDirectory())
                    continue;
                const QString lower = entry.name.toLower();
                if (lower == QLatin1String("data")) {
                    // The pointer stays valid because archive and its entry list live until the
                    // end of this try block.
                    data = &entry;
                } else if (lower.endsWith(QLatin1String(".pro"))) {
                    presentations.append(&entry);
                } else if (isPpMediaFileName(lastComponent(entry.name))) {
                    media.append(PpMediaFile{lastComponent(entry.name), qint64(entry.uncompressedSize), std::nullopt,
                                             path, entry.name, false});
                }
            }
            const PpMediaResolver resolver(std::nullopt, m_home, std::nullopt, media, {});
            for (const internal::ZipEntry *entry : presentations) {
                const QString fileName = lastComponent(entry->name);
                guarded(fileName, [&] {
                    PpPresentation presentation =
                        readPp7Presentation(archive.read(*entry, internal::kMaxDocumentBytes));
                    // The relative path is just the file name, without a "Libraries" prefix. A
                    // bundle copy therefore never counts as inside Libraries, and a library copy
                    // replaces it in finish.
                    m_scanned.append(
                        PpScannedPresentation{std::move(presentation), library, fileName, resolver, fileName});
                });
            }
            if (data) {
                guarded(library, [&] {
                    m_playlists.append(readPp7PlaylistDocument(archive.read(*data, internal::kMaxDocumentBytes)));
                });
            }
        } catch (const std::exception &e) {
            m_warnings.append(PpWarning{PpWarningKind::unreadable, info.fileName(), textOf(e)});
        }
    }

    // A plain prefix test on the path relative to the show folder; none never matches.
    static bool inLibraries(const std::optional<QString> &relative)
    {
        return relative && relative->startsWith(QLatin1String("Libraries"));
    }

    // Presentations with an empty id are always kept. A repeated id keeps one entry in the first
    // one's slot. A Libraries copy replaces an earlier copy from outside Libraries without a
    // warning. A second Libraries copy is dropped with a duplicate warning naming both. A copy
    // from outside Libraries that repeats an id is dropped silently.
    PpScan finish()
    {
        PpScan scan;
        QHash<QString, qsizetype> keptById;
        QList<PpWarning> duplicates;
        for (PpScannedPresentation &candidate : m_scanned) {
            const QString id = candidate.presentation.id;
            const auto seen = keptById.constFind(id);
            if (id.isEmpty() || seen == keptById.cend()) {
                if (!id.isEmpty())
                    keptById.insert(id, scan.presentations.size());
                scan.presentations.append(std::move(candidate));
                continue;
            }
            // Replacing in place keeps the slot, so the index stored in keptById stays right.
            PpScannedPresentation &kept = scan.presentations[*seen];
            if (!inLibraries(kept.relativePath) && inLibraries(candidate.relativePath)) {
                kept = std::move(candidate);
            } else if (inLibraries(candidate.relativePath)) {
                duplicates.append(PpWarning{PpWarningKind::duplicate, candidate.title(),
                                            kept.library + QLatin1Char('/') + kept.title()});
            }
        }

        // Keyed by identity, so a file used by many slides or presentations is counted once. Only
        // references that resolve are counted, including files marked outsideSource.
        QHash<QString, qint64> media;
        QList<PpWarning> readerWarnings;
        for (const PpScannedPresentation &p : scan.presentations) {
            const auto count = [&](const PpMediaRef &ref) {
                if (const auto file = p.resolver.resolve(ref))
                    media.insert(file->identity(), file->size);
            };
            for (const PpSlide &slide : p.presentation.slides) {
                if (slide.background && slide.background->media)
                    count(*slide.background->media);
                for (const PpElement &element : slide.elements) {
                    if (const auto *m = std::get_if<PpMediaElement>(&element))
                        count(m->media);
                }
            }
            // Reader warnings come only from the presentations that were kept, so a dropped
            // duplicate adds none.
            readerWarnings.append(p.presentation.warnings);
        }
        for (qint64 size : std::as_const(media))
            scan.mediaBytes += size;
        scan.playlists = m_playlists;
        // The warning order is scan warnings first, then duplicates, then each kept presentation's
        // own warnings in scan order.
        scan.warnings = m_warnings + duplicates + readerWarnings;
        return scan;
    }

    // A reference, so the reader must outlive the Scanner; scanSourceNow keeps both within one
    // call.
    const PpFileReader &m_reader;
    const std::optional<QString> m_home;
    QList<PpScannedPresentation> m_scanned;
    QList<PpPlaylist> m_playlists;
    // Read so that a damaged groups file shows as a warning; the import takes
    // its section presets from the presentations' own groups.
    QList<PpGroupPreset> m_presets;
    QList<PpWarning> m_warnings;
};

// HOME is checked first, then USERPROFILE.
std::optional<QString> environmentHome()
{
    for (const char *name : {"HOME", "USERPROFILE"}) {
        if (qEnvironmentVariableIsSet(name))
            return qEnvironmentVariable(name);
    }
    return std::nullopt;
}

} // namespace

// For "Libraries/Default/Amazing Grace.pro" the title is "Amazing Grace". It falls back to the
// document's name only when the last component is empty, as for a path ending in "/".
QString PpScannedPresentation::title() const
{
    QString source = relativePath.value_or(fileName);
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString title = withoutExtension(lastComponent(source));
    return title.isEmpty() ? presentation.name : title;
}

// Candidates are scanned presentations whose file name matches the item's basename, ignoring case;
// with none there is no match. When the item's stored path has a folder after its last "Libraries"
// component, a candidate from that library wins. For example, "Libraries/Sunday/Song.pro" prefers
// a "sunday" candidate over a "Default" one. Otherwise the first candidate in scan order is used.
const PpScannedPresentation *PpScan::presentationFor(const PpPresentationItem &item) const
{
    const QString wanted = item.document.basename().toLower();
    QList<const PpScannedPresentation *> candidates;
    for (const PpScannedPresentation &p : presentations) {
        QString source = p.relativePath.value_or(p.fileName);
        source.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (lastComponent(source).toLower() == wanted)
            candidates.append(&p);
    }
    if (candidates.isEmpty())
        return nullptr;
    // The relative path is preferred over the absolute one, matching basename.
    QString stored = item.document.relativePath.value_or(item.document.absolutePath().value_or(QString()));
    stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = stored.split(QLatin1Char('/'));
    const qsizetype libraries = parts.lastIndexOf(QStringLiteral("Libraries"));
    if (libraries >= 0 && libraries + 1 < parts.size()) {
        const QString library = parts[libraries + 1];
        for (const PpScannedPresentation *p : candidates) {
            if (p->library.compare(library, Qt::CaseInsensitive) == 0)
                return p;
        }
    }
    return candidates.first();
}

// what() carries the same prefixed text that toString gives.
PpNotDownloaded::PpNotDownloaded(const QString &path)
    : std::runtime_error(("PpNotDownloaded: " + path).toStdString()), m_path(path)
{}

QString PpNotDownloaded::toString() const
{
    return QStringLiteral("PpNotDownloaded: ") + m_path;
}

// A maxBytes of 0 means kMaxDocumentBytes.
PpFileReader::PpFileReader(std::chrono::milliseconds timeout, quint64 maxBytes)
    : m_timeout(timeout), m_maxBytes(maxBytes == 0 ? internal::kMaxDocumentBytes : maxBytes)
{}

// Reads on the calling thread with no timeout; this is what the helper threads call.
QByteArray PpFileReader::readNow(const QString &path) const
{
    return readWhole(path, m_maxBytes);
}

// A one-path readEach, so the timeout applies. Whatever bytes() throws, PpNotDownloaded included,
// reaches the caller.
QByteArray PpFileReader::read(const QString &path) const
{
    QByteArray result;
    readEach({path}, [&](const QString &, const std::function<QByteArray()> &bytes) { result = bytes(); });
    return result;
}

namespace {

// What the helper threads of one readEach share. A helper belongs to a
// generation; when the caller gives up on a file, the generation moves on
// and the stuck helper, once its read returns, stops.
struct ReadBatch {
    using Result = std::variant<QByteArray, std::exception_ptr>;
    std::mutex mutex;
    std::condition_variable changed;
    // A copy of the paths, because a helper may keep running after readEach has returned.
    QStringList paths;
    // One slot per path. A slot stays empty until its helper stores the bytes or the exception.
    std::vector<std::optional<Result>> results;
    // A helper whose generation no longer matches has been given up and must not write or go on.
    int generation = 0;
    qsizetype started = -1; // the file the current helper is reading
    // The timeout for the file being read is measured from this moment.
    std::chrono::steady_clock::time_point startedAt;
};

// Reads the files from `from` onwards, one at a time. Recording which file it started, and when,
// under the lock lets the waiting caller time that file. An exception is stored as exception_ptr
// so it is rethrown on the caller's thread.
void runHelper(std::shared_ptr<ReadBatch> batch, const PpFileReader *reader,
               const std::function<QByteArray(const PpFileReader *, const QString &)> &readNow, int generation,
               qsizetype from)
{
    for (qsizetype i = from; i < batch->paths.size(); ++i) {
        QString path;
        {
            std::lock_guard lock(batch->mutex);
            // Checked before each file, so a helper that was given up never starts another read.
            if (batch->generation != generation)
                return;
            batch->started = i;
            batch->startedAt = std::chrono::steady_clock::now();
            path = batch->paths[i];
        }
        // The notice lets a caller that is waiting for this slot switch to a timed wait.
        batch->changed.notify_all();
        ReadBatch::Result result;
        try {
            result = readNow(reader, path);
        } catch (...) {
            result = std::current_exception();
        }
        {
            std::lock_guard lock(batch->mutex);
            // Checked again after the read, because the caller may have given up while the read
            // was blocked.
            if (batch->generation != generation)
                return;
            batch->results[size_t(i)] = std::move(result);
        }
        batch->changed.notify_all();
    }
}

} // namespace

// Calls consume once per path, in order, on the calling thread. A single helper reads ahead. The
// caller waits for slot i: with no limit while the helper is still on an earlier file, and until
// startedAt plus m_timeout once the helper is on file i. With a 5 s timeout and file 2 hanging,
// file 2 is handed over as not downloaded after 5 s, a fresh helper starts at file 3, and the old
// thread stays blocked in its read.
void PpFileReader::readEach(const QStringList &paths, const Consumer &consume) const
{
    if (paths.isEmpty())
        return;
    auto batch = std::make_shared<ReadBatch>();
    batch->paths = paths;
    batch->results.resize(size_t(paths.size()));
    // NOTE: a helper stuck on a placeholder outlives this call, inside
    // readNow; readNow must not touch the reader once its read has begun
    // (the helper touches nothing else afterwards).
    const PpFileReader *reader = this;
    const auto readNow = [](const PpFileReader *r, const QString &path) { return r->readNow(path); };
    // The generation is read when the helper is started, so a helper started after a bump belongs
    // to the new one.
    const auto start = [&](qsizetype from) {
        const int generation = batch->generation;
        std::thread([batch, reader, readNow, generation, from] {
            runHelper(batch, reader, readNow, generation, from);
        }).detach();
    };
    start(0);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        std::optional<ReadBatch::Result> result;
        {
            std::unique_lock lock(batch->mutex);
            // The loop repeats after spurious wakeups and after notices about other slots.
            while (!batch->results[size_t(i)]) {
                if (batch->started == i) {
                    // A timeout can race with the result arriving at the deadline, so the slot is
                    // checked again before giving up.
                    if (batch->changed.wait_until(lock, batch->startedAt + m_timeout) == std::cv_status::timeout &&
                        !batch->results[size_t(i)])
                        break;
                } else {
                    batch->changed.wait(lock);
                }
            }
            result = std::move(batch->results[size_t(i)]);
            // The generation is bumped under the same lock as the decision, so the abandoned
            // helper's late store is refused.
            if (!result) {
                ++batch->generation;
                batch->started = -1;
            }
        }
        if (!result) {
            if (i + 1 < paths.size())
                start(i + 1);
            // No helper starts after the last file. The callable throws rather than the loop, so
            // the consumer decides what the missing file means.
            consume(paths[i], [&]() -> QByteArray { throw PpNotDownloaded(paths[i]); });
            continue;
        }
        // The stored exception is rethrown, or the bytes returned, only when the consumer calls
        // the callable.
        consume(paths[i], [&]() -> QByteArray {
            if (auto *error = std::get_if<std::exception_ptr>(&*result))
                std::rethrow_exception(*error);
            return std::get<QByteArray>(std::move(*result));
        });
    }
}

// Reads directly, with no timeout, under the same cap as readNow.
QByteArray PpFileReader::readFile(const QString &path) const
{
    return readWhole(path, m_maxBytes);
}

// A folder with a "Libraries" subfolder is a show folder. A folder with any direct ".pro" file, in
// any case, is a library folder. Any other folder is unknown. A file, or a path that does not
// exist, is classified by its lower-cased extension, so "Set.PROPLAYLIST" is a playlist.
PpSourceKind sniffSource(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        if (QFileInfo(path + QStringLiteral("/Libraries")).isDir())
            return PpSourceKind::showFolder;
        const QFileInfoList files = QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &f : files) {
            if (lowerExtension(f.fileName()) == QLatin1String(".pro"))
                return PpSourceKind::libraryFolder;
        }
        return PpSourceKind::unknown;
    }
    const QString ext = lowerExtension(info.fileName());
    if (ext == QLatin1String(".pro"))
        return PpSourceKind::pro;
    if (ext == QLatin1String(".probundle"))
        return PpSourceKind::proBundle;
    if (ext == QLatin1String(".proplaylist"))
        return PpSourceKind::proPlaylist;
    if (ext == QLatin1String(".pro6"))
        return PpSourceKind::pro6;
    if (ext == QLatin1String(".pro6x"))
        return PpSourceKind::pro6Bundle;
    if (ext == QLatin1String(".pro6pl") || ext == QLatin1String(".pro6plx"))
        return PpSourceKind::pro6Playlist;
    for (const char *older : {".pro5", ".pro5x", ".pro5pl", ".pro5plx", ".pro4", ".pro4x", ".pro4pl", ".pro4plx"}) {
        if (ext == QLatin1String(older))
            return PpSourceKind::olderXml;
    }
    return PpSourceKind::unknown;
}

// An explicit home wins; otherwise it comes from the environment.
PpScan scanSourceNow(const QString &path, const std::optional<QString> &home, const PpFileReader &reader)
{
    return Scanner(reader, home ? home : environmentHome()).scan(path);
}

// path and home are captured by value, so the caller's strings need not outlive the scan on the
// global pool.
QFuture<PpScan> scanSource(const QString &path, const std::optional<QString> &home)
{
    // A continuation on the pool carries the scan's exception unchanged
    // (QtConcurrent::run would wrap it as unhandled).
    return QtFuture::makeReadyFuture().then(QThreadPool::globalInstance(),
                                            [path, home] { return scanSourceNow(path, home); });
}

} // namespace tavix::pp7
