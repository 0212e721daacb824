#pragma once
// What a reference means in one installed translation: the request as the
// translation names it (its own book name, the verses actually found) and the
// verse records. Everything downstream (preview, live, slide generation,
// recents) works on a resolved passage, never on raw text.
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace tavix::scripture {

// One stored verse of a translation.
struct ScriptureVerse {
    QString version;
    QString book; // as the translation stores it
    int chapter = 0;
    int verse = 0;
    QString text;

    bool operator==(const ScriptureVerse &) const = default;
};

// "Psalms 23", "John 3:16", "John 3:16-18"; the display form separates a
// range with an en dash (U+2013) instead of "-".
QString formatScriptureReference(const QString &book, int chapter, int startVerse, int endVerse, bool wholeChapter,
                                 bool display = false);

struct ScriptureLookupRequest {
    QString version;
    QString book;
    int chapter = 0;
    int startVerse = 0;
    int endVerse = 0;
    bool wholeChapter = false;

    QString referenceLabel() const;        // plain: stored labels, recents, messages
    QString displayReferenceLabel() const; // shown to the operator
    bool operator==(const ScriptureLookupRequest &) const = default;
};

size_t qHash(const ScriptureLookupRequest &request, size_t seed = 0);

struct ScriptureResolvedPassage {
    ScriptureLookupRequest request;
    QList<ScriptureVerse> verses; // ascending by verse, never empty

    QString referenceLabel() const { return request.referenceLabel(); }
    QString displayReferenceLabel() const { return request.displayReferenceLabel(); }
    // "16. For God so loved …", one line per verse.
    QString verseText() const;
    bool operator==(const ScriptureResolvedPassage &) const = default;
};

struct ScriptureResolveResult {
    QString message; // the passage's label on success, else the failure sentence
    std::optional<ScriptureResolvedPassage> passage;

    static ScriptureResolveResult success(const ScriptureResolvedPassage &passage);
    static ScriptureResolveResult failure(const QString &message);
    bool isSuccess() const { return passage.has_value(); }
};

} // namespace tavix::scripture
