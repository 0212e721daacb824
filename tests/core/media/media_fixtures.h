#pragma once
// The small media files made by data/make_fixtures.sh (committed), and a few
// helpers shared by the media tests.
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace tavix::test {

// The suite's data folder is tests/core/data; these files live beside the
// media tests. (Not found through __FILE__: ccache may make that relative.)
inline QString mediaFixture(const QString &name)
{
    return QStringLiteral(TAVIX_TEST_SOURCE_DIR "/media/data/") + name;
}

inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

} // namespace tavix::test
