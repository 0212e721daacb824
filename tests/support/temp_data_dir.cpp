/*
 * Points XDG_DATA_HOME at <temporary folder>/xdg for the object's lifetime and restores it on
 * destruction. While it is set, QStandardPaths resolves the program's data folder inside the
 * temporary folder. write and read are small file helpers for tests.
 */
#include "support/temp_data_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavix::test {

TempDataDir::TempDataDir()
{
    // Presence is recorded apart from the value, so the destructor can unset a variable that was
    // unset instead of leaving it set to empty.
    m_hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_previousXdg = qgetenv("XDG_DATA_HOME");
    QDir(m_dir.path()).mkpath(QStringLiteral("xdg"));
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("xdg")).toUtf8());
    if (QCoreApplication::applicationName().isEmpty() || QCoreApplication::applicationName() != QLatin1String("Tavix"))
        QCoreApplication::setApplicationName(QStringLiteral("Tavix"));
    // An empty organization keeps it out of the AppDataLocation path, which gives <xdg>/Tavix.
    QCoreApplication::setOrganizationName(QString());
}

TempDataDir::~TempDataDir()
{
    if (m_hadXdg)
        qputenv("XDG_DATA_HOME", m_previousXdg);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString TempDataDir::appDataPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString TempDataDir::write(const QString &relative, const QByteArray &bytes) const
{
    const QString target = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(bytes);
    return target;
}

QByteArray TempDataDir::read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace tavix::test
