/*
 * Builds the template strip's state for the media bin and runs its template actions.
 * TemplateBinController follows the active deck watch and the runtime's selected slide to rebuild
 * the target. It watches the active library's presentation-settings row to get the ordered
 * template ids. setIds then keeps one deck watch per listed id, and keepDeck folds each loaded
 * deck into the kept list in list order. Every state change goes through setState, which replaces
 * the whole state and emits changed. The actions go to SlideTemplateActions, which reads and
 * writes the id list through a shared SettingsSlideTemplateList that asks for the workspace id at
 * each call.
 */
#include "shell/template_bin.h"

#include "core/content/content_model.h"
#include "core/continue_on.h"
#include "core/database/settings_rows.h"
#include "core/database/tavix_database.h"
#include "core/json.h"
#include "core/settings/settings_keys.h"
#include "live/presentation_runtime.h"
#include "live/service_workflow_watches.h"
#include "shell/active_library.h"

namespace tavix::shell {

namespace {

// The one key of the settings document that this list reads and rewrites; idsOf,
// setTemplateDeckIds and the controller's watch all go through it.
inline const char *kIdsKey = "slideTemplateDeckIds";

// An already finished future, returned by the actions whose precondition fails, so callers get a
// future to continue on either way.
QFuture<void> done()
{
    return QtFuture::makeReadyFuture();
}

} // namespace

// Looks the selected id up in the target's own copy of the slides; none when nothing is selected
// or the id is not among these slides.
std::optional<slides::Slide> Ds4TemplateTarget::selectedSlide() const
{
    if (!selectedSlideId)
        return std::nullopt;
    for (const slides::Slide &s : slides)
        if (s.id == *selectedSlideId)
            return s;
    return std::nullopt;
}

// No target for an absent deck or one that core::isUnlistedDeckId reports. Otherwise the target
// copies the deck's id, slides and template id and takes the selection as given, without checking
// that it belongs to the deck; selectedSlide does that lookup later.
std::optional<Ds4TemplateTarget> templateTargetFor(const std::optional<slides::SlideDeck> &deck,
                                                   const std::optional<QString> &selectedSlideId)
{
    if (!deck || core::isUnlistedDeckId(deck->id))
        return std::nullopt;
    return Ds4TemplateTarget{deck->id, deck->slides, selectedSlideId, deck->templateId};
}

// The filter is trimmed and lowercased once, and each name is lowercased for a plain substring
// test, so "  Hymn " matches "Easter hymns"; the kept order is preserved.
QList<slides::SlideDeck> filterTemplates(const QList<slides::SlideDeck> &kept, const QString &filter)
{
    const QString f = filter.trimmed().toLower();
    if (f.isEmpty())
        return kept;
    QList<slides::SlideDeck> out;
    for (const slides::SlideDeck &deck : kept)
        if (deck.name.toLower().contains(f))
            out.append(deck);
    return out;
}

QString templateTileTooltip(const QString &name, bool slideSelected)
{
    return slideSelected ? name + QStringLiteral(" · double-click to apply to the selected slide")
                         : name + QStringLiteral(" · select a slide, then double-click to apply");
}

QString templateAccessibleLabel(const QString &name, bool inUse)
{
    const QString label = name + QStringLiteral(", slide template");
    return inUse ? label + QStringLiteral(", used by this presentation") : label;
}

// Apply needs a selected slide, and Apply to all needs at least one slide and names the count: 3
// slides gives "Apply to all 3 slides", 1 gives "Apply to the slide". Only Delete is marked
// danger. Entries without an action are dividers, and fields not given keep their defaults (no
// icon, enabled, not danger).
QList<TemplateMenuItem> templateMenuItems(const Ds4TemplateTarget &target)
{
    const int n = int(target.slides.size());
    const bool selected = target.selectedSlide().has_value();
    return {
        {TemplateAction::apply, QStringLiteral("Apply to selected slide"), 0, selected},
        {TemplateAction::applyAll,
         n == 1 ? QStringLiteral("Apply to the slide") : QStringLiteral("Apply to all %1 slides").arg(n), 0, n > 0},
        {TemplateAction::useForNew, QStringLiteral("Use for new slides in this presentation")},
        {std::nullopt, {}},
        {TemplateAction::edit, QStringLiteral("Edit template…"), 0xE081},
        {TemplateAction::duplicate, QStringLiteral("Duplicate"), 0xE036},
        {TemplateAction::rename, QStringLiteral("Rename…")},
        {std::nullopt, {}},
        {TemplateAction::remove, QStringLiteral("Delete…"), 0xE041, true, true},
    };
}

// ---- the stored list ----

SettingsSlideTemplateList::SettingsSlideTemplateList(core::TavixDatabase *db,
                                                     std::function<std::optional<QString>()> workspaceId)
    : m_db(db), m_workspaceId(std::move(workspaceId))
{}

// Parses the stored text as JSON and reads the id array. A missing row, a parse failure, a
// document that is not an object, a missing key or a value that is not an array each gives an
// empty list. Entries that are not strings are dropped, so ["a", 3, "b"] gives a, b.
QStringList SettingsSlideTemplateList::idsOf(const std::optional<QString> &documentText)
{
    if (!documentText)
        return {};
    const auto json = core::parseJson(documentText->toUtf8());
    if (!json || !json->is_object())
        return {};
    const auto it = json->find(kIdsKey);
    if (it == json->end() || !it->is_array())
        return {};
    QStringList ids;
    for (const OJson &entry : *it)
        if (entry.is_string())
            ids << core::qs(entry);
    return ids;
}

// Without a database the list reads as empty. The key is built from the workspace id asked for
// now, so after a library switch the next call reads the new library's row.
QFuture<QStringList> SettingsSlideTemplateList::templateDeckIds()
{
    if (!m_db)
        return QtFuture::makeReadyFuture(QStringList());
    const QString key =
        core::TavixDatabase::workspaceSettingKey(core::settings_keys::presentationSettings, m_workspaceId());
    // The key is captured by value for the database job; idsOf turns the row's text, or its
    // absence, into the list.
    return m_db->read([key](core::SqlConnection &c) { return idsOf(core::settings_rows::read(c, key)); });
}

// Only the ids key of the document is replaced. With no database this returns a finished future
// and writes nothing.
QFuture<void> SettingsSlideTemplateList::setTemplateDeckIds(const QStringList &ids)
{
    if (!m_db)
        return done();
    const QString key =
        core::TavixDatabase::workspaceSettingKey(core::settings_keys::presentationSettings, m_workspaceId());
    // The timestamp is taken here, outside the job, and passed to the row write.
    const qint64 now = m_db->nowMs();
    // Read and written in one job, so a concurrent change of another key of
    // the document is not lost; a document that is not an object is replaced.
    return m_db->run([key, ids, now](core::SqlConnection &c) {
        // Starts from an empty object, so a missing row becomes a new document that holds only the
        // ids.
        OJson doc = OJson::object();
        if (const auto text = core::settings_rows::read(c, key))
            if (auto parsed = core::parseJson(text->toUtf8()); parsed && parsed->is_object())
                doc = std::move(*parsed);
        // Ids are stored as strings in the given order; an empty list stores an empty array rather
        // than removing the key.
        OJson list = OJson::array();
        for (const QString &id : ids)
            list.push_back(id.toStdString());
        doc[kIdsKey] = std::move(list);
        core::settings_rows::write(c, key, QString::fromStdString(doc.dump()), now);
    });
}

// ---- controller ----

TemplateBinController::TemplateBinController(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)),
      m_list(std::make_shared<SettingsSlideTemplateList>(
          m_deps.database, [library = &m_deps.library] { return library->scope().settingsWorkspaceId(); })),
      m_actions(std::make_unique<slides::SlideTemplateActions>(
          std::shared_ptr<slides::SlidesRepository>(&m_deps.library.slides(), [](slides::SlidesRepository *) {}),
          m_list, this))
{
    // A new active deck rebuilds the target straight away.
    connect(&m_deps.watches, &live::ServiceWorkflowWatches::activeDeckChanged, this,
            &TemplateBinController::rebuildTarget);
    // Only a runtime change that alters the selected slide id, or any runtime change while there
    // is no target, leads to a rebuild.
    connect(&m_deps.runtime, &live::PresentationRuntimeController::changed, this, [this] {
        if (!m_state.target || m_state.target->selectedSlideId != m_deps.runtime.state().selectedSlideId)
            rebuildTarget();
    });
    // The list follows a switch (session key) and the registry's first load
    // (the scope only).
    const auto follow = [this] {
        // Rewatches only when the workspace id or the session key differs from what watchList last
        // recorded, so repeated signals for the same library do nothing.
        if (m_deps.library.scope().settingsWorkspaceId() != m_watchedWorkspace ||
            m_deps.library.sessionKey() != m_watchedSession)
            watchList();
    };
    connect(&m_deps.library, &ActiveLibrary::sessionKeyChanged, this, follow);
    connect(&m_deps.library, &ActiveLibrary::libraryChanged, this, follow);
    // The target and the list are both built once here, before any signal arrives.
    rebuildTarget();
    watchList();
}

TemplateBinController::~TemplateBinController() = default;

// The whole state is replaced and changed is emitted even when nothing differs; setFilter, setTab
// and rebuildTarget compare first to avoid a redundant signal.
void TemplateBinController::setState(TemplateBinState state)
{
    m_state = std::move(state);
    emit changed();
}

void TemplateBinController::setFilter(const QString &filter)
{
    if (filter == m_state.filter)
        return;
    TemplateBinState s = m_state;
    s.filter = filter;
    setState(s);
}

void TemplateBinController::setTab(Ds4BinTab tab)
{
    if (tab == m_state.tab)
        return;
    TemplateBinState s = m_state;
    s.tab = tab;
    setState(s);
}

// A target exists only while the deck watch is ready; in any other watch status the target is
// cleared. An equal target (same deck, slides, selection and template) emits nothing.
void TemplateBinController::rebuildTarget()
{
    const auto &deck = m_deps.watches.activeDeck();
    std::optional<Ds4TemplateTarget> target;
    if (deck.status == live::WatchStatus::ready)
        target = templateTargetFor(deck.value, m_deps.runtime.state().selectedSlideId);
    if (target == m_state.target)
        return;
    TemplateBinState s = m_state;
    s.target = target;
    setState(s);
}

// Records the workspace and session now being watched, and drops the list scope, every deck scope
// and every cached deck. It then publishes an empty list and, only when there is a database,
// starts a new list watch.
void TemplateBinController::watchList()
{
    m_watchedWorkspace = m_deps.library.scope().settingsWorkspaceId();
    m_watchedSession = m_deps.library.sessionKey();
    // The old scope objects go before new ones are made; each watch was given one of them as its
    // context object.
    delete m_listScope;
    qDeleteAll(m_deckScopes);
    m_deckScopes.clear();
    m_decks.clear();
    TemplateBinState s = m_state;
    // The cleared list is published at once, so the strip holds no templates of the previous
    // library while the new query runs.
    s.ids.clear();
    s.kept.clear();
    setState(s);
    if (!m_deps.database)
        return;
    m_listScope = new QObject(this);
    const QString key = core::TavixDatabase::workspaceSettingKey(core::settings_keys::presentationSettings,
                                                                 m_deps.library.scope().settingsWorkspaceId());
    // The watch is given the app_settings table and a query that reads this key's ids, and its
    // results go to setIds. The key is fixed here, so a later library switch needs watchList
    // again.
    m_deps.database->watchQuery(
        {QStringLiteral("app_settings")},
        [key](core::SqlConnection &c) { return SettingsSlideTemplateList::idsOf(core::settings_rows::read(c, key)); },
        m_listScope.data(), [this](const QStringList &ids) { setIds(ids); });
}

// Brings the deck watches in line with the new list: dropped ids lose their watch and cached deck,
// new ids get a watch, and ids already watched keep theirs. kept is then rebuilt in list order
// from the decks cached so far. Example: old [a, b] and new [b, c] drops a's watch, keeps b's,
// adds one for c, and kept holds b (if it has loaded) until c arrives.
void TemplateBinController::setIds(const QStringList &ids)
{
    // Watch each listed deck while it is listed.
    for (auto it = m_deckScopes.begin(); it != m_deckScopes.end();) {
        if (!ids.contains(it.key())) {
            delete it.value();
            m_decks.remove(it.key());
            // erase returns the next iterator, which keeps the walk valid while entries are
            // removed.
            it = m_deckScopes.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString &id : ids) {
        // An id listed twice gets a single watch, but kept still lists its deck once for each time
        // it is listed.
        if (m_deckScopes.contains(id))
            continue;
        auto *scope = new QObject(this);
        m_deckScopes.insert(id, scope);
        // The callback always passes a deck value, so this path stores or refreshes decks and
        // never removes one through keepDeck.
        m_deps.library.slides().watchDeck(id, scope, [this, id](const slides::SlideDeck &deck) { keepDeck(id, deck); });
    }
    TemplateBinState s = m_state;
    s.ids = ids;
    s.kept.clear();
    for (const QString &id : ids)
        if (m_decks.contains(id))
            s.kept.append(m_decks.value(id));
    setState(s);
}

// A value stores or refreshes the deck, and none forgets it. kept is rebuilt from the current list
// order, so a deck that loads late still lands in its listed place.
void TemplateBinController::keepDeck(const QString &id, const std::optional<slides::SlideDeck> &deck)
{
    if (deck)
        m_decks.insert(id, *deck);
    else
        m_decks.remove(id);
    TemplateBinState s = m_state;
    s.kept.clear();
    for (const QString &listed : s.ids)
        if (m_decks.contains(listed))
            s.kept.append(m_decks.value(listed));
    setState(s);
}

// One-off read of a template deck from the active library's slides repository.
QFuture<std::optional<slides::SlideDeck>> TemplateBinController::deckOf(const QString &id)
{
    return m_deps.library.slides().getDeck(id);
}

// Needs a target with a selected slide. Once the template is applied, previewSelected runs if it
// was given. unwrap flattens the nested future, so the returned future finishes after that
// preview.
QFuture<void> TemplateBinController::apply(const QString &templateId)
{
    if (!m_state.target)
        return done();
    const auto slide = m_state.target->selectedSlide();
    if (!slide)
        return done();
    auto preview = m_deps.previewSelected;
    return core::continueWithResult(this, m_actions->applyToSlide(m_state.target->deckId, slide->id, templateId),
                                    [preview] { return preview ? preview() : done(); })
        .unwrap();
}

QFuture<void> TemplateBinController::applyToAll(const QString &templateId)
{
    if (!m_state.target)
        return done();
    // Applies to the target deck as a whole; a selected slide is not needed.
    return m_actions->applyToAll(m_state.target->deckId, templateId);
}

QFuture<void> TemplateBinController::useForNewSlides(const QString &templateId)
{
    if (!m_state.target)
        return done();
    return m_actions->useForNewSlides(m_state.target->deckId, templateId);
}

// Loads the template deck and opens its first slide in the editor under the template's id. An
// absent deck, a deck without slides or no openSlide hook leaves it a no-op.
QFuture<void> TemplateBinController::edit(const QString &templateId)
{
    auto open = m_deps.openSlide;
    return core::continueWithResult(this, deckOf(templateId),
                                    [open, templateId](const std::optional<slides::SlideDeck> &deck) {
                                        if (!deck || deck->slides.isEmpty() || !open)
                                            return;
                                        open(deck->slides.first(), templateId);
                                    });
}

QFuture<QString> TemplateBinController::duplicate(const QString &templateId)
{
    return m_actions->duplicate(templateId);
}

// Blank names are ignored. The deck is fetched fresh and written back with only its name changed,
// and the write is skipped when the trimmed name already matches.
QFuture<void> TemplateBinController::rename(const QString &templateId, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return done();
    // The continuation captures the repository pointer rather than this; Dependencies requires the
    // library to outlive the controller.
    slides::SlidesRepository *repo = &m_deps.library.slides();
    return core::continueWithResult(this, deckOf(templateId),
                                    [repo, trimmed](const std::optional<slides::SlideDeck> &deck) {
                                        if (!deck || deck->name == trimmed)
                                            return done();
                                        slides::SlideDeck renamed = *deck;
                                        renamed.name = trimmed;
                                        return repo->upsertDeck(renamed);
                                    })
        .unwrap();
}

QFuture<void> TemplateBinController::remove(const QString &templateId)
{
    return m_actions->deleteTemplate(templateId);
}

QFuture<void> TemplateBinController::saveSelectedSlide(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (!m_state.target || trimmed.isEmpty())
        return done();
    const auto slide = m_state.target->selectedSlide();
    if (!slide)
        return done();
    // The new template's id is discarded, which leaves a void future that finishes when the create
    // does.
    return core::continueWithResult(this, m_actions->create(trimmed, *slide), [](const QString &) {});
}

// Creates a deck named "New template" and then opens it through edit. The QPointer skips the edit
// if the controller is gone by the time the create finishes.
QFuture<void> TemplateBinController::newTemplate()
{
    QPointer<TemplateBinController> self(this);
    return core::continueWithResult(this, m_actions->create(QStringLiteral("New template")),
                                    [self](const QString &id) { return self ? self->edit(id) : done(); })
        .unwrap();
}

} // namespace tavix::shell
