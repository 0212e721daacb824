#pragma once
// Scripture templates: ordinary slide decks whose first slide is the look of
// every generated scripture slide. Every library has the built-in Classic
// deck, created on demand and never changed by this code; operator templates
// are copies registered in the scripture settings. The derived values
// (template ids, active id) are pure functions of the settings; the actions
// read, write and follow decks through the library's slides repository.
//
// Threading: actions run on the UI thread (the settings controller's);
// store futures may finish elsewhere, continuations come back to the
// controller's thread.
#include "scripture/scripture_settings.h"
#include "slides/slides_repository.h"

#include <QFuture>
#include <QPointer>
#include <functional>
#include <memory>

namespace tavix::core {
class Clock;
}

namespace tavix::scripture {

// "scripture_template_classic" for an absent or blank workspace id, else
// "scripture_template_classic_" + the trimmed id.
QString classicTemplateDeckIdFor(const std::optional<QString> &workspaceId);
// The slide id of a template deck: deck id + "_slide".
QString scriptureTemplateSlideId(const QString &deckId);

// The Classic id first, then the registered ids without it, in order.
QStringList scriptureTemplateIds(const ScriptureSettings &settings, const QString &classicId);
// The registered active id when it is among the template ids, else Classic.
QString activeScriptureTemplateId(const ScriptureSettings &settings, const QString &classicId);

// The Classic deck of a library: name "Classic", the built-in Classic slide
// under the deck's slide id.
slides::SlideDeck classicTemplateDeck(const QString &deckId, std::int64_t nowMs);

struct ScriptureTemplate {
    QString deckId;
    slides::Slide slide;
};

class ScriptureTemplateActions {
public:
    // The settings controller and the clock (may be null) are not owned and
    // must outlive the actions; the repository is the library's.
    ScriptureTemplateActions(ScriptureSettingsController *settings, std::shared_ptr<slides::SlidesRepository> slides,
                             const core::Clock *clock = nullptr);

    QString classicId() const;

    // Stores the Classic deck when it does not exist; never changes one that does.
    QFuture<void> ensureClassic();
    // Copies the first slide of the source (the built-in Classic slide when
    // it has none or is missing) into a new deck "<name> copy", registers it
    // and makes it active. Resolves to the new deck id.
    QFuture<QString> duplicate(const QString &sourceDeckId);
    // Trimmed; blank names and missing decks do nothing.
    QFuture<void> rename(const QString &deckId, const QString &name);
    // Ends the registration (the deck stays stored). False for Classic and
    // for ids that are not registered.
    QFuture<bool> deleteTemplate(const QString &deckId);
    // Choosing Classic clears the stored active id (Classic is the fallback).
    QFuture<void> setActive(const QString &deckId);

    // The active template now: an active id whose deck is gone falls back to
    // Classic (which is ensured first); a deck without slides gives the
    // built-in Classic slide.
    QFuture<ScriptureTemplate> activeTemplate();
    // A template deck; the Classic deck is created when missing, any other
    // missing deck gives nullopt.
    QFuture<std::optional<slides::SlideDeck>> templateDeck(const QString &deckId);

    // Follow the active template and a template deck: the first value as
    // above, then every change of the deck, delivered on context's thread
    // until context is deleted. A missing non-Classic deck delivers nullopt
    // once and is not followed.
    void watchActiveTemplate(QObject *context, std::function<void(const ScriptureTemplate &)> onTemplate);
    void watchTemplateDeck(const QString &deckId, QObject *context,
                           std::function<void(const std::optional<slides::SlideDeck> &)> onDeck);

private:
    // The id activeTemplate() uses: the active id, or Classic when its deck is gone.
    QFuture<QString> activeTarget();

    std::int64_t nowMs() const;

    ScriptureSettingsController *m_settings;
    std::shared_ptr<slides::SlidesRepository> m_store;
    const core::Clock *m_clock;
};

} // namespace tavix::scripture
