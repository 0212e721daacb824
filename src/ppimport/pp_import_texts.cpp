/*
 * Helpers for the import screens: byte sizes and the counts lines, the choice of a dropped path,
 * the media outside the source, and whether a scan was imported before. Each one reads its input
 * and returns a value; only ppImportedBefore reaches the database, and it answers with a future.
 */
#include "ppimport/pp_import_texts.h"

#include "core/content/content_repository.h"
#include "pp7/pp_local_install.h"
#include "ppimport/pp_import_report.h"

#include <cmath>

namespace tavix::ppimport {

// Worked values: 1,610,612,736 bytes gives "1.5 GB"; 1,572,864 gives "2 MB", since std::round
// takes 1.5 up; 1,048,575 gives "1024 KB"; 1 gives "1 KB". Negative sizes are clamped to "0 KB".
QString formatPpBytes(qint64 bytes)
{
    constexpr qint64 kGb = 1073741824;
    constexpr qint64 kMb = 1048576;
    if (bytes >= kGb)
        return QString::number(double(bytes) / double(kGb), 'f', 1) + QStringLiteral(" GB");
    if (bytes >= kMb)
        return QString::number(qint64(std::round(double(bytes) / double(kMb)))) + QStringLiteral(" MB");
    return QString::number((std::max<qint64>(bytes, 0) + 1023) / 1024) + QStringLiteral(" KB");
}

// Only the song kind counts as a song; every other presentation counts as "other", so the two
// counts add up to the number of scanned presentations.
QString ppScanCounts(const pp7::PpScan &scan)
{
    qint64 songs = 0;
    for (const pp7::PpScannedPresentation &p : scan.presentations)
        songs += p.presentation.kind == pp7::PpKind::song ? 1 : 0;
    return ppCount(songs, QStringLiteral("song")) + QStringLiteral(", ") +
           ppCount(scan.presentations.size() - songs, QStringLiteral("other presentation")) + QStringLiteral(", ") +
           ppCount(scan.playlists.size(), QStringLiteral("playlist")) + QStringLiteral(", ") +
           formatPpBytes(scan.mediaBytes) + QStringLiteral(" of media");
}

// The playlist count appears only when the summary has one.
QString ppInstallText(const std::optional<pp7::PpInstallSummary> &summary)
{
    if (!summary)
        return QStringLiteral("ProPresenter found on this computer (Tavix couldn't count what's in it).");
    QString text =
        QStringLiteral("ProPresenter found on this computer: %1 presentations, ").arg(summary->presentations);
    if (summary->playlists)
        text += QStringLiteral("%1 playlists, ").arg(*summary->playlists);
    return text + formatPpBytes(summary->mediaBytes) + QStringLiteral(" of media.");
}

// Only the first path is checked. An unknown source kind, or sniffSource throwing, gives none.
std::optional<QString> ppImportablePath(const QStringList &paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    try {
        if (pp7::sniffSource(paths.first()) == pp7::PpSourceKind::unknown)
            return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    return paths.first();
}

// Skips disabled slides and looks at slide backgrounds and media elements. References the resolver
// cannot find are ignored, and each outside file is kept once by identity.
QList<pp7::PpMediaFile> ppOutsideSourceMedia(const pp7::PpScan &scan)
{
    QList<pp7::PpMediaFile> out;
    QSet<QString> seen;
    const auto consider = [&](const pp7::PpMediaResolver &resolver, const pp7::PpMediaRef &ref) {
        const std::optional<pp7::PpMediaFile> file = resolver.resolve(ref);
        if (file && file->outsideSource && !seen.contains(file->identity())) {
            seen.insert(file->identity());
            out.append(*file);
        }
    };
    for (const pp7::PpScannedPresentation &p : scan.presentations) {
        for (const pp7::PpSlide &slide : p.presentation.slides) {
            if (!slide.enabled)
                continue;
            if (slide.background && slide.background->media)
                consider(p.resolver, *slide.background->media);
            for (const pp7::PpElement &e : slide.elements) {
                if (const auto *m = std::get_if<pp7::PpMediaElement>(&e))
                    consider(p.resolver, m->media);
            }
        }
    }
    return out;
}

// The external ids are built with ppExternalId, as the import stores them. Without a database the
// answer is a ready false.
QFuture<bool> ppImportedBefore(core::TavixDatabase *db, const QString &workspaceId, const pp7::PpScan &scan)
{
    if (!db)
        return QtFuture::makeReadyFuture(false);
    QStringList presentations, playlists;
    for (const pp7::PpScannedPresentation &p : scan.presentations)
        presentations.append(ppExternalId(p.presentation.id));
    for (const pp7::PpPlaylist &p : scan.playlists)
        playlists.append(ppExternalId(p.id));
    return core::SqliteContentRepository(db, workspaceId).anyExternalId(presentations, playlists);
}

} // namespace tavix::ppimport
