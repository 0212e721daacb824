/*
 * Turns media records, activity sections, import progress and delete plans into display text, and
 * works out the media bin's layout sizes. Every function is pure: it reads only its arguments and
 * returns a string, an optional or a number. The anonymous helpers are shared: clockOf (with
 * twoDigits) formats both the optional duration and the preview clock, and plural builds the
 * delete and subtitle wording. The property list and the subtitle are assembled from the smaller
 * format, resolution, duration, size and count helpers, so a change to one of those shows up in
 * both places.
 */
#include "shell/media_labels.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace tavix::shell {

namespace {

// Pads with zeros to at least two digits, so 5 gives "05", while 123 stays "123" because the width
// is a minimum.
QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// h:mm:ss from one hour on, else mm:ss.
QString clockOf(qint64 totalSeconds)
{
    // Worked: 3725 s gives h=1, m=2, s=5, so "1:02:05"; 95 s gives h=0 and takes the short form
    // "01:35", where the minutes are still padded.
    const qint64 h = totalSeconds / 3600;
    const qint64 m = (totalSeconds % 3600) / 60;
    const qint64 s = totalSeconds % 60;
    if (h > 0)
        return QString::number(h) + u':' + twoDigits(m) + u':' + twoDigits(s);
    return twoDigits(m) + u':' + twoDigits(s);
}

// Only a count of exactly 1 stays singular, so 0 and negative counts read plural ("0 slides").
QString plural(qint64 n, const QString &noun)
{
    return n == 1 ? noun : noun + u's';
}

} // namespace

// Groups the digits of the absolute value by three from the right: a comma goes before digit i
// whenever len - i, the digits still to come, is a multiple of three. Worked: 1234567 has len 7,
// so commas go before i=1 and i=4, giving "1,234,567"; the minus sign is put in front separately.
QString mediaCountLabel(qint64 n)
{
    const QString digits = QString::number(n < 0 ? -n : n);
    QString out = n < 0 ? QStringLiteral("-") : QString();
    const int len = int(digits.size());
    for (int i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

QString ds4MediaKind(const core::MediaItemRecord &item)
{
    return item.type == core::MediaItemType::video ? QStringLiteral("Video") : QStringLiteral("Image");
}

std::optional<QString> ds4MediaResolution(const core::MediaItemRecord &item)
{
    // Both sides must be present and above zero; a record with only one side known gets no
    // resolution, and ds4MediaMeta then shows the kind alone.
    if (!item.widthPx || !item.heightPx || *item.widthPx <= 0 || *item.heightPx <= 0)
        return std::nullopt;
    return QString::number(*item.widthPx) + QChar(0x00D7) + QString::number(*item.heightPx);
}

QString ds4MediaMeta(const core::MediaItemRecord &item)
{
    const auto resolution = ds4MediaResolution(item);
    return resolution ? ds4MediaKind(item) + QStringLiteral(" · ") + *resolution : ds4MediaKind(item);
}

std::optional<QString> ds4MediaFormat(const std::optional<QString> &mimeType)
{
    if (!mimeType)
        return std::nullopt;
    QString t = mimeType->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // With no slash, lastIndexOf returns -1 and mid(0) keeps the whole string. Worked: "
    // image/svg+xml; charset=utf-8 " becomes "svg+xml; charset=utf-8", then "svg+xml" once cut at
    // the semicolon, then "SVG+XML"; "image/" leaves nothing and gives none.
    t = t.mid(t.lastIndexOf(u'/') + 1);
    const qsizetype semicolon = t.indexOf(u';');
    if (semicolon >= 0)
        t = t.left(semicolon);
    t = t.trimmed().toUpper();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

QString ds4FormatBytes(qint64 bytes)
{
    // The steps are powers of 1024. KB is rounded to a whole number, while MB and GB keep one
    // decimal. Worked: 1536 gives 1.5, which rounds to "2 KB"; 1572864 gives "1.5 MB". A negative
    // size falls into the first branch and prints as bytes.
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576)
        return QString::number(qRound64(double(bytes) / 1024)) + QStringLiteral(" KB");
    if (bytes < 1073741824)
        return QString::number(double(bytes) / 1048576, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1073741824, 'f', 1) + QStringLiteral(" GB");
}

std::optional<QString> formatMediaDuration(std::optional<qint64> ms)
{
    if (!ms || *ms <= 0)
        return std::nullopt;
    // Milliseconds are cut to whole seconds, not rounded, so 999 ms gives "00:00" and 1999 ms
    // gives "00:01".
    return clockOf(*ms / 1000);
}

QString ds4MediaClock(qint64 ms)
{
    // Clamping before the division keeps negative positions from producing negative clock fields.
    return clockOf(std::max<qint64>(0, ms) / 1000);
}

QList<Ds4MediaProperty> ds4MediaProperties(const core::MediaItemRecord &item)
{
    QList<Ds4MediaProperty> out;
    // Order is fixed. Only the numeric fields (Resolution, Duration, Size) are flagged monospaced.
    // Type falls back to the kind when the MIME type yields no format.
    out.append({QStringLiteral("Name"), item.displayName, false});
    out.append({QStringLiteral("Type"), ds4MediaFormat(item.mimeType).value_or(ds4MediaKind(item)), false});
    if (const auto resolution = ds4MediaResolution(item))
        out.append({QStringLiteral("Resolution"), *resolution, true});
    if (const auto duration = formatMediaDuration(item.durationMs))
        out.append({QStringLiteral("Duration"), *duration, true});
    if (item.sizeBytes && *item.sizeBytes > 0)
        out.append({QStringLiteral("Size"), ds4FormatBytes(*item.sizeBytes), true});
    // A creation time of 0 or less counts as unknown and leaves "Added" out. month() is 1..12, so
    // month() - 1 indexes the twelve short names.
    if (item.createdAt > 0) {
        static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // Converted to local time before taking the date, so the day shown is the one on the
        // user's clock.
        const QDate d = QDateTime::fromMSecsSinceEpoch(item.createdAt).toLocalTime().date();
        out.append({QStringLiteral("Added"),
                    QStringLiteral("%1 %2 %3").arg(d.day()).arg(QLatin1String(months[d.month() - 1])).arg(d.year()),
                    false});
    }
    return out;
}

QString mediaSectionLabel(core::MediaActivitySection section)
{
    switch (section) {
    case core::MediaActivitySection::all:
        return QStringLiteral("All Media");
    case core::MediaActivitySection::images:
        return QStringLiteral("Images");
    case core::MediaActivitySection::videos:
        return QStringLiteral("Videos");
    case core::MediaActivitySection::recent:
        return QStringLiteral("Recent");
    }
    // Each listed section returns inside the switch; this fallback is reached only by a value
    // outside the enum.
    return {};
}

int mediaSectionCount(const core::MediaActivitySectionCounts &counts, core::MediaActivitySection section)
{
    switch (section) {
    case core::MediaActivitySection::all:
        return counts.all;
    case core::MediaActivitySection::images:
        return counts.images;
    case core::MediaActivitySection::videos:
        return counts.videos;
    case core::MediaActivitySection::recent:
        return counts.recent;
    }
    return 0;
}

QString mediaChipLabel(core::MediaActivitySection section)
{
    return section == core::MediaActivitySection::all ? QStringLiteral("All") : mediaSectionLabel(section);
}

QString mediaSectionName(core::MediaActivitySection section)
{
    switch (section) {
    case core::MediaActivitySection::all:
        return QStringLiteral("all");
    case core::MediaActivitySection::images:
        return QStringLiteral("images");
    case core::MediaActivitySection::videos:
        return QStringLiteral("videos");
    case core::MediaActivitySection::recent:
        return QStringLiteral("recent");
    }
    return {};
}

QString ds4MediaSubtitle(std::optional<qint64> count, const QString &query, core::MediaActivitySection section)
{
    const QString label = mediaSectionLabel(section);
    // With no count yet, only the label shows. A non-blank trimmed query switches to match wording
    // whatever the section, e.g. "Images · 1,204 matches for “sun”".
    if (!count)
        return label;
    const QString q = query.trimmed();
    if (!q.isEmpty())
        return label + QStringLiteral(" · ") + mediaCountLabel(*count) +
               (*count == 1 ? QStringLiteral(" match") : QStringLiteral(" matches")) + QStringLiteral(" for “") + q +
               QStringLiteral("”");
    // Otherwise the noun follows the section: "Videos · 1 video", "All Media · 3 items", and for
    // recent, which keeps "item", "Recent · 3 items · newest first".
    QString noun = QStringLiteral("item");
    if (section == core::MediaActivitySection::images)
        noun = QStringLiteral("image");
    if (section == core::MediaActivitySection::videos)
        noun = QStringLiteral("video");
    const QString counted = mediaCountLabel(*count) + u' ' + plural(*count, noun);
    if (section == core::MediaActivitySection::recent)
        return QStringLiteral("Recent · ") + counted + QStringLiteral(" · newest first");
    return label + QStringLiteral(" · ") + counted;
}

QString ds4SelectionNames(const QList<core::MediaItemRecord> &items)
{
    QStringList names;
    for (const core::MediaItemRecord &item : items)
        names << item.displayName;
    return names.join(QStringLiteral(", "));
}

QString mediaSemanticLabel(const core::MediaItemRecord &item, bool live, const QString &liveWords)
{
    QStringList parts{item.displayName,
                      item.type == core::MediaItemType::video ? QStringLiteral("video") : QStringLiteral("image")};
    if (const auto duration = formatMediaDuration(item.durationMs))
        parts << *duration;
    if (live)
        parts << liveWords;
    return parts.join(QStringLiteral(", "));
}

QString mediaTileTooltip(const core::MediaItemRecord &item, bool hasSlideTarget)
{
    return hasSlideTarget ? item.displayName + QStringLiteral(" · double-click to use as the slide background")
                          : item.displayName;
}

QString mediaImportProgressTitle(const core::MediaImportProgress &progress)
{
    // NOTE: with no total yet there is no valid range to keep k in; clamping
    // into 1..0 would be undefined, so the line names no numbers then.
    if (progress.total <= 0)
        return QStringLiteral("Importing…");
    // k is the item being imported now: completed 3 of total 5 gives "Importing 4 of 5". Once
    // completed reaches 5, the clamp holds k at 5 instead of showing 6.
    const int k = std::clamp(progress.completed + 1, 1, progress.total);
    return QStringLiteral("Importing %1 of %2").arg(k).arg(progress.total);
}

std::optional<double> mediaImportProgressValue(const core::MediaImportProgress &progress)
{
    if (progress.total <= 0)
        return std::nullopt;
    // Clamped so that an overshooting or negative completed count still gives a bar value within
    // 0..1.
    return std::clamp(double(progress.completed) / progress.total, 0.0, 1.0);
}

QString mediaRevealFolder(const QString &sourcePath)
{
    // The inner call resolves a relative path against the working directory, and the outer one
    // takes its directory. Worked: "clips/a.mp4" with working directory "/home/x" gives
    // "/home/x/clips". Nothing checks that the file exists.
    return QFileInfo(QFileInfo(sourcePath).absoluteFilePath()).absolutePath();
}

QString mediaBlockedDeleteMessage(const core::ExplorerMediaDeletePlan &plan)
{
    // Only the first blocked item is named; its slide count is looked up by mediaKey and reads 0
    // when the plan has no entry for it.
    const QList<core::MediaItemRecord> blocked = plan.blockedItems();
    if (blocked.isEmpty())
        return QStringLiteral("This media item can be deleted.");
    const core::MediaItemRecord &first = blocked.first();
    const int n = plan.usageByKey.value(first.mediaKey, 0);
    return first.displayName + QStringLiteral(" is still referenced by ") + QString::number(n) + u' ' +
           plural(n, QStringLiteral("slide")) + QStringLiteral(". Remove those slide references first.");
}

QString mediaBatchDeleteTitle(qint64 count)
{
    // The count is printed without comma grouping, e.g. "Delete 3 media items?".
    return QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" media ") +
           plural(count, QStringLiteral("item")) + u'?';
}

QString mediaBatchDeletedMessage(qint64 deleted)
{
    if (deleted == 1)
        return QStringLiteral("Deleted 1 media item from Media.");
    return QStringLiteral("Deleted ") + QString::number(deleted) + QStringLiteral(" media items from Media.");
}

QString mediaSingleDeletedMessage(const core::MediaItemRecord &item, qint64 deleted)
{
    // Any deleted count other than exactly 1, including 0 or more than 1, is reported as a
    // failure.
    if (deleted == 1)
        return QStringLiteral("Deleted ") + item.displayName + QStringLiteral(" from Media.");
    return QStringLiteral("Media delete failed.");
}

QString mediaApplyAllTitle(int slideCount)
{
    const QString slides = slideCount == 1 ? QStringLiteral("1 slide") : QString::number(slideCount) + " slides";
    return QStringLiteral("Apply to all ") + slides + u'?';
}

double mediaBinOpenMinimum(bool templates)
{
    return templates ? 160 : 128;
}

double mediaBinTargetHeight(bool open, double storedHeight, bool templates)
{
    // The closed height ignores the stored height, so the stored value survives for the next
    // opening.
    return open ? std::max(storedHeight, mediaBinOpenMinimum(templates)) : kMediaBinClosedHeight;
}

double mediaBinDraggedHeight(double storedHeight, bool templates, double dy)
{
    // The drag starts from the effective open height, so a stored height below the minimum first
    // counts as the minimum. Worked: stored 100, no templates, dy -20 gives 128 + 20 = 148.
    return std::max(storedHeight, mediaBinOpenMinimum(templates)) - dy;
}

double mediaBinSearchWidth(double room)
{
    // Room minus 88, held to 64..160: room 200 gives 112, room 100 gives 64, and room 300 gives
    // 160.
    return std::clamp(room - 88, 64.0, 160.0);
}

TemplateBinActionsFit templateBinActionsFit(double headerWidth)
{
    // Below 300 the compact form subtracts 60, otherwise 140, and the result is held to 0..160.
    // Worked: 200 gives 140 compact; 350 gives 210, capped to 160.
    const bool compact = headerWidth < 300;
    return {std::clamp(headerWidth - (compact ? 60 : 140), 0.0, 160.0), compact};
}

} // namespace tavix::shell
