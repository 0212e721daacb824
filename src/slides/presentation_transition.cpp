/*
 * Maps transition types between stored text, display labels and storage keys, and computes how
 * long a transition runs. fromPersistence sends stored text through the lenient parser, so a
 * missing or unknown type becomes a cut, and a missing duration becomes the default of 320 ms. The
 * label and key switches cover every enumerator and fall back to the cut strings.
 */
#include "slides/presentation_transition.h"

#include <algorithm>

namespace tavix::live {

PresentationTransitionType presentationTransitionTypeFromStorage(const std::optional<QString> &text)
{
    if (!text)
        return PresentationTransitionType::cut;
    // Trimming and lower-casing first means " Fade " and "FADE" both read as fade.
    const QString t = text->trimmed().toLower();
    if (t == QLatin1String("fade"))
        return PresentationTransitionType::fade;
    if (t == QLatin1String("dissolve"))
        return PresentationTransitionType::dissolve;
    // Three spellings are accepted for each direction; presentationTransitionStorageKey writes
    // only the underscore form, so stored keys read back through the first test.
    if (t == QLatin1String("slide_left") || t == QLatin1String("slideleft") || t == QLatin1String("slide-left"))
        return PresentationTransitionType::slideLeft;
    if (t == QLatin1String("slide_right") || t == QLatin1String("slideright") || t == QLatin1String("slide-right"))
        return PresentationTransitionType::slideRight;
    return PresentationTransitionType::cut;
}

QString presentationTransitionTypeLabel(PresentationTransitionType type)
{
    switch (type) {
    case PresentationTransitionType::cut:
        return QStringLiteral("Cut");
    case PresentationTransitionType::fade:
        return QStringLiteral("Fade");
    case PresentationTransitionType::dissolve:
        return QStringLiteral("Dissolve");
    case PresentationTransitionType::slideLeft:
        return QStringLiteral("Slide Left");
    case PresentationTransitionType::slideRight:
        return QStringLiteral("Slide Right");
    }
    // Reached only when the value is outside the listed enumerators; it falls back to the cut
    // label.
    return QStringLiteral("Cut");
}

QString presentationTransitionStorageKey(PresentationTransitionType type)
{
    switch (type) {
    case PresentationTransitionType::cut:
        return QStringLiteral("cut");
    case PresentationTransitionType::fade:
        return QStringLiteral("fade");
    case PresentationTransitionType::dissolve:
        return QStringLiteral("dissolve");
    case PresentationTransitionType::slideLeft:
        return QStringLiteral("slide_left");
    case PresentationTransitionType::slideRight:
        return QStringLiteral("slide_right");
    }
    return QStringLiteral("cut");
}

int PresentationTransition::duration() const
{
    // A cut reports 0 whatever durationMs holds.
    if (type == PresentationTransitionType::cut)
        return 0;
    // Other types are clamped: 50 gives 120, 5000 gives 2000, and 320 stays 320.
    return std::clamp(durationMs, 120, 2000);
}

PresentationTransition PresentationTransition::fromPersistence(const std::optional<QString> &type,
                                                               std::optional<int> durationMs)
{
    return {presentationTransitionTypeFromStorage(type), durationMs.value_or(kDefaultDurationMs)};
}

} // namespace tavix::live
