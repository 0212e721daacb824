#pragma once
// What the scripture workspace has chosen, kept consistent both ways: the
// typed reference sets the version/book/chapter/verse pickers, picking
// rewrites the typed text, and the books, chapters and verses the chosen
// translation really has correct whatever no longer exists. The resolved
// passage is derived from this state elsewhere (the typed text parsed, then
// resolved against the selected version).
//
// Every operation is idempotent: the workspace runs the sync steps
// (ensureVersion, syncAvailableBooks, ensureChapterSelection,
// syncVerseSelection) after every change with what it has loaded, and
// repeated runs settle without emitting. changed() is emitted only when the
// state really changes.
//
// Also here: the recently used passages (in memory only, newest first, at
// most 8, one per label) and the transition used when scripture goes out.
//
// Threading: UI thread only.
#include "scripture/scripture_passage.h"
#include "scripture/scripture_reference_parser.h"
#include "slides/presentation_transition.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavix::scripture {

struct ScriptureLookupState {
    QString referenceInput;
    std::optional<QString> selectedVersion;
    bool hasUserSelectedVersion = false;
    std::optional<QString> selectedBook; // as the translation stores it
    std::optional<int> selectedChapter;
    std::optional<int> startVerse;
    std::optional<int> endVerse;
    bool wholeChapter = false;
    std::optional<QString> referenceError;

    bool operator==(const ScriptureLookupState &) const = default;
};

// The text the controller writes into the field: the current text when book
// or chapter is absent; "Book N" for a whole chapter; "Book N:V"; or
// "Book N:A–B" with an en dash.
QString formattedScriptureReference(const QString &currentText, const std::optional<QString> &book,
                                    const std::optional<int> &chapter, int start, int end, bool wholeChapter);

// Equal once en dashes, em dashes and minus signs on both sides read as "-".
bool sameReferenceText(const QString &a, const QString &b);

class ScriptureLookupController : public QObject {
    Q_OBJECT
public:
    explicit ScriptureLookupController(const ScriptureBookCatalog &catalog = ScriptureBookCatalog::instance(),
                                       QObject *parent = nullptr);

    const ScriptureLookupState &state() const { return m_state; }
    // The typed text as the parser reads it now.
    ScriptureParseResult parsed() const { return m_parser.parse(m_state.referenceInput); }

    // Parses the text. A failure keeps the pickers (an empty text clears the
    // error, any other failure shows it); a success moves the pickers to the
    // reference, with the book named as the translation stores it when one
    // of `availableBooks` names it.
    void updateReferenceInput(const QString &text, const QStringList &availableBooks = {});
    void setVersion(const QString &version);
    // Clears chapter and verses; the text stays.
    void setBook(const QString &book);
    // Selects the whole chapter and writes "Book N" into the text.
    void setChapter(int chapter);

    // The sync steps the workspace runs with what it has loaded.
    void syncAvailableBooks(const QStringList &books);
    void ensureChapterSelection(const QList<int> &chapters);
    void syncVerseSelection(const QList<int> &verses);
    void ensureVersion(const QStringList &versions, const std::optional<QString> &preferred);

signals:
    void changed();

private:
    void assign(ScriptureLookupState next);

    const ScriptureBookCatalog *m_catalog;
    ScriptureReferenceParser m_parser;
    ScriptureLookupState m_state;
};

struct ScriptureRecent {
    QString label;
    int verseCount = 0;
    bool operator==(const ScriptureRecent &) const = default;
};

class ScriptureRecentsController : public QObject {
    Q_OBJECT
public:
    static constexpr int kLimit = 8;
    using QObject::QObject;

    const QList<ScriptureRecent> &recents() const { return m_recents; }
    // The recent first, then the others with another label, at most 8.
    void add(const ScriptureRecent &recent);

signals:
    void changed();

private:
    QList<ScriptureRecent> m_recents;
};

// The transition scripture goes out with (cut, 320 ms at first).
class ScriptureTransitionController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const live::PresentationTransition &transition() const { return m_transition; }
    void setTransition(const live::PresentationTransition &transition);

signals:
    void changed();

private:
    live::PresentationTransition m_transition;
};

} // namespace tavix::scripture
