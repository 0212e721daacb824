#pragma once
// Where the resolver reads installed Bible text: the three reads of the
// production content repository, asynchronous because the real one runs on
// the database worker. DatabaseBibleVerseSource is that real one; tests pass
// fakes that answer with ready futures.
//
// Threading: calls may come from any thread; results are fulfilled on the
// source's own thread (the database worker for the real one).
#include "scripture/scripture_passage.h"

#include <QFuture>
#include <QStringList>

namespace tavix::core {
class TavixDatabase;
}

namespace tavix::scripture {

class BibleVerseSource {
public:
    virtual ~BibleVerseSource() = default;
    // The translation's book names, each once, in the order of their first
    // stored row; empty for an unknown version.
    virtual QFuture<QStringList> getBibleBooks(const QString &version) = 0;
    // The book's distinct chapter numbers, ascending.
    virtual QFuture<QList<int>> getBibleChapters(const QString &version, const QString &book) = 0;
    // The verses with start <= verse <= end of that chapter, ascending.
    virtual QFuture<QList<ScriptureVerse>> getBibleVerses(const QString &version, const QString &book, int chapter,
                                                          int startVerse, int endVerse) = 0;
};

// Reads the bible_verses table. The database must outlive the source.
class DatabaseBibleVerseSource final : public BibleVerseSource {
public:
    explicit DatabaseBibleVerseSource(core::TavixDatabase &db) : m_db(&db) {}

    QFuture<QStringList> getBibleBooks(const QString &version) override;
    QFuture<QList<int>> getBibleChapters(const QString &version, const QString &book) override;
    QFuture<QList<ScriptureVerse>> getBibleVerses(const QString &version, const QString &book, int chapter,
                                                  int startVerse, int endVerse) override;

private:
    core::TavixDatabase *m_db;
};

} // namespace tavix::scripture
