/*
 * Resolves a parsed reference in one translation as a chain of futures: list the books, map the
 * catalogue id to the translation's book name, list that book's chapters, check the chapter, fetch
 * the verse span, and let finish check the verses that came back. A failure at any step ends the
 * chain with a ready future carrying a sentence. Continuations run synchronously on the thread
 * that completes the previous future, and unwrap flattens each nested future. Each lambda captures
 * the source's shared pointer, so the source lives until the chain ends.
 */
#include "scripture/scripture_reference_resolver.h"

namespace tavix::scripture {

namespace {

// End verse asked for when the reference has none, so a whole chapter is fetched as verses 1 to
// 999.
constexpr int kWholeChapterLastVerse = 999;

// Gives immediate results the same future type as the asynchronous path.
QFuture<ScriptureResolveResult> ready(const ScriptureResolveResult &result)
{
    return QtFuture::makeReadyFuture(result);
}

ScriptureResolveResult finish(const ScriptureReference &reference, const QString &version, const QString &bookName,
                              const QList<ScriptureVerse> &verses)
{
    const bool wholeChapter = reference.kind == ScriptureReferenceKind::chapterOnly;
    // The wording differs for a whole chapter and for verses.
    if (verses.isEmpty()) {
        return ScriptureResolveResult::failure(
            wholeChapter ? QStringLiteral("No verses were found for ") + reference.label() + QLatin1Char('.')
                         : QStringLiteral("Verse not found for ") + reference.label() + QLatin1Char('.'));
    }
    // The returned span must start and end exactly where asked: for "John 3:16-40" in a chapter
    // ending at 36, the last verse 36 is not 40, so the whole lookup fails.
    if (!wholeChapter && (verses.first().verse != reference.startVerse.value_or(1) ||
                          verses.last().verse != reference.endVerse.value_or(1))) {
        return ScriptureResolveResult::failure(QStringLiteral("Verse not found for ") + reference.label() +
                                               QLatin1Char('.'));
    }
    // Built from the verses actually returned, so a whole chapter records its real first and last
    // verse, and the book is the translation's own name.
    ScriptureLookupRequest request{version,     bookName, reference.chapter, verses.first().verse, verses.last().verse,
                                   wholeChapter};
    return ScriptureResolveResult::success({request, verses});
}

} // namespace

ScriptureReferenceResolver::ScriptureReferenceResolver(std::shared_ptr<BibleVerseSource> source,
                                                       const ScriptureBookCatalog &catalog)
    : m_source(std::move(source)), m_catalog(&catalog)
{}

QFuture<ScriptureResolveResult> ScriptureReferenceResolver::resolve(const ScriptureReference &reference,
                                                                    const QString &version) const
{
    // A blank version fails at once without asking the source.
    if (version.trimmed().isEmpty())
        return ready(ScriptureResolveResult::failure(QStringLiteral("Select a Bible version.")));

    // Copied so the lambdas own a reference to the source.
    auto source = m_source;
    const ScriptureBookCatalog *catalog = m_catalog;
    return source->getBibleBooks(version)
        .then(QtFuture::Launch::Sync,
              [source, catalog, reference, version](const QStringList &books) -> QFuture<ScriptureResolveResult> {
                  const auto bookName = catalog->resolveAvailableBookName(reference.bookId, books);
                  // The translation has no book for this id.
                  if (!bookName)
                      return ready(ScriptureResolveResult::failure(QStringLiteral("Book not found in ") + version +
                                                                   QLatin1Char('.')));
                  return source->getBibleChapters(version, *bookName)
                      .then(QtFuture::Launch::Sync,
                            [source, reference, version,
                             book = *bookName](const QList<int> &chapters) -> QFuture<ScriptureResolveResult> {
                                if (!chapters.contains(reference.chapter))
                                    return ready(ScriptureResolveResult::failure(
                                        QStringLiteral("Chapter ") + QString::number(reference.chapter) +
                                        QStringLiteral(" was not found in ") + book + QLatin1Char('.')));
                                // Without verses the span is 1 to kWholeChapterLastVerse.
                                const int start = reference.startVerse.value_or(1);
                                const int end = reference.endVerse.value_or(kWholeChapterLastVerse);
                                return source->getBibleVerses(version, book, reference.chapter, start, end)
                                    .then(QtFuture::Launch::Sync,
                                          [reference, version, book](const QList<ScriptureVerse> &verses) {
                                              return finish(reference, version, book, verses);
                                          });
                            })
                      .unwrap();
              })
        .unwrap();
}

QFuture<ScriptureResolveResult> resolveScripturePassage(const ScriptureParseResult &parsed,
                                                        const std::optional<QString> &selectedVersion,
                                                        const ScriptureReferenceResolver &resolver)
{
    // A parse failure's sentence passes through unchanged as the resolve failure.
    if (!parsed.reference)
        return ready(ScriptureResolveResult::failure(parsed.message));
    // Covers both no version and a blank one before the resolver is reached.
    if (!selectedVersion || selectedVersion->trimmed().isEmpty())
        return ready(ScriptureResolveResult::failure(QStringLiteral("Select a Bible version.")));
    return resolver.resolve(*parsed.reference, *selectedVersion);
}

} // namespace tavix::scripture
