/*
 * Builds the font family names the slide text picker offers, and turns font file names into family
 * names. The fixed lists are function-local statics, built once. buildSlideTextFontFamilies puts
 * the built-in list first, then optionally the common list and the installed families, and passes
 * them to mergeSlideTextFontFamilies, which trims names and drops case-insensitive repeats.
 * familyFromFontFile first looks the stem up in a table of known stems, then falls back to
 * splitting camel case and dashes and stripping trailing style words; scanFontFamilies applies it
 * to each file of the given folders. discoverSystemFontFamilies queries QFontDatabase once and
 * caches the sorted result under a mutex.
 */
#include "slides/font_catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tavix::slides {

const QStringList &builtInSlideFontFamilies()
{
    // Function-local static: the language initialises it once even with several threads, and the
    // returned reference stays valid for the life of the program.
    static const QStringList list{QStringLiteral("KRD Sans"),
                                  QStringLiteral("KRD Sans Condensed"),
                                  QStringLiteral("KRD Sans CAPS"),
                                  QStringLiteral("KRD Sans Condensed CAPS"),
                                  QStringLiteral("KRD Sans Backslant"),
                                  QStringLiteral("KRD Sans Mono Digits"),
                                  QStringLiteral("KRD Sans Outline"),
                                  QStringLiteral("KRD Sans Rounded"),
                                  QStringLiteral("KRD Sans Slab"),
                                  QStringLiteral("KRD Sans Wide"),
                                  QStringLiteral("KRD Sans Wide Outline")};
    return list;
}

const QStringList &commonSlideFontFamilies()
{
    // Appended after the built-in list only when system fonts are included; a name here that is
    // also installed keeps this earlier place after the merge.
    static const QStringList list{QStringLiteral("Aptos"),          QStringLiteral("Aptos Display"),
                                  QStringLiteral("Segoe UI"),       QStringLiteral("Calibri"),
                                  QStringLiteral("Cambria"),        QStringLiteral("Candara"),
                                  QStringLiteral("Corbel"),         QStringLiteral("Arial"),
                                  QStringLiteral("Arial Black"),    QStringLiteral("Helvetica"),
                                  QStringLiteral("Verdana"),        QStringLiteral("Tahoma"),
                                  QStringLiteral("Trebuchet MS"),   QStringLiteral("Franklin Gothic Medium"),
                                  QStringLiteral("Century Gothic"), QStringLiteral("Montserrat"),
                                  QStringLiteral("Poppins"),        QStringLiteral("Roboto"),
                                  QStringLiteral("Open Sans"),      QStringLiteral("Lato"),
                                  QStringLiteral("Source Sans 3"),  QStringLiteral("Merriweather"),
                                  QStringLiteral("Georgia"),        QStringLiteral("Palatino Linotype"),
                                  QStringLiteral("Baskerville"),    QStringLiteral("Times New Roman"),
                                  QStringLiteral("Garamond"),       QStringLiteral("Constantia"),
                                  QStringLiteral("Consolas"),       QStringLiteral("Courier New")};
    return list;
}

QStringList mergeSlideTextFontFamilies(const QStringList &first, const QStringList &second,
                                       const std::optional<QString> &extra)
{
    // out keeps the order of first appearance, and seen holds lower-cased keys, so "Foo" and "FOO"
    // collapse onto whichever spelling came first.
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QString &name) {
        // The name is trimmed before both the empty check and the key, so " Foo " and "foo" count
        // as one name and whitespace-only entries vanish.
        const QString t = name.trimmed();
        if (t.isEmpty())
            return;
        const QString key = t.toLower();
        if (seen.contains(key))
            return;
        seen.insert(key);
        out.append(t);
    };
    for (const auto &n : first)
        add(n);
    for (const auto &n : second)
        add(n);
    // extra goes last, so it only adds an entry when neither list has it; for example, extra "krd
    // sans" is dropped because "KRD Sans" came earlier.
    if (extra)
        add(*extra);
    return out;
}

QStringList buildSlideTextFontFamilies(bool includeSystemFonts, const std::optional<QString> &current)
{
    // Copies the static list, so the += below never alters the shared one.
    QStringList first = builtInSlideFontFamilies();
    if (includeSystemFonts)
        first += commonSlideFontFamilies();
    // Without system fonts the second list is empty and the font database is never queried.
    const QStringList second = includeSystemFonts ? discoverSystemFontFamilies() : QStringList();
    return mergeSlideTextFontFamilies(first, second, current);
}

namespace {

QStringList sortedCaseInsensitive(const QSet<QString> &set)
{
    // A QSet has no order, so the names are sorted to give stable output.
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        const QString la = a.toLower(), lb = b.toLower();
        // Names are compared lower-cased first; spellings that differ only in case are then
        // ordered by plain comparison, so "ABC" sorts before "abc" and the order never depends on
        // the set's iteration.
        return la == lb ? a < b : la < lb;
    });
    return list;
}

const QHash<QString, QString> &knownStems()
{
    // The lambda runs once and fills the map. Its keys are lower-case file stems, several per
    // family for its weight and slant variants; familyFromFontFile lowers the stem before lookup,
    // so every key must stay lower-case.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        auto add = [&m](std::initializer_list<const char *> stems, const char *family) {
            for (const char *s : stems)
                m.insert(QString::fromLatin1(s), QString::fromLatin1(family));
        };
        add({"arial", "arialbd", "arialbi", "ariali"}, "Arial");
        add({"ariblk"}, "Arial Black");
        add({"bahnschrift"}, "Bahnschrift");
        add({"calibri", "calibrib", "calibrii", "calibriz"}, "Calibri");
        add({"calibril", "calibrili"}, "Calibri Light");
        add({"cambria", "cambriab", "cambriai", "cambriaz"}, "Cambria");
        add({"cambriamath"}, "Cambria Math");
        add({"candara", "candarab", "candarai", "candaraz"}, "Candara");
        add({"comic", "comicbd"}, "Comic Sans MS");
        add({"consola", "consolab", "consolai", "consolaz"}, "Consolas");
        add({"constan", "constanb", "constani", "constanz"}, "Constantia");
        add({"corbel", "corbelb", "corbeli", "corbelz"}, "Corbel");
        add({"cour", "courbd", "courbi", "couri"}, "Courier New");
        add({"framd", "framdit"}, "Franklin Gothic Medium");
        add({"georgia", "georgiab", "georgiai", "georgiaz"}, "Georgia");
        add({"impact"}, "Impact");
        add({"lucon"}, "Lucida Console");
        add({"pala", "palab", "palabi", "palai"}, "Palatino Linotype");
        add({"segoeui", "segoeuib", "segoeuii", "segoeuiz"}, "Segoe UI");
        add({"segoeuil", "seguili"}, "Segoe UI Light");
        add({"segoeuisl", "seguisli"}, "Segoe UI Semilight");
        add({"seguisb", "seguisbi"}, "Segoe UI Semibold");
        add({"seguibl", "seguibli"}, "Segoe UI Black");
        add({"tahoma", "tahomabd"}, "Tahoma");
        add({"times", "timesbd", "timesbi", "timesi"}, "Times New Roman");
        add({"trebuc", "trebucbd", "trebucbi", "trebucit"}, "Trebuchet MS");
        add({"verdana", "verdanab", "verdanai", "verdanaz"}, "Verdana");
        return m;
    }();
    return map;
}

const QSet<QString> &wholeNames()
{
    // Lower-cased multiword family names whose last word is also a style word; stripping stops as
    // soon as the remaining words match one, so such a family keeps its final word.
    static const QSet<QString> set{QStringLiteral("times new roman"),        QStringLiteral("arial black"),
                                   QStringLiteral("arial narrow"),           QStringLiteral("calibri light"),
                                   QStringLiteral("franklin gothic medium"), QStringLiteral("segoe ui black"),
                                   QStringLiteral("segoe ui light"),         QStringLiteral("segoe ui semibold")};
    return set;
}

const QSet<QString> &styleWords()
{
    // Lower-cased words for weight, slant or width that are stripped from the end of a derived
    // name.
    static const QSet<QString> set{
        QStringLiteral("regular"), QStringLiteral("roman"),    QStringLiteral("bold"),      QStringLiteral("italic"),
        QStringLiteral("oblique"), QStringLiteral("light"),    QStringLiteral("medium"),    QStringLiteral("semibold"),
        QStringLiteral("semi"),    QStringLiteral("demibold"), QStringLiteral("demi"),      QStringLiteral("black"),
        QStringLiteral("thin"),    QStringLiteral("heavy"),    QStringLiteral("condensed"), QStringLiteral("narrow"),
        QStringLiteral("extra"),   QStringLiteral("ultra"),    QStringLiteral("book")};
    return set;
}

QString formatFontWord(const QString &word)
{
    // Words of up to four characters that are already upper-case, such as "UI", are kept as
    // acronyms; a word without letters, such as "12", also passes this test unchanged.
    if (word.size() <= 4 && word == word.toUpper())
        return word;
    if (word.size() == 1)
        return word.toUpper();
    // Otherwise the first letter is upper-cased and the rest lower-cased: "BOLDFACE" becomes
    // "Boldface", "neue" becomes "Neue".
    return word.left(1).toUpper() + word.mid(1).toLower();
}

} // namespace

std::optional<QString> familyFromFontFile(const QString &path)
{
    // Both slash kinds count as separators, so paths written on either platform give the right
    // file name as the last piece.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QString name = path.split(separators).last();
    const QString lower = name.toLower();
    // The extension check ignores case; all three extensions are four characters with the dot,
    // which the cut below relies on.
    if (!lower.endsWith(QLatin1String(".ttf")) && !lower.endsWith(QLatin1String(".otf")) &&
        !lower.endsWith(QLatin1String(".ttc")))
        return std::nullopt;
    // Drops the extension but keeps the original case, which the camel-case split needs.
    const QString stem = name.left(name.size() - 4);
    // Known stems come first because these file names are abbreviations the generic rules below
    // cannot turn into family names.
    if (auto it = knownStems().find(stem.toLower()); it != knownStems().end())
        return *it;

    static const QRegularExpression camel(QStringLiteral("([a-z])([A-Z])"));
    static const QRegularExpression dashes(QStringLiteral("[_-]+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString spaced = stem;
    // Puts a space between a lower-case and an upper-case letter: "MyFontBold" becomes "My Font
    // Bold"; runs of capitals such as "ABCFont" are not split.
    spaced.replace(camel, QStringLiteral("\\1 \\2"));
    spaced.replace(dashes, QStringLiteral(" "));
    spaced = spaced.trimmed();
    // A stem made only of dashes and underscores gives no family.
    if (spaced.isEmpty())
        return std::nullopt;
    QStringList words = spaced.split(blanks, Qt::SkipEmptyParts);
    // Trailing style words are stripped but the last word never is: "My-Font-Bold-Italic" gives
    // [My, Font, Bold, Italic], drops Italic and Bold, and yields "My Font"; "Bold-Italic" keeps
    // "Bold".
    while (words.size() > 1) {
        // The whole-name test runs before each removal, so stripping stops with the words that
        // form a known multiword family.
        if (wholeNames().contains(words.join(QLatin1Char(' ')).toLower()))
            break;
        if (!styleWords().contains(words.last().toLower()))
            break;
        words.removeLast();
    }
    for (auto &w : words)
        w = formatFontWord(w);
    const QString family = words.join(QLatin1Char(' ')).trimmed();
    if (family.isEmpty())
        return std::nullopt;
    return family;
}

QStringList scanFontFamilies(const QStringList &folders)
{
    QSet<QString> families;
    // Results go into one set, so a family found in several folders is listed once when spelled
    // identically; case variants both remain and sort next to each other.
    for (const auto &folder : folders) {
        QDir dir(folder);
        if (!dir.exists())
            continue;
        const auto entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo &info : entries) {
            // Only the file name is passed, which is all familyFromFontFile looks at.
            if (auto family = familyFromFontFile(info.fileName()))
                families.insert(*family);
        }
    }
    return sortedCaseInsensitive(families);
}

QStringList discoverSystemFontFamilies()
{
    // The mutex and cache are shared by all callers; holding the lock during the first fill means
    // concurrent first calls query the font database only once.
    static QMutex mutex;
    static std::optional<QStringList> cache;
    QMutexLocker lock(&mutex);
    if (!cache) {
        QSet<QString> families;
        for (const auto &f : QFontDatabase::families()) {
            // Families the font database marks private are left out of the picker.
            if (!QFontDatabase::isPrivateFamily(f))
                families.insert(f);
        }
        cache = sortedCaseInsensitive(families);
    }
    // Returns a copy of the cached list; Qt's implicit sharing makes this cheap.
    return *cache;
}

} // namespace tavix::slides
