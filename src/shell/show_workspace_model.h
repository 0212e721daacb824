#pragma once
// The show workspace's tiles without widgets: what a card of the workspace
// data turns into (number, title, spoken label, tally, group colour, aspect),
// the grid's minimum tile width for the thumbnail zoom, the theme's stand-ins
// for the canonical group colours, the video badge of a slide, how a card's
// picture is fitted, the entries of a card's menu, and the card's picture
// itself (made on a worker thread, kept by its render key).
//
// Pure functions of their inputs; the widgets in view/show_workspace.h draw
// the results.
#include "shell/shell_view_data.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSet>
#include <array>
#include <optional>

namespace tavix::core {
class MediaPresence;
}

namespace tavix::shell {

enum class TavixWorkspaceViewMode { grid, edit };

// A tile's tally; none for neutral and selected cards.
enum class WorkspaceTileTally { none, live, preview };

struct WorkspaceTileData {
    QString number;
    QString title;
    QString semanticLabel;
    WorkspaceTileTally tally = WorkspaceTileTally::none;
    bool selected = false;
    std::optional<QColor> groupColor;
    double aspectRatio = 16.0 / 9.0;
    bool operator==(const WorkspaceTileData &) const = default;
};

WorkspaceTileData workspaceTileFor(const TavixWorkspaceCardData &card, int index);
// The colour of a slide group, none without a group.
std::optional<QColor> slideGroupColor(const std::optional<slides::SlideGroup> &group);

// Minimum tile widths (logical pixels) for a thumbnail zoom of 0..1: the show
// grid rises fast to 250 by 0.18 and then slowly to 300; the media grid
// evenly from 150 to 300.
double showGridMinTileWidth(double zoom);
double workspaceMinTileWidth(double zoom);

// The ten canonical group colours, in the theme's slot order.
const std::array<QRgb, 10> &canonicalGroupColors();
// A canonical colour becomes the theme's colour of its slot; others stay.
QColor themedGroupColor(const QColor &color, const std::array<QColor, 10> &themeGroupColors);

// The video badge of a card: its duration (when the media list knows it),
// whether it shows a video at all, and whether it loops.
struct SlideBadges {
    std::optional<QString> durationText;
    std::optional<std::int64_t> durationMs;
    bool hasVideo = false;
    bool loops = false;
    bool operator==(const SlideBadges &) const = default;
};
SlideBadges slideBadges(const slides::Slide *slide, const QList<core::MediaItemRecord> &managedMedia);
// "mm:ss" below an hour, "h:mm:ss" from one hour on.
QString formatMediaDuration(std::int64_t ms);

// The fit a card picture is drawn with, from the background's video fit when
// it has a video path, else its image fit.
slides::SlideBoxFit boxFitForSlideBackground(const slides::Slide &slide);
// The slide has a visible picture or video element.
bool isMediaSlide(const slides::Slide &slide);

// What a card's picture is made from, taken on the UI thread (where the
// registry of files still arriving lives) so that the picture can be drawn
// on another. key names what it shows: the slide as drawn, the picture
// file and every file the slide draws (path, arriving or not, time, size),
// so a changed or arrived file draws anew.
struct WorkspaceCardPictureJob {
    slides::Slide slide;
    QString picturePath; // trimmed; empty: the slide alone
    QSet<QString> pendingPaths;
    QByteArray key;
};
WorkspaceCardPictureJob workspaceCardPictureJob(const TavixWorkspaceCardData &card, const QString &picturePath,
                                                core::MediaPresence &presence);
// The key of the job's picture at that many device pixels.
QByteArray workspaceCardPictureKey(const WorkspaceCardPictureJob &job, QSize pixels, qreal devicePixelRatio);
// The card's picture: without a picture file the slide drawn in thumbnail
// mode; with one, the picture fitted by the background's fit under a
// gradient, with the slide's text and shapes over it unless it is a media
// slide. A missing or undecodable picture leaves black (a media slide shows
// itself instead). Any thread; never throws for bad input.
QImage renderWorkspaceCardPicture(const WorkspaceCardPictureJob &job, QSize pixels, qreal devicePixelRatio);

// "Click to send live. Double-click to edit." or the preview form.
QString workspaceTileHint(bool liveOnSelect);

enum class WorkspaceCardAction { edit, duplicate, resetTemplate, remove };
struct WorkspaceCardMenuEntry {
    bool divider = false;
    WorkspaceCardAction action = WorkspaceCardAction::edit;
    QString label;
    char16_t icon = 0;
    bool danger = false;
};
// Edit, Duplicate, (Reset to template when the slide left it), a divider, Delete.
QList<WorkspaceCardMenuEntry> workspaceCardMenuEntries(bool leftTemplate);

} // namespace tavix::shell
