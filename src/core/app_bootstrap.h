#pragma once
// The first start-up step: make sure the data folder and its fixed
// sub-folders exist, and on a fresh install copy the seed bundle in and write
// the marker ".bootstrap/seed_install.json" (a record for support; the program
// never reads it back).
//
// Seed paths are confined: a manifest entry that points outside the bundle
// folder, or whose install path points outside the data folder, is refused and
// logged. Nothing already in the data folder is ever overwritten.
//
// File-system failures (no permission, full disk) throw FileSystemError and end
// the boot. Runs on whichever thread calls it; it touches only files.
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/seed_bundle.h"

#include <memory>

namespace tavix::core {

struct AppBootstrapResult {
    AppInstallPaths paths;
    // Whether "tavix.db" existed before this run (the usage check-in wants to
    // know whether a library was there already).
    bool databaseExisted = false;
};

class AppBootstrapService {
public:
    AppBootstrapService(std::shared_ptr<const AppInstallPathsResolver> resolver,
                        std::shared_ptr<const PackagedSeedBundleLocator> locator, Logger logger = defaultLogger(),
                        const Clock *clock = nullptr);

    AppBootstrapResult bootstrap() const;

private:
    bool installSeedDatabase(const AppInstallPaths &paths, const PackagedSeedBundleDiscoveryResult &found) const;
    QStringList installSeedMedia(const AppInstallPaths &paths, const PackagedSeedBundleDiscoveryResult &found) const;
    void writeMarker(const AppInstallPaths &paths, const SeedBundleManifest &manifest, bool databaseSeeded,
                     const QStringList &mediaIds) const;

    std::shared_ptr<const AppInstallPathsResolver> m_resolver;
    std::shared_ptr<const PackagedSeedBundleLocator> m_locator;
    Logger m_log;
    const Clock *m_clock;
};

// Joins base and a relative path and answers the clean result only when it
// stays inside base (no absolute paths, no ".." escaping it); empty otherwise.
QString confinedPath(const QString &base, const QString &relative);

} // namespace tavix::core
