#pragma once
// The scripture workspace's view model without widgets: the status line for
// what was typed, the Bible rows of the rail and the translation menu, the
// template rows, a slide tile's meta line, the rail's filter, and the cards
// of a passage's generated slides with their tallies.
//
// Pure functions of their inputs.
#include "scripture/scripture_passage.h"
#include "shell/shell_view_data.h"
#include "slides/slide.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace tavix::live {
struct PresentationRuntimeState;
}

namespace tavix::shell {

enum class Ds4ScriptureStatusKind { idle, working, found, problem };

struct Ds4ScriptureStatus {
    Ds4ScriptureStatusKind kind = Ds4ScriptureStatusKind::idle;
    QString message;
    std::optional<QString> detail;
    bool operator==(const Ds4ScriptureStatus &) const = default;
};

struct Ds4BibleRow {
    QString version;
    QString name;
    bool selected = false;
    bool pending = false;
    bool operator==(const Ds4BibleRow &) const = default;
};

struct Ds4ScriptureTemplateRow {
    QString id;
    QString name;
    bool isClassic = false;
    bool operator==(const Ds4ScriptureTemplateRow &) const = default;
};

// Where the passage lookup stands.
struct ScripturePassageLookup {
    enum class Phase { none, working, failed, done };
    Phase phase = Phase::none;
    scripture::ScriptureResolveResult result; // when done
    bool operator==(const ScripturePassageLookup &o) const
    {
        return phase == o.phase && result.message == o.result.message && result.passage == o.result.passage;
    }
};

Ds4ScriptureStatus ds4ScriptureStatus(const std::optional<QString> &referenceError, const QString &referenceText,
                                      const ScripturePassageLookup &lookup);
// "1 verse", "n verses".
QString ds4VerseCount(int n);
// The visible versions in order, then the pending ones that are not visible,
// sorted.
QList<Ds4BibleRow> ds4BibleRows(const QStringList &visibleVersions, const QStringList &pendingVersions,
                                const QHash<QString, QString> &namesByVersion,
                                const std::optional<QString> &selectedVersion);
// The most non-blank lines of any visible text element, at least 1: "1 line",
// "n lines".
QString scriptureTileMeta(const slides::Slide &slide);
// The rail filter: trimmed, lower-cased, dashes and minus signs read as "-".
QString normalizedScriptureFilter(const QString &text);
// True when the filter is blank or the text contains it (both normalised).
bool scriptureFilterMatches(const QString &filter, const QString &text);

// One card per generated slide, tallied by the runtime's slide ids.
QList<TavixWorkspaceCardData> scriptureCards(const QList<slides::Slide> &generated, const QString &deckId,
                                             const live::PresentationRuntimeState &runtime);

} // namespace tavix::shell
