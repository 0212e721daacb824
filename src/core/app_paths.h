#pragma once
// Where the program keeps its data. The data folder is the platform's
// application-data folder (~/.local/share/Tavix; XDG_DATA_HOME moves it, which
// is how tests and benchmarks isolate themselves).
#include <QString>
#include <QStringList>
#include <system_error>

namespace tavix::core {

class AppDataDir {
public:
    // The application-data folder, asked of the platform on every call. A
    // non-blank override is used instead (and created) in development builds
    // only; release builds ignore it. The default override comes from the
    // build setting TAVIX_DEV_DATA_DIR.
    static QString supportDirectoryPath(const QString &overridePath = defaultOverride());
    static QString defaultOverride();
};

struct AppInstallPaths {
    QString root;
    QString databasePath;
    QString mediaPath;
    QString imagesPath;
    QString videosPath;
    QString bootstrapPath;
    QString markerPath;

    static AppInstallPaths forRoot(const QString &root);
    // root, media, images, videos, bootstrap: the folders start-up creates.
    QStringList requiredDirectoryPaths() const;
};

class AppInstallPathsResolver {
public:
    virtual ~AppInstallPathsResolver() = default;
    // Builds the paths below the data folder; creates nothing.
    virtual AppInstallPaths resolve() const;
};

// The operator's sentence for a failure to create or write `path` in the data
// folder: a folder that can't be written, a read-only disk, a full disk, a
// file standing where a folder must go, or else the system's own reason.
QString folderFailureSentence(const std::error_code &error, const QString &path);

// Creates the folder and its missing parents. Throws FileSystemError whose
// message is folderFailureSentence and whose osMessage is the system's text.
void makeFolder(const QString &path);

} // namespace tavix::core
