// A writer killed outright (SIGKILL) in the middle of a stream of settings
// writes: every write it saw committed is in the file, and the file is whole.
#include "core/database/settings_rows.h"
#include "db_test_util.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavix::core;
using namespace tavix::test;

namespace {

using CrashTest = DatabaseFixture;

// Runs in the forked child. Each round commits kill.i and then kill.last, and only after both
// awaits return does it write i to the pipe, so every number the parent reads names a round whose
// two writes were committed. A failed write ends the child with 3, a short pipe write with 2.
[[noreturn]] void runWriter(const QString &path, int ackFd)
{
    auto db = TavixDatabase::openAtPath(path, [] {});
    for (qint32 i = 0;; ++i) {
        try {
            await(db->setRawAppSetting(QStringLiteral("kill.%1").arg(i), QString::number(i)));
            await(db->setRawAppSetting(QStringLiteral("kill.last"), QString::number(i)));
        } catch (...) {
            _exit(3);
        }
        if (write(ackFd, &i, sizeof i) != sizeof i)
            _exit(2);
    }
}

TEST_F(CrashTest, KilledWriterLosesNoCommittedWrite)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        runWriter(dbPath, fds[1]);
    }
    // The parent closes its write end so that, once the child is dead, reads reach end of file
    // instead of blocking.
    close(fds[1]);

    qint32 acked = -1;
    qint32 value = 0;
    while (acked < 150 && read(fds[0], &value, sizeof value) == sizeof value)
        acked = value;
    ASSERT_GE(acked, 150) << "the writer stopped early";
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Numbers sent after the last one read but before the kill still prove committed rounds, so
    // they raise acked too.
    while (read(fds[0], &value, sizeof value) == sizeof value)
        acked = value; // acknowledgements still in the pipe
    close(fds[0]);

    open();
    const auto result = await(db->run([](SqlConnection &c) {
        QMap<QString, QString> rows;
        for (const auto &r : c.select("SELECT key, value FROM app_settings WHERE key LIKE 'kill.%'"))
            rows.insert(r.get<QString>(0), r.get<QString>(1));
        return std::make_pair(rows, c.select("PRAGMA integrity_check"));
    }));
    const auto &[rows, integrity] = result;
    ASSERT_EQ(integrity.size(), 1);
    EXPECT_EQ(integrity[0].get<QString>(0), "ok");
    for (qint32 i = 0; i <= acked; ++i)
        ASSERT_EQ(rows.value(QStringLiteral("kill.%1").arg(i)), QString::number(i)) << "write " << i << " was lost";
    // kill.last may be ahead of acked, because the child can commit a round and be killed before
    // it sends that round's number.
    EXPECT_GE(rows.value("kill.last").toInt(), acked);
}

} // namespace
