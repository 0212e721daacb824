/*
 * Tests finding local installs of the presentation program and summarizing them: the real home
 * folder comes from HOME or USERPROFILE, workspaces are searched under a home and an XDG data
 * folder, a summary counts presentations, playlists and media bytes, and a provider caches the
 * install it finds. EnvironmentOverride changes environment variables for one test and restores
 * them when it goes out of scope, so cases do not leak settings into each other. writeFile and
 * setModified build a fake tree with controlled modification times, so the newest-first order of
 * the search can be checked.
 */
#include "pp7/pp_local_install.h"
#include "pp7_fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/time.h>

using namespace tavix::pp7;
using namespace pp7test;

namespace {

// Sets (or clears) environment variables for one test and restores them.
class EnvironmentOverride {
public:
    // Records the variable's prior state before changing it, so the destructor can put it back; a
    // nullopt value unsets the variable instead of setting it empty.
    void set(const char *name, const std::optional<QString> &value)
    {
        m_saved.append(
            {name, qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt});
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~EnvironmentOverride()
    {
        // Walks the saved entries in reverse so that, when one name was set twice, the value from
        // before the test is written last and wins.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                qputenv(it->first, it->second->toUtf8());
            else
                qunsetenv(it->first);
        }
    }

private:
    // Pairs a variable name with its value before the change, or nullopt if it was unset. Only the
    // pointer is stored, so the name must outlive the override; string literals do.
    QList<std::pair<const char *, std::optional<QString>>> m_saved;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates missing parent folders first, because QFile::open does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An ASSERT in a void helper ends only the helper on failure; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void setModified(const QString &path, const QDateTime &when)
{
    // utimes takes two timevals, access time first and modification time second; both get the same
    // whole second.
    const timeval times[2] = {{time_t(when.toSecsSinceEpoch()), 0}, {time_t(when.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0);
}

} // namespace

TEST(PpLocalInstall, RealHomeDir)
{
    struct Case {
        std::optional<QString> home;
        std::optional<QString> profile;
        std::optional<QString> expected;
    };
    // Each case gives HOME, USERPROFILE and the expected result. A HOME under
    // Library/Containers/.../Data is cut back to the part before /Library, as in the first case; a
    // path that starts with /Library has nothing before it and is kept whole. HOME wins over
    // USERPROFILE, and with neither set there is no home.
    const Case cases[] = {
        {QStringLiteral("/Users/ana/Library/Containers/com.example.app/Data"), std::nullopt,
         QStringLiteral("/Users/ana")},
        {QStringLiteral("/Library/Containers/x/Data"), std::nullopt, QStringLiteral("/Library/Containers/x/Data")},
        {QStringLiteral("/home/ana"), QStringLiteral("C:/Users/ana"), QStringLiteral("/home/ana")},
        {std::nullopt, QStringLiteral("C:/Users/ana"), QStringLiteral("C:/Users/ana")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.home.value_or(QStringLiteral("(no HOME)")).toStdString());
        // Declared inside the loop, so each case's variables are restored before the next case
        // sets them.
        EnvironmentOverride env;
        env.set("HOME", c.home);
        env.set("USERPROFILE", c.profile);
        EXPECT_EQ(ppRealHomeDir(), c.expected);
    }
}

TEST(PpLocalInstall, FindsWorkspacesNewestFirst)
{
    QTemporaryDir home;
    EnvironmentOverride env;
    // Keeps the XDG location inside the temporary home, so the real user's data cannot be found.
    env.set("XDG_DATA_HOME", home.filePath(QStringLiteral("xdg")));
    const QString mac = home.filePath(QStringLiteral("Library/Application Support/RenewedVision/ProPresenter"));
    const QString linux = home.filePath(QStringLiteral("xdg/RenewedVision/ProPresenter"));
    writeFile(mac + QStringLiteral("/UserWorkspaces/ProPresenter/Libraries/Default/a.pro"), "x");
    writeFile(mac + QStringLiteral("/UserWorkspaces/Church/Libraries/Default/b.pro"), "x");
    writeFile(linux + QStringLiteral("/LocalWorkspaces/Laptop/Libraries/Main/c.pro"), "x");
    // A workspace without Libraries and a plain file under UserWorkspaces are decoys; neither is
    // an install, so exactly three are expected.
    QDir().mkpath(mac + QStringLiteral("/UserWorkspaces/NoLibraries/Media"));
    writeFile(mac + QStringLiteral("/UserWorkspaces/stray-file"), "x");
    const QDateTime now = QDateTime::currentDateTime();
    // Times are set after all writes, which would otherwise move them. Church is one day old,
    // Laptop two and the default workspace three, so newest first gives Church, Laptop, then the
    // default workspace.
    setModified(mac + QStringLiteral("/UserWorkspaces/ProPresenter/Libraries/Default"), now.addDays(-3));
    setModified(mac + QStringLiteral("/UserWorkspaces/Church/Libraries/Default"), now.addDays(-1));
    setModified(linux + QStringLiteral("/LocalWorkspaces/Laptop/Libraries/Main"), now.addDays(-2));

    const QList<PpInstall> installs = findLocalProPresenter(home.path());
    ASSERT_EQ(installs.size(), 3);
    EXPECT_TRUE(installs[0].path.endsWith(QLatin1String("/UserWorkspaces/Church")));
    EXPECT_TRUE(installs[1].path.endsWith(QLatin1String("/LocalWorkspaces/Laptop")));
    EXPECT_TRUE(installs[2].path.endsWith(QLatin1String("/UserWorkspaces/ProPresenter")));

    QTemporaryDir empty;
    // Setting the same name again adds a second saved entry; the destructor still ends with the
    // value from before the test.
    env.set("XDG_DATA_HOME", empty.filePath(QStringLiteral("xdg")));
    EXPECT_TRUE(findLocalProPresenter(empty.path()).isEmpty());
}

TEST(PpLocalInstall, Summary)
{
    QTemporaryDir dir;
    const QString workspace = dir.filePath(QStringLiteral("Church"));
    writeFile(workspace + QStringLiteral("/Libraries/Default/a.pro"), "x");
    writeFile(workspace + QStringLiteral("/Libraries/Default/B.PRO"), "x");
    writeFile(workspace + QStringLiteral("/Libraries/Default/Old/deep.pro"), "x"); // too deep to count
    writeFile(workspace + QStringLiteral("/Libraries/Easter/c.pro"), "x");
    writeFile(workspace + QStringLiteral("/Libraries/notes.txt"), "x");
    writeFile(workspace + QStringLiteral("/Media/a.jpg"), QByteArray(1000, 'a'));
    writeFile(workspace + QStringLiteral("/Media/Sub/b.mov"), QByteArray(234, 'b'));
    const PpInstall install{workspace};

    // Three presentations count: a.pro, B.PRO (the extension matches in any case) and c.pro.
    // Old/deep.pro is one level too deep and notes.txt is not a presentation. Media is summed
    // through subfolders, 1000 + 234 = 1234. With no playlist file, the playlist count is 0.
    EXPECT_EQ(summarizeInstallNow(install), (PpInstallSummary{3, 0, 1234}));
    // A damaged playlist file makes the playlist count unknown (nullopt), while the other two
    // counts stay.
    writeFile(workspace + QStringLiteral("/Playlists/Library"), QByteArray("\x0a\xff", 2));
    QFuture<PpInstallSummary> damaged = summarizeInstall(install);
    damaged.waitForFinished();
    EXPECT_EQ(damaged.result(), (PpInstallSummary{3, std::nullopt, 1234}));
}

TEST(PpLocalInstall, ProviderFindsTheInstallOnce)
{
    QTemporaryDir home;
    EnvironmentOverride env;
    env.set("HOME", home.path());
    env.set("XDG_DATA_HOME", home.filePath(QStringLiteral("xdg")));
    PpLocalInstallProvider provider;
    // An empty home gives no install on the first lookup.
    QFuture<std::optional<PpLocalInstall>> none = provider.value();
    none.waitForFinished();
    EXPECT_FALSE(none.result());

    writeFile(home.filePath(QStringLiteral("xdg/RenewedVision/ProPresenter/UserWorkspaces/W/Libraries/L/a.pro")), "x");
    // A workspace added after the first lookup is not seen yet, because the earlier result is
    // cached.
    QFuture<std::optional<PpLocalInstall>> cached = provider.value();
    cached.waitForFinished();
    EXPECT_FALSE(cached.result()); // kept until invalidated
    provider.invalidate();
    QFuture<std::optional<PpLocalInstall>> found = provider.value();
    found.waitForFinished();
    ASSERT_TRUE(found.result());
    // One presentation, no playlist file (hence 0 playlists) and no Media folder (hence 0 bytes).
    EXPECT_EQ(found.result()->summary, (PpInstallSummary{1, 0, 0}));
}
