#pragma once
// Small builders for song tests: slides with one text box, a deck, and a
// slide factory that numbers what it makes.
#include "slides/slide.h"
#include "songs/lyrics_text.h"
#include "songs/song.h"

#include <memory>

namespace tavix::songs::test {

inline slides::Slide textSlide(const QString &id, const QString &words, int order = 0)
{
    slides::Slide s;
    s.id = id;
    s.order = order;
    s.name = QStringLiteral("Slide ") + id;
    slides::TextSlideElement box;
    box.id = id + QStringLiteral("-text");
    box.text = words;
    s.elements = {slides::makeElement(std::move(box))};
    return s;
}

// Slides a..n with words "<id> words", orders 0..n-1.
inline QList<slides::Slide> textSlides(const QStringList &ids)
{
    QList<slides::Slide> out;
    for (int i = 0; i < ids.size(); ++i)
        out.append(textSlide(ids[i], ids[i] + QStringLiteral(" words"), i));
    return out;
}

inline QString wordsOf(const slides::Slide &slide)
{
    for (const auto &e : slide.elements) {
        if (const auto *t = slides::elementAs<slides::TextSlideElement>(e))
            return t->text;
    }
    return QStringLiteral("<none>");
}

// Makes slides "new_1", "new_2", ... and remembers how many it made.
struct CountingFactory {
    std::shared_ptr<int> made = std::make_shared<int>(0);
    SongSlideFactory factory() const
    {
        auto counter = made;
        return [counter](const QString &text, int order) {
            ++*counter;
            return textSlide(QStringLiteral("new_") + QString::number(*counter), text, order);
        };
    }
};

inline SongSection section(const QString &id, const QString &name, const QStringList &slideIds,
                           std::int64_t color = kFallbackSectionColor)
{
    return SongSection{id, name, color, slideIds};
}

inline QStringList idsOf(const QList<slides::Slide> &slides)
{
    QStringList ids;
    for (const auto &s : slides)
        ids.append(s.id);
    return ids;
}

} // namespace tavix::songs::test
