#pragma once
// The main window's boot, step by step behind the launch card:
//   preparing         data folder and seed bundle (on a worker thread)
//   openingLibrary    "tavix.db" on its background connection; the general
//                     settings are the first read, so creation or migration
//                     of the schema happens here (the migrating flag is up
//                     while it does)
//   loadingLibraries  the library registry, with a pending switch applied
//   loadingBibles     the public-domain translations that ship with Tavix
//   starting          the application context, and the first load of the
//                     saved shell layout
// Any failure ends the boot with a sentence for the error card (the technical
// text goes to the log only); no step is retried. UI thread only; the work
// itself runs on workers.
#include "app/app_context.h"
#include "app/boot_progress.h"
#include "core/app_bootstrap.h"
#include "core/deadline.h"
#include "core/settings/general_settings.h"

#include <QObject>
#include <memory>

namespace tavix::app {

// The error card's sentence for a failed boot step: a folder that can't be
// created or written, a full disk, a library in use, another copy running, a
// library too new; the technical text is logged. Unknown failures get a
// general sentence.
QString bootFailureInWords(std::exception_ptr error);

struct BootResult {
    std::shared_ptr<AppContext> context;
    core::GeneralSettings settings;
};

class Boot : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<const core::AppInstallPathsResolver> resolver;
        std::shared_ptr<const core::PackagedSeedBundleLocator> locator;
        QString bibleAssetPath; // empty: the shipped bundle
        host::TavixMainWindow *window = nullptr;
        core::Clock *clock = nullptr;
    };

    Boot(BootProgress *progress, MigratingFlag *migrating, Dependencies deps, QObject *parent = nullptr);
    ~Boot() override;

    void start();
    const BootResult &result() const { return m_result; }
    // True once the boot failed because another copy holds the data folder.
    bool failedAsAlreadyRunning() const { return m_alreadyRunning; }
    // Closes the database (if one was opened). Used by the exit hook.
    void closeDatabase();

Q_SIGNALS:
    void succeeded();
    void failed(const QString &error);

private:
    void fail(std::exception_ptr error);
    template <class F> void guarded(F &&step);
    void openLibrary(const core::AppBootstrapResult &bootstrap);
    void loadLibraries();
    void loadBibles();
    void startApp();

    BootProgress *m_progress;
    MigratingFlag *m_migrating;
    Dependencies m_deps;
    core::AppBootstrapResult m_bootstrap;
    std::shared_ptr<core::TavixDatabase> m_db;
    std::shared_ptr<settings::GeneralSettingsController> m_generalSettings;
    std::optional<core::LibraryRegistryState> m_registry;
    BootResult m_result;
    bool m_done = false;
    bool m_alreadyRunning = false;
};

} // namespace tavix::app
