/*
 * Builds the plain and display labels of a lookup request, hashes requests, joins a passage's
 * verses into display text and wraps resolve outcomes.
 */
#include "scripture/scripture_passage.h"

#include <QStringList>

namespace tavix::scripture {

// A whole chapter ignores the verses; equal start and end give one verse; otherwise a range, with
// an en dash only when display is set. E.g. "John", 3, 16, 18, not whole, plain gives "John
// 3:16-18".
QString formatScriptureReference(const QString &book, int chapter, int startVerse, int endVerse, bool wholeChapter,
                                 bool display)
{
    const QString head = book + QLatin1Char(' ') + QString::number(chapter);
    if (wholeChapter)
        return head;
    if (startVerse == endVerse)
        return head + QLatin1Char(':') + QString::number(startVerse);
    const QChar separator = display ? QChar(0x2013) : QLatin1Char('-');
    return head + QLatin1Char(':') + QString::number(startVerse) + separator + QString::number(endVerse);
}

QString ScriptureLookupRequest::referenceLabel() const
{
    return formatScriptureReference(book, chapter, startVerse, endVerse, wholeChapter);
}

QString ScriptureLookupRequest::displayReferenceLabel() const
{
    return formatScriptureReference(book, chapter, startVerse, endVerse, wholeChapter, true);
}

size_t qHash(const ScriptureLookupRequest &r, size_t seed)
{
    // Hashes every field operator== compares, so equal requests hash equal.
    return qHashMulti(seed, r.version, r.book, r.chapter, r.startVerse, r.endVerse, r.wholeChapter);
}

QString ScriptureResolvedPassage::verseText() const
{
    QStringList lines;
    lines.reserve(verses.size());
    for (const ScriptureVerse &v : verses)
        lines << QString::number(v.verse) + QStringLiteral(". ") + v.text;
    return lines.join(QLatin1Char('\n'));
}

ScriptureResolveResult ScriptureResolveResult::success(const ScriptureResolvedPassage &passage)
{
    // On success the message is the plain label, not the display one.
    return {passage.referenceLabel(), passage};
}

ScriptureResolveResult ScriptureResolveResult::failure(const QString &message)
{
    return {message, std::nullopt};
}

} // namespace tavix::scripture
