#pragma once
// Turns what an operator types ("jn 3 16-18", "Ps 23", "1 Cor 13:4–7") into a
// ScriptureReference, or into one of seven errors with a fixed sentence that
// the workspace shows under the field. Pure and synchronous: it looks at the
// text and the catalogue only, so "John 3:99" parses and only the resolver
// finds that the verse does not exist. It never throws.
//
// Accepted after the book: "chapter", "chapter:verse", "chapter:start-end",
// and the same with a blank instead of the colon ("3 16", "3 16-18").
#include "scripture/scripture_book_catalog.h"

namespace tavix::scripture {

enum class ScriptureParseErrorCode {
    emptyInput,
    unknownBook,
    missingChapter,
    malformedVerseSyntax,
    invalidChapter,
    invalidVerse,
    reversedVerseRange,
};

// The sentence each error carries.
QString scriptureParseErrorMessage(ScriptureParseErrorCode code);

struct ScriptureParseResult {
    std::optional<ScriptureReference> reference;      // success only
    std::optional<ScriptureParseErrorCode> errorCode; // failure only
    QString message;                                  // the reference's label, or the error sentence

    static ScriptureParseResult success(const ScriptureReference &reference);
    static ScriptureParseResult failure(ScriptureParseErrorCode code, const QString &message);
    static ScriptureParseResult failure(ScriptureParseErrorCode code);
    bool isSuccess() const { return reference.has_value(); }
};

class ScriptureReferenceParser {
public:
    explicit ScriptureReferenceParser(const ScriptureBookCatalog &catalog = ScriptureBookCatalog::instance())
        : m_catalog(&catalog)
    {}

    ScriptureParseResult parse(const QString &input) const;

private:
    const ScriptureBookCatalog *m_catalog;
};

} // namespace tavix::scripture
