#pragma once
// Framing of the socket between the main window and an output window.
//
// A frame is a 4-byte big-endian length followed by that many bytes of UTF-8
// JSON. The first frame a child sends is its hello, {"windowId", "token"};
// every later frame is a call {"id", "method", "args"} or the reply to one,
// {"id", "result"} or {"id", "error": {"code", "message"}}. Ids are integers
// chosen by the caller, unique per connection and direction.
//
// Anything else (a frame over the limit, text that is not JSON, arrays or
// objects nested deeper than kMaxFrameDepth, a value that is neither a call
// nor a reply) is a protocol violation: the connection is dropped, never
// half-read.
//
// NOTE: the depth limit is what keeps a frame from taking the process down.
// Parsing is iterative, but copying, comparing and writing a JSON value
// recurse once per level, so a frame of 100,000 nested arrays (200 KB) would
// overflow the stack in whatever touches it next.
#include "core/json.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace tavix::host::internal {

// Large enough for a full-HD PNG in base64 several times over.
inline constexpr qint64 kMaxFrameBytes = 64LL * 1024 * 1024;

// Before a peer has proven itself it may send one hello, and a hello is a
// hundred bytes or so: a peer cannot make us hold more than this for it.
inline constexpr qint64 kMaxHelloBytes = 4 * 1024;

// Far deeper than any message we send, far shallower than the stack allows.
inline constexpr int kMaxFrameDepth = 256;

QByteArray encodeFrame(const OJson &message);

// Splits a byte stream into frames. Feed it what arrives; take() hands out
// each complete frame's JSON. Once broken it stays broken.
class FrameReader {
public:
    explicit FrameReader(qint64 maxFrameBytes = kMaxFrameBytes) : m_max(maxFrameBytes) {}

    void append(const QByteArray &bytes);
    // The next complete frame, or none when more bytes are needed or the
    // stream is broken.
    std::optional<OJson> take();
    bool broken() const { return m_broken; }
    // Applies to frames not yet taken (the limit rises once a peer is known).
    void setMaxFrameBytes(qint64 maxFrameBytes) { m_max = maxFrameBytes; }
    // Bytes held that no frame has been taken from yet.
    qsizetype buffered() const { return m_buffer.size() - m_offset; }

private:
    qint64 m_max;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    bool m_broken = false;
};

} // namespace tavix::host::internal
