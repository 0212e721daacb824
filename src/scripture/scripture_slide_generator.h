#pragma once
// Turns the verses of a resolved passage into ordinary slides by copying a
// scripture template slide once per planned slide and filling its
// placeholders "{reference}", "{verse}" and "{version}".
//
// Layout rules: every verse starts on a new slide and carries its number
// ("16. For God so loved …"); a line longer than 40 characters is wrapped
// greedily at 32; a slide holds at most four lines, so a long verse spreads
// over several slides labelled "John 3:16 (2/3)".
//
// Ids are stable: a slide's key hashes its label, index, text and version,
// so generating the same passage from the same translation again yields the
// same slide and element ids (the workspace marks selection, preview and live
// by them), and another translation yields different ones.
//
// Threading: pure apart from reading the clock for updatedAt; any thread.
#include "scripture/scripture_passage.h"
#include "slides/slide.h"

#include <QList>
#include <optional>

namespace tavix::core {
class Clock;
}

namespace tavix::scripture {

struct ScriptureSlidePlan {
    int index = 0; // position in the whole passage
    QString label; // reference label of this slide
    QString text;  // lines separated by "\n"

    bool operator==(const ScriptureSlidePlan &) const = default;
};

// The built-in Classic template slide "scripture_template_classic_slide":
// 16:9, black, the text elements "scripture_ref", "scripture_body" and
// "scripture_version" holding the three placeholders.
slides::Slide builtInClassicScriptureSlide();

// True when some text element of the slide contains "{verse}".
bool scriptureTemplateShowsVerse(const slides::Slide &slide);

// 31-bit FNV-1a over the UTF-16 code units, lower-case hex ("abc" -> 1a47e90b).
QString stableScriptureKey(const QString &text);

// A line of at most 40 code units stays whole; a longer one is filled
// greedily into lines of at most 32 (a longer single word stands alone).
QStringList wrapScriptureLine(const QString &line);

class ScriptureSlideGenerator {
public:
    // `clock` stamps updatedAt; null means the system clock. Not owned.
    explicit ScriptureSlideGenerator(const core::Clock *clock = nullptr) : m_clock(clock) {}

    // One plan per slide, numbered across the passage; empty for no verses.
    QList<ScriptureSlidePlan> planSlides(const QList<ScriptureVerse> &verses, const QString &referenceLabel) const;
    // One slide per plan from the template (the built-in Classic slide when
    // none is given). Pass the passage's plain referenceLabel.
    QList<slides::Slide> buildSlides(const QList<ScriptureVerse> &verses, const QString &referenceLabel,
                                     const std::optional<slides::Slide> &templateSlide = std::nullopt) const;

private:
    const core::Clock *m_clock;
};

} // namespace tavix::scripture
