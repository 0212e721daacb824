#pragma once
// The words the media views show for a media item and for the media
// activity: kind, resolution, format, size, duration, the property list of
// the details panel, the workspace subtitle, the delete wording and the import
// progress line. All functions are pure; the bin's and the details panel's
// geometry rules that tests pin down live here too.
//
// Threads: any.
#include "core/media/media_activity.h"
#include "core/media/media_item.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavix::shell {

// "Video" for a video, "Image" for everything else (sound files included).
QString ds4MediaKind(const core::MediaItemRecord &item);
// "1920×1080", none unless both sides are known and positive.
std::optional<QString> ds4MediaResolution(const core::MediaItemRecord &item);
// The kind, then the resolution when known, joined by " · ".
QString ds4MediaMeta(const core::MediaItemRecord &item);
// The MIME subtype before any parameter, upper-cased ("image/png" gives
// "PNG"); none for a missing or empty result.
std::optional<QString> ds4MediaFormat(const std::optional<QString> &mimeType);
// "1023 B", "2 KB", "5.0 MB", "1.5 GB".
QString ds4FormatBytes(qint64 bytes);
// "01:35", "1:02:05"; none for a missing value or one of 0 or less.
std::optional<QString> formatMediaDuration(std::optional<qint64> ms);
// The preview's clock: negative counts as 0, so it always has a text ("00:00").
QString ds4MediaClock(qint64 ms);
// "1,234": thousands separated by ",".
QString mediaCountLabel(qint64 n);

struct Ds4MediaProperty {
    QString label;
    QString value;
    bool monospaced = false;
    bool operator==(const Ds4MediaProperty &) const = default;
};
// Name, Type, Resolution, Duration, Size and Added, each only when known;
// "Added" is the local date "12 Dec 2026".
QList<Ds4MediaProperty> ds4MediaProperties(const core::MediaItemRecord &item);

// "All Media", "Images", "Videos", "Recent".
QString mediaSectionLabel(core::MediaActivitySection section);
// "All" for the all section's chip, else the section label.
QString mediaChipLabel(core::MediaActivitySection section);
// The section's name as keys use it ("all", "images", "videos", "recent").
QString mediaSectionName(core::MediaActivitySection section);
// How many items a section's chip counts.
int mediaSectionCount(const core::MediaActivitySectionCounts &counts, core::MediaActivitySection section);
QString ds4MediaSubtitle(std::optional<qint64> count, const QString &query, core::MediaActivitySection section);
// The display names joined by ", ".
QString ds4SelectionNames(const QList<core::MediaItemRecord> &items);

// What a tile or card announces: name, "video" or "image", the duration when
// known and, when live, `liveWords`.
QString mediaSemanticLabel(const core::MediaItemRecord &item, bool live, const QString &liveWords);
// The name, with the double-click hint when a slide target exists.
QString mediaTileTooltip(const core::MediaItemRecord &item, bool hasSlideTarget);

// "Importing k of total" with k = completed + 1 kept within 1..total; with
// no total (the count is not known yet) "Importing…".
QString mediaImportProgressTitle(const core::MediaImportProgress &progress);
// completed / total, none (indeterminate) without a total.
std::optional<double> mediaImportProgressValue(const core::MediaImportProgress &progress);

// The folder "Show in folder" opens for an import's source file: always its
// parent folder (absolute), whether or not the file is still there; never
// the file itself, so no file is ever handed to another program to open.
QString mediaRevealFolder(const QString &sourcePath);

// Delete wording.
QString mediaBlockedDeleteMessage(const core::ExplorerMediaDeletePlan &plan);
QString mediaBatchDeleteTitle(qint64 count);
QString mediaBatchDeletedMessage(qint64 deleted);
QString mediaSingleDeletedMessage(const core::MediaItemRecord &item, qint64 deleted);
// "Apply to all 1 slide?" / "Apply to all 3 slides?".
QString mediaApplyAllTitle(int slideCount);

// ---- the media bin's geometry (design units) ----
inline constexpr double kMediaBinClosedHeight = 32;
inline constexpr double kMediaBinHeaderHeight = 31;
inline constexpr double kMediaBinHandleHeight = 6;
// The open minimum: 128, or 160 while the template strip shows.
double mediaBinOpenMinimum(bool templates);
// What the bin is laid out at: max(stored, minimum) when open, else 32.
double mediaBinTargetHeight(bool open, double storedHeight, bool templates);
// The height a drag of `dy` (down positive) asks for, before the layout's clamp.
double mediaBinDraggedHeight(double storedHeight, bool templates, double dy);
// The media search field's width for the header's free room: 64..160.
double mediaBinSearchWidth(double room);
// The template filter's width and form for the header's width.
struct TemplateBinActionsFit {
    double filterWidth = 0;
    bool compact = false;
    bool operator==(const TemplateBinActionsFit &) const = default;
};
TemplateBinActionsFit templateBinActionsFit(double headerWidth);

} // namespace tavix::shell
