#pragma once
// Everything the scripture activity works on, made once for the window:
// the lookup state with its recents and transition, the active library's
// scripture settings and templates, the production and scripture actions,
// and what is loaded for the current choice (the translations, the books of
// the selected version, the chapters of the selected book, the verses of the
// selected chapter, the resolved passage and its generated slides).
//
// Every load is tagged with what it was asked for; a result that arrives
// after the choice moved on is dropped, so a slow lookup of an earlier
// reference never replaces the passage of a later one. After each change the
// lookup's sync steps run once the event loop is free (coalesced); they
// settle because each is idempotent.
//
// A library switch makes the settings, templates and verse source anew for
// the new library; the lookup, recents and transition stay.
//
// Threading: UI thread; database results come back by queued continuation.
#include "live/production_actions.h"
#include "scripture/scripture_lookup.h"
#include "scripture/scripture_reference_resolver.h"
#include "scripture/scripture_settings.h"
#include "scripture/scripture_templates.h"
#include "scripture/scripture_translation_inventory.h"
#include "shell/scripture_actions.h"
#include "shell/scripture_workspace_model.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace tavix::core {
class Clock;
class TavixDatabase;
} // namespace tavix::core
namespace tavix::live {
class PresentationRuntimeController;
struct PresentationRuntimeState;
class ProductionContentRepository;
class ServiceTransportController;
class ServiceWorkflowController;
} // namespace tavix::live

namespace tavix::shell {

class ActiveLibrary;

struct ScriptureSessionView {
    QStringList versions; // the versions offered (not hidden)
    std::optional<scripture::ScriptureTranslationInventory> inventory;
    std::optional<QString> effectiveDefaultVersion;
    // Loaded for the current choice; absent while loading or without a choice.
    std::optional<QStringList> books;
    std::optional<QList<int>> chapters;
    std::optional<QList<int>> verses;
    ScripturePassageLookup passage;
    std::optional<scripture::ScriptureTemplate> activeTemplate;
    // The passage's slides from the active template (empty without both).
    QList<slides::Slide> generated;
    QList<Ds4ScriptureTemplateRow> templateRows;
    QString activeTemplateId;
};

class ScriptureSession : public QObject {
    Q_OBJECT
public:
    // Everything must outlive the session. `database` may be null (nothing
    // is offered then).
    struct Dependencies {
        core::TavixDatabase *database;
        const core::Clock *clock;
        ActiveLibrary &library;
        live::PresentationRuntimeController &runtime;
        live::ServiceWorkflowController &workflow;
        live::ServiceTransportController &transport;
    };
    explicit ScriptureSession(Dependencies deps, QObject *parent = nullptr);
    ~ScriptureSession() override;

    scripture::ScriptureLookupController &lookup() { return m_lookup; }
    scripture::ScriptureRecentsController &recents() { return m_recents; }
    const scripture::ScriptureTransitionController &transition() const { return m_transition; }
    live::ProductionActions &production() { return *m_production; }
    ScriptureActions &actions() { return *m_actions; }
    ScriptureActionController &actionController() { return *m_actionController; }
    // The active library's; null until the first library is known.
    scripture::ScriptureSettingsController *settings() const { return m_settings.get(); }
    scripture::ScriptureTemplateActions *templates() const { return m_templates.get(); }

    const ScriptureSessionView &view() const { return m_view; }
    const live::PresentationRuntimeState &runtimeState() const;
    // The books of the selected version as loaded now (empty while loading).
    QStringList currentBooks() const { return m_view.books.value_or(QStringList()); }
    // The resolved passage, when the current text resolved.
    std::optional<scripture::ScriptureResolvedPassage> passage() const;

    // Reads the translations again (the workspace calls it when shown).
    void refreshTranslations();
    // Also the open transient scripture presentation's transition.
    void setScriptureTransition(const live::PresentationTransition &transition);
    // The active template now (the built-in Classic slide without a library).
    QFuture<scripture::ScriptureTemplate> activeTemplate();

signals:
    void changed();

private:
    void onLibraryChanged();
    void onLookupChanged();
    void loadBooks();
    void loadChapters();
    void loadVerses();
    void resolvePassage();
    void loadTemplates();
    void regenerate();
    void queueSync();
    void runSync();
    void publish();

    Dependencies m_deps;
    scripture::ScriptureLookupController m_lookup;
    scripture::ScriptureRecentsController m_recents;
    scripture::ScriptureTransitionController m_transition;
    std::shared_ptr<live::ProductionContentRepository> m_bible;
    std::unique_ptr<scripture::ScriptureReferenceResolver> m_resolver;
    std::unique_ptr<scripture::ScriptureSettingsController> m_settings;
    std::unique_ptr<scripture::ScriptureTemplateActions> m_templates;
    QPointer<QObject> m_templateWatch;
    std::unique_ptr<live::ProductionActions> m_production;
    std::unique_ptr<ScriptureActions> m_actions;
    std::unique_ptr<ScriptureActionController> m_actionController;
    ScriptureSessionView m_view;
    scripture::ScriptureLookupState m_seen;
    scripture::ScriptureParseResult m_seenParse;
    struct GeneratedFor {
        scripture::ScriptureResolvedPassage passage;
        QString templateDeckId;
        QString look;
        bool operator==(const GeneratedFor &) const = default;
    };
    std::optional<GeneratedFor> m_generatedFor;
    bool m_seenAny = false;
    bool m_syncQueued = false;
    bool m_publishQueued = false;
    quint64 m_booksGen = 0, m_chaptersGen = 0, m_versesGen = 0, m_passageGen = 0, m_versionsGen = 0, m_templateGen = 0;
};

} // namespace tavix::shell
