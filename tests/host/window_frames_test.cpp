// The framing of the window socket: frames split anywhere, and the two kinds
// of garbage that must end a connection.
#include "host/internal/window_frames.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace tavix::host::internal;

namespace {

// Builds only the 4-byte big-endian length prefix of a frame. Tests can then declare lengths with
// a missing or mismatched body.
QByteArray header(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

} // namespace

TEST(WindowFrames, FramesSurviveAnySplitOfTheStream)
{
    const OJson first = {{"id", 1}, {"method", "projector.ready"}, {"args", nullptr}};
    // The non-ASCII text checks that UTF-8 survives encoding and decoding unchanged.
    const OJson second = {{"id", 1}, {"result", {{"width", 1920.0}, {"count", 3}, {"text", "Grüße ✓"}}}};
    const QByteArray stream = encodeFrame(first) + encodeFrame(second);
    // Chunks of 1, 3 and 7 bytes cut the stream inside headers and bodies at different points. The
    // whole-stream size delivers both frames in one append.
    for (qsizetype chunk : {qsizetype(1), qsizetype(3), qsizetype(7), stream.size()}) {
        SCOPED_TRACE(chunk);
        FrameReader reader;
        std::vector<OJson> frames;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.append(stream.mid(at, chunk));
            // take() is drained after every append because one append can complete no frame, one
            // frame, or (with the whole stream) both.
            while (auto frame = reader.take())
                frames.push_back(*frame);
        }
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0], first);
        EXPECT_EQ(frames[1], second);
        // Doubles stay doubles across the wire.
        EXPECT_TRUE(frames[1]["result"]["width"].is_number_float());
        EXPECT_TRUE(frames[1]["result"]["count"].is_number_integer());
        EXPECT_FALSE(reader.broken());
    }
}

TEST(WindowFrames, GarbageBreaksTheStreamForGood)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // Against the 1000-byte limit set below, a 1024-byte body is too long. 0xFFFFFFFF must be
    // refused from the header alone, with no body present. "{oops" is five bytes that are not
    // JSON, and a zero length is refused as well.
    const Case cases[] = {
        {"over the limit", header(quint32(1024)) + QByteArray(1024, '1')},
        {"length near 4 GiB", header(0xFFFFFFFFu)},
        {"not JSON", header(5) + QByteArray("{oops")},
        {"empty frame", header(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader(/*maxFrameBytes=*/1000);
        reader.append(c.bytes);
        EXPECT_FALSE(reader.take().has_value());
        EXPECT_TRUE(reader.broken());
        // A good frame after the garbage is never read.
        reader.append(encodeFrame(OJson{{"id", 2}, {"result", nullptr}}));
        EXPECT_FALSE(reader.take().has_value());
    }
}

TEST(WindowFrames, InvalidUtf8IsReplacedNotThrown)
{
    // The byte 0xFF never occurs in valid UTF-8. encodeFrame must not throw on it, and the reader
    // still gets a string back.
    OJson message = {{"text", std::string("bad \xff byte")}};
    const QByteArray frame = encodeFrame(message);
    FrameReader reader;
    reader.append(frame);
    const auto read = reader.take();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE((*read)["text"].is_string());
}

TEST(WindowFrames, NestingPastTheLimitBreaksTheStream)
{
    // Wraps depth opening tokens around 1 and closes them again. For example, depth 2 with "["
    // gives "[[1]]".
    const auto nested = [](int depth, const char *open, const char *close) {
        QByteArray text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += "1";
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    struct Case {
        const char *name;
        QByteArray json;
        bool accepted;
    };
    // Exactly kMaxFrameDepth levels pass and one more fails, for both arrays and objects. The
    // 100,000-deep cases show the limit also holds inside the args of an otherwise ordinary call
    // and the result of a reply.
    const Case cases[] = {
        {"arrays at the limit", nested(kMaxFrameDepth, "[", "]"), true},
        {"arrays one past the limit", nested(kMaxFrameDepth + 1, "[", "]"), false},
        {"objects one past the limit", nested(kMaxFrameDepth + 1, "{\"a\":", "}"), false},
        {"call whose args nest 100,000 deep",
         "{\"id\":1,\"method\":\"projector.configure\",\"args\":" + nested(100'000, "[", "]") + "}", false},
        {"reply whose result nests 100,000 deep", "{\"id\":1,\"result\":" + nested(100'000, "{\"a\":", "}") + "}",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader;
        // The header length matches the JSON exactly, so nesting depth alone decides each case.
        reader.append(header(quint32(c.json.size())) + c.json);
        const auto frame = reader.take();
        EXPECT_EQ(frame.has_value(), c.accepted);
        // A refused frame always breaks the reader, and an accepted one never does.
        EXPECT_EQ(reader.broken(), !c.accepted);
    }
}
