#pragma once
// How shell controllers tell the operator something went wrong without
// opening a dialog themselves: the window answers with a notice, tests with
// a record of what was said.
//
// Threads: UI thread only.
#include <QString>

namespace tavix::shell {

class ShellNotices {
public:
    virtual ~ShellNotices() = default;
    // A short title and one sentence; never blocks the caller.
    virtual void showNotice(const QString &title, const QString &message) = 0;
};

} // namespace tavix::shell
