#pragma once
// The transition a presentation uses when one of its slides goes live. A
// live-runtime value (namespace tavix::live) kept in this module for the same
// reason as PresentationFrame: the content store and the slide model below the
// live module read and write it.
//
// Persisted form: the storage key and durationMs, read back with
// fromPersistence. The effective duration is 0 for a cut and otherwise
// durationMs clamped to 120..2000 ms.
#include <QString>
#include <optional>

namespace tavix::live {

enum class PresentationTransitionType { cut, fade, dissolve, slideLeft, slideRight };

// Trimmed and lower-cased: "fade", "dissolve", "slide_left"/"slideleft"/
// "slide-left", "slide_right"/"slideright"/"slide-right"; anything else cut.
PresentationTransitionType presentationTransitionTypeFromStorage(const std::optional<QString> &text);
QString presentationTransitionTypeLabel(PresentationTransitionType type);  // "Slide Left"
QString presentationTransitionStorageKey(PresentationTransitionType type); // "slide_left"

struct PresentationTransition {
    static constexpr int kDefaultDurationMs = 320;

    PresentationTransitionType type = PresentationTransitionType::cut;
    int durationMs = kDefaultDurationMs;

    QString storageKey() const { return presentationTransitionStorageKey(type); }
    int duration() const; // effective duration in ms

    static PresentationTransition fromPersistence(const std::optional<QString> &type, std::optional<int> durationMs);

    PresentationTransition copyWith(std::optional<int> newDurationMs,
                                    std::optional<PresentationTransitionType> newType = std::nullopt) const
    {
        return {newType.value_or(type), newDurationMs.value_or(durationMs)};
    }

    bool operator==(const PresentationTransition &) const = default;
};

} // namespace tavix::live
