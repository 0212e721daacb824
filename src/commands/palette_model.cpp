/*
 * Builds palette rows from each source, filters them with the token query, and groups them for
 * display. Each source fills a PaletteResult with a lower-case searchText. The sources are actions
 * from the shortcuts service, presentations, a scripture reference, media search hits and Setup
 * sections. buildPaletteResults and paletteGroupsFor combine the prebuilt action and presentation
 * lists with the query-dependent rows from queryResults. groupPaletteResults then walks the five
 * groups in display order, keeps results that every token matches, ranks them by where the ranking
 * word occurs, and caps each group that is not expanded.
 */
#include "commands/palette_model.h"

#include "commands/shortcuts_service.h"
#include "scripture/scripture_reference_parser.h"

#include <QRegularExpression>
#include <algorithm>

namespace tavix::commands {

namespace {

// Rank for results whose search text lacks the ranking word; it is larger than any index in a text
// shorter than 2^30 characters, so such results sort after every hit.
constexpr qsizetype kAbsentRank = qsizetype(1) << 30;

bool isFilter(const QString &token)
{
    return token.startsWith(QLatin1String("key:")) || token.startsWith(QLatin1String("is:"));
}

bool matchesToken(const PaletteResult &r, const QString &token)
{
    // "key:" is tested first. An "is:" token falls through to the plain text match when the result
    // is not an action, has no assignment, or the word is unknown; for example, "is:foo" matches
    // only text containing "is:foo".
    if (token.startsWith(QLatin1String("key:"))) {
        const QStringView needle = QStringView(token).mid(4);
        // "key:" alone has an empty needle and matches nothing; a result without keys has an empty
        // keysText, so no needle is contained in it.
        return !needle.isEmpty() && r.keysText.contains(needle);
    }
    if (token.startsWith(QLatin1String("is:")) && r.group == PaletteGroup::actions && r.assignment) {
        const QStringView word = QStringView(token).mid(3);
        const PaletteAssignment a = *r.assignment;
        if (word == QLatin1String("default"))
            return a == PaletteAssignment::defaultBinding;
        if (word == QLatin1String("custom"))
            return a == PaletteAssignment::custom;
        if (word == QLatin1String("unassigned"))
            return a == PaletteAssignment::unassigned;
        // "assigned" covers both the default and the custom bindings.
        if (word == QLatin1String("assigned"))
            return a != PaletteAssignment::unassigned;
    }
    return r.searchText.contains(token);
}

} // namespace

QString paletteGroupHeader(PaletteGroup group)
{
    switch (group) {
    case PaletteGroup::actions:
        return QStringLiteral("Actions");
    case PaletteGroup::presentations:
        return QStringLiteral("Presentations");
    case PaletteGroup::scripture:
        return QStringLiteral("Scripture");
    case PaletteGroup::media:
        return QStringLiteral("Media");
    case PaletteGroup::setup:
        return QStringLiteral("Setup");
    }
    // Reached only for a value outside the enum, since every named group returns inside the
    // switch; the cap function below does the same with 0.
    return {};
}

int paletteGroupCap(PaletteGroup group)
{
    switch (group) {
    case PaletteGroup::actions:
        return 6;
    case PaletteGroup::presentations:
    case PaletteGroup::media:
        return 5;
    case PaletteGroup::scripture:
        return 1;
    case PaletteGroup::setup:
        return 4;
    }
    return 0;
}

QStringList paletteTokens(const QString &query)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Example: "  Clear   ALL " gives ["clear", "all"]; an empty or all-space query gives no
    // tokens.
    return query.toLower().trimmed().split(space, Qt::SkipEmptyParts);
}

bool paletteMatchesTokens(const PaletteResult &result, const QStringList &tokens)
{
    // all_of over an empty token list is true, so an empty query matches every result.
    return std::all_of(tokens.begin(), tokens.end(), [&](const QString &t) { return matchesToken(result, t); });
}

bool paletteMatches(const PaletteResult &result, const QString &query)
{
    return paletteMatchesTokens(result, paletteTokens(query));
}

QList<PaletteGroupRows> groupPaletteResults(const QList<const PaletteResult *> &results, const QString &query,
                                            const QSet<PaletteGroup> &expanded)
{
    const QStringList tokens = paletteTokens(query);
    // Filter tokens never rank: for "is:custom black" the ranking word is "black"; for "key:f1"
    // alone there is none.
    const auto word = std::find_if(tokens.begin(), tokens.end(), [](const QString &t) { return !isFilter(t); });
    const std::optional<QString> rankingWord = word == tokens.end() ? std::nullopt : std::optional(*word);

    struct Ranked {
        qsizetype rank;
        const PaletteResult *result;
    };
    QList<PaletteGroupRows> out;
    for (PaletteGroup group : {PaletteGroup::actions, PaletteGroup::presentations, PaletteGroup::scripture,
                               PaletteGroup::media, PaletteGroup::setup}) {
        QList<Ranked> ranked;
        for (const PaletteResult *r : results) {
            if (r->group != group || !paletteMatchesTokens(*r, tokens))
                continue;
            qsizetype rank = 0;
            // Without a ranking word every rank is 0, so the stable sort keeps source order.
            if (rankingWord) {
                const qsizetype at = r->searchText.indexOf(*rankingWord);
                // Example: with the ranking word "all", the search text "clear all" gives rank 6.
                rank = at < 0 ? kAbsentRank : at;
            }
            ranked.append({rank, r});
        }
        if (ranked.isEmpty())
            continue;
        // stable_sort keeps source order among equal ranks, including all results that lack the
        // word.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked &a, const Ranked &b) { return a.rank < b.rank; });
        // Example: ten matching presentations with a cap of 5 keep the five best ranked, unless
        // presentations is expanded.
        if (!expanded.contains(group) && ranked.size() > paletteGroupCap(group))
            ranked.resize(paletteGroupCap(group));
        PaletteGroupRows rows{group, {}};
        rows.results.reserve(ranked.size());
        // Results are copied out, so the returned rows do not point into the caller's lists.
        for (const Ranked &r : ranked)
            rows.results.append(*r.result);
        out.append(std::move(rows));
    }
    return out;
}

QList<PaletteGroupRows> groupPaletteResults(const QList<PaletteResult> &results, const QString &query,
                                            const QSet<PaletteGroup> &expanded)
{
    QList<const PaletteResult *> pointers;
    pointers.reserve(results.size());
    // The pointers refer into results, which stays alive for the whole call.
    for (const PaletteResult &r : results)
        pointers.append(&r);
    return groupPaletteResults(pointers, query, expanded);
}

// ---- sources ------------------------------------------------------------------

QList<PaletteResult> paletteActionResults(const ShortcutsService &shortcuts)
{
    QList<PaletteResult> out;
    for (const CommandDefinition &c : shortcuts.commands()) {
        // The palette does not list modal commands or its own show command.
        if (c.category == QLatin1String("Modal") || c.id == QLatin1String("commandPalette.show"))
            continue;
        const QList<core::ShortcutBinding> bindings = shortcuts.bindingsForCommand(c.id);
        QStringList labels;
        for (const core::ShortcutBinding &b : bindings)
            labels.append(keystrokeDisplayLabel(b.keystroke, shortcuts.platform()));
        PaletteResult r;
        r.group = PaletteGroup::actions;
        r.id = QStringLiteral("command-") + c.id;
        r.icon = PaletteIcon::command;
        r.title = c.title;
        r.subtitle = c.description;
        // Only the first two labels are shown, but keysText and searchText hold every label, so
        // "key:" can match a third binding.
        r.keys = labels.mid(0, 2);
        r.searchText = QStringList{c.title, c.description, c.category, c.id, labels.join(QLatin1Char(' '))}
                           .join(QLatin1Char(' '))
                           .toLower();
        r.keysText = labels.join(QStringLiteral(", ")).toLower();
        // A command without bindings is unassigned; otherwise whether the service reports it
        // customized picks custom or default.
        if (bindings.isEmpty())
            r.assignment = PaletteAssignment::unassigned;
        else
            r.assignment = shortcuts.isCustomized(c.id) ? PaletteAssignment::custom : PaletteAssignment::defaultBinding;
        out.append(std::move(r));
    }
    return out;
}

QString palettePresentationTypeLabel(core::PresentationType type)
{
    using T = core::PresentationType;
    switch (type) {
    case T::song:
        return QStringLiteral("Song");
    case T::presentation:
        return QStringLiteral("Presentation");
    case T::announcement:
        return QStringLiteral("Announcement");
    case T::countdown:
        return QStringLiteral("Countdown");
    case T::media:
        return QStringLiteral("Media");
    case T::scripture:
        return QStringLiteral("Scripture");
    case T::lyrics:
        return QStringLiteral("Lyrics");
    }
    return QStringLiteral("Presentation");
}

PaletteResult palettePresentationResult(const core::ContentLibrary &library,
                                        const core::ContentPresentation &presentation)
{
    QString title = presentation.title.trimmed();
    if (title.isEmpty())
        title = QStringLiteral("Untitled item");
    PaletteResult r;
    r.group = PaletteGroup::presentations;
    r.id = QStringLiteral("presentation-%1-%2").arg(library.id, presentation.id);
    // Songs and lyrics get the song icon; every other type gets the presentation icon.
    r.icon = presentation.type == core::PresentationType::song || presentation.type == core::PresentationType::lyrics
                 ? PaletteIcon::song
                 : PaletteIcon::presentation;
    r.title = title;
    r.subtitle = palettePresentationTypeLabel(presentation.type) + QStringLiteral(" · ") + library.name;
    r.actionLabel = QStringLiteral("Open");
    // The library name is searchable too, so a query for it finds every item of that library.
    r.searchText = (title + QLatin1Char(' ') + library.name).toLower();
    return r;
}

std::optional<PaletteResult> scripturePaletteResult(const QString &query)
{
    const QString text = query.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const scripture::ScriptureParseResult parsed = scripture::ScriptureReferenceParser().parse(text);
    // Anything the parser cannot read as a reference gives no scripture row.
    if (!parsed.reference)
        return std::nullopt;
    PaletteResult r;
    r.group = PaletteGroup::scripture;
    // The fixed id allows at most one scripture row per build.
    r.id = QStringLiteral("scripture");
    r.icon = PaletteIcon::scripture;
    r.title = parsed.reference->label();
    r.actionLabel = QStringLiteral("Open in Scripture");
    r.searchText = text.toLower();
    return r;
}

PaletteResult paletteMediaResult(const core::MediaItemRecord &item, const QString &query)
{
    const bool video = item.type == core::MediaItemType::video;
    QString subtitle = video ? QStringLiteral("Video") : QStringLiteral("Image");
    // Dimensions are shown only when both width and height are known.
    if (item.widthPx && item.heightPx)
        subtitle += QStringLiteral(" · %1×%2").arg(*item.widthPx).arg(*item.heightPx);
    PaletteResult r;
    r.group = PaletteGroup::media;
    r.id = QStringLiteral("media-") + item.mediaKey;
    r.icon = video ? PaletteIcon::video : PaletteIcon::image;
    r.title = item.displayName;
    r.subtitle = subtitle;
    r.actionLabel = QStringLiteral("Show in Media");
    // The query is added to the search text, so an item the media search returned matches the
    // palette tokens even when its display name lacks the words.
    r.searchText = (item.displayName + QLatin1Char(' ') + query).toLower();
    return r;
}

namespace {

struct SetupRow {
    settings::SettingsSection section;
    const char *name; // the result id's suffix
    const char *label;
};

// This order is the order of the Setup rows; name becomes the id suffix that paletteSetupSection
// reads back.
const SetupRow kSetupRows[] = {
    {settings::SettingsSection::general, "general", "General"},
    {settings::SettingsSection::performance, "performance", "Performance"},
    {settings::SettingsSection::displays, "displays", "Displays"},
    {settings::SettingsSection::scripture, "scripture", "Scripture"},
    {settings::SettingsSection::presentation, "presentation", "Presentation"},
    {settings::SettingsSection::keyboardShortcuts, "keyboardShortcuts", "Keyboard Shortcuts"},
    {settings::SettingsSection::macros, "macros", "Macros"},
    {settings::SettingsSection::data, "data", "Data"},
    {settings::SettingsSection::advanced, "advanced", "Advanced"},
    {settings::SettingsSection::appearance, "appearance", "Appearance"},
    {settings::SettingsSection::network, "network", "NDI & Remote"},
    {settings::SettingsSection::audio, "audio", "Audio"},
};

} // namespace

std::optional<settings::SettingsSection> paletteSetupSection(const QString &resultId)
{
    // Linear scan over "setup-" plus each name; an id that paletteSetupResults did not make gives
    // none.
    for (const SetupRow &row : kSetupRows)
        if (resultId == QLatin1String("setup-") + QLatin1String(row.name))
            return row.section;
    return std::nullopt;
}

QList<PaletteResult> paletteSetupResults()
{
    QList<PaletteResult> out;
    for (const SetupRow &row : kSetupRows) {
        const QString label = QString::fromUtf8(row.label);
        PaletteResult r;
        r.group = PaletteGroup::setup;
        r.id = QStringLiteral("setup-") + QLatin1String(row.name);
        r.icon = PaletteIcon::settings;
        r.title = QStringLiteral("Setup › ") + label;
        r.actionLabel = QStringLiteral("Open");
        // Every section's search text starts with "setup settings", so either word finds all the
        // sections.
        r.searchText = (QStringLiteral("setup settings ") + label).toLower();
        out.append(std::move(r));
    }
    return out;
}

namespace {

// The rows that depend on the query: scripture, media and Setup.
QList<PaletteResult> queryResults(const PaletteInputs &in)
{
    QList<PaletteResult> out;
    // Scripture rows appear in both modes, media rows only in quick open, and Setup rows only in
    // the command palette.
    const bool palette = in.mode == PaletteMode::commandPalette;
    const QString trimmed = in.query.trimmed();
    if (std::optional<PaletteResult> verse = scripturePaletteResult(trimmed))
        out.append(std::move(*verse));
    // Example: eight items, two of them audio, give the first five visual items, since the loop
    // stops at the media cap.
    if (!palette && in.media && !trimmed.isEmpty()) {
        int n = 0;
        for (const core::MediaItemRecord &item : *in.media) {
            if (item.type == core::MediaItemType::audio)
                continue;
            out.append(paletteMediaResult(item, trimmed));
            if (++n == paletteGroupCap(PaletteGroup::media))
                break;
        }
    }
    if (palette && !trimmed.isEmpty())
        out.append(paletteSetupResults());
    return out;
}

} // namespace

QList<PaletteResult> buildPaletteResults(const PaletteInputs &in)
{
    QList<PaletteResult> out;
    // Action rows belong only to the command palette; quick open skips them even when they are
    // given.
    if (in.mode == PaletteMode::commandPalette && in.actions)
        out.append(*in.actions);
    if (in.presentations)
        out.append(*in.presentations);
    out.append(queryResults(in));
    return out;
}

QList<PaletteGroupRows> paletteGroupsFor(const PaletteInputs &in)
{
    QSet<PaletteGroup> expanded;
    // An empty command palette expands Actions, so every command is listed.
    if (in.mode == PaletteMode::commandPalette && in.query.trimmed().isEmpty())
        expanded.insert(PaletteGroup::actions);
    // dynamic must outlive the grouping call, because all holds pointers into it.
    const QList<PaletteResult> dynamic = queryResults(in);
    QList<const PaletteResult *> all;
    all.reserve((in.actions ? in.actions->size() : 0) + (in.presentations ? in.presentations->size() : 0) +
                dynamic.size());
    if (in.mode == PaletteMode::commandPalette && in.actions)
        for (const PaletteResult &r : *in.actions)
            all.append(&r);
    if (in.presentations)
        for (const PaletteResult &r : *in.presentations)
            all.append(&r);
    for (const PaletteResult &r : dynamic)
        all.append(&r);
    return groupPaletteResults(all, in.query, expanded);
}

} // namespace tavix::commands
