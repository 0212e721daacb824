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
// Seed files are copied only when they are regular files of the bundle (no
// links, devices or pipes, nothing reached through a linked folder), and only
// into the data folder's "media" folder, never onto a link or an existing file.
//
// One copy of the program uses a data folder at a time: the bootstrap takes
// the lock file "tavix.lock" in it, before anything is decided or copied, and
// the result holds it. A second copy fails with AlreadyRunningError; the lock
// of a copy that died (its process is gone) is taken over.
//
// File-system failures (no permission, full disk) throw FileSystemError whose
// message is a sentence for the operator (osMessage the system's text) and
// end the boot. Runs on whichever thread calls it; it touches only files.
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/seed_bundle.h"

#include <memory>

class QLockFile;

namespace tavix::core {

// Another copy of the program holds the data folder.
class AlreadyRunningError : public UserFacingError {
public:
    using UserFacingError::UserFacingError;
};

// "Tavix is already running. Only one copy can use this library at a time."
QString alreadyRunningMessage();

// Held for as long as this copy uses the data folder; released when the last
// owner lets go (the lock file is removed then).
class DataFolderLock {
public:
    static constexpr const char *kFileName = "tavix.lock";

    // Throws AlreadyRunningError when another live process holds the folder,
    // FileSystemError when the lock file can't be written. The folder must exist.
    static std::shared_ptr<DataFolderLock> acquire(const QString &root);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

private:
    explicit DataFolderLock(const QString &path);
    std::unique_ptr<QLockFile> m_file;
};

struct AppBootstrapResult {
    AppInstallPaths paths;
    // Whether "tavix.db" existed before this run (the usage check-in wants to
    // know whether a library was there already).
    bool databaseExisted = false;
    // This copy's hold on the data folder.
    std::shared_ptr<DataFolderLock> lock;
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
