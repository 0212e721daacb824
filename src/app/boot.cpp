/*
 * Runs the boot as a chain of asynchronous steps: start bootstraps the data folder on a worker,
 * and each later step (openLibrary, loadLibraries, loadBibles, startApp) runs as a continuation on
 * this object once the previous future finishes. Every continuation wraps its work in guarded,
 * which sends any exception to fail. m_done makes the first outcome final, so after a failure
 * later steps do nothing and only one of failed or succeeded is ever emitted. Each step stores its
 * result in a member, and startApp packs them all into the AppContext handed back through
 * result().
 */
#include "app/boot.h"

#include "core/continue_on.h"
#include "core/database/sql_connection.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/settings/settings_keys.h"
#include "core/utils.h"
#include "scripture/bible_translation_importer.h"
#include "settings/general_settings_controller.h"

#include <QException>
#include <QtConcurrent/QtConcurrent>

namespace tavix::app {

namespace {

// Work run through QtConcurrent fails with its exception wrapped.
std::exception_ptr unwrapped(std::exception_ptr error)
{
    // Recurses so that several layers of QUnhandledException are all peeled off. A null pointer,
    // or any other exception type, comes back unchanged.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const QUnhandledException &e) {
        // A wrapper that carries no inner exception is returned as it is, so the generic handlers
        // below see it.
        if (e.exception())
            return unwrapped(e.exception());
    } catch (...) {
    }
    return error;
}

} // namespace

QString bootFailureInWords(std::exception_ptr error)
{
    // Unwrapping first lets the typed catch clauses match the real error instead of the
    // QtConcurrent wrapper.
    error = unwrapped(error);
    const QString fallback = QStringLiteral("That didn't finish. Try again in a moment.");
    const auto logged = [](const QString &technical) { core::devLog(QStringLiteral("Boot failure: ") + technical); };
    try {
        // No exception at all still yields a sentence, the fallback, and nothing is logged.
        if (!error)
            return fallback;
        std::rethrow_exception(error);
    } catch (const core::UserFacingError &e) {
        return e.sentence();
    } catch (const core::FileSystemError &e) {
        // The log prefers the operating system's text and falls back to the message when that is
        // empty. The user sees only the message.
        logged(e.path() + QStringLiteral(": ") + (e.osMessage().isEmpty() ? e.message() : e.osMessage()));
        return e.message();
    } catch (const core::DatabaseError &e) {
        logged(QStringLiteral("SQLite %1: %2").arg(e.code()).arg(e.message()));
        // An empty sentence means the code has no specific wording, so a general library sentence
        // is shown instead.
        const QString sentence = core::sqliteFailureSentence(e.code());
        return sentence.isEmpty() ? QStringLiteral("The library couldn't be opened. The log has the details.")
                                  : sentence;
    } catch (const std::exception &e) {
        logged(QString::fromUtf8(e.what()));
        // The fallback is passed on for errors that errorInWords has no wording for.
        return core::errorInWords(std::current_exception(), fallback);
    } catch (...) {
        logged(QStringLiteral("an unknown exception"));
        return fallback;
    }
}

// Missing resolver or locator get default implementations, so start always has both to copy.
Boot::Boot(BootProgress *progress, MigratingFlag *migrating, Dependencies deps, QObject *parent)
    : QObject(parent), m_progress(progress), m_migrating(migrating), m_deps(std::move(deps))
{
    if (!m_deps.resolver)
        m_deps.resolver = std::make_shared<core::AppInstallPathsResolver>();
    if (!m_deps.locator)
        m_deps.locator = std::make_shared<core::PackagedSeedBundleLocator>();
}

Boot::~Boot() = default;

// Once the boot has failed or succeeded, later steps are skipped. Any exception, of any type, ends
// the boot through fail.
template <class F> void Boot::guarded(F &&step)
{
    if (m_done)
        return;
    try {
        step();
    } catch (...) {
        fail(std::current_exception());
    }
}

void Boot::fail(std::exception_ptr error)
{
    // std::exchange sets the flag and returns its old value, so a second failure, or one after
    // success, emits nothing.
    if (std::exchange(m_done, true))
        return;
    error = unwrapped(error);
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const core::AlreadyRunningError &) {
        // Remembered for failedAsAlreadyRunning. Other types are ignored here because the sentence
        // comes from bootFailureInWords.
        m_alreadyRunning = true;
    } catch (...) {
    }
    Q_EMIT failed(bootFailureInWords(error));
}

void Boot::start()
{
    m_progress->advance(BootStep::preparing);
    // Copies of the shared pointers let the worker lambda own its dependencies without touching
    // this object.
    auto resolver = m_deps.resolver;
    auto locator = m_deps.locator;
    // f.result() in the continuation rethrows any exception from the worker, and guarded passes it
    // to fail.
    core::continueOn(this, QtConcurrent::run([resolver, locator] {
                         return core::AppBootstrapService(resolver, locator).bootstrap();
                     }),
                     [this](QFuture<core::AppBootstrapResult> f) { guarded([&] { openLibrary(f.result()); }); });
}

void Boot::openLibrary(const core::AppBootstrapResult &bootstrap)
{
    m_bootstrap = bootstrap;
    m_progress->advance(BootStep::openingLibrary);
    // The shared pointer owns the database from here and is later shared with the AppContext.
    m_db = std::shared_ptr<core::TavixDatabase>(
        core::TavixDatabase::openAtPath(bootstrap.paths.databasePath, nullptr, m_deps.clock));
    // The flag is raised only if the database reports a migration. It is lowered again once the
    // settings have loaded.
    connect(m_db.get(), &core::TavixDatabase::migrationStarted, this, [this] { m_migrating->set(true); });
    m_generalSettings = std::make_shared<settings::GeneralSettingsController>(m_db.get());
    core::continueOn(this, m_generalSettings->loaded(), [this](QFuture<void> f) {
        guarded([&] {
            f.waitForFinished(); // rethrows the first read's failure
            // Lowered whether or not a migration ran. set emits nothing when the value does not
            // change.
            m_migrating->set(false);
            // An account session once kept in the clear: gone before anything
            // can export or back it up. A failure here must not stop the start.
            core::continueOn(this, m_db->deleteAppSetting(core::settings_keys::legacyAuthSessionFallback),
                             [this](QFuture<void> removed) {
                                 // A failed delete is only logged, and the boot goes on to
                                 // loadLibraries.
                                 try {
                                     removed.waitForFinished();
                                 } catch (const std::exception &e) {
                                     core::devLog(QStringLiteral("Legacy session row could not be removed: ") +
                                                  QString::fromUtf8(e.what()));
                                 }
                                 // This continuation runs after the outer guarded call has
                                 // returned, so it needs its own guard.
                                 guarded([&] { loadLibraries(); });
                             });
        });
    });
}

void Boot::loadLibraries()
{
    m_progress->advance(BootStep::loadingLibraries);
    core::continueOn(this, core::loadLibraryRegistryState(m_db.get(), true),
                     [this](QFuture<core::LibraryRegistryState> f) {
                         guarded([&] {
                             // result() rethrows a failed registry load, which ends the boot
                             // through guarded.
                             m_registry = f.result();
                             loadBibles();
                         });
                     });
}

void Boot::loadBibles()
{
    m_progress->advance(BootStep::loadingBibles);
    // An empty bibleAssetPath uses the importer's default source. Otherwise the given path is
    // used, with the default logger.
    auto importer = m_deps.bibleAssetPath.isEmpty() ? std::make_shared<scripture::BibleTranslationImporter>(*m_db)
                                                    : std::make_shared<scripture::BibleTranslationImporter>(
                                                          *m_db, core::defaultLogger(), m_deps.bibleAssetPath);
    core::continueOn(this, importer->ensureBundledPublicDomainTranslationsInstalled(),
                     [this, importer](QFuture<void> f) {
                         guarded([&] {
                             f.waitForFinished();
                             startApp();
                         });
                     });
}

void Boot::startApp()
{
    m_progress->advance(BootStep::starting);
    AppContext::Overrides o;
    o.window = m_deps.window;
    o.database = m_db;
    o.usageCheckinLibraryExisted = m_bootstrap.databaseExisted;
    o.libraryRegistryInitialState = m_registry;
    o.generalSettings = m_generalSettings;
    o.clock = m_deps.clock;
    m_result.context = std::make_shared<AppContext>(std::move(o));
    // Read after the settings have loaded, so the result carries the loaded values.
    m_result.settings = m_generalSettings->settings();
    // The first frame of the shell shows the restored layout, so the layout
    // must have loaded before the hand-over.
    core::continueOn(this, m_result.context->appLayout().firstLoad(), [this](QFuture<void> f) {
        // A layout that fails to load is only logged. The boot still succeeds.
        try {
            f.waitForFinished();
        } catch (const std::exception &e) {
            core::devLog(QStringLiteral("Shell layout could not be loaded: ") + QString::fromUtf8(e.what()));
        }
        // Emits succeeded only if no failure has already ended the boot.
        if (!std::exchange(m_done, true))
            Q_EMIT succeeded();
    });
}

void Boot::closeDatabase()
{
    // Does nothing if the boot failed before a database was opened.
    if (m_db)
        m_db->close();
}

} // namespace tavix::app
