/*
 * Converts slides and decks to and from their JSON form and builds edited copies without changing
 * the original. The fromJson readers fill defaults for absent keys and throw SlideFormatError for
 * values of the wrong shape; toJson writes keys back in a fixed order. Slide's element helpers all
 * go through copyWith with touch set, so each one stamps updatedAt from slideNowMs, which reads
 * the shared system clock. SlideDeck::normalizedOrder renumbers slides to their list positions
 * while keeping each slide's own updatedAt.
 */
#include "slides/slide.h"

#include "core/clock.h"
#include "slides/internal/json_read.h"

#include <algorithm>

namespace tavix::slides {

using namespace internal;

namespace {
// Search order for slideGroupFromName. Each enumerator appears once, so a name matches at most one
// group.
constexpr SlideGroup kGroups[] = {SlideGroup::preShow,  SlideGroup::music, SlideGroup::message,
                                  SlideGroup::response, SlideGroup::media, SlideGroup::utility};
}

QString slideGroupName(SlideGroup g)
{
    switch (g) {
    case SlideGroup::preShow:
        return QStringLiteral("preShow");
    case SlideGroup::music:
        return QStringLiteral("music");
    case SlideGroup::message:
        return QStringLiteral("message");
    case SlideGroup::response:
        return QStringLiteral("response");
    case SlideGroup::media:
        return QStringLiteral("media");
    case SlideGroup::utility:
        return QStringLiteral("utility");
    }
    // A value outside the enumerators gives an empty name, and slideGroupFromName never matches an
    // empty name.
    return {};
}

std::optional<SlideGroup> slideGroupFromName(const QString &s)
{
    const QString t = s.trimmed();
    // A blank or whitespace-only name means no group, not an error.
    if (t.isEmpty())
        return std::nullopt;
    for (auto g : kGroups) {
        // The comparison is case-sensitive after trimming: " music " matches, but "Music" does
        // not.
        if (slideGroupName(g) == t)
            return g;
    }
    return std::nullopt;
}

QString toString(SlideGroup g)
{
    return QStringLiteral("SlideGroup.") + slideGroupName(g);
}

std::int64_t slideNowMs()
{
    return core::SystemClock::instance().nowMs();
}

// --- Slide ----------------------------------------------------------------

Slide Slide::fromJson(const OJson &json)
{
    if (!json.is_object())
        throw SlideFormatError(QStringLiteral("A slide must be a JSON object."));
    Slide s;
    auto id = kSlideJson.text(json, "id");
    // A slide without an id gets a freshly generated one, so reading the same id-less JSON twice
    // gives two different ids.
    s.id = id ? *id : generateSlideId(QStringLiteral("slide"));
    s.order = kSlideJson.smallInteger(json, "order", 0);
    s.name = kSlideJson.text(json, "name", QStringLiteral("Slide"));
    s.aspectRatio = kSlideJson.number(json, "aspectRatio", kDefaultAspectRatio);
    // An absent background reads as an empty object, which gives SlideBackground's defaults; a
    // present value that is not an object fails the read.
    const OJson *bg = core::jsonPresent(json, "background");
    if (bg && !bg->is_object())
        slideFormatError("background", "an object");
    s.background = SlideBackground::fromJson(bg ? *bg : OJson::object());
    if (const OJson *els = core::jsonPresent(json, "elements")) {
        if (!els->is_array())
            slideFormatError("elements", "a list");
        // Each item goes through SlideElement::fromJson, so one bad element fails the whole slide.
        for (const auto &item : *els)
            s.elements.append(SlideElement::fromJson(item));
    }
    // An unknown group name is not an error: slideGroupFromName returns nullopt and the slide has
    // no group.
    if (auto g = kSlideJson.text(json, "group"))
        s.group = slideGroupFromName(*g);
    // Without updatedAt the current time is used, so a slide read without it looks freshly edited.
    s.updatedAt = kSlideJson.integer(json, "updatedAt", slideNowMs());
    s.templateId = kSlideJson.text(json, "templateId");
    s.notes = kSlideJson.text(json, "notes");
    return s;
}

OJson Slide::toJson() const
{
    OJson j = OJson::object();
    j["id"] = id.toStdString();
    j["order"] = order;
    j["name"] = name.toStdString();
    j["aspectRatio"] = aspectRatio;
    j["background"] = background.toJson();
    j["elements"] = elementsToJson(elements);
    if (group)
        j["group"] = slideGroupName(*group).toStdString();
    j["updatedAt"] = updatedAt;
    if (templateId)
        j["templateId"] = templateId->toStdString();
    if (notes)
        j["notes"] = notes->toStdString();
    return j;
}

Slide Slide::create(int order, const std::optional<QString> &name)
{
    Slide s;
    s.id = generateSlideId(QStringLiteral("slide"));
    s.order = order;
    // With order 0 and no name, the slide is named "Item 1".
    s.name = name ? *name : QStringLiteral("Item %1").arg(order + 1);
    s.updatedAt = slideNowMs();
    TextSlideElement t;
    t.text = QStringLiteral("New Slide");
    // The rect is in slide fractions: the box spans x 0.28 to 0.72 and y 0.42 to 0.54, which
    // centres it horizontally.
    t.rect = {0.28, 0.42, 0.44, 0.12};
    t.fontSize = 64;
    t.fontWeightValue = 700;
    s.elements = {makeElement(std::move(t))};
    return s;
}

Slide Slide::copyWith(const Changes &c) const
{
    Slide s = *this;
    if (c.background)
        s.background = *c.background;
    if (c.elements)
        s.elements = *c.elements;
    if (c.id)
        s.id = *c.id;
    if (c.name)
        s.name = *c.name;
    if (c.order)
        s.order = *c.order;
    // An explicit updatedAt wins over touch; touch alone stamps the current time.
    if (c.updatedAt)
        s.updatedAt = *c.updatedAt;
    else if (c.touch)
        s.updatedAt = slideNowMs();
    // A clear flag wins over a value given in the same Changes.
    if (c.clearTemplate)
        s.templateId.reset();
    else if (c.templateId)
        s.templateId = c.templateId;
    if (c.clearNotes)
        s.notes.reset();
    else if (c.notes)
        s.notes = c.notes;
    return s;
}

Slide Slide::addElement(const SlideElementPtr &element) const
{
    SlideElements list = elements;
    list.append(element);
    return copyWith({.elements = list, .touch = true});
}

// Every element with that id is dropped, so duplicates all go; an unknown id still returns a
// touched copy.
Slide Slide::removeElement(const QString &elementId) const
{
    SlideElements list;
    for (const auto &e : elements) {
        if (e->id != elementId)
            list.append(e);
    }
    return copyWith({.elements = list, .touch = true});
}

Slide Slide::updateElement(const QString &elementId,
                           const std::function<SlideElementPtr(const SlideElementPtr &)> &transform) const
{
    SlideElements list;
    // Only elements with a matching id pass through transform. The returned pointer takes the
    // original's place, so order is kept.
    for (const auto &e : elements)
        list.append(e->id == elementId ? transform(e) : e);
    return copyWith({.elements = list, .touch = true});
}

bool Slide::operator==(const Slide &o) const
{
    return id == o.id && order == o.order && name == o.name && aspectRatio == o.aspectRatio &&
           background == o.background && elementsEqual(elements, o.elements) && group == o.group &&
           updatedAt == o.updatedAt && templateId == o.templateId && notes == o.notes;
}

// --- SlideDeck ------------------------------------------------------------

SlideDeck SlideDeck::fromJson(const OJson &json)
{
    if (!json.is_object())
        throw SlideFormatError(QStringLiteral("A deck must be a JSON object."));
    SlideDeck d;
    // Unlike a slide, a deck without an id gets the fixed id "deck" rather than a generated one.
    d.id = kSlideJson.text(json, "id", QStringLiteral("deck"));
    d.name = kSlideJson.text(json, "name", QStringLiteral("Deck"));
    if (const OJson *list = core::jsonPresent(json, "slides")) {
        if (!list->is_array())
            slideFormatError("slides", "a list");
        for (const auto &item : *list)
            d.slides.append(Slide::fromJson(item));
        // The stable sort keeps JSON order among equal orders: orders 1, 0, 1 become 0, 1, 1, with
        // the two 1s in their original order.
        std::stable_sort(d.slides.begin(), d.slides.end(),
                         [](const Slide &a, const Slide &b) { return a.order < b.order; });
    }
    d.updatedAt = kSlideJson.integer(json, "updatedAt", slideNowMs());
    d.templateId = kSlideJson.text(json, "templateId");
    return d;
}

OJson SlideDeck::toJson() const
{
    OJson j = OJson::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    OJson list = OJson::array();
    for (const auto &s : slides)
        list.push_back(s.toJson());
    j["slides"] = std::move(list);
    j["updatedAt"] = updatedAt;
    if (templateId)
        j["templateId"] = templateId->toStdString();
    return j;
}

SlideDeck SlideDeck::create(const QString &id, const QString &name)
{
    SlideDeck d;
    d.id = id;
    d.name = name;
    d.updatedAt = slideNowMs();
    return d;
}

SlideDeck SlideDeck::copyWith(const Changes &c) const
{
    SlideDeck d = *this;
    if (c.name)
        d.name = *c.name;
    if (c.slides)
        d.slides = *c.slides;
    // Only a non-empty templateId changes it, so this copy can set a template but never remove
    // one.
    if (c.templateId)
        d.templateId = c.templateId;
    if (c.updatedAt)
        d.updatedAt = *c.updatedAt;
    else if (c.touch)
        d.updatedAt = slideNowMs();
    return d;
}

SlideDeck SlideDeck::normalizedOrder() const
{
    QList<Slide> list;
    list.reserve(slides.size());
    // Each slide is renumbered through copyWith without touch, so its updatedAt stays as it was;
    // only the deck itself is touched.
    for (qsizetype i = 0; i < slides.size(); ++i)
        list.append(slides[i].copyWith({.order = int(i)}));
    return copyWith({.slides = list, .touch = true});
}

} // namespace tavix::slides
