/*
 * Turns a text import result and an optional media result into the report's four counts and its
 * grouped sentences. Warnings from both results are merged and picked by kind. Some kinds are
 * summed with their detail read as a count, others are counted by entry, missing media is
 * deduplicated by file name, and lists of names are cut to three. The sentences come in a fixed
 * order, with the cancel line last.
 */
#include "ppimport/pp_import_report.h"

namespace tavix::ppimport {

namespace {

using pp7::PpWarning;
using pp7::PpWarningKind;

// No more than three names are shown; a longer list gives the first three and an ellipsis, with no
// count of the rest: "a", "b", "c", "d" gives "a, b, c…".
QString names(const QStringList &list)
{
    if (list.size() <= 3)
        return list.join(QStringLiteral(", "));
    return list.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral("…");
}

// The extension runs from the last dot and is compared lower-cased, so "Intro.MOV" is a video; a
// name without a dot or with any other extension counts as an image.
bool isVideoName(const QString &name)
{
    static const QStringList videos{QStringLiteral(".mp4"), QStringLiteral(".mov"),  QStringLiteral(".m4v"),
                                    QStringLiteral(".avi"), QStringLiteral(".mkv"),  QStringLiteral(".webm"),
                                    QStringLiteral(".mpg"), QStringLiteral(".mpeg"), QStringLiteral(".wmv")};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && videos.contains(name.mid(dot).toLower());
}

} // namespace

// Singular only for exactly 1, so 0 and negative numbers take the "s": 0 gives "0 videos", 1 gives
// "1 video".
QString ppCount(qint64 n, const QString &word)
{
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

PpImportReport buildPpImportReport(const PpTextImportResult &result, const std::optional<PpMediaResult> &media,
                                   bool cancelled)
{
    PpImportReport report;
    // Counts only created and updated presentations; existing ones reused under the skip policy
    // are not counted.
    report.presentations = result.created + result.updated;
    report.songs = result.songs;
    report.playlists = result.playlists;
    report.media = media ? media->imported : 0;

    QList<PpWarning> all = result.warnings;
    if (media)
        all.append(media->warnings);
    const auto ofKind = [&](PpWarningKind kind) {
        QList<PpWarning> out;
        for (const PpWarning &w : all) {
            if (w.kind == kind)
                out.append(w);
        }
        return out;
    };
    // Each warning's detail is read as a count, and a detail that is not an integer counts as 1:
    // details "3", "" and "2" sum to 6.
    const auto sum = [&](PpWarningKind kind) {
        qint64 total = 0;
        for (const PpWarning &w : ofKind(kind)) {
            bool ok = false;
            const qint64 n = w.detail.toLongLong(&ok);
            total += ok ? n : 1;
        }
        return total;
    };
    const auto subjects = [](const QList<PpWarning> &list) {
        QStringList out;
        for (const PpWarning &w : list)
            out.append(w.subject);
        return out;
    };

    // Deduplicated by detail, so a file missing on many slides is reported once; the names are
    // then split into videos and images by extension.
    QStringList missing;
    for (const PpWarning &w : ofKind(PpWarningKind::mediaMissing)) {
        if (!missing.contains(w.detail))
            missing.append(w.detail);
    }
    QStringList videos, images;
    for (const QString &m : missing)
        (isVideoName(m) ? videos : images).append(m);
    QStringList &lines = report.lines;
    if (!videos.isEmpty())
        lines.append(ppCount(videos.size(), QStringLiteral("video")) + QStringLiteral(" not found: ") + names(videos));
    if (!images.isEmpty())
        lines.append(ppCount(images.size(), QStringLiteral("image")) + QStringLiteral(" not found: ") + names(images));

    if (const qint64 n = sum(PpWarningKind::disabledSlide); n == 1)
        lines.append(QStringLiteral("1 slide was switched off in ProPresenter and was skipped"));
    else if (n > 1)
        lines.append(QString::number(n) + QStringLiteral(" slides were switched off in ProPresenter and were skipped"));
    if (const qint64 n = sum(PpWarningKind::textStyleFlattened); n > 0)
        lines.append(ppCount(n, QStringLiteral("slide")) + QStringLiteral(" used text styles Tavix can't show yet"));
    if (const qint64 n = sum(PpWarningKind::perSlideTransition); n == 1)
        lines.append(QStringLiteral("1 slide had its own transition; Tavix uses one per presentation"));
    else if (n > 1)
        lines.append(QString::number(n) +
                     QStringLiteral(" slides had their own transitions; Tavix uses one per presentation"));
    // Only the presence of this kind matters; the sentence has no count.
    if (!ofKind(PpWarningKind::unsupportedAction).isEmpty())
        lines.append(QStringLiteral("Timers, props and macros aren't imported yet"));
    // Counted by entries, not by their details.
    if (const qsizetype n = ofKind(PpWarningKind::notDownloaded).size(); n == 1)
        lines.append(QStringLiteral("1 file isn't downloaded from iCloud"));
    else if (n > 1)
        lines.append(QString::number(n) + QStringLiteral(" files aren't downloaded from iCloud"));
    if (const auto list = ofKind(PpWarningKind::unreadable); !list.isEmpty())
        lines.append(ppCount(list.size(), QStringLiteral("file")) + QStringLiteral(" couldn't be read: ") +
                     names(subjects(list)));
    if (const auto list = ofKind(PpWarningKind::bibleText); !list.isEmpty())
        lines.append(QStringLiteral("Scripture slides came from ProPresenter's Bible (") +
                     ppCount(list.size(), QStringLiteral("presentation")) + QStringLiteral(")"));
    if (!ofKind(PpWarningKind::olderFormat).isEmpty())
        lines.append(QStringLiteral("Older ProPresenter files aren't supported yet"));
    if (const auto list = ofKind(PpWarningKind::duplicate); list.size() == 1)
        lines.append(QStringLiteral("1 presentation was in ProPresenter twice; one copy came in: ") +
                     list.first().subject);
    else if (list.size() > 1)
        lines.append(QString::number(list.size()) +
                     QStringLiteral(" presentations were in ProPresenter twice; one copy of each came in: ") +
                     names(subjects(list)));
    if (const auto list = ofKind(PpWarningKind::inUse); list.size() == 1)
        lines.append(QStringLiteral("1 was on air or open, so it wasn't updated: ") + list.first().subject);
    else if (list.size() > 1)
        lines.append(QString::number(list.size()) + QStringLiteral(" were on air or open, so they weren't updated: ") +
                     names(subjects(list)));
    // Only the first copyFailed warning's detail is shown.
    if (const auto list = ofKind(PpWarningKind::copyFailed); !list.isEmpty())
        lines.append(QStringLiteral("Copying media stopped: ") + list.first().detail);
    // Any of the three flags adds the line: the controller's flag, the text step's or the media
    // step's.
    if (cancelled || result.cancelled || (media && media->cancelled))
        lines.append(QStringLiteral("Import cancelled. What was already imported stays"));
    return report;
}

QString ppReportSummary(const PpImportReport &report)
{
    return ppCount(report.presentations, QStringLiteral("presentation")) + QStringLiteral(" (") +
           ppCount(report.songs, QStringLiteral("song")) + QStringLiteral("), ") +
           ppCount(report.playlists, QStringLiteral("playlist")) + QStringLiteral(", ") +
           ppCount(report.media, QStringLiteral("media file"));
}

} // namespace tavix::ppimport
