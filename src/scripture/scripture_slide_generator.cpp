/*
 * Splits each verse into slide-sized parts and labels each part, then copies a template slide once
 * per part. The copy has its "{reference}", "{verse}" and "{version}" placeholders filled. A
 * verse's number is prefixed to its text, and its lines are normalised and wrapped. The lines are
 * then cut into groups of kLinesPerSlide. planSlides() numbers these parts across the whole
 * passage. buildSlides() turns each plan into a slide whose id and element ids end in a hash key
 * of that plan and the version.
 */
#include "scripture/scripture_slide_generator.h"

#include "core/clock.h"

#include <QRegularExpression>

namespace tavix::scripture {

namespace {

constexpr int kKeepWholeLength = 40;
constexpr int kWrapLength = 32;
constexpr int kLinesPerSlide = 4;

struct VerseSlidePart {
    // Borrowed from the caller's verse list, so a part must not outlive the list it was made from.
    const ScriptureVerse *verse;
    QString text;
    int partIndex;
    int partCount;
};

QList<VerseSlidePart> splitVerseIntoSlideParts(const ScriptureVerse &verse)
{
    QString text = QString::number(verse.verse) + QStringLiteral(". ") + verse.text.trimmed();
    // CRLF and lone CR are turned into LF so that the split below sees every line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text = text.trimmed();

    QStringList lines;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Blank lines are dropped, and each kept line is wrapped on its own.
        if (!line.isEmpty())
            lines << wrapScriptureLine(line);
    }
    if (lines.isEmpty())
        return {{&verse, QString(), 0, 1}};

    // This is ceiling division. For example, 9 lines give (9 + 3) / 4 = 3 parts of 4, 4 and 1
    // lines.
    const int count = int((lines.size() + kLinesPerSlide - 1) / kLinesPerSlide);
    QList<VerseSlidePart> parts;
    for (int i = 0; i < count; ++i)
        parts.append(
            {&verse, lines.mid(i * kLinesPerSlide, kLinesPerSlide).join(QLatin1Char('\n')).trimmed(), i, count});
    return parts;
}

QString verseReferenceLabel(const VerseSlidePart &part, const QString &passageLabel)
{
    // A label with a colon and no dash is taken as one verse. "John 3:16" on one part is shown as
    // typed. "John 3:16-18", or a chapter like "John 3", gets a per-verse label such as "John
    // 3:17".
    const bool singleVersePassage = passageLabel.contains(QLatin1Char(':')) && !passageLabel.contains(QLatin1Char('-'));
    if (singleVersePassage && part.partCount == 1)
        return passageLabel;
    QString label = part.verse->book + QLatin1Char(' ') + QString::number(part.verse->chapter) + QLatin1Char(':') +
                    QString::number(part.verse->verse);
    // The part number is 1-based, so the second of three parts reads "(2/3)".
    if (part.partCount > 1)
        label += QStringLiteral(" (") + QString::number(part.partIndex + 1) + QLatin1Char('/') +
                 QString::number(part.partCount) + QLatin1Char(')');
    return label;
}

slides::SlideElementPtr classicText(const QString &id, const QString &text, slides::SlideRect rect, double size,
                                    std::int64_t color, slides::SlideTextAlign align,
                                    std::optional<double> lineHeight = std::nullopt)
{
    slides::TextSlideElement e;
    e.id = id;
    e.rect = rect;
    e.text = text;
    e.fontFamily = QStringLiteral("KRD Sans");
    e.fontWeightValue = 700;
    e.fontSize = size;
    e.colorValue = color;
    e.textAlign = align;
    // Without a value, the element keeps its own default line height.
    if (lineHeight)
        e.lineHeight = *lineHeight;
    return slides::makeElement(std::move(e));
}

} // namespace

slides::Slide builtInClassicScriptureSlide()
{
    using slides::SlideTextAlign;
    slides::Slide slide;
    slide.id = QStringLiteral("scripture_template_classic_slide");
    slide.order = 0;
    slide.name = QStringLiteral("Classic");
    slide.aspectRatio = 16.0 / 9.0;
    slide.background.colorValue = 0xFF000000;
    slide.elements = {
        classicText(QStringLiteral("scripture_ref"), QStringLiteral("{reference}"), {0.12, 0.105, 0.76, 0.09}, 48,
                    0xCCF7F1DF, SlideTextAlign::center),
        classicText(QStringLiteral("scripture_body"), QStringLiteral("{verse}"), {0.12, 0.18, 0.76, 0.64}, 92,
                    0xFFFFFFFF, SlideTextAlign::center, 1.08),
        classicText(QStringLiteral("scripture_version"), QStringLiteral("{version}"), {0.72, 0.845, 0.16, 0.07}, 34,
                    0x99F7F1DF, SlideTextAlign::right),
    };
    // The timestamp is fixed at zero so that every call returns the same slide. Callers stamp the
    // time on their own copies.
    slide.updatedAt = 0;
    return slide;
}

bool scriptureTemplateShowsVerse(const slides::Slide &slide)
{
    // Only text elements count, so a "{verse}" inside any other element type is ignored.
    for (const auto &e : slide.elements) {
        if (const auto *text = slides::elementAs<slides::TextSlideElement>(e);
            text && text->text.contains(QStringLiteral("{verse}")))
            return true;
    }
    return false;
}

QString stableScriptureKey(const QString &text)
{
    // These are the FNV-1a offset basis and prime, applied once per UTF-16 code unit.
    quint32 h = 0x811C9DC5u;
    for (const QChar c : text) {
        h = (h ^ quint32(c.unicode())) * 16777619u;
        // The top bit is cleared after every step, which keeps the hash in 31 bits.
        h &= 0x7FFFFFFFu;
    }
    // The hash is written without zero padding, so the key length can vary.
    return QString::number(h, 16);
}

QStringList wrapScriptureLine(const QString &line)
{
    // A line of exactly 40 units stays whole. A 41-unit line is split.
    if (line.size() <= kKeepWholeLength)
        return {line};
    static const QRegularExpression whiteRun(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // The line is split on runs of Unicode whitespace, and empty pieces are skipped, so repeated
    // spaces do not make empty words.
    const QStringList words = line.split(whiteRun, Qt::SkipEmptyParts);
    QStringList lines;
    QString current;
    for (const QString &word : words) {
        if (current.isEmpty()) {
            current = word;
        } else if (current.size() + 1 + word.size() <= kWrapLength) {
            current += QLatin1Char(' ') + word;
        } else {
            // A single word longer than 32 units cannot join a line, so it stands on a line of its
            // own.
            lines << current;
            current = word;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

QList<ScriptureSlidePlan> ScriptureSlideGenerator::planSlides(const QList<ScriptureVerse> &verses,
                                                              const QString &referenceLabel) const
{
    QList<ScriptureSlidePlan> plans;
    for (const ScriptureVerse &verse : verses) {
        for (const VerseSlidePart &part : splitVerseIntoSlideParts(verse))
            plans.append({int(plans.size()), verseReferenceLabel(part, referenceLabel), part.text});
    }
    return plans;
}

QList<slides::Slide> ScriptureSlideGenerator::buildSlides(const QList<ScriptureVerse> &verses,
                                                          const QString &referenceLabel,
                                                          const std::optional<slides::Slide> &templateSlide) const
{
    const QList<ScriptureSlidePlan> plans = planSlides(verses, referenceLabel);
    const slides::Slide base = templateSlide ? *templateSlide : builtInClassicScriptureSlide();
    // The version is taken from the first verse only, and is blank for an empty list.
    const QString version = verses.isEmpty() ? QString() : verses.first().version.trimmed();
    const std::int64_t now =
        (m_clock ? *m_clock : static_cast<const core::Clock &>(core::SystemClock::instance())).nowMs();

    QList<slides::Slide> result;
    result.reserve(plans.size());
    for (const ScriptureSlidePlan &plan : plans) {
        // The '|' separators keep the fields from running into each other. Since the index is part
        // of the key, two slides of one passage never share it.
        const QString key = stableScriptureKey(plan.label + QLatin1Char('|') + QString::number(plan.index) +
                                               QLatin1Char('|') + plan.text + QLatin1Char('|') + version);
        slides::SlideElements elements;
        elements.reserve(base.elements.size());
        for (const auto &e : base.elements) {
            // Each element id gets the slide's key as a suffix, so elements from different slides
            // never share an id.
            const QString id = e->id + QLatin1Char('_') + key;
            if (const auto *text = slides::elementAs<slides::TextSlideElement>(e)) {
                QString filled = text->text;
                filled.replace(QStringLiteral("{reference}"), plan.label);
                filled.replace(QStringLiteral("{verse}"), plan.text);
                filled.replace(QStringLiteral("{version}"), version);
                slides::TextSlideElement copy = *text;
                copy.id = id;
                copy.text = filled;
                elements.append(slides::makeElement(std::move(copy)));
            } else {
                // Non-text elements are copied unchanged apart from the new id.
                elements.append(e->withId(id));
            }
        }
        // Background, aspect ratio and any other slide fields come from the template. Only the
        // identity, order, name, elements and time are replaced.
        slides::Slide slide = base;
        slide.id = QStringLiteral("scripture_slide_") + key;
        slide.order = plan.index;
        slide.name = plan.label;
        slide.elements = elements;
        slide.updatedAt = now;
        result.append(slide);
    }
    return result;
}

} // namespace tavix::scripture
