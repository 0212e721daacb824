/*
 * Builds the scripture workspace for the current library: the Bible source, resolver, settings and
 * template actions come from the database, and the production actions, scripture actions and
 * action controller are wired on top. Lookup changes cascade: a new version reloads books, a new
 * book reloads chapters, a new chapter reloads verses, and changed reference text resolves the
 * passage and regenerates its slides. Every asynchronous load carries a generation number, so an
 * answer for an outdated choice is dropped. Corrections to the lookup (runSync) and the changed
 * signal are both deferred to the next event-loop turn and coalesced.
 */
#include "shell/scripture_session.h"

#include "core/continue_on.h"
#include "core/log.h"
#include "live/presentation_runtime.h"
#include "live/production_content_repository.h"
#include "live/service_transport.h"
#include "live/service_workflow.h"
#include "scripture/scripture_slide_generator.h"
#include "shell/active_library.h"
#include "slides/slide_templates.h"

#include <QTimer>

namespace tavix::shell {

namespace {

// The library's slides repository, not owned (the active library outlives
// the session).
std::shared_ptr<slides::SlidesRepository> unowned(slides::SlidesRepository &repo)
{
    // The deleter does nothing, so the shared pointer never frees the repository.
    return std::shared_ptr<slides::SlidesRepository>(&repo, [](slides::SlidesRepository *) {});
}

} // namespace

ScriptureSession::ScriptureSession(Dependencies deps, QObject *parent) : QObject(parent), m_deps(deps)
{
    // The Bible source and the template are reached through lambdas at each call, so the objects
    // rebuilt on a library change are picked up without rebuilding the production actions.
    live::ProductionActions::Dependencies production{
        [this]() -> scripture::BibleVerseSource * { return m_bible.get(); },
        m_deps.library.slides(),
        m_deps.library.content(),
        m_deps.library.content(),
        m_deps.workflow,
        m_deps.runtime,
        [this] { return activeTemplate(); },
        m_deps.clock};
    // Built in dependency order: the scripture actions take the production actions, and the
    // controller takes the scripture actions.
    m_production = std::make_unique<live::ProductionActions>(std::move(production), this);
    m_actions = std::make_unique<ScriptureActions>(
        ScriptureActions::Dependencies{*m_production, m_deps.runtime, m_deps.transport, m_recents, m_transition}, this);
    m_actionController = std::make_unique<ScriptureActionController>(*m_actions, m_deps.workflow, this);

    connect(&m_lookup, &scripture::ScriptureLookupController::changed, this, &ScriptureSession::onLookupChanged);
    connect(&m_recents, &scripture::ScriptureRecentsController::changed, this, &ScriptureSession::publish);
    connect(m_actionController.get(), &ScriptureActionController::changed, this, &ScriptureSession::publish);
    connect(&m_deps.runtime, &live::PresentationRuntimeController::changed, this, &ScriptureSession::publish);
    connect(&m_deps.library, &ActiveLibrary::sessionKeyChanged, this, &ScriptureSession::onLibraryChanged);
    // Runs once here to build the services for the library active at construction.
    onLibraryChanged();
}

ScriptureSession::~ScriptureSession()
{
    // Deleted here, before the members are destroyed, rather than later with the other children in
    // the QObject destructor.
    delete m_templateWatch;
}

const live::PresentationRuntimeState &ScriptureSession::runtimeState() const
{
    return m_deps.runtime.state();
}

std::optional<scripture::ScriptureResolvedPassage> ScriptureSession::passage() const
{
    // Only a finished lookup yields a passage; while working or after a failure the answer is
    // none, and a finished lookup's result may itself hold none.
    if (m_view.passage.phase != ScripturePassageLookup::Phase::done)
        return std::nullopt;
    return m_view.passage.result.passage;
}

QFuture<scripture::ScriptureTemplate> ScriptureSession::activeTemplate()
{
    // Without a database there are no template actions, and the built-in classic slide with an
    // empty id is used.
    if (!m_templates)
        return QtFuture::makeReadyFuture(
            scripture::ScriptureTemplate{QString(), scripture::builtInClassicScriptureSlide()});
    return m_templates->activeTemplate();
}

void ScriptureSession::onLibraryChanged()
{
    // The watch goes first and the template actions before the settings they hold a pointer to.
    delete m_templateWatch;
    m_templates.reset();
    m_settings.reset();
    m_bible.reset();
    m_resolver.reset();
    core::TavixDatabase *db = m_deps.database;
    // Without a database every service stays empty; the lookup still runs and reports through the
    // resolver branch in resolvePassage.
    if (db) {
        const auto workspace = m_deps.library.scope().settingsWorkspaceId();
        m_bible = live::makeProductionContentRepository(db, workspace);
        m_resolver = std::make_unique<scripture::ScriptureReferenceResolver>(m_bible);
        m_settings = std::make_unique<scripture::ScriptureSettingsController>(db, workspace);
        m_templates = std::make_unique<scripture::ScriptureTemplateActions>(
            m_settings.get(), unowned(m_deps.library.slides()), m_deps.clock);
        // A settings change can move the default version and the active template, so both are
        // recomputed.
        connect(m_settings.get(), &scripture::ScriptureSettingsController::changed, this, [this] {
            m_view.effectiveDefaultVersion = scripture::effectiveScriptureDefaultVersion(
                m_view.inventory, m_settings->state().settings.defaultVersion);
            loadTemplates();
            queueSync();
        });
    }
    // The loaded lists return to none and m_seenAny is cleared, so onLookupChanged treats the next
    // state as the first and reloads books, chapters, verses and the passage.
    m_view.books.reset();
    m_view.chapters.reset();
    m_view.verses.reset();
    m_seenAny = false;
    refreshTranslations();
    loadTemplates();
    onLookupChanged();
}

void ScriptureSession::refreshTranslations()
{
    // Bumping the generation discards any version or inventory answer still pending for the
    // previous library.
    const quint64 gen = ++m_versionsGen;
    if (!m_bible) {
        m_view.versions.clear();
        m_view.inventory.reset();
        publish();
        return;
    }
    // A failed read logs and leaves an empty version list.
    core::continueOn(this, m_bible->getBibleVersions(), [this, gen](QFuture<QStringList> done) {
        if (gen != m_versionsGen)
            return;
        try {
            m_view.versions = done.result();
        } catch (const std::exception &e) {
            core::devLog(QStringLiteral("scripture: reading the Bible versions failed: %1").arg(e.what()));
            m_view.versions.clear();
        }
        queueSync();
        publish();
    });
    // If the inventory fails, it falls back to the version names read so far, which are still
    // empty when the inventory answers first.
    core::continueOn(this, scripture::ScriptureTranslationInventory::load(*m_deps.database),
                     [this, gen](QFuture<scripture::ScriptureTranslationInventory> done) {
                         if (gen != m_versionsGen)
                             return;
                         try {
                             m_view.inventory = done.result();
                         } catch (const std::exception &) {
                             m_view.inventory =
                                 scripture::ScriptureTranslationInventory::fromVersionNames(m_view.versions);
                         }
                         m_view.effectiveDefaultVersion = scripture::effectiveScriptureDefaultVersion(
                             m_view.inventory, m_settings ? m_settings->state().settings.defaultVersion : std::nullopt);
                         queueSync();
                         publish();
                     });
}

void ScriptureSession::onLookupChanged()
{
    const scripture::ScriptureLookupState &s = m_lookup.state();
    // Each level implies the ones below. Example: changing only the chapter reloads verses but
    // keeps the books and chapters.
    const bool first = !m_seenAny;
    const bool versionMoved = first || s.selectedVersion != m_seen.selectedVersion;
    const bool bookMoved = versionMoved || s.selectedBook != m_seen.selectedBook;
    const bool chapterMoved = bookMoved || s.selectedChapter != m_seen.selectedChapter;
    // The field rewritten to the same reference ("jn 3 16" to "John 3:16")
    // keeps the passage and its cards.
    const scripture::ScriptureParseResult parsed = m_lookup.parsed();
    // Besides a version change, the passage is resolved again when the field turns empty or
    // non-empty, or when the parsed reference or its message differs.
    const bool textMoved = versionMoved ||
                           s.referenceInput.trimmed().isEmpty() != m_seen.referenceInput.trimmed().isEmpty() ||
                           parsed.reference != m_seenParse.reference || parsed.message != m_seenParse.message;
    // The seen state is stored before the loads, because runSync compares the lookup against it to
    // tell current answers from stale ones.
    m_seenParse = parsed;
    m_seen = s;
    m_seenAny = true;
    if (versionMoved)
        loadBooks();
    if (bookMoved)
        loadChapters();
    if (chapterMoved)
        loadVerses();
    if (textMoved)
        resolvePassage();
    queueSync();
    publish();
}

void ScriptureSession::loadBooks()
{
    const quint64 gen = ++m_booksGen;
    // Books are reset to none, not to an empty list, so runSync reads them as still loading.
    m_view.books.reset();
    const auto version = m_lookup.state().selectedVersion;
    if (!m_bible || !version)
        return;
    core::continueOn(this, m_bible->getBibleBooks(*version), [this, gen](QFuture<QStringList> done) {
        if (gen != m_booksGen)
            return;
        try {
            m_view.books = done.result();
        } catch (const std::exception &) {
            // A failure gives an empty list, which unlike none lets runSync correct the selection.
            m_view.books = QStringList();
        }
        queueSync();
        publish();
    });
}

void ScriptureSession::loadChapters()
{
    const quint64 gen = ++m_chaptersGen;
    m_view.chapters.reset();
    const auto &s = m_lookup.state();
    if (!m_bible || !s.selectedVersion || !s.selectedBook)
        return;
    core::continueOn(this, m_bible->getBibleChapters(*s.selectedVersion, *s.selectedBook),
                     [this, gen](QFuture<QList<int>> done) {
                         if (gen != m_chaptersGen)
                             return;
                         try {
                             m_view.chapters = done.result();
                         } catch (const std::exception &) {
                             m_view.chapters = QList<int>();
                         }
                         queueSync();
                         publish();
                     });
}

void ScriptureSession::loadVerses()
{
    const quint64 gen = ++m_versesGen;
    m_view.verses.reset();
    const auto &s = m_lookup.state();
    if (!m_bible || !s.selectedVersion || !s.selectedBook || !s.selectedChapter)
        return;
    // Asks for verses 1 to 999 of the chapter and keeps only their numbers; a failure leaves the
    // list empty.
    core::continueOn(this, m_bible->getBibleVerses(*s.selectedVersion, *s.selectedBook, *s.selectedChapter, 1, 999),
                     [this, gen](QFuture<QList<scripture::ScriptureVerse>> done) {
                         if (gen != m_versesGen)
                             return;
                         QList<int> numbers;
                         try {
                             for (const auto &v : done.result())
                                 numbers.append(v.verse);
                         } catch (const std::exception &) {
                         }
                         m_view.verses = numbers;
                         queueSync();
                         publish();
                     });
}

void ScriptureSession::resolvePassage()
{
    const quint64 gen = ++m_passageGen;
    const scripture::ScriptureParseResult parsed = m_lookup.parsed();
    const auto version = m_lookup.state().selectedVersion;
    // Empty input clears the passage and its slides without resolving.
    if (m_lookup.state().referenceInput.trimmed().isEmpty()) {
        m_view.passage = {};
        regenerate();
        return;
    }
    // While working, passage() is none, so regenerate clears the slides until the answer lands.
    m_view.passage.phase = ScripturePassageLookup::Phase::working;
    regenerate();
    // With no resolver, the message is "Select a Bible version." if the reference parsed, else the
    // parse message. No publish here; onLookupChanged publishes after this returns.
    if (!m_resolver) {
        m_view.passage = {ScripturePassageLookup::Phase::done,
                          parsed.isSuccess()
                              ? scripture::ScriptureResolveResult::failure(QStringLiteral("Select a Bible version."))
                              : scripture::ScriptureResolveResult::failure(parsed.message)};
        return;
    }
    core::continueOn(this, scripture::resolveScripturePassage(parsed, version, *m_resolver),
                     [this, gen](QFuture<scripture::ScriptureResolveResult> done) {
                         // An answer for an older input is dropped.
                         if (gen != m_passageGen)
                             return;
                         try {
                             m_view.passage = {ScripturePassageLookup::Phase::done, done.result()};
                         } catch (const std::exception &e) {
                             core::devLog(QStringLiteral("scripture: lookup failed: %1").arg(e.what()));
                             // A thrown lookup becomes the failed phase, which passage() reports
                             // as none.
                             m_view.passage = {ScripturePassageLookup::Phase::failed, {}};
                         }
                         regenerate();
                         publish();
                     });
}

void ScriptureSession::regenerate()
{
    const auto p = passage();
    // Without a passage or an active template there are no slides.
    if (!p || !m_view.activeTemplate) {
        m_view.generated.clear();
        m_generatedFor.reset();
        return;
    }
    // The same passage from the same look keeps its slides (and so its
    // cards and tiles, which a click may be landing on).
    GeneratedFor key{*p, m_view.activeTemplate->deckId, slides::slideTemplateLook(m_view.activeTemplate->slide)};
    // Same passage, deck id and look: the existing slides are kept.
    if (m_generatedFor == key)
        return;
    m_view.generated = scripture::ScriptureSlideGenerator(m_deps.clock)
                           .buildSlides(p->verses, p->referenceLabel(), m_view.activeTemplate->slide);
    m_generatedFor = std::move(key);
}

void ScriptureSession::loadTemplates()
{
    // Bumping the generation discards deck names still arriving for the previous template list,
    // and deleting the watch ends the previous active-template callback.
    const quint64 gen = ++m_templateGen;
    delete m_templateWatch;
    if (!m_templates || !m_settings) {
        // Without settings or templates, the built-in classic slide is active and no rows are
        // listed.
        m_view.activeTemplate = scripture::ScriptureTemplate{QString(), scripture::builtInClassicScriptureSlide()};
        m_view.templateRows = {};
        m_view.activeTemplateId.clear();
        regenerate();
        publish();
        return;
    }
    const QString classic = m_templates->classicId();
    const scripture::ScriptureSettings settings = m_settings->state().settings;
    m_view.activeTemplateId = scripture::activeScriptureTemplateId(settings, classic);
    const QStringList ids = scripture::scriptureTemplateIds(settings, classic);
    QList<Ds4ScriptureTemplateRow> rows;
    for (const QString &id : ids)
        rows.append({id, id == classic ? QStringLiteral("Classic") : QStringLiteral("Template"), id == classic});
    m_view.templateRows = rows;
    for (const QString &id : ids) {
        core::continueOn(this, m_templates->templateDeck(id),
                         [this, gen, id](QFuture<std::optional<slides::SlideDeck>> done) {
                             if (gen != m_templateGen)
                                 return;
                             std::optional<slides::SlideDeck> deck;
                             try {
                                 deck = done.result();
                             } catch (const std::exception &) {
                                 return;
                             }
                             for (int i = 0; i < m_view.templateRows.size(); ++i) {
                                 if (m_view.templateRows[i].id != id)
                                     continue;
                                 if (deck)
                                     m_view.templateRows[i].name = deck->name;
                                 else
                                     m_view.templateRows.removeAt(i);
                                 break;
                             }
                             publish();
                         });
    }
    // A fresh QObject is the context of the watch, so deleting it on the next reload or teardown
    // ends the callbacks.
    m_templateWatch = new QObject(this);
    m_templates->watchActiveTemplate(m_templateWatch, [this](const scripture::ScriptureTemplate &t) {
        m_view.activeTemplate = t;
        regenerate();
        publish();
    });
}

void ScriptureSession::setScriptureTransition(const live::PresentationTransition &transition)
{
    m_transition.setTransition(transition);
    // While the transient scripture presentation is the active one, its transition is changed too,
    // so the next go-live uses the new one.
    if (m_deps.workflow.state().activePresentation.id == live::kTransientScripturePresentationId)
        m_deps.workflow.setActivePresentationTransition(transition);
}

void ScriptureSession::queueSync()
{
    // Only the first call in a turn schedules a run; later calls see the flag already set.
    if (std::exchange(m_syncQueued, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before running, so a lookup change made by runSync can queue another
        // pass.
        m_syncQueued = false;
        runSync();
    });
}

void ScriptureSession::runSync()
{
    // Version first, then books, chapter and verses, each reading the lookup state again after the
    // step before may have changed it.
    m_lookup.ensureVersion(m_view.versions, m_view.effectiveDefaultVersion);
    // Only what was loaded for the current choice may correct it: books still
    // loading are not "no books".
    if (m_view.books && m_seen.selectedVersion == m_lookup.state().selectedVersion)
        m_lookup.syncAvailableBooks(*m_view.books);
    const auto &s = m_lookup.state();
    // A chapter is chosen only when none is, and only from chapters loaded for the book still
    // selected.
    if (s.selectedBook && m_view.chapters && !s.selectedChapter && s.selectedBook == m_seen.selectedBook)
        m_lookup.ensureChapterSelection(*m_view.chapters);
    const auto &t = m_lookup.state();
    if (t.selectedChapter && m_view.verses && t.selectedChapter == m_seen.selectedChapter &&
        t.selectedBook == m_seen.selectedBook)
        m_lookup.syncVerseSelection(*m_view.verses);
}

void ScriptureSession::publish()
{
    // Coalesced like queueSync.
    if (std::exchange(m_publishQueued, true))
        return;
    // Several loads often land in one turn of the event loop: one signal.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the emit, so a handler that calls publish schedules a new signal.
        m_publishQueued = false;
        emit changed();
    });
}

} // namespace tavix::shell
