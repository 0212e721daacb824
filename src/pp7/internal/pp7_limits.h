#pragma once
// How much of a source the import reads at most. Real presentations and
// playlist documents are kilobytes, so the document cap only stops a file or
// bundle entry that is not what it claims to be (a zip bomb unpacks to
// gigabytes from a few kilobytes).
#include <QtGlobal>

namespace tavix::pp7::internal {

constexpr quint64 kMaxDocumentBytes = 64ull * 1024 * 1024;
constexpr quint64 kMaxMediaEntryBytes = 8ull * 1024 * 1024 * 1024;

} // namespace tavix::pp7::internal
