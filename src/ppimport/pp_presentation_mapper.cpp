/*
 * Turns a parsed source presentation into slides, elements, a song and pending media jobs without
 * touching storage. Mapper::map walks the slides in order, skipping disabled ones, and gives each
 * kept slide a new id. It records each source slide id with its new id in m_slideIds, maps
 * elements through mapElement and queues a PendingMedia for every background or media element.
 * mapSong needs m_slideIds to turn groups into sections, so it runs after the slide loop. m_scale,
 * set once per presentation, rescales font sizes, shadow offsets and stroke widths, and
 * m_flattened counts text whose mixed styles were reduced to one.
 */
#include "ppimport/pp_presentation_mapper.h"

#include "core/clock.h"

#include <QRegularExpression>
#include <cmath>
#include <numbers>

namespace tavix::ppimport {

namespace {

using namespace tavix::pp7;
using slides::SlideRect;

// Copies the rectangle unchanged: positions and sizes are not multiplied by m_scale.
SlideRect rectOf(const PpRect &r)
{
    return {r.x, r.y, r.width, r.height};
}

// Source rotations are in degrees; 90 becomes about 1.5708.
double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Maps alignment one to one; the return after the switch only covers values outside the enum,
// which fall back to left.
slides::SlideTextAlign alignOf(RtfAlign a)
{
    switch (a) {
    case RtfAlign::left:
        return slides::SlideTextAlign::left;
    case RtfAlign::center:
        return slides::SlideTextAlign::center;
    case RtfAlign::right:
        return slides::SlideTextAlign::right;
    case RtfAlign::justify:
        return slides::SlideTextAlign::justify;
    }
    return slides::SlideTextAlign::left;
}

// Finds a preset colour by comparing trimmed, lowercased names and returns the first match. If the
// full name has no match, a trailing number and the spaces before it are stripped and the search
// is repeated, so "Verse 2" uses the "Verse" preset. A name without trailing digits gets no second
// try.
std::optional<std::int64_t> presetColor(const QString &name, const QList<songs::SongSectionPreset> &presets)
{
    const auto find = [&](const QString &n) -> std::optional<std::int64_t> {
        const QString key = n.trimmed().toLower();
        for (const songs::SongSectionPreset &p : presets) {
            if (p.name.trimmed().toLower() == key)
                return p.color;
        }
        return std::nullopt;
    };
    if (const auto c = find(name))
        return c;
    static const QRegularExpression trailingNumber(QStringLiteral("\\s*\\d+$"));
    QString base = name.trimmed();
    base.remove(trailingNumber);
    if (base != name.trimmed())
        return find(base);
    return std::nullopt;
}

// Exact name check that ignores case, without trimming or number stripping; mapSong uses it to
// avoid proposing a section name that already has a preset.
bool hasPresetNamed(const QString &name, const QList<songs::SongSectionPreset> &presets)
{
    for (const songs::SongSectionPreset &p : presets) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Keeps per-presentation state (scale, flattened count, slide id map), so one Mapper maps one
// presentation; mapPpPresentation builds a fresh one for each call. The presets are held by
// reference and must outlive the Mapper.
class Mapper {
public:
    Mapper(const QList<songs::SongSectionPreset> &presets, const core::Clock *clock)
        : m_presets(presets), m_clock(clock)
    {}

    QString newId(const QString &prefix) const { return core::generateContentId(prefix, m_clock); }
    // Every slide's updatedAt uses the given clock, or the system clock when none is given.
    qint64 now() const { return m_clock ? m_clock->nowMs() : core::SystemClock::instance().nowMs(); }

    MappedPresentation map(const PpPresentation &p, const QString &title)
    {
        MappedPresentation out;
        out.title = title;
        out.type = p.kind == PpKind::song        ? core::PresentationType::song
                   : p.kind == PpKind::scripture ? core::PresentationType::scripture
                                                 : core::PresentationType::presentation;
        out.transition = ppTransition(p.transition);
        out.externalId = ppExternalId(p.id);
        // The scale makes the source height read as 1080: a 720-high source gives 1.5, so a
        // 40-point font becomes 60. A zero or negative height leaves the scale at 1 and the aspect
        // at the default ratio.
        m_scale = p.height > 0 ? 1080.0 / p.height : 1.0;
        const double aspect = p.height > 0 ? p.width / p.height : slides::kDefaultAspectRatio;

        int switchedOff = 0;
        int ownTransitions = 0;
        for (const PpSlide &source : p.slides) {
            // Disabled slides get no id and are only counted for a warning, so group references to
            // them drop out in mapSong.
            if (!source.enabled) {
                ++switchedOff;
                continue;
            }
            if (source.hasOwnTransition)
                ++ownTransitions;
            slides::Slide slide;
            slide.id = newId(QStringLiteral("slide"));
            m_slideIds.insert(source.id, slide.id);
            // Background media becomes a pending job with no element id, which runPpMediaJobs
            // treats as a background patch.
            if (source.background && source.background->media)
                out.pending.append({slide.id, std::nullopt, *source.background->media, source.background->isVideo});
            for (const PpElement &element : source.elements) {
                if (auto e = mapElement(element, slide.id, out.pending))
                    slide.elements.append(e);
            }
            const QString name = ppTrim(source.name);
            // A blank name becomes "Slide N", where N is the 1-based position among kept slides,
            // so disabled slides leave no gap. order is likewise the 0-based kept position.
            slide.name = name.isEmpty() ? QStringLiteral("Slide %1").arg(out.slides.size() + 1) : name;
            slide.order = int(out.slides.size());
            slide.aspectRatio = aspect;
            slide.background.colorValue =
                source.background && source.background->colorArgb ? *source.background->colorArgb : 0xFF000000;
            slide.updatedAt = now();
            const QString notes = ppTrim(source.notes);
            if (!notes.isEmpty())
                slide.notes = notes;
            out.slides.append(slide);
        }

        // The reader's warnings come first, then one summary warning for each kind whose count is
        // positive, with the count as text; three disabled slides add one disabledSlide warning
        // carrying "3".
        out.warnings = p.warnings;
        const auto count = [&](PpWarningKind kind, int n) {
            if (n > 0)
                out.warnings.append({kind, title, QString::number(n)});
        };
        count(PpWarningKind::disabledSlide, switchedOff);
        count(PpWarningKind::perSlideTransition, ownTransitions);
        count(PpWarningKind::textStyleFlattened, m_flattened);

        // Only songs get a song structure, and it is built after the slides because it translates
        // slide ids through m_slideIds.
        if (p.kind == PpKind::song)
            out.song = mapSong(p, out);
        return out;
    }

private:
    // Maps one source element to a slide element, or to nullptr for blank text, which the caller
    // then leaves out. Media elements are created with an empty filePath and queued in pending
    // under their new id. runPpMediaJobs later fills that path, or removes the element when no
    // file was found.
    slides::SlideElementPtr mapElement(const PpElement &element, const QString &slideId, QList<PendingMedia> &pending)
    {
        if (const auto *t = std::get_if<PpTextElement>(&element)) {
            if (ppIsBlank(t->text))
                return nullptr;
            if (t->mixedStyles)
                ++m_flattened;
            slides::TextSlideElement e;
            e.id = newId(QStringLiteral("text"));
            e.rect = rectOf(t->rect);
            e.rotation = radians(t->rotation);
            e.opacity = t->opacity;
            e.text = t->text;
            const std::optional<RtfRun> &style = t->style;
            // A missing or blank font name falls back to a fixed family. A missing size uses 42
            // before scaling, so at scale 1.5 the font size is 63. Bold maps to weight 700,
            // anything else to 400.
            e.fontFamily = ppFontFamily(style ? style->font : std::nullopt).value_or(QStringLiteral("KRD Sans"));
            e.fontSize = std::round((style && style->size ? *style->size : 42.0) * m_scale);
            e.fontWeightValue = style && style->bold ? 700 : 400;
            e.colorValue = style && style->color ? *style->color : 0xFFFFFFFF;
            e.textAlign = alignOf(t->align);
            e.lineHeight = t->lineMultiple.value_or(1.2);
            e.letterSpacing = t->letterSpacing.value_or(0.0);
            e.backgroundColorValue = 0;
            e.backgroundPadding = 8.0;
            e.backgroundMediaPath = QString();
            e.blurSigma = 0;
            e.shadowColorValue = t->shadowArgb.value_or(0);
            e.shadowOffsetX = t->shadowDx * m_scale;
            e.shadowOffsetY = t->shadowDy * m_scale;
            e.italic = style && style->italic;
            e.underline = style && style->underline;
            e.autoFit = t->shrinkToFit;
            e.templateBoxId = std::nullopt;
            return slides::makeElement(std::move(e));
        }
        if (const auto *s = std::get_if<PpShapeElement>(&element)) {
            slides::ShapeSlideElement e;
            e.id = newId(QStringLiteral("shape"));
            e.rect = rectOf(s->rect);
            e.rotation = radians(s->rotation);
            e.opacity = s->opacity;
            e.kind =
                s->shape == PpShapeKind::ellipse ? slides::SlideShapeKind::ellipse : slides::SlideShapeKind::rectangle;
            e.fillColorValue = s->fillArgb.value_or(0);
            e.strokeColorValue = s->strokeArgb.value_or(0);
            e.strokeWidth = s->strokeWidth * m_scale;
            e.cornerRadius = 0;
            return slides::makeElement(std::move(e));
        }
        // Anything that is neither text nor shape is read as a media element; std::get throws
        // std::bad_variant_access if the variant holds another alternative.
        const auto &m = std::get<PpMediaElement>(element);
        slides::SlideElementPtr out;
        QString id;
        if (m.isVideo) {
            slides::VideoSlideElement e;
            // id is kept outside the branches so the pending job names the same id as the element
            // it belongs to.
            e.id = id = newId(QStringLiteral("video"));
            e.rect = rectOf(m.rect);
            e.filePath = QString();
            e.autoplay = true;
            e.loop = false;
            e.volume = 1.0;
            e.fit = slides::SlideBoxFit::cover;
            out = slides::makeElement(std::move(e));
        } else {
            slides::ImageSlideElement e;
            e.id = id = newId(QStringLiteral("image"));
            e.rect = rectOf(m.rect);
            e.filePath = QString();
            e.fit = slides::SlideBoxFit::contain;
            e.cornerRadius = 0;
            e.crop = {};
            out = slides::makeElement(std::move(e));
        }
        pending.append({slideId, id, m.media, m.isVideo});
        return out;
    }

    // Builds one section per group with a non-blank name. A section keeps only slide ids found in
    // m_slideIds, so references to disabled or unknown slides drop out. Source group ids are
    // mapped to section ids, and arrangements likewise drop groups that have no section.
    songs::Song mapSong(const PpPresentation &p, MappedPresentation &out)
    {
        songs::Song song;
        QHash<QString, QString> sectionIds;
        for (const PpGroup &group : p.groups) {
            const QString name = ppTrim(group.name);
            if (name.isEmpty())
                continue;
            songs::SongSection section;
            section.id = newId(QStringLiteral("sec"));
            sectionIds.insert(group.id, section.id);
            section.name = name;
            section.color = group.colorArgb;
            for (const QString &slideId : group.slideIds) {
                if (const auto it = m_slideIds.constFind(slideId); it != m_slideIds.constEnd())
                    section.slideIds.append(*it);
            }
            song.sections.append(section);

            // A section name is proposed as new only if no preset gives it a colour other than the
            // neutral grey, no preset has exactly that name ignoring case, and it is not listed
            // yet. For example, "Verse 2" is not new when "Verse" has a non-neutral colour, while
            // "Tag" with no preset is added once.
            const auto color = presetColor(name, m_presets);
            const bool known = color && *color != kPpNeutralSectionColor;
            if (!known && !hasPresetNamed(name, m_presets) && !out.newSectionNames.contains(name, Qt::CaseInsensitive))
                out.newSectionNames.append(name);
        }
        for (const PpArrangement &a : p.arrangements) {
            songs::SongArrangement arrangement;
            arrangement.id = newId(QStringLiteral("arr"));
            out.arrangementIdMap.insert(a.id, arrangement.id);
            const QString name = ppTrim(a.name);
            // A blank arrangement name becomes "Arrangement N", with N its 1-based position.
            arrangement.name =
                name.isEmpty() ? QStringLiteral("Arrangement %1").arg(song.arrangements.size() + 1) : name;
            for (const QString &groupId : a.groupIds) {
                if (const auto it = sectionIds.constFind(groupId); it != sectionIds.constEnd())
                    arrangement.sectionIds.append(*it);
            }
            song.arrangements.append(arrangement);
        }
        song.details.artist = p.ccli.artistCredits;
        song.details.author = p.ccli.author;
        song.details.publisher = p.ccli.publisher;
        song.details.copyrightYear = p.ccli.copyrightYear;
        song.details.ccliNumber = p.ccli.songNumber;
        // The default arrangement is the new id of the selected source arrangement. value()
        // returns an empty string for an id that was never mapped, and the next check turns that
        // back into none.
        if (p.selectedArrangementId)
            song.defaultArrangementId = out.arrangementIdMap.value(*p.selectedArrangementId);
        if (song.defaultArrangementId && song.defaultArrangementId->isEmpty())
            song.defaultArrangementId.reset();
        QSet<QString> valid;
        for (const slides::Slide &s : out.slides)
            valid.insert(s.id);
        return song.pruned(valid);
    }

    const QList<songs::SongSectionPreset> &m_presets;
    const core::Clock *m_clock;
    double m_scale = 1.0;
    int m_flattened = 0;
    QHash<QString, QString> m_slideIds; // source slide id -> new id
};

} // namespace

// Takes the part before the first hyphen, trims it and drops a trailing "MT". A name that now
// contains a space is returned as it is. Otherwise a space is inserted before each capital A–Z
// that follows a lowercase a–z. Example: "TimesNewRomanPS-BoldMT" becomes "TimesNewRomanPS", then
// "Times New Roman PS".
std::optional<QString> ppFontFamily(const std::optional<QString> &fontName)
{
    if (!fontName || fontName->trimmed().isEmpty())
        return std::nullopt;
    QString name = fontName->section(QLatin1Char('-'), 0, 0).trimmed();
    if (name.endsWith(QLatin1String("MT")))
        name.chop(2);
    if (name.contains(QLatin1Char(' ')))
        return name;
    QString spaced;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (i > 0 && c >= u'A' && c <= u'Z') {
            const QChar before = name.at(i - 1);
            if (before >= u'a' && before <= u'z')
                spaced.append(QLatin1Char(' '));
        }
        spaced.append(c);
    }
    return spaced;
}

// Only "cut", "dissolve" and "push" are recognised, with push stored as slide_left; every other
// kind becomes fade. The duration in seconds is rounded to milliseconds, so 0.5 s gives 500. A
// zero, negative or non-finite result gives 320, and anything above 3 600 000 ms (one hour) is
// capped there.
core::StoredTransition ppTransition(const std::optional<pp7::PpTransition> &transition)
{
    if (!transition)
        return {QStringLiteral("fade"), 320};
    QString type = QStringLiteral("fade");
    if (transition->kind == QLatin1String("cut"))
        type = QStringLiteral("cut");
    else if (transition->kind == QLatin1String("dissolve"))
        type = QStringLiteral("dissolve");
    else if (transition->kind == QLatin1String("push"))
        type = QStringLiteral("slide_left");
    const double ms = std::round(transition->duration * 1000.0);
    return {type, ms <= 0 || !std::isfinite(ms) ? 320 : int(std::min(ms, 3600000.0))};
}

MappedPresentation mapPpPresentation(const pp7::PpPresentation &presentation,
                                     const QList<songs::SongSectionPreset> &presets, const QString &title,
                                     const core::Clock *clock)
{
    return Mapper(presets, clock).map(presentation, title);
}

// Counts distinct source files by identity, which matches the number of groups runPpMediaJobs will
// import; jobs without a file are not counted.
int ppDistinctMediaCount(const QList<PendingMediaJob> &jobs)
{
    QSet<QString> seen;
    for (const PendingMediaJob &j : jobs) {
        if (j.file)
            seen.insert(j.file->identity());
    }
    return int(seen.size());
}

// Presentations and playlists use this same prefixed key to find their earlier copies.
QString ppExternalId(const QString &sourceId)
{
    return QStringLiteral("pp7:") + sourceId;
}

} // namespace tavix::ppimport
