/*
 * Tests small model helpers: how a PpMediaRef derives an absolute path and a file name from its
 * URL or relative path, the text forms of enums and exceptions, and trimming that knows white
 * space beyond ASCII.
 */
#include "pp7/pp_model.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace tavix::pp7;

TEST(PpMediaRef, AbsolutePathAndBasename)
{
    struct Case {
        const char *name;
        PpMediaRef ref;
        std::optional<QString> absolutePath;
        QString basename;
    };
    // Builds a reference with only the URL set.
    const auto url = [](const char *text) { return PpMediaRef{QString::fromUtf8(text), {}, {}, {}}; };
    // Only a file URL with no host, query or fragment becomes a path; other text is
    // percent-decoded whole, and a malformed escape leaves it unchanged. When a relative path
    // exists, the name comes from it, with backslashes splitting too, so Sky.mov wins over
    // Other.mov. A trailing slash is dropped before taking the name, and an empty URL counts as
    // none.
    const Case cases[] = {
        {"file URL with an escaped blank", url("file:///Users/a/Media/My%20Song.mp4"),
         QStringLiteral("/Users/a/Media/My Song.mp4"), QStringLiteral("My Song.mp4")},
        {"other text decoded whole", url("C:%5CMedia%5Cx.jpg"), QStringLiteral("C:\\Media\\x.jpg"),
         QStringLiteral("x.jpg")},
        {"malformed escape kept", url("Media/%zz.mov"), QStringLiteral("Media/%zz.mov"), QStringLiteral("%zz.mov")},
        {"file URL with a host kept", url("file://server/share/a.jpg"), QStringLiteral("file://server/share/a.jpg"),
         QStringLiteral("a.jpg")},
        {"file URL with a query kept", url("file:///a.jpg?x=1"), QStringLiteral("file:///a.jpg?x=1"),
         QStringLiteral("a.jpg?x=1")},
        {"file URL with a fragment kept", url("file:///a.jpg#top"), QStringLiteral("file:///a.jpg#top"),
         QStringLiteral("a.jpg#top")},
        {"UTF-8 escapes", url("file:///M/Caf%C3%A9.png"), QStringLiteral("/M/Café.png"), QStringLiteral("Café.png")},
        {"relative path wins for the name",
         PpMediaRef{
             QStringLiteral("file:///elsewhere/Other.mov"), 10, QStringLiteral("Media\\Backgrounds\\Sky.mov"), {}},
         QStringLiteral("/elsewhere/Other.mov"), QStringLiteral("Sky.mov")},
        {"trailing slash ignored", PpMediaRef{{}, {}, QStringLiteral("Media/Folder/"), {}}, std::nullopt,
         QStringLiteral("Folder")},
        {"nothing at all", PpMediaRef{}, std::nullopt, QString()},
        {"empty URL is none", url(""), std::nullopt, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ref.absolutePath(), c.absolutePath);
        EXPECT_EQ(c.ref.basename(), c.basename);
    }
}

TEST(PpModel, TextForms)
{
    // A text form is the type name, a dot, then the enumerator; an exception's is its class name,
    // a colon and the message.
    EXPECT_EQ(toText(PpKind::song), QStringLiteral("PpKind.song"));
    EXPECT_EQ(toText(PpWarningKind::notDownloaded), QStringLiteral("PpWarningKind.notDownloaded"));
    EXPECT_EQ(toText(PpWarningKind::copyFailed), QStringLiteral("PpWarningKind.copyFailed"));
    EXPECT_EQ(toText(PpShapeKind::ellipse), QStringLiteral("PpShapeKind.ellipse"));
    EXPECT_EQ(PpFormatException(QStringLiteral("Empty file")).toString(),
              QStringLiteral("PpFormatException: Empty file"));
}

TEST(PpModel, TrimKnowsTheFormatsWhiteSpace)
{
    // Byte-order mark, no-break space, ideographic space and paragraph separator are all trimmed
    // from both ends.
    EXPECT_EQ(ppTrim(QString::fromUtf16(u"\uFEFF\u00A0 Verse\u3000\u2029")), QStringLiteral("Verse"));
    EXPECT_TRUE(ppIsBlank(QString::fromUtf16(u" \u200A\t")));
    EXPECT_FALSE(ppIsBlank(QStringLiteral(" a ")));
}
