#pragma once
// A temporary folder for one test, removed afterwards. While it lives,
// XDG_DATA_HOME points into it, so the program's data folder
// (QStandardPaths::AppDataLocation) is <dir>/xdg/Tavix and nothing touches the
// real one.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tavix::test {

class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir &) = delete;
    TempDataDir &operator=(const TempDataDir &) = delete;

    // The temporary folder itself.
    QString path() const { return m_dir.path(); }
    // A path inside it.
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    // Where the program's data folder will be: <dir>/xdg/Tavix.
    QString appDataPath() const;

    // Writes bytes to a file below the folder, creating folders; returns its path.
    QString write(const QString &relative, const QByteArray &bytes) const;
    static QByteArray read(const QString &path);

private:
    QTemporaryDir m_dir;
    QByteArray m_previousXdg;
    bool m_hadXdg = false;
};

} // namespace tavix::test
