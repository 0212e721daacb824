// Which picture stands for a slide, and the editor session value types.
#include "slides/slide_editor_session_controller.h"
#include "slides/slide_thumbnail_preview.h"

#include <gtest/gtest.h>

using namespace tavix::slides;
using tavix::core::MediaItemRecord;
using tavix::core::MediaItemType;

namespace {

// Checks which picture stands for a slide in thumbnails, and the editor session value types.
// resolveSlideThumbnailPreview gets a slide, the media records by key and the media list. Its
// cases trace the order it follows: background image path, background image key, background video
// key or path, then visible image and video elements. The result carries an image path, or a video
// path when only a video without a thumbnail is found. The session test covers validity, the JSON
// window arguments and the controller's changed signal. item, image and video build the records
// and elements used.
MediaItemRecord item(const QString &key, MediaItemType type, const QString &path,
                     std::optional<QString> thumb = std::nullopt)
{
    MediaItemRecord r;
    r.mediaKey = key;
    r.type = type;
    r.filePath = path;
    r.thumbnailPath = thumb;
    return r;
}

SlideElementPtr image(const QString &path, bool visible = true)
{
    ImageSlideElement e;
    e.filePath = path;
    e.visible = visible;
    return makeElement(e);
}

SlideElementPtr video(const QString &path, std::optional<QString> thumb = std::nullopt)
{
    VideoSlideElement e;
    e.filePath = path;
    e.thumbnailPath = thumb;
    return makeElement(e);
}

} // namespace

TEST(SlideThumbnailPreview, Rules)
{
    // The padded path shows that media paths are trimmed, and image_empty holds a blank path.
    const QList<MediaItemRecord> items{
        item("image_1", MediaItemType::Image, " /m/pic.png "),
        item("video_1", MediaItemType::Video, "/m/clip.mp4", QStringLiteral("/m/clip.jpg")),
        item("video_2", MediaItemType::Video, "/m/raw.mp4"),
        item("image_empty", MediaItemType::Image, "  "),
    };
    QHash<QString, MediaItemRecord> byKey;
    for (const auto &i : items)
        byKey.insert(i.mediaKey, i);

    struct Case {
        const char *name;
        std::function<void(Slide &)> setup;
        SlideThumbnailPreview expected;
    };
    // An image key that names a video item is passed over, but an image item with a blank path
    // ends the search empty even though an element image exists. An unknown video key falls back
    // to videoPath, which is matched to a record by path to find its thumbnail.
    const Case cases[] = {
        {"background path beats elements",
         [](Slide &s) {
             s.background.imagePath = " /bg.png ";
             s.elements = {image("/el.png")};
         },
         {QStringLiteral("/bg.png"), std::nullopt}},
        {"image key of an image item",
         [](Slide &s) { s.background.imageMediaKey = "image_1"; },
         {QStringLiteral("/m/pic.png"), std::nullopt}},
        {"image key of a video item goes on",
         [](Slide &s) {
             s.background.imageMediaKey = "video_1";
             s.elements = {image("/el.png")};
         },
         {QStringLiteral("/el.png"), std::nullopt}},
        {"image item without a path ends the search",
         [](Slide &s) {
             s.background.imageMediaKey = "image_empty";
             s.elements = {image("/el.png")};
         },
         {}},
        {"video key with thumbnail",
         [](Slide &s) { s.background.videoMediaKey = "video_1"; },
         {QStringLiteral("/m/clip.jpg"), std::nullopt}},
        {"video key without thumbnail",
         [](Slide &s) { s.background.videoMediaKey = "video_2"; },
         {std::nullopt, QStringLiteral("/m/raw.mp4")}},
        {"unknown video key falls to its path",
         [](Slide &s) {
             s.background.videoMediaKey = "video_gone";
             s.background.videoPath = "/m/clip.mp4";
         },
         {QStringLiteral("/m/clip.jpg"), std::nullopt}},
        {"invisible image skipped, video thumbnail used",
         [](Slide &s) {
             s.elements = {image("/hidden.png", false), video("/v.mp4", QStringLiteral("/v.jpg"))};
         },
         {QStringLiteral("/v.jpg"), std::nullopt}},
        {"video element found by path",
         [](Slide &s) { s.elements = {video("/m/clip.mp4")}; },
         {QStringLiteral("/m/clip.jpg"), std::nullopt}},
        {"bare video element",
         [](Slide &s) { s.elements = {video(" /other.mp4 ")}; },
         {std::nullopt, QStringLiteral("/other.mp4")}},
        {"text and shapes only", [](Slide &s) { s.elements.append(makeElement(ShapeSlideElement())); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // create(0) adds a text element, which is never picked, so the last case resolves to
        // nothing.
        Slide s = Slide::create(0);
        c.setup(s);
        EXPECT_EQ(resolveSlideThumbnailPreview(s, byKey, items), c.expected);
    }
}

TEST(SlideEditorSession, ValidityArgsAndController)
{
    // A blank slide id makes the session invalid.
    EXPECT_FALSE((SlideEditorSession{"deck", "  "}).isValid());
    EXPECT_TRUE((SlideEditorSession{"deck", "s"}).isValid());
    EXPECT_EQ((SlideEditorWindowArgs{"shell", "d", "s"}).toJson().dump(),
              R"({"type":"slide-editor","mainWindowId":"shell","deckId":"d","slideId":"s"})");

    SlideEditorSessionController c;
    int changes = 0;
    QObject::connect(&c, &SlideEditorSessionController::changed, [&] { ++changes; });
    // A blank deck id is rejected without opening and without emitting changed, so changes ends at
    // 2: the valid open and the close.
    c.open(" ", "s");
    EXPECT_FALSE(c.state());
    c.open("d", "s");
    ASSERT_TRUE(c.state());
    EXPECT_EQ(c.state()->slideId, "s");
    // A change of the library session key closes any open session.
    c.onLibrarySessionKeyChanged();
    EXPECT_FALSE(c.state());
    EXPECT_EQ(changes, 2);
    // A seeded deck takes the given id and name and starts with no slides.
    const SlideDeck seed = seedDeckFromWorkbenchSelection("d9", "Sermon");
    EXPECT_EQ(seed.id, "d9");
    EXPECT_EQ(seed.name, "Sermon");
    EXPECT_TRUE(seed.slides.isEmpty());
}
