/*
 * Parses typed text by normalising it, matching the longest book alias at the start, cutting the
 * alias's length and leading blanks, rewriting the blank-separated form to the colon form, then
 * trying the chapter-only and chapter:verse patterns in turn. Each failure becomes one error code
 * with its fixed sentence, and each success a ScriptureReference whose label is the result's
 * message.
 */
#include "scripture/scripture_reference_parser.h"

#include <QRegularExpression>

namespace tavix::scripture {

namespace {

// A run of ASCII digits as an int; nullopt when it does not fit.
std::optional<int> readNumber(const QString &digits)
{
    // toInt fails on a value too large for int, so overlong digit runs give nullopt rather than a
    // wrapped number.
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool startsWithDigit(const QString &s)
{
    // ASCII digits only, matching the patterns below.
    return !s.isEmpty() && s.at(0) >= QLatin1Char('0') && s.at(0) <= QLatin1Char('9');
}

} // namespace

QString scriptureParseErrorMessage(ScriptureParseErrorCode code)
{
    switch (code) {
    case ScriptureParseErrorCode::emptyInput:
        return QStringLiteral("Enter a Bible reference.");
    case ScriptureParseErrorCode::unknownBook:
        return QStringLiteral("Unknown book. Try a standard Bible book name or abbreviation.");
    case ScriptureParseErrorCode::missingChapter:
        return QStringLiteral("Add a chapter number to the reference.");
    case ScriptureParseErrorCode::malformedVerseSyntax:
        return QStringLiteral("Use Chapter, Chapter:Verse, or Chapter:Start-End.");
    case ScriptureParseErrorCode::invalidChapter:
        return QStringLiteral("Chapter numbers must be 1 or greater.");
    case ScriptureParseErrorCode::invalidVerse:
        return QStringLiteral("Verse numbers must be 1 or greater.");
    case ScriptureParseErrorCode::reversedVerseRange:
        return QStringLiteral("Start verse must be before end verse.");
    }
    // Reached only for a value outside the listed codes.
    return {};
}

ScriptureParseResult ScriptureParseResult::success(const ScriptureReference &reference)
{
    return {reference, std::nullopt, reference.label()};
}

ScriptureParseResult ScriptureParseResult::failure(ScriptureParseErrorCode code, const QString &message)
{
    return {std::nullopt, code, message};
}

ScriptureParseResult ScriptureParseResult::failure(ScriptureParseErrorCode code)
{
    return failure(code, scriptureParseErrorMessage(code));
}

ScriptureParseResult ScriptureReferenceParser::parse(const QString &input) const
{
    using Code = ScriptureParseErrorCode;
    // Digits are ASCII only: a typed Arabic-Indic digit is not a chapter.
    static const QRegularExpression blankForm(QStringLiteral("^([0-9]+) ([0-9]+(?:-[0-9]+)?)$"));
    static const QRegularExpression chapterForm(QStringLiteral("^([0-9]+)$"));
    // The optional third group is the range end; without it the reference is a single verse.
    static const QRegularExpression verseForm(QStringLiteral("^([0-9]+):([0-9]+)(?:-([0-9]+))?$"));

    // Dots and commas become blanks and dashes "-", so "John 3.16" reaches the patterns as "3 16".
    const QString normalized = ScriptureBookCatalog::normalizeReferenceInput(input);
    if (normalized.isEmpty())
        return ScriptureParseResult::failure(Code::emptyInput);

    // The alias must end at a blank or at the end of the input, so digits glued to the book name
    // give unknownBook.
    const auto match = m_catalog->matchInput(normalized);
    if (!match)
        return ScriptureParseResult::failure(Code::unknownBook);

    // The parser and the alias keys share the same normalisation, so the alias length is exactly
    // the prefix to cut.
    QString rest = normalized.mid(match->matchedAlias.size());
    int lead = 0;
    while (lead < rest.size() && rest.at(lead).isSpace())
        ++lead;
    rest = rest.mid(lead);

    // "3 16-18" becomes "3:16-18", letting one pattern serve both forms; a lone "3" is untouched
    // because the blank form needs a second number.
    if (const auto m = blankForm.match(rest); m.hasMatch())
        rest = m.captured(1) + QLatin1Char(':') + m.captured(2);

    // A book with nothing after it lacks a chapter.
    if (rest.isEmpty())
        return ScriptureParseResult::failure(Code::missingChapter);

    ScriptureReference ref;
    ref.bookId = match->book->id;
    ref.bookName = match->book->name;

    if (const auto m = chapterForm.match(rest); m.hasMatch()) {
        const auto chapter = readNumber(m.captured(1));
        // Both "0" and an overflowing number count as invalid chapters.
        if (!chapter || *chapter < 1)
            return ScriptureParseResult::failure(Code::invalidChapter);
        ref.chapter = *chapter;
        ref.kind = ScriptureReferenceKind::chapterOnly;
        return ScriptureParseResult::success(ref);
    }

    if (const auto m = verseForm.match(rest); m.hasMatch()) {
        const auto chapter = readNumber(m.captured(1));
        if (!chapter || *chapter < 1)
            return ScriptureParseResult::failure(Code::invalidChapter);
        const auto start = readNumber(m.captured(2));
        if (!start || *start < 1)
            return ScriptureParseResult::failure(Code::invalidVerse);
        // True only when the optional end group took part in the match.
        const bool hasEnd = m.hasCaptured(3);
        std::optional<int> end;
        if (hasEnd) {
            // Unreadable (too large) counts as invalid, as it does for the start.
            end = readNumber(m.captured(3));
            if (!end || *end < 1)
                return ScriptureParseResult::failure(Code::invalidVerse);
            // Equal ends pass: "3:16-16" is a range of one verse.
            if (*start > *end)
                return ScriptureParseResult::failure(Code::reversedVerseRange);
        }
        ref.chapter = *chapter;
        ref.startVerse = *start;
        ref.endVerse = hasEnd ? *end : *start;
        ref.kind = hasEnd ? ScriptureReferenceKind::verseRange : ScriptureReferenceKind::singleVerse;
        return ScriptureParseResult::success(ref);
    }

    // Digits that fit no form, such as "3:", "3-5" or "3 16 18", are malformed; text starting
    // otherwise reads as a missing chapter.
    if (startsWithDigit(rest))
        return ScriptureParseResult::failure(Code::malformedVerseSyntax);
    return ScriptureParseResult::failure(Code::missingChapter);
}

} // namespace tavix::scripture
