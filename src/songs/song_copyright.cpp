/*
 * Builds a song's credits line from its details and stamps it onto a staged copy of the last slide
 * in a song's slot list. songCopyrightLine assembles the text, withCopyrightLine adds a bottom
 * text box carrying it, and slideToStage decides for each position whether that box is added. The
 * slide held in the slot list is copied, never modified.
 */
#include "songs/song_copyright.h"

namespace tavix::songs {

using slides::Slide;
using slides::TextSlideElement;

std::optional<QString> songCopyrightLine(const SongDetails &details)
{
    const QString year = details.copyrightYear.trimmed();
    const QString publisher = details.publisher.trimmed();
    const QString number = details.ccliNumber.trimmed();

    // Year and publisher share one "© " part, so a publisher without a year still gets the sign.
    QStringList owner;
    if (!year.isEmpty())
        owner.append(year);
    if (!publisher.isEmpty())
        owner.append(publisher);

    // Example: year "2004", blank publisher, number "12345" gives owner ["2004"], parts ["© 2004",
    // "CCLI Song # 12345"], joined as "© 2004 · CCLI Song # 12345".
    QStringList parts;
    if (!owner.isEmpty())
        parts.append(QStringLiteral("© ") + owner.join(QLatin1Char(' ')));
    if (!number.isEmpty())
        parts.append(QStringLiteral("CCLI Song # ") + number);
    // With all three fields blank there is no line, and slideToStage then stages the slide
    // unchanged.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

Slide withCopyrightLine(const Slide &slide, const QString &line)
{
    TextSlideElement box;
    // The id is derived from the slide id, so a second stamping of the same slide finds and
    // replaces this box.
    box.id = slide.id + QStringLiteral("-copyright");
    // A thin strip near the bottom edge, spanning most of the width.
    box.rect = slides::SlideRect{0.05, 0.9, 0.9, 0.06};
    box.rotation = 0.0;
    box.opacity = 1.0;
    box.visible = true;
    box.locked = false;
    box.lockRatio = false;
    box.text = line;
    box.fontFamily = QStringLiteral("KRD Sans");
    box.fontSize = 24.0;
    box.fontWeightValue = 400;
    box.colorValue = 0xB3FFFFFF;
    box.textAlign = slides::SlideTextAlign::left;
    box.lineHeight = 1.2;
    box.letterSpacing = 0.0;
    box.backgroundColorValue = 0;
    box.backgroundPadding = 8.0;
    box.backgroundMediaPath = QString();
    box.blurSigma = 0.0;
    box.shadowColorValue = 0;
    box.shadowOffsetX = 0.0;
    box.shadowOffsetY = 0.0;
    box.italic = false;
    box.underline = false;
    box.autoFit = true;
    box.templateBoxId.reset();

    slides::SlideElements elements;
    for (const auto &e : slide.elements) {
        if (e->id != box.id)
            elements.append(e);
    }
    elements.append(slides::makeElement(std::move(box)));
    Slide::Changes c;
    c.elements = elements;
    return slide.copyWith(c);
}

std::optional<Slide> slideToStage(const QList<SongSlot> &slotList, int position, bool copyrightEnabled,
                                  const std::optional<Song> &songSource)
{
    // A negative or too large position gives nothing.
    if (position < 0 || position >= slotList.size())
        return std::nullopt;
    const Slide &slide = slotList[position].slide;
    // Only the final slot gets the line; an earlier slot showing the same slide is staged
    // unchanged.
    if (!copyrightEnabled || !songSource || position != slotList.size() - 1)
        return slide;
    const auto line = songCopyrightLine(songSource->details);
    // Details with no credits leave the slide as it is.
    return line ? withCopyrightLine(slide, *line) : slide;
}

} // namespace tavix::songs
