#pragma once
// Slides and decks. Slide::toJson is the wire form of the whole program: it
// travels inside presentation frames to the live runtime and output windows,
// is read back by them with Slide::fromJson, and makes up packages and
// exports. Key order is fixed; "group", "templateId" and "notes" are left out
// when absent. A deck's JSON lists its slides in list order.
//
// Readers are strict: a value of the wrong JSON type, or an item of
// "elements"/"slides" that is not an object, fails the whole read with
// SlideFormatError. (The repository reads stored element lists item by item.)
//
// "Now" is the wall clock in milliseconds, read when a value is made.
#include "core/json.h"
#include "slides/slide_background.h"
#include "slides/slide_element.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tavix::slides {

enum class SlideGroup { preShow, music, message, response, media, utility };
QString slideGroupName(SlideGroup g);                           // "preShow", ...
std::optional<SlideGroup> slideGroupFromName(const QString &s); // trimmed, exact
QString toString(SlideGroup g);                                 // "SlideGroup.music"

std::int64_t slideNowMs();
constexpr double kDefaultAspectRatio = 16.0 / 9.0;

struct Slide {
    QString id;
    int order = 0;
    QString name = QStringLiteral("Slide");
    double aspectRatio = kDefaultAspectRatio;
    SlideBackground background;
    SlideElements elements;
    std::optional<SlideGroup> group;
    std::int64_t updatedAt = 0;
    std::optional<QString> templateId;
    std::optional<QString> notes;

    static Slide fromJson(const OJson &json);
    OJson toJson() const;

    // A new slide with one "New Slide" text box, named "Item <order + 1>"
    // when no name is given.
    static Slide create(int order, const std::optional<QString> &name = std::nullopt);

    struct Changes {
        std::optional<SlideBackground> background;
        std::optional<SlideElements> elements;
        std::optional<QString> id;
        std::optional<QString> name;
        std::optional<QString> notes;
        std::optional<int> order;
        std::optional<QString> templateId;
        std::optional<std::int64_t> updatedAt;
        bool clearNotes = false;
        bool clearTemplate = false;
        bool touch = false;
    };
    // aspectRatio and group are always kept.
    Slide copyWith(const Changes &c) const;

    // Each returns a touched copy (updatedAt = now).
    Slide addElement(const SlideElementPtr &element) const;
    Slide removeElement(const QString &elementId) const;
    Slide updateElement(const QString &elementId,
                        const std::function<SlideElementPtr(const SlideElementPtr &)> &transform) const;

    bool operator==(const Slide &o) const;
};

struct SlideDeck {
    QString id = QStringLiteral("deck");
    QString name = QStringLiteral("Deck");
    QList<Slide> slides;
    std::int64_t updatedAt = 0;
    std::optional<QString> templateId;

    // Slides are sorted by order (stable for equal orders).
    static SlideDeck fromJson(const OJson &json);
    OJson toJson() const;
    static SlideDeck create(const QString &id, const QString &name);

    struct Changes {
        std::optional<QString> name;
        std::optional<QList<Slide>> slides;
        std::optional<QString> templateId;
        std::optional<std::int64_t> updatedAt;
        bool touch = false;
    };
    // The id cannot change; templateId cannot be cleared here.
    SlideDeck copyWith(const Changes &c) const;

    // Slides renumbered 0..n-1 in list order (their own updatedAt kept), deck
    // touched. Every writer of whole decks normalises first.
    SlideDeck normalizedOrder() const;

    bool operator==(const SlideDeck &) const = default;
};

} // namespace tavix::slides
