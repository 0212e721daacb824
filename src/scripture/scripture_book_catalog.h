#pragma once
// The program's fixed knowledge of the 66 books of the Bible: canonical
// order, stable ids, display names and the abbreviations an operator may type.
// It holds no chapter or verse counts; which exist is always read from the
// installed translations.
//
// Every lookup goes through one alias table: each alias and each display
// name, normalised like a typed book token, sorted longest key first so that
// "1 john 3" finds 1 John before John and "song of songs 2" finds Song of
// Solomon before "song". No key is shared by two books.
//
// Threading: the catalogue is immutable after it is built (on first use,
// thread-safe), so any thread may read it.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavix::scripture {

struct ScriptureBook {
    QString id;          // "genesis", "song-of-solomon", "1-samuel"
    QString name;        // "Genesis", "Song of Solomon", "1 Samuel"
    QStringList aliases; // in catalogue order

    bool operator==(const ScriptureBook &) const = default;
};

struct ScriptureBookMatch {
    const ScriptureBook *book = nullptr;
    QString matchedAlias; // the normalised key; the parser cuts exactly its length
};

enum class ScriptureReferenceKind { chapterOnly, singleVerse, verseRange };

struct ScriptureReference {
    QString bookId;
    QString bookName; // the catalogue's display name, not a translation's
    int chapter = 1;
    std::optional<int> startVerse;
    std::optional<int> endVerse; // == startVerse for a single verse
    ScriptureReferenceKind kind = ScriptureReferenceKind::chapterOnly;

    // "John 3", "John 3:16", "John 3:16-18" (always an ASCII hyphen).
    QString label() const;
    bool operator==(const ScriptureReference &) const = default;
};

class ScriptureBookCatalog {
public:
    // The one shared catalogue, built on first use.
    static const ScriptureBookCatalog &instance();

    const QList<ScriptureBook> &books() const { return m_books; }
    // Position of a book in canonical order (0 = Genesis), or -1.
    int indexOf(const ScriptureBook *book) const;
    const ScriptureBook *bookById(const QString &id) const;

    // Trim, lower-case, drop every ".", collapse white-space runs to one blank.
    static QString normalizeBookToken(const QString &text);
    // Trim, lower-case, dashes (U+2013, U+2014, U+2212) to "-", "." and "," to
    // a blank, no blanks around ":" and "-", white-space runs to one blank.
    // Trimmed only at the start, so a typed trailing "." leaves a blank.
    static QString normalizeReferenceInput(const QString &text);

    // The longest alias that is the whole input or is followed by a blank.
    std::optional<ScriptureBookMatch> matchInput(const QString &normalizedInput) const;
    // The book whose alias table holds exactly this key (already normalised).
    const ScriptureBook *bookForKey(const QString &normalizedKey) const;
    // The first of a translation's stored book names (in stored order) that
    // names the book with this id; nullopt when none does.
    std::optional<QString> resolveAvailableBookName(const QString &bookId, const QStringList &availableBookNames) const;

    // Number of alias-table entries (keys may repeat within one book).
    int aliasEntryCount() const { return int(m_aliasEntries.size()); }

private:
    ScriptureBookCatalog();

    struct AliasEntry {
        QString key;
        const ScriptureBook *book;
    };
    QList<ScriptureBook> m_books;
    QList<AliasEntry> m_aliasEntries; // longest key first
    QHash<QString, const ScriptureBook *> m_byKey;
    QHash<QString, int> m_indexById;
};

} // namespace tavix::scripture
