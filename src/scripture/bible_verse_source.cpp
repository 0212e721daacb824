/*
 * Runs the three reads of installed Bible text against the bible_verses table, each as one SELECT
 * handed to the database's run(), so the query executes on its worker and the caller gets a
 * future. The lambdas capture their arguments by value because each call returns before its query
 * runs. Books and chapters that read as null are skipped rather than returned.
 */
#include "scripture/bible_verse_source.h"

#include "core/database/tavix_database.h"

namespace tavix::scripture {

using core::SqlConnection;
using core::SqlRecord;

QFuture<QStringList> DatabaseBibleVerseSource::getBibleBooks(const QString &version)
{
    return m_db->run([version](SqlConnection &c) {
        QStringList books;
        // Grouping by book and ordering by each group's smallest id lists every book once, in the
        // order its first row was stored, not alphabetically.
        const auto rows = c.select(QStringLiteral("SELECT DISTINCT book, MIN(id) AS first_row\n"
                                                  "FROM bible_verses\n"
                                                  "WHERE version = ?1\n"
                                                  "GROUP BY book\n"
                                                  "ORDER BY first_row ASC"),
                                   {version});
        for (const SqlRecord &r : rows) {
            if (auto book = r.get<std::optional<QString>>(0))
                books << *book;
        }
        return books;
    });
}

QFuture<QList<int>> DatabaseBibleVerseSource::getBibleChapters(const QString &version, const QString &book)
{
    return m_db->run([version, book](SqlConnection &c) {
        QList<int> chapters;
        const auto rows = c.select(QStringLiteral("SELECT DISTINCT chapter\n"
                                                  "FROM bible_verses\n"
                                                  "WHERE version = ?1 AND book = ?2\n"
                                                  "ORDER BY chapter ASC"),
                                   {version, book});
        for (const SqlRecord &r : rows) {
            // Chapters are read as 64-bit integers and narrowed to int.
            if (auto chapter = r.get<std::optional<qint64>>(0))
                chapters << int(*chapter);
        }
        return chapters;
    });
}

QFuture<QList<ScriptureVerse>> DatabaseBibleVerseSource::getBibleVerses(const QString &version, const QString &book,
                                                                        int chapter, int startVerse, int endVerse)
{
    return m_db->run([version, book, chapter, startVerse, endVerse](SqlConnection &c) {
        QList<ScriptureVerse> verses;
        // BETWEEN includes both ends, so start 16 and end 18 return verses 16, 17 and 18; a start
        // above the end matches no row and gives an empty list. The int arguments are widened to
        // qint64 for binding.
        const auto rows = c.select(QStringLiteral("SELECT version, book, chapter, verse, verse_text\n"
                                                  "FROM bible_verses\n"
                                                  "WHERE version = ?1 AND book = ?2 AND chapter = ?3\n"
                                                  "AND verse BETWEEN ?4 AND ?5\n"
                                                  "ORDER BY verse ASC"),
                                   {version, book, qint64(chapter), qint64(startVerse), qint64(endVerse)});
        for (const SqlRecord &r : rows)
            verses << ScriptureVerse{r.get<QString>(0), r.get<QString>(1), int(r.get<qint64>(2)), int(r.get<qint64>(3)),
                                     r.get<QString>(4)};
        return verses;
    });
}

} // namespace tavix::scripture
