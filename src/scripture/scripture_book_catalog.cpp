/*
 * Builds, once per process, a catalogue of the 66 Bible books in canonical order, each with a
 * lower-case id, a display name and aliases, and indexes them for reading typed references. Every
 * alias and name is normalised by normalizeBookToken into a key. The keys are sorted longest
 * first, so matchInput, which scans them in that order, finds the longest book key that starts the
 * input and ends at a word boundary. bookForKey and resolveAvailableBookName map a key back to a
 * book, and a book to the name a translation stores.
 */
#include "scripture/scripture_book_catalog.h"

#include <QRegularExpression>
#include <algorithm>

namespace tavix::scripture {

namespace {

// Describes a book without an ordinal; the constructor also adds the display name as a key, so
// aliases need not repeat it.
struct PlainBook {
    const char *id;
    const char *name;
    std::initializer_list<const char *> aliases;
};

// Describes a numbered book: base is the shared stem, e.g. "samuel", and each base alias is
// prefixed by ordinalBook with both the digit and the ordinal word.
struct NumberedBook {
    int ordinal;
    const char *base;
    const char *name;
    std::initializer_list<const char *> baseAliases;
};

ScriptureBook plain(const PlainBook &b)
{
    ScriptureBook book{QString::fromLatin1(b.id), QString::fromLatin1(b.name), {}};
    for (const char *a : b.aliases)
        book.aliases << QString::fromLatin1(a);
    return book;
}

// 1 Samuel: "1 samuel", "first samuel", "1 sam", "1 sa", "first sam", "first sa".
ScriptureBook ordinalBook(const NumberedBook &b)
{
    // Indexed directly by ordinal, so only ordinals 1 to 3 work; index 0 is never used by the
    // table below.
    static const char *const words[] = {"", "first", "second", "third"};
    const QString ordinal = QString::number(b.ordinal);
    const QString word = QString::fromLatin1(words[b.ordinal]);
    const QString base = QString::fromLatin1(b.base);
    // The id joins digit and stem with a hyphen, e.g. "2-kings".
    ScriptureBook book{ordinal + '-' + base, QString::fromLatin1(b.name), {}};
    book.aliases << ordinal + ' ' + base << word + ' ' + base;
    for (const char *a : b.baseAliases)
        book.aliases << ordinal + ' ' + QString::fromLatin1(a);
    for (const char *a : b.baseAliases)
        book.aliases << word + ' ' + QString::fromLatin1(a);
    return book;
}

// The order of this list is canonical order: a book's position here is what indexOf returns, 0 for
// Genesis through 65 for Revelation.
QList<ScriptureBook> buildBooks()
{
    QList<ScriptureBook> books;
    auto p = [&](const PlainBook &b) { books << plain(b); };
    auto n = [&](const NumberedBook &b) { books << ordinalBook(b); };
    p({"genesis", "Genesis", {"gen", "ge", "gn"}});
    p({"exodus", "Exodus", {"exod", "exo", "ex"}});
    p({"leviticus", "Leviticus", {"lev", "lv"}});
    p({"numbers", "Numbers", {"num", "nm", "nb"}});
    p({"deuteronomy", "Deuteronomy", {"deut", "dt"}});
    p({"joshua", "Joshua", {"josh", "jos"}});
    p({"judges", "Judges", {"judg", "jdg", "jg"}});
    p({"ruth", "Ruth", {"rth"}});
    n({1, "samuel", "1 Samuel", {"sam", "sa"}});
    n({2, "samuel", "2 Samuel", {"sam", "sa"}});
    n({1, "kings", "1 Kings", {"kgs", "ki", "kngs"}});
    n({2, "kings", "2 Kings", {"kgs", "ki", "kngs"}});
    n({1, "chronicles", "1 Chronicles", {"chron", "chr", "ch"}});
    n({2, "chronicles", "2 Chronicles", {"chron", "chr", "ch"}});
    p({"ezra", "Ezra", {"ezr"}});
    p({"nehemiah", "Nehemiah", {"neh", "ne"}});
    p({"esther", "Esther", {"esth", "est"}});
    p({"job", "Job", {"jb"}});
    p({"psalm", "Psalm", {"psalm", "psalms", "ps", "psa", "pslm"}});
    p({"proverbs", "Proverbs", {"prov", "pr", "prv", "proverb"}});
    p({"ecclesiastes", "Ecclesiastes", {"eccl", "ecc", "qoheleth"}});
    p({"song-of-solomon", "Song of Solomon", {"song of solomon", "song of songs", "song", "sos"}});
    p({"isaiah", "Isaiah", {"isa", "is"}});
    p({"jeremiah", "Jeremiah", {"jer", "je", "jr"}});
    p({"lamentations", "Lamentations", {"lam", "la"}});
    p({"ezekiel", "Ezekiel", {"ezek", "eze", "ezk"}});
    p({"daniel", "Daniel", {"dan", "dn"}});
    p({"hosea", "Hosea", {"hos", "ho"}});
    p({"joel", "Joel", {"jl"}});
    p({"amos", "Amos", {"am"}});
    p({"obadiah", "Obadiah", {"obad", "ob"}});
    p({"jonah", "Jonah", {"jon"}});
    p({"micah", "Micah", {"mic", "mc"}});
    p({"nahum", "Nahum", {"nah", "na"}});
    p({"habakkuk", "Habakkuk", {"hab", "hb"}});
    p({"zephaniah", "Zephaniah", {"zeph", "zep", "zp"}});
    p({"haggai", "Haggai", {"hag", "hg"}});
    p({"zechariah", "Zechariah", {"zech", "zec", "zc"}});
    p({"malachi", "Malachi", {"mal", "ml"}});
    p({"matthew", "Matthew", {"matt", "mt", "mat"}});
    p({"mark", "Mark", {"mk", "mrk"}});
    p({"luke", "Luke", {"lk", "luk"}});
    p({"john", "John", {"jn", "jhn"}});
    p({"acts", "Acts", {"act", "ac"}});
    p({"romans", "Romans", {"rom", "ro", "rm"}});
    n({1, "corinthians", "1 Corinthians", {"cor", "co"}});
    n({2, "corinthians", "2 Corinthians", {"cor", "co"}});
    p({"galatians", "Galatians", {"gal", "ga"}});
    p({"ephesians", "Ephesians", {"eph", "ep"}});
    p({"philippians", "Philippians", {"phil", "php", "phl"}});
    p({"colossians", "Colossians", {"col", "cl"}});
    n({1, "thessalonians", "1 Thessalonians", {"thess", "thes", "th"}});
    n({2, "thessalonians", "2 Thessalonians", {"thess", "thes", "th"}});
    n({1, "timothy", "1 Timothy", {"tim", "ti"}});
    n({2, "timothy", "2 Timothy", {"tim", "ti"}});
    p({"titus", "Titus", {"tit"}});
    p({"philemon", "Philemon", {"philem", "phm", "pm"}});
    p({"hebrews", "Hebrews", {"heb", "he"}});
    p({"james", "James", {"jas", "jm"}});
    n({1, "peter", "1 Peter", {"pet", "pe", "pt"}});
    n({2, "peter", "2 Peter", {"pet", "pe", "pt"}});
    n({1, "john", "1 John", {"jn", "jhn"}});
    n({2, "john", "2 John", {"jn", "jhn"}});
    n({3, "john", "3 John", {"jn", "jhn"}});
    p({"jude", "Jude", {"jud"}});
    p({"revelation", "Revelation", {"rev", "re", "apocalypse"}});
    return books;
}

bool isDash(QChar c)
{
    // True for the en dash, em dash and minus sign, which normalizeReferenceInput turns into an
    // ASCII hyphen.
    return c == QChar(0x2013) || c == QChar(0x2014) || c == QChar(0x2212);
}

} // namespace

QString ScriptureReference::label() const
{
    // Gives e.g. "John 3", "John 3:16" or "John 3:16-18" by kind; a missing verse prints as 0.
    QString text = bookName + QLatin1Char(' ') + QString::number(chapter);
    if (kind == ScriptureReferenceKind::chapterOnly)
        return text;
    text += QLatin1Char(':') + QString::number(startVerse.value_or(0));
    if (kind == ScriptureReferenceKind::verseRange)
        text += QLatin1Char('-') + QString::number(endVerse.value_or(0));
    return text;
}

const ScriptureBookCatalog &ScriptureBookCatalog::instance()
{
    // A function-local static, so the catalogue is built on first use, and the language guarantees
    // that happens once even across threads.
    static const ScriptureBookCatalog catalog;
    return catalog;
}

ScriptureBookCatalog::ScriptureBookCatalog() : m_books(buildBooks())
{
    for (int i = 0; i < m_books.size(); ++i) {
        // Alias entries and the key map hold pointers into m_books; they stay valid because
        // m_books is not changed after this constructor.
        const ScriptureBook *book = &m_books[i];
        m_indexById.insert(book->id, i);
        for (const QString &alias : book->aliases)
            m_aliasEntries.append({normalizeBookToken(alias), book});
        m_aliasEntries.append({normalizeBookToken(book->name), book});
    }
    // Longest keys first: on "song of songs 2", "song" would also match as a whole word, so "song
    // of songs" must be tried before it. The stable sort keeps catalogue order among keys of equal
    // length.
    std::stable_sort(m_aliasEntries.begin(), m_aliasEntries.end(),
                     [](const AliasEntry &a, const AliasEntry &b) { return a.key.size() > b.key.size(); });
    // A key listed twice, such as "psalm" as both alias and name, keeps its first entry after
    // sorting.
    for (const AliasEntry &e : m_aliasEntries) {
        if (!m_byKey.contains(e.key))
            m_byKey.insert(e.key, e.book);
    }
}

int ScriptureBookCatalog::indexOf(const ScriptureBook *book) const
{
    return book ? m_indexById.value(book->id, -1) : -1;
}

const ScriptureBook *ScriptureBookCatalog::bookById(const QString &id) const
{
    const int i = m_indexById.value(id, -1);
    // A pointer into the catalogue's own list; ids are lower case, so "Genesis" finds nothing and
    // gives null.
    return i < 0 ? nullptr : &m_books[i];
}

QString ScriptureBookCatalog::normalizeBookToken(const QString &text)
{
    // Trimmed before the dots go, so "Sam ." keeps its blank and is no key.
    static const QRegularExpression whiteRun(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // E.g. " 1  Sam. " becomes "1 sam".
    QString s = text.trimmed().toLower();
    s.remove(QLatin1Char('.'));
    s.replace(whiteRun, QStringLiteral(" "));
    return s;
}

QString ScriptureBookCatalog::normalizeReferenceInput(const QString &text)
{
    static const QRegularExpression aroundColon(QStringLiteral("\\s*:\\s*"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression aroundDash(QStringLiteral("\\s*-\\s*"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression whiteRun(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString s = text.trimmed().toLower();
    // Dashes are converted before the regex passes so that aroundDash also strips blanks around
    // converted dashes. Dots and commas become blanks rather than vanishing, so "1.cor" splits
    // into "1 cor".
    for (QChar &c : s) {
        if (isDash(c))
            c = QLatin1Char('-');
        else if (c == QLatin1Char('.') || c == QLatin1Char(','))
            c = QLatin1Char(' ');
    }
    // E.g. "John 3 : 16 – 18" ends as "john 3:16-18".
    s.replace(aroundColon, QStringLiteral(":"));
    s.replace(aroundDash, QStringLiteral("-"));
    s.replace(whiteRun, QStringLiteral(" "));
    return s;
}

std::optional<ScriptureBookMatch> ScriptureBookCatalog::matchInput(const QString &normalizedInput) const
{
    for (const AliasEntry &e : m_aliasEntries) {
        // A key counts only as a whole word: it must start the input and be followed by the end or
        // a blank, so "am" (Amos) does not match "amen".
        if (normalizedInput.size() < e.key.size() || !normalizedInput.startsWith(e.key))
            continue;
        // The returned key is the prefix that matched, e.g. "gen" for "gen 1:1", which shows how
        // much of the input named the book.
        if (normalizedInput.size() == e.key.size() || normalizedInput.at(e.key.size()) == QLatin1Char(' '))
            return ScriptureBookMatch{e.book, e.key};
    }
    return std::nullopt;
}

const ScriptureBook *ScriptureBookCatalog::bookForKey(const QString &normalizedKey) const
{
    return m_byKey.value(normalizedKey, nullptr);
}

std::optional<QString> ScriptureBookCatalog::resolveAvailableBookName(const QString &bookId,
                                                                      const QStringList &availableBookNames) const
{
    // Maps a catalogue id to the spelling a translation stores. For example, the stored name
    // "Psalms" normalises to the alias key of id "psalm", so "Psalms" comes back. The first stored
    // name that maps to the id wins, and nullopt means the translation has no such book.
    for (const QString &stored : availableBookNames) {
        const ScriptureBook *book = bookForKey(normalizeBookToken(stored));
        if (book && book->id == bookId)
            return stored;
    }
    return std::nullopt;
}

} // namespace tavix::scripture
