/*
 * Keeps the typed reference and the version, book, chapter and verse pickers in agreement. Every
 * operation copies the current state, edits the copy and hands it to assign, which stores it and
 * emits changed only when it differs. updateReferenceInput moves the pickers from parsed text;
 * setVersion, setBook and setChapter move them from picks; the sync steps cut the state back to
 * what the loaded translation offers and rewrite the text to match. The recents list and the
 * transition holder follow the same emit-only-on-change rule.
 */
#include "scripture/scripture_lookup.h"

#include <algorithm>

namespace tavix::scripture {

namespace {

// Folds en dash, em dash and minus sign to "-" so texts that differ only in the range separator
// compare equal.
QString dashesAsHyphens(QString text)
{
    for (const QChar dash : {QChar(0x2013), QChar(0x2014), QChar(0x2212)})
        text.replace(dash, QLatin1Char('-'));
    return text;
}

} // namespace

// Leaves the field untouched when book or chapter is missing, so a sync step never blanks it or
// writes half a reference; otherwise writes the display form with an en dash.
QString formattedScriptureReference(const QString &currentText, const std::optional<QString> &book,
                                    const std::optional<int> &chapter, int start, int end, bool wholeChapter)
{
    if (!book || !chapter)
        return currentText;
    return formatScriptureReference(*book, *chapter, start, end, wholeChapter, true);
}

// Lets syncVerseSelection keep a typed "John 3:16-18" instead of replacing it with its own "John
// 3:16–18".
bool sameReferenceText(const QString &a, const QString &b)
{
    return dashesAsHyphens(a) == dashesAsHyphens(b);
}

ScriptureLookupController::ScriptureLookupController(const ScriptureBookCatalog &catalog, QObject *parent)
    : QObject(parent), m_catalog(&catalog), m_parser(catalog)
{}

// The only place state is stored; the equality check is what lets repeated sync runs settle
// without emitting.
void ScriptureLookupController::assign(ScriptureLookupState next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit changed();
}

void ScriptureLookupController::updateReferenceInput(const QString &text, const QStringList &availableBooks)
{
    const ScriptureParseResult parsed = m_parser.parse(text);
    ScriptureLookupState next = m_state;
    next.referenceInput = text;
    // On failure only the text and the error change, so the pickers keep the last reference that
    // parsed.
    if (!parsed.isSuccess()) {
        if (parsed.errorCode == ScriptureParseErrorCode::emptyInput)
            next.referenceError.reset();
        else
            next.referenceError = parsed.message;
        assign(std::move(next));
        return;
    }
    const ScriptureReference &ref = *parsed.reference;
    // Uses the translation's stored name when one of availableBooks names the book; with the
    // default empty list it falls back to the catalogue name, e.g. "John".
    next.selectedBook = m_catalog->resolveAvailableBookName(ref.bookId, availableBooks).value_or(ref.bookName);
    next.selectedChapter = ref.chapter;
    next.startVerse = ref.startVerse;
    next.endVerse = ref.endVerse;
    next.wholeChapter = ref.kind == ScriptureReferenceKind::chapterOnly;
    next.referenceError.reset();
    assign(std::move(next));
}

void ScriptureLookupController::setVersion(const QString &version)
{
    ScriptureLookupState next = m_state;
    next.selectedVersion = version;
    // Marks the version as the operator's choice, so ensureVersion leaves it alone while it stays
    // listed.
    next.hasUserSelectedVersion = true;
    next.referenceError.reset();
    assign(std::move(next));
}

void ScriptureLookupController::setBook(const QString &book)
{
    ScriptureLookupState next = m_state;
    next.selectedBook = book;
    // Chapter and verses are cleared; ensureChapterSelection then picks the book's first chapter.
    next.selectedChapter.reset();
    next.startVerse.reset();
    next.endVerse.reset();
    next.wholeChapter = false;
    next.referenceError.reset();
    assign(std::move(next));
}

void ScriptureLookupController::setChapter(int chapter)
{
    ScriptureLookupState next = m_state;
    next.selectedChapter = chapter;
    next.startVerse.reset();
    next.endVerse.reset();
    next.wholeChapter = true;
    next.referenceError.reset();
    // Without a selected book the text is left as typed.
    if (next.selectedBook)
        next.referenceInput = *next.selectedBook + QLatin1Char(' ') + QString::number(chapter);
    assign(std::move(next));
}

void ScriptureLookupController::syncAvailableBooks(const QStringList &books)
{
    // Does nothing while the book still exists; otherwise clears book, chapter and verses but
    // keeps the text.
    if (!m_state.selectedBook || books.contains(*m_state.selectedBook))
        return;
    ScriptureLookupState next = m_state;
    next.selectedBook.reset();
    next.selectedChapter.reset();
    next.startVerse.reset();
    next.endVerse.reset();
    next.wholeChapter = false;
    assign(std::move(next));
}

void ScriptureLookupController::ensureChapterSelection(const QList<int> &chapters)
{
    if (!m_state.selectedBook || chapters.isEmpty())
        return;
    // A chapter still offered is kept; otherwise setChapter selects the first one and rewrites the
    // text to "Book N".
    if (m_state.selectedChapter && chapters.contains(*m_state.selectedChapter))
        return;
    setChapter(chapters.first());
}

void ScriptureLookupController::syncVerseSelection(const QList<int> &verses)
{
    // While an error is shown the failed text is left for the operator to correct rather than
    // overwritten.
    if (verses.isEmpty() || m_state.referenceError)
        return;
    const int first = verses.first();
    const int last = verses.last();
    int start = first;
    int end = last;
    // A whole chapter spans the first to the last listed verse. Otherwise start is clamped into
    // [first, last] and end into [start, last]: with verses 1 to 18, start 16 and end 40 become 16
    // and 18; with no start, 1 and 1.
    if (!m_state.wholeChapter) {
        start = std::clamp(m_state.startVerse.value_or(first), first, last);
        end = std::clamp(m_state.endVerse.value_or(start), start, last);
    }
    const QString text = formattedScriptureReference(m_state.referenceInput, m_state.selectedBook,
                                                     m_state.selectedChapter, start, end, m_state.wholeChapter);
    const bool sameText = sameReferenceText(m_state.referenceInput, text);
    // Nothing to do when verses and text already agree, which keeps the step idempotent.
    if (m_state.startVerse == start && m_state.endVerse == end && sameText)
        return;
    ScriptureLookupState next = m_state;
    next.startVerse = start;
    next.endVerse = end;
    next.referenceError.reset();
    // A text differing only in dash style is kept as typed.
    if (!sameText)
        next.referenceInput = text;
    assign(std::move(next));
}

void ScriptureLookupController::ensureVersion(const QStringList &versions, const std::optional<QString> &preferred)
{
    if (versions.isEmpty())
        return;
    std::optional<QString> wanted;
    // A preferred version counts only once trimmed and found in the list.
    if (preferred && versions.contains(preferred->trimmed()))
        wanted = preferred->trimmed();
    const bool currentValid = m_state.selectedVersion && versions.contains(*m_state.selectedVersion);
    if (m_state.hasUserSelectedVersion && currentValid)
        return;
    // Preferred wins, then a still-listed current version, then the first listed. E.g. versions
    // {A, B}, preferred " B ", current A not user-chosen gives B. A user choice that is no longer
    // listed is replaced and loses its user mark.
    const QString target = wanted ? *wanted : currentValid ? *m_state.selectedVersion : versions.first();
    // The user mark must also be false here, since a still-set mark has to be cleared.
    if (m_state.selectedVersion == target && !m_state.hasUserSelectedVersion)
        return;
    ScriptureLookupState next = m_state;
    next.selectedVersion = target;
    next.hasUserSelectedVersion = false;
    assign(std::move(next));
}

// The new recent goes first, then older ones with other labels, up to kLimit: [A, B, C] plus B
// gives [B, A, C].
void ScriptureRecentsController::add(const ScriptureRecent &recent)
{
    QList<ScriptureRecent> next{recent};
    for (const ScriptureRecent &r : m_recents)
        if (r.label != recent.label && next.size() < kLimit)
            next.append(r);
    if (next == m_recents)
        return;
    m_recents = std::move(next);
    emit changed();
}

void ScriptureTransitionController::setTransition(const live::PresentationTransition &transition)
{
    // Emits only on a real change.
    if (transition == m_transition)
        return;
    m_transition = transition;
    emit changed();
}

} // namespace tavix::scripture
