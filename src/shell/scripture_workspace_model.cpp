/*
 * Builds the scripture workspace's display data from plain inputs. The status line is chosen from
 * the typed text, any parse error and the passage lookup phase, in that order of precedence, and
 * uses the verse count for its found message. Bible rows put the visible versions first and then
 * the pending ones, deduplicated and sorted. Cards mark each generated slide against the runtime's
 * live, preview and selected ids.
 */
#include "shell/scripture_workspace_model.h"

#include "live/presentation_runtime.h"

#include <algorithm>

namespace tavix::shell {

Ds4ScriptureStatus ds4ScriptureStatus(const std::optional<QString> &referenceError, const QString &referenceText,
                                      const ScripturePassageLookup &lookup)
{
    // Trimming makes whitespace-only input idle, and the trimmed form is what the working message
    // quotes.
    const QString text = referenceText.trimmed();
    if (text.isEmpty())
        return {Ds4ScriptureStatusKind::idle, QString(), std::nullopt};
    // A parse error wins over every lookup phase, even done, but a blank error string is ignored.
    if (referenceError && !referenceError->trimmed().isEmpty())
        return {Ds4ScriptureStatusKind::problem, *referenceError, std::nullopt};
    switch (lookup.phase) {
    // none is treated like working, so a reference just typed shows as being looked up before any
    // lookup starts.
    case ScripturePassageLookup::Phase::none:
    case ScripturePassageLookup::Phase::working:
        return {Ds4ScriptureStatusKind::working, QStringLiteral("Looking up ") + text + QChar(0x2026), std::nullopt};
    case ScripturePassageLookup::Phase::failed:
        return {Ds4ScriptureStatusKind::problem, QStringLiteral("The reference could not be looked up."), std::nullopt};
    case ScripturePassageLookup::Phase::done:
        break;
    }
    const auto &passage = lookup.result.passage;
    // A finished lookup without a passage is a problem whose message comes from the resolve
    // result.
    if (!passage)
        return {Ds4ScriptureStatusKind::problem, lookup.result.message, std::nullopt};
    // Example: book John, chapter 3 with two verses gives a message ending in "2 verses" and the
    // detail "John, chapter 3".
    return {Ds4ScriptureStatusKind::found,
            QStringLiteral("Found ") + passage->displayReferenceLabel() + QStringLiteral(" · ") +
                ds4VerseCount(int(passage->verses.size())),
            passage->request.book + QStringLiteral(", chapter ") + QString::number(passage->request.chapter)};
}

QString ds4VerseCount(int n)
{
    // Every n other than 1, including 0, takes the plural form.
    return n == 1 ? QStringLiteral("1 verse") : QString::number(n) + QStringLiteral(" verses");
}

QList<Ds4BibleRow> ds4BibleRows(const QStringList &visibleVersions, const QStringList &pendingVersions,
                                const QHash<QString, QString> &namesByVersion,
                                const std::optional<QString> &selectedVersion)
{
    QList<Ds4BibleRow> rows;
    // A row is selected only when selectedVersion holds exactly that version; visible rows are
    // never pending.
    for (const QString &v : visibleVersions)
        rows.append({v, namesByVersion.value(v), selectedVersion == v, false});
    QStringList pending;
    for (const QString &v : pendingVersions)
        if (!visibleVersions.contains(v) && !pending.contains(v))
            pending.append(v);
    std::sort(pending.begin(), pending.end());
    // Pending rows carry no name and are never selected.
    for (const QString &v : pending)
        rows.append({v, QString(), false, true});
    return rows;
}

QString scriptureTileMeta(const slides::Slide &slide)
{
    // Starting at 1 means a slide with no visible text, or only blank lines, still reports "1
    // line".
    int most = 1;
    for (const slides::SlideElementPtr &e : slide.elements) {
        const auto *text = dynamic_cast<const slides::TextSlideElement *>(e.get());
        if (!text || !e->visible)
            continue;
        int lines = 0;
        // Lines are counted per element and not summed: elements with 2 and 3 non-blank lines give
        // "3 lines".
        for (const QString &line : text->text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                ++lines;
        most = std::max(most, lines);
    }
    return most == 1 ? QStringLiteral("1 line") : QString::number(most) + QStringLiteral(" lines");
}

QString normalizedScriptureFilter(const QString &text)
{
    QString out = text.trimmed().toLower();
    for (const QChar dash : {QChar(0x2013), QChar(0x2014), QChar(0x2212)})
        out.replace(dash, QLatin1Char('-'));
    return out;
}

bool scriptureFilterMatches(const QString &filter, const QString &text)
{
    const QString f = normalizedScriptureFilter(filter);
    return f.isEmpty() || normalizedScriptureFilter(text).contains(f);
}

QList<TavixWorkspaceCardData> scriptureCards(const QList<slides::Slide> &generated, const QString &deckId,
                                             const live::PresentationRuntimeState &runtime)
{
    QList<TavixWorkspaceCardData> cards;
    cards.reserve(generated.size());
    for (const slides::Slide &s : generated) {
        TavixWorkspaceCardData c;
        c.key = s.id;
        c.label = s.name;
        c.slide = s;
        c.deckId = deckId;
        // Live beats preview beats selected, so a slide that is both live and previewed shows as
        // live.
        c.state = runtime.liveSlideId == s.id       ? TavixWorkspaceCardState::live
                  : runtime.previewSlideId == s.id  ? TavixWorkspaceCardState::preview
                  : runtime.selectedSlideId == s.id ? TavixWorkspaceCardState::selected
                                                    : TavixWorkspaceCardState::neutral;
        cards.append(std::move(c));
    }
    return cards;
}

} // namespace tavix::shell
