/*
 * Converts between a song's slides and a plain-text lyrics form and back. songToText writes one
 * block per slide, with a [Name] header where the section changes, and parseSongText reads such
 * text into named sections of slide texts. applySongText lays the parsed sections over the current
 * slides, reusing slides by section and position and making new ones with the factory, then
 * rebuilds the song's sections. renameSectionHeader rewrites one header in such text.
 */
#include "songs/lyrics_text.h"

#include "core/content/content_model.h"

#include <QHash>
#include <QRegularExpression>

namespace tavix::songs {

using slides::Slide;
using slides::SlideElementPtr;
using slides::TextSlideElement;

namespace {

struct Label {
    const char *key;
    const char *canonical;
};

// Keys are matched case-insensitively and replaced by their canonical spelling, so "CHORUS:" reads
// as "Chorus".
constexpr Label kLabels[] = {
    {"verse", "Verse"},         {"chorus", "Chorus"}, {"pre-chorus", "Pre-Chorus"},
    {"prechorus", "Prechorus"}, {"bridge", "Bridge"}, {"tag", "Tag"},
    {"intro", "Intro"},         {"outro", "Outro"},   {"ending", "Ending"},
    {"interlude", "Interlude"}, {"vamp", "Vamp"},     {"turnaround", "Turnaround"},
    {"refrain", "Refrain"},     {"hook", "Hook"},     {"instrumental", "Instrumental"},
};

const QRegularExpression &labelPattern()
{
    static const QRegularExpression re = [] {
        QStringList keys;
        for (const Label &l : kLabels)
            keys.append(QRegularExpression::escape(QString::fromLatin1(l.key)));
        // The pattern accepts a whole line holding a key, an optional number after whitespace and
        // an optional colon: "verse 2:" gives key verse and number 2.
        return QRegularExpression(QStringLiteral("^(") + keys.join(QLatin1Char('|')) +
                                      QStringLiteral(")(?:\\s+(\\d+))?\\s*:?$"),
                                  QRegularExpression::CaseInsensitiveOption);
    }();
    return re;
}

QString trimRight(const QString &s)
{
    qsizetype end = s.size();
    // Only trailing whitespace is removed; the leading indentation of a lyric line is kept.
    while (end > 0 && s.at(end - 1).isSpace())
        --end;
    return s.left(end);
}

QStringList splitLines(const QString &text)
{
    // \r\n comes first in the alternation, so a Windows line end is one break and not a break
    // followed by an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// The text element the words of a slide live in: the one songToText reads
// (first with non-blank text), else the first text element; -1 for none.
qsizetype wordsElementIndex(const Slide &slide)
{
    qsizetype firstText = -1;
    for (qsizetype i = 0; i < slide.elements.size(); ++i) {
        const auto *t = slides::elementAs<TextSlideElement>(slide.elements[i]);
        if (!t)
            continue;
        if (!t->text.trimmed().isEmpty())
            return i;
        if (firstText < 0)
            firstText = i;
    }
    return firstText;
}

const TextSlideElement *firstTextElement(const Slide &slide)
{
    for (const SlideElementPtr &e : slide.elements) {
        if (const auto *t = slides::elementAs<TextSlideElement>(e))
            return t;
    }
    return nullptr;
}

Slide withWords(const Slide &slide, const QString &words, const SongSlideFactory &factory)
{
    // Other elements are kept as they are; the words element is replaced by a changed copy, not
    // edited in place.
    slides::SlideElements elements = slide.elements;
    const qsizetype index = wordsElementIndex(slide);
    if (index >= 0) {
        const auto *t = slides::elementAs<TextSlideElement>(elements[index]);
        TextSlideElement changed = *t;
        changed.text = words;
        elements[index] = slides::makeElement(std::move(changed));
    } else {
        // A slide without a text box (a picture, a video) gets one in the
        // factory's style on top, rather than being replaced by a new slide.
        const Slide made = factory(words, 0);
        TextSlideElement box;
        // If the factory's slide has no text element either, a default-constructed
        // TextSlideElement carries the words.
        if (const auto *t = firstTextElement(made))
            box = *t;
        box.text = words;
        elements.append(slides::makeElement(std::move(box)));
    }
    Slide::Changes c;
    c.elements = elements;
    return slide.copyWith(c);
}

Slide fillSlide(const std::optional<Slide> &reuse, const QString &text, const SongSlideFactory &factory)
{
    // The placeholder stands for a slide without words: an existing slide is kept unchanged, and a
    // new one is made with empty text.
    if (text.trimmed() == QLatin1String(kNoWordsPlaceholder))
        return reuse ? *reuse : factory(QString(), 0);
    if (!reuse)
        return factory(text, 0);
    // Unchanged words leave the slide exactly as it is, even where the text
    // form could not show its words verbatim (blank lines, trailing blanks).
    if (slideWordsForText(*reuse) == text)
        return *reuse;
    return withWords(*reuse, text, factory);
}

// One block of the text songToText writes: a section's run of consecutive
// slides plus the unsectioned slides after it, or the unsectioned slides at
// the start of the deck (section -1).
struct Run {
    int section = -1;
    QList<int> slides; // indexes into the deck
};

} // namespace

std::optional<QString> parseSectionHeader(const QString &line)
{
    const QString trimmed = line.trimmed();
    // A bracketed line is a header of any name; "[]" and "[ ]" return nothing straight away and
    // are not tried against the labels.
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
        if (name.isEmpty())
            return std::nullopt;
        return name;
    }
    const auto m = labelPattern().match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;
    const QString key = m.captured(1).toLower();
    QString name;
    // The loop does not stop early; exactly one key equals the matched text, so only that one sets
    // the name.
    for (const Label &l : kLabels) {
        if (key == QLatin1String(l.key))
            name = QString::fromLatin1(l.canonical);
    }
    // The number is appended after a single space, so "VERSE   2:" becomes "Verse 2".
    if (m.hasCaptured(2) && !m.captured(2).isEmpty())
        name += QLatin1Char(' ') + m.captured(2);
    return name;
}

QList<ParsedSongSection> parseSongText(const QString &text)
{
    QList<ParsedSongSection> out;
    std::optional<QString> currentName;
    // Once a header has been seen, every later header yields a section even with no lines, so an
    // empty [Bridge] survives; words before the first header form a nameless section only when
    // there are some.
    bool headerSeen = false;
    QStringList slidesOfSection;
    QStringList lines;

    const auto closeSlide = [&] {
        if (!lines.isEmpty())
            slidesOfSection.append(lines.join(QLatin1Char('\n')));
        lines.clear();
    };
    const auto finishSection = [&] {
        closeSlide();
        if (headerSeen || !slidesOfSection.isEmpty())
            out.append(ParsedSongSection{currentName, slidesOfSection});
        slidesOfSection.clear();
    };

    // For "Verse 1\nA\nB\n\nC\n[Chorus]\nD" the result is Verse 1 with slides "A\nB" and "C", then
    // Chorus with "D"; runs of blank lines never produce empty slides.
    for (const QString &raw : splitLines(text)) {
        const QString line = trimRight(raw);
        if (const auto header = parseSectionHeader(line)) {
            finishSection();
            currentName = header;
            headerSeen = true;
        } else if (line.trimmed().isEmpty()) {
            closeSlide();
        } else {
            lines.append(line);
        }
    }
    finishSection();
    return out;
}

std::optional<QString> slideWordsForText(const Slide &slide)
{
    for (const SlideElementPtr &e : slide.elements) {
        const auto *t = slides::elementAs<TextSlideElement>(e);
        if (!t || t->text.trimmed().isEmpty())
            continue;
        QStringList kept;
        for (const QString &line : splitLines(t->text)) {
            const QString l = trimRight(line);
            if (!l.trimmed().isEmpty())
                kept.append(l);
        }
        return kept.join(QLatin1Char('\n'));
    }
    return std::nullopt;
}

QString songToText(const Song &song, const QList<Slide> &orderedSlides)
{
    QHash<QString, int> sectionOfSlide;
    for (int s = 0; s < song.sections.size(); ++s) {
        for (const QString &id : song.sections[s].slideIds)
            sectionOfSlide.insert(id, sectionOfSlide.value(id, s)); // first section wins
    }
    QStringList blocks;
    int previous = -1;
    for (const Slide &slide : orderedSlides) {
        const int section = sectionOfSlide.value(slide.id, -1);
        const QString body = slideWordsForText(slide).value_or(QString::fromLatin1(kNoWordsPlaceholder));
        // A header is written only where the section differs from the previous slide's. For Verse,
        // Verse, unsectioned, Chorus the text is "[Verse]" with w1, then w2, then w3, then
        // "[Chorus]" with w4, each block separated by a blank line.
        if (section >= 0 && section != previous)
            blocks.append(QLatin1Char('[') + song.sections[section].name + QStringLiteral("]\n") + body);
        else
            blocks.append(body);
        previous = section;
    }
    return blocks.join(QStringLiteral("\n\n"));
}

std::optional<SongEdit> applySongText(const SongSlideFactory &factory, const QList<Slide> &currentSlides,
                                      const QList<SongSectionPreset> &presets, const Song &currentSong,
                                      const QString &text, const std::function<QString()> &newSectionId)
{
    const QList<ParsedSongSection> parsed = parseSongText(text);
    bool anySlide = false;
    for (const ParsedSongSection &p : parsed)
        anySlide = anySlide || !p.slides.isEmpty();
    // Text without a single slide gives no edit, so an emptied editor never empties the deck.
    if (!anySlide)
        return std::nullopt;

    const QList<SongSection> &sections = currentSong.sections;
    QHash<QString, int> sectionOfSlide;
    for (int s = 0; s < sections.size(); ++s) {
        for (const QString &id : sections[s].slideIds) {
            if (!sectionOfSlide.contains(id))
                sectionOfSlide.insert(id, s);
        }
    }
    QList<int> slideSection(currentSlides.size(), -1);
    for (int i = 0; i < currentSlides.size(); ++i)
        slideSection[i] = sectionOfSlide.value(currentSlides[i].id, -1);

    // The blocks of the current deck, exactly as songToText writes them.
    QList<Run> runs;
    QList<int> runOfSlide(currentSlides.size(), -1);
    QList<bool> sectionHasRun(sections.size(), false);
    for (int i = 0; i < currentSlides.size(); ++i) {
        const int section = slideSection[i];
        // A block starts where a sectioned slide differs from the slide before it; unsectioned
        // slides join the current block, so only the first block can have section -1. Verse,
        // unsectioned, Verse yields two Verse blocks, matching the two headers songToText writes.
        const bool startsBlock = section >= 0 && (i == 0 || slideSection[i - 1] != section);
        if (startsBlock || runs.isEmpty()) {
            runs.append(Run{section, {}});
            if (section >= 0)
                sectionHasRun[section] = true;
        }
        runs.last().slides.append(i);
        runOfSlide[i] = int(runs.size()) - 1;
    }

    // Each parsed section takes a block of the same name (in deck order), or
    // failing that a section of that name with no slides in the deck, or
    // nothing. The nameless words before the first header take the nameless
    // leading block.
    struct Match {
        int run = -1;
        int section = -1;
    };
    QList<Match> matches;
    QList<bool> runTaken(runs.size(), false);
    QList<bool> emptySectionTaken(sections.size(), false);
    for (const ParsedSongSection &p : parsed) {
        Match m;
        if (p.name) {
            // Names compare case-insensitively and the first untaken block wins, so the second
            // [Verse] in the text takes the deck's second Verse block.
            for (int r = 0; r < runs.size() && m.run < 0; ++r) {
                if (!runTaken[r] && runs[r].section >= 0 &&
                    sections[runs[r].section].name.compare(*p.name, Qt::CaseInsensitive) == 0) {
                    m.run = r;
                    m.section = runs[r].section;
                }
            }
            // A section with no slides in the deck can be taken only once; the parsed slides then
            // join it under its existing id, with new slides rather than spares.
            for (int s = 0; s < sections.size() && m.section < 0; ++s) {
                if (!sectionHasRun[s] && !emptySectionTaken[s] &&
                    sections[s].name.compare(*p.name, Qt::CaseInsensitive) == 0) {
                    m.section = s;
                    emptySectionTaken[s] = true;
                }
            }
        } else {
            for (int r = 0; r < runs.size() && m.run < 0; ++r) {
                if (!runTaken[r] && runs[r].section < 0)
                    m.run = r;
            }
        }
        if (m.run >= 0)
            runTaken[m.run] = true;
        matches.append(m);
    }

    // Slides of blocks no parsed section took, in deck order.
    QList<int> spares;
    // Spares go only to parsed sections that matched neither a block nor a section, taken in deck
    // order before the factory makes new slides.
    for (int i = 0; i < currentSlides.size(); ++i) {
        if (!runTaken[runOfSlide[i]])
            spares.append(i);
    }

    QList<Slide> outSlides;
    QList<SongSection> outSections;
    QHash<int, int> outIndexOfSection; // current section -> position in outSections
    for (int k = 0; k < parsed.size(); ++k) {
        const ParsedSongSection &p = parsed[k];
        const Match &m = matches[k];
        QStringList sectionSlideIds;
        for (int j = 0; j < p.slides.size(); ++j) {
            std::optional<int> reuse;
            if (m.run >= 0) {
                // Slides are reused by position within the block; parsed slides beyond the block's
                // length come from the factory, and block slides beyond the parsed count are left
                // out of the result.
                if (j < runs[m.run].slides.size())
                    reuse = runs[m.run].slides[j];
            } else if (m.section < 0 && !spares.isEmpty()) {
                reuse = spares.takeFirst();
            }
            const Slide slide =
                fillSlide(reuse ? std::optional<Slide>(currentSlides[*reuse]) : std::nullopt, p.slides[j], factory);
            outSlides.append(slide);
            // A slide that stood outside every section inside its block stays
            // outside; everything else joins the parsed section.
            const bool staysUnsectioned = m.run >= 0 && reuse && slideSection[*reuse] < 0;
            if (!staysUnsectioned)
                sectionSlideIds.append(slide.id);
        }
        if (!p.name)
            continue;
        if (m.section >= 0) {
            // Two parsed sections that took blocks of the same section merge into that one
            // section, with its slide ids in text order.
            if (const auto it = outIndexOfSection.constFind(m.section); it != outIndexOfSection.constEnd()) {
                outSections[*it].slideIds.append(sectionSlideIds);
            } else {
                SongSection kept = sections[m.section];
                kept.slideIds = sectionSlideIds;
                outIndexOfSection.insert(m.section, int(outSections.size()));
                outSections.append(kept);
            }
        } else {
            // A name matching no block and no free section makes a new section, coloured from the
            // presets by its name.
            SongSection created;
            created.id = newSectionId ? newSectionId() : core::generateContentId(QStringLiteral("sec"));
            created.name = *p.name;
            created.color = colorForSectionName(*p.name, presets);
            created.slideIds = sectionSlideIds;
            outSections.append(created);
        }
    }

    QSet<QString> ids;
    for (int i = 0; i < outSlides.size(); ++i) {
        // Orders are renumbered to text order; a slide already at its position is not copied.
        if (outSlides[i].order != i) {
            Slide::Changes c;
            c.order = i;
            outSlides[i] = outSlides[i].copyWith(c);
        }
        ids.insert(outSlides[i].id);
    }
    Song::Changes sc;
    sc.sections = outSections;
    // Sections are replaced as a whole, then the song is pruned against the ids of the slides
    // kept, so slides the text dropped are not left in it.
    return SongEdit{currentSong.copyWith(sc).pruned(ids), outSlides};
}

QString renameSectionHeader(const QString &text, const QString &oldName, const QString &newName, int occurrence)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    int first = -1;
    int count = 0;
    // Only '\n' splits lines; a '\r' left on a line is removed by parseSectionHeader's trim before
    // comparing. occurrence counts from 0 among the headers naming oldName.
    for (int i = 0; i < lines.size(); ++i) {
        const auto name = parseSectionHeader(lines[i]);
        if (!name || name->compare(oldName, Qt::CaseInsensitive) != 0)
            continue;
        if (first < 0)
            first = i;
        if (count == occurrence) {
            lines[i] = QLatin1Char('[') + newName + QLatin1Char(']');
            return lines.join(QLatin1Char('\n'));
        }
        ++count;
    }
    // With fewer matching headers than occurrence, the first one is renamed; with none, the text
    // comes back unchanged. The new header is always bracketed, so renaming "Verse 1:" to "Verse
    // 2" gives "[Verse 2]".
    if (first >= 0)
        lines[first] = QLatin1Char('[') + newName + QLatin1Char(']');
    return lines.join(QLatin1Char('\n'));
}

} // namespace tavix::songs
