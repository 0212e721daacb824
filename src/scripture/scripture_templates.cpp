/*
 * Keeps the scripture template decks of one library in order: a built-in Classic deck per settings
 * workspace, plus user-made decks. The list of user decks and the active deck live in
 * ScriptureSettingsController, while the decks themselves live in the slides store. The Classic
 * deck is created lazily by ensureClassic() whenever it is about to be read or copied. Lookups
 * that find no stored deck fall back to Classic, or to its built-in slide. Store calls are chained
 * with synchronous continuations, and some steps re-enter on the settings controller or a given
 * context object.
 */
#include "scripture/scripture_templates.h"

#include "core/clock.h"
#include "core/content/content_model.h"
#include "core/continue_on.h"
#include "scripture/scripture_slide_generator.h"

namespace tavix::scripture {

namespace {

const QString kClassicName = QStringLiteral("Classic");

slides::Slide firstSlideOrClassic(const std::optional<slides::SlideDeck> &deck)
{
    // A deck that is missing, or has no slides, yields the built-in Classic slide, so callers
    // always get a usable slide.
    if (deck && !deck->slides.isEmpty())
        return deck->slides.first();
    return builtInClassicScriptureSlide();
}

} // namespace

QString classicTemplateDeckIdFor(const std::optional<QString> &workspaceId)
{
    // For example, a workspace of " lib1 " gives "scripture_template_classic_lib1". An absent or
    // blank workspace gives the plain "scripture_template_classic".
    const QString id = workspaceId.value_or(QString()).trimmed();
    if (id.isEmpty())
        return QStringLiteral("scripture_template_classic");
    return QStringLiteral("scripture_template_classic_") + id;
}

QString scriptureTemplateSlideId(const QString &deckId)
{
    return deckId + QStringLiteral("_slide");
}

QStringList scriptureTemplateIds(const ScriptureSettings &settings, const QString &classicId)
{
    // Classic always comes first and appears once, even when the settings list it. Other ids keep
    // their stored order.
    QStringList ids{classicId};
    for (const QString &id : settings.templateDeckIds) {
        if (id != classicId)
            ids << id;
    }
    return ids;
}

QString activeScriptureTemplateId(const ScriptureSettings &settings, const QString &classicId)
{
    const auto &active = settings.activeTemplateDeckId;
    // An active id is honoured only while it is in the list. A removed or unknown id falls back to
    // Classic.
    if (active && scriptureTemplateIds(settings, classicId).contains(*active))
        return *active;
    return classicId;
}

slides::SlideDeck classicTemplateDeck(const QString &deckId, std::int64_t nowMs)
{
    slides::Slide slide = builtInClassicScriptureSlide();
    // The slide id is derived from the deck id, so each workspace's Classic slide has its own id.
    slide.id = scriptureTemplateSlideId(deckId);
    slide.updatedAt = nowMs;
    slides::SlideDeck deck = slides::SlideDeck::create(deckId, kClassicName);
    deck.slides = {slide};
    deck.updatedAt = nowMs;
    // The deck is stored without a template id.
    deck.templateId.reset();
    return deck;
}

ScriptureTemplateActions::ScriptureTemplateActions(ScriptureSettingsController *settings,
                                                   std::shared_ptr<slides::SlidesRepository> store,
                                                   const core::Clock *clock)
    : m_settings(settings), m_store(std::move(store)), m_clock(clock)
{}

std::int64_t ScriptureTemplateActions::nowMs() const
{
    // A null clock means the system clock.
    return m_clock ? m_clock->nowMs() : core::SystemClock::instance().nowMs();
}

QString ScriptureTemplateActions::classicId() const
{
    return classicTemplateDeckIdFor(m_settings->settingsWorkspaceId());
}

QFuture<void> ScriptureTemplateActions::ensureClassic()
{
    const QString id = classicId();
    auto store = m_store;
    const std::int64_t now = nowMs();
    // The deck is written only when none is stored under this id, so edits to an existing Classic
    // deck are kept.
    return store->getDeck(id)
        .then(QtFuture::Launch::Sync,
              [store, id, now](const std::optional<slides::SlideDeck> &deck) -> QFuture<void> {
                  if (deck)
                      return QtFuture::makeReadyFuture();
                  return store->upsertDeck(classicTemplateDeck(id, now));
              })
        .unwrap();
}

QFuture<QString> ScriptureTemplateActions::duplicate(const QString &sourceDeckId)
{
    auto store = m_store;
    auto *settings = m_settings;
    const core::Clock *clock = m_clock;
    const std::int64_t now = nowMs();
    // Copying Classic first ensures it exists, so a copy of a never-stored Classic deck still has
    // a source.
    QFuture<void> first = sourceDeckId == classicId() ? ensureClassic() : QtFuture::makeReadyFuture();
    auto source =
        first.then(QtFuture::Launch::Sync, [store, sourceDeckId]() { return store->getDeck(sourceDeckId); }).unwrap();
    // This runs in the settings controller's context because it reads and changes the settings.
    return core::continueWithResult(
               settings, source,
               [store, settings, clock, now](const std::optional<slides::SlideDeck> &source) -> QFuture<QString> {
                   // Only the first slide is copied. A missing source copies the built-in slide
                   // and is named "Classic copy".
                   slides::Slide slide = firstSlideOrClassic(source);
                   const QString newId = core::generateContentId(QStringLiteral("scripture_template"), clock);
                   slide.id = scriptureTemplateSlideId(newId);
                   slide.order = 0;
                   slides::SlideDeck deck = slides::SlideDeck::create(newId, (source ? source->name : kClassicName) +
                                                                                 QStringLiteral(" copy"));
                   deck.slides = {slide};
                   deck.updatedAt = now;
                   return core::continueWithResult(settings, store->upsertDeck(deck),
                                                   [settings, newId]() {
                                                       // The list is read only after the new deck is
                                                       // stored, so it includes any change made in the
                                                       // meantime. The new deck is appended and made
                                                       // active.
                                                       QStringList ids = settings->state().settings.templateDeckIds;
                                                       ids << newId;
                                                       return settings->setTemplates(ids, newId);
                                                   })
                       .unwrap()
                       .then(QtFuture::Launch::Sync, [newId]() { return newId; });
               })
        .unwrap();
}

QFuture<void> ScriptureTemplateActions::rename(const QString &deckId, const QString &name)
{
    const QString trimmed = name.trimmed();
    // A blank name, like a missing deck below, finishes without changing anything.
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    auto store = m_store;
    const std::int64_t now = nowMs();
    return store->getDeck(deckId)
        .then(QtFuture::Launch::Sync,
              [store, trimmed, now](const std::optional<slides::SlideDeck> &deck) -> QFuture<void> {
                  if (!deck)
                      return QtFuture::makeReadyFuture();
                  return store->upsertDeck(deck->copyWith({.name = trimmed, .updatedAt = now}));
              })
        .unwrap();
}

QFuture<bool> ScriptureTemplateActions::deleteTemplate(const QString &deckId)
{
    const ScriptureSettings &s = m_settings->state().settings;
    // Classic, or an id the settings do not list, gives false without any change.
    if (deckId == classicId() || !s.templateDeckIds.contains(deckId))
        return QtFuture::makeReadyFuture(false);
    QStringList ids = s.templateDeckIds;
    ids.removeAll(deckId);
    std::optional<QString> active = s.activeTemplateDeckId;
    if (active == deckId)
        active.reset();
    // Only the settings list changes; no store call is made, so the deck stays there. If the
    // removed deck was active, the active template falls back to Classic.
    return m_settings->setTemplates(ids, active).then(QtFuture::Launch::Sync, []() { return true; });
}

QFuture<void> ScriptureTemplateActions::setActive(const QString &deckId)
{
    const QStringList ids = m_settings->state().settings.templateDeckIds;
    // Classic is stored as no active id, which activeScriptureTemplateId() reads back as Classic.
    return m_settings->setTemplates(ids, deckId == classicId() ? std::nullopt : std::optional<QString>(deckId));
}

QFuture<QString> ScriptureTemplateActions::activeTarget()
{
    const QString classic = classicId();
    const QString active = activeScriptureTemplateId(m_settings->state().settings, classic);
    if (active == classic)
        return QtFuture::makeReadyFuture(classic);
    // A listed active deck that is missing from the store resolves to Classic.
    return m_store->getDeck(active).then(
        QtFuture::Launch::Sync,
        [active, classic](const std::optional<slides::SlideDeck> &deck) { return deck ? active : classic; });
}

QFuture<ScriptureTemplate> ScriptureTemplateActions::activeTemplate()
{
    const QString classic = classicId();
    auto store = m_store;
    return core::continueWithResult(
               m_settings, activeTarget(),
               [this, store, classic](const QString &id) -> QFuture<ScriptureTemplate> {
                   // Classic is created first if needed, so the following read finds a deck
                   // whenever possible.
                   QFuture<void> ready = id == classic ? ensureClassic() : QtFuture::makeReadyFuture();
                   return ready.then(QtFuture::Launch::Sync, [store, id]() { return store->getDeck(id); })
                       .unwrap()
                       .then(QtFuture::Launch::Sync, [id](const std::optional<slides::SlideDeck> &deck) {
                           return ScriptureTemplate{id, firstSlideOrClassic(deck)};
                       });
               })
        .unwrap();
}

void ScriptureTemplateActions::watchActiveTemplate(QObject *context,
                                                   std::function<void(const ScriptureTemplate &)> onTemplate)
{
    const QString classic = classicId();
    auto store = m_store;
    // The QPointer lets the last step skip calling watchDeck once the context object has been
    // destroyed.
    QPointer<QObject> guard(context);
    auto target =
        core::continueWithResult(context, activeTarget(), [this, classic](const QString &id) -> QFuture<QString> {
            if (id != classic)
                return QtFuture::makeReadyFuture(id);
            return ensureClassic().then(QtFuture::Launch::Sync, [id]() { return id; });
        }).unwrap();
    core::continueWithResult(context, target, [store, guard, onTemplate](const QString &id) {
        if (!guard)
            return;
        store->watchDeck(id, guard, [id, onTemplate](const slides::SlideDeck &deck) {
            onTemplate(ScriptureTemplate{id, firstSlideOrClassic(deck)});
        });
    });
}

void ScriptureTemplateActions::watchTemplateDeck(const QString &deckId, QObject *context,
                                                 std::function<void(const std::optional<slides::SlideDeck> &)> onDeck)
{
    auto store = m_store;
    QPointer<QObject> guard(context);
    core::continueWithResult(context, templateDeck(deckId),
                             [store, guard, deckId, onDeck](const std::optional<slides::SlideDeck> &deck) {
                                 if (!guard)
                                     return;
                                 // A missing deck is reported once as nullopt, and no watch is set
                                 // up.
                                 if (!deck) {
                                     onDeck(std::nullopt);
                                     return;
                                 }
                                 store->watchDeck(deckId, guard, [onDeck](const slides::SlideDeck &d) { onDeck(d); });
                             });
}

QFuture<std::optional<slides::SlideDeck>> ScriptureTemplateActions::templateDeck(const QString &deckId)
{
    auto store = m_store;
    const bool isClassic = deckId == classicId();
    return core::continueWithResult(
               m_settings, store->getDeck(deckId),
               [this, store, deckId,
                isClassic](const std::optional<slides::SlideDeck> &deck) -> QFuture<std::optional<slides::SlideDeck>> {
                   // Only a missing Classic deck is created on demand. A missing user deck gives
                   // nullopt.
                   if (deck || !isClassic)
                       return QtFuture::makeReadyFuture(deck);
                   return ensureClassic()
                       .then(QtFuture::Launch::Sync, [store, deckId]() { return store->getDeck(deckId); })
                       .unwrap();
               })
        .unwrap();
}

} // namespace tavix::scripture
