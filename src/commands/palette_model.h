#pragma once
// What the command palette and quick open search: the result record, the five
// result groups, the rows each source makes, and the small query language.
//
// QUERY: lower-cased and trimmed, split at white space into tokens. A result
// matches when every token does:
//   "key:<needle>"  the result's keys text contains the needle ("key:" alone
//                   matches nothing; results without keys never match)
//   "is:default" / "is:custom" / "is:unassigned" / "is:assigned"
//                   an action's assignment; any other "is:" token, and any
//                   "is:" token on a result that is not an action, is a
//                   plain word
//   any other       contained in the result's search text
// The ranking word is the first token that is neither "key:" nor "is:";
// results rank by where it first occurs in their search text (absent: last),
// ties keep the order in which the sources made them. Each group keeps its
// first N results unless it is expanded (the empty command palette expands
// Actions, so it lists every command).
//
// Everything here is pure computation over values.
//
// Threads: any thread.
#include "core/commands/command_types.h"
#include "core/content/content_model.h"
#include "core/media/media_item.h"
#include "settings/setup_pages.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavix::commands {

class ShortcutsService;

enum class PaletteMode { commandPalette, quickOpen };

// In display order.
enum class PaletteGroup { actions, presentations, scripture, media, setup };

enum class PaletteAssignment { defaultBinding, custom, unassigned };

// The row's picture; the view maps it to a glyph.
enum class PaletteIcon { command, presentation, song, scripture, video, image, settings };

struct PaletteResult {
    PaletteGroup group = PaletteGroup::actions;
    QString id; // "command-…", "presentation-<library>-<id>", "scripture", "media-…", "setup-…"
    PaletteIcon icon = PaletteIcon::command;
    QString title;
    std::optional<QString> subtitle;
    QStringList keys; // at most two key labels, actions only
    std::optional<QString> actionLabel;
    QString searchText;                          // lower case
    QString keysText;                            // lower case: every key label of the command joined by ", "
    std::optional<PaletteAssignment> assignment; // actions only
    bool operator==(const PaletteResult &) const = default;
};

struct PaletteGroupRows {
    PaletteGroup group;
    QList<PaletteResult> results;
};

// "Actions", "Presentations", "Scripture", "Media", "Setup".
QString paletteGroupHeader(PaletteGroup group);
// 6, 5, 1, 5, 4.
int paletteGroupCap(PaletteGroup group);

QStringList paletteTokens(const QString &query);
bool paletteMatches(const PaletteResult &result, const QString &query);
bool paletteMatchesTokens(const PaletteResult &result, const QStringList &tokens);
// The groups in display order, each ranked and capped unless expanded; groups
// without a match are left out.
QList<PaletteGroupRows> groupPaletteResults(const QList<PaletteResult> &results, const QString &query,
                                            const QSet<PaletteGroup> &expanded);
// The same over results kept elsewhere (the sources' prebuilt rows), in source order.
QList<PaletteGroupRows> groupPaletteResults(const QList<const PaletteResult *> &results, const QString &query,
                                            const QSet<PaletteGroup> &expanded);

// ---- sources ------------------------------------------------------------------

// Every command of the service in registry order but the modal ones and
// "commandPalette.show".
QList<PaletteResult> paletteActionResults(const ShortcutsService &shortcuts);
// "Song", "Presentation", "Announcement", "Countdown", "Media", "Scripture", "Lyrics".
QString palettePresentationTypeLabel(core::PresentationType type);
PaletteResult palettePresentationResult(const core::ContentLibrary &library,
                                        const core::ContentPresentation &presentation);
// The result for a query that reads as a Bible reference, or none.
std::optional<PaletteResult> scripturePaletteResult(const QString &query);
// A visual media item the media search found for `query`.
PaletteResult paletteMediaResult(const core::MediaItemRecord &item, const QString &query);
// The Setup sections the palette offers, in order.
QList<PaletteResult> paletteSetupResults();
// The section of a Setup result's id, or none.
std::optional<settings::SettingsSection> paletteSetupSection(const QString &resultId);

// A presentation with its library, as the presentations source lists them.
struct PalettePresentation {
    core::ContentLibrary library;
    core::ContentPresentation presentation;
};

// Everything the rows of one build are made from. The rows that do not
// depend on the query (actions, presentations) come prebuilt; any may be null.
struct PaletteInputs {
    PaletteMode mode = PaletteMode::commandPalette;
    QString query;
    const QList<PaletteResult> *actions = nullptr;       // paletteActionResults
    const QList<PaletteResult> *presentations = nullptr; // palettePresentationResult of each
    const QList<core::MediaItemRecord> *media = nullptr; // the search's answer for this query
};

// The rows of every source for the mode, in source order.
QList<PaletteResult> buildPaletteResults(const PaletteInputs &inputs);
// The groups the sheet shows: Actions expanded in the command palette while
// the trimmed query is empty.
QList<PaletteGroupRows> paletteGroupsFor(const PaletteInputs &inputs);

} // namespace tavix::commands
