// The element JSON as it is written, to the byte: elements built in code
// (defaults, every field changed, extreme values) and read from unusual or
// broken input are written out and compared with element_json_expected.json,
// which holds the compact text each case wrote when it was captured (or the
// error it raised). The file is regenerated on purpose with
// TAVIX_UPDATE_GOLDEN=1 and reviewed, never hand-edited.
//
// Beside it: equality must agree with the written form, property by property.
#include "slides/slide_element.h"
#include "slides/slide_format_error.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace tavix::slides;

namespace {

// The captured form, read for comparison and written only in update mode.
const QString kExpectedPath = QStringLiteral(TAVIX_TEST_DATA_DIR "/element_json_expected.json");

// Returns a default OJson when the file cannot be opened; the comparison test then fails its
// object check, and a short case list fails the count check.
OJson readJsonFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return OJson();
    // Reads all bytes and parses them as one JSON document.
    return OJson::parse(f.readAll().toStdString());
}

// What a case writes: the compact JSON, or the error it raised.
std::string writtenForm(const std::function<SlideElementPtr()> &make)
{
    // Building or reading runs inside the try, so a format error at either step becomes the
    // captured text instead of failing the test.
    try {
        return make()->toJson().dump();
    } catch (const SlideFormatError &e) {
        // Only SlideFormatError is captured; any other exception escapes and fails the test.
        return std::string("error: ") + e.what();
    }
}

template <class T> std::function<SlideElementPtr()> built(T element)
{
    // The element is copied into the closure, so each call builds a fresh element from the same
    // value.
    return [element] { return makeElement(element); };
}

std::function<SlideElementPtr()> read(const OJson &input)
{
    // Copies the input, so the case can be run again later.
    return [input] { return SlideElement::fromJson(input); };
}

// NaN and infinity, to capture how not-finite numbers are written.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Takes and returns the element by value, so it can wrap a temporary default and still be chained
// into copyWith.
template <class T> T withId(T element, const char *id)
{
    element.id = QString::fromUtf8(id);
    return element;
}

using Cases = std::vector<std::pair<std::string, std::function<SlideElementPtr()>>>;

// Read from JSON: the lenient and defaulting rules as they show in what is
// written back, and the first error a broken element raises.
Cases readCases()
{
    Cases list;
    // Each key of the inputs file names a case, and its value is the element JSON to read.
    const OJson inputs = readJsonFile(QStringLiteral(TAVIX_TEST_DATA_DIR "/element_json_inputs.json"));
    for (auto it = inputs.begin(); it != inputs.end(); ++it)
        list.emplace_back("read " + it.key(), read(it.value()));
    return list;
}

// All named cases, in the order they are stored.
Cases cases()
{
    Cases list;
    auto add = [&](std::string name, std::function<SlideElementPtr()> make) {
        list.emplace_back(std::move(name), std::move(make));
    };

    // Built in code: defaults, then every field through copyWith.
    add("text defaults", built(withId(TextSlideElement(), "text_1")));
    // The every-field case uses awkward values to pin down how each is written. These include
    // non-ASCII and control characters, an empty font family, int and int64 limits, negative zero,
    // tiny and huge doubles, and 0.1 + 0.2, which is not exactly 0.3.
    add("text every field", built(withId(TextSlideElement(), "text_2")
                                      .copyWith({.id = QStringLiteral("t\u00e9xt \u2603"),
                                                 .rect = SlideRect{-1.0, 2.5, 0.0, 5.0},
                                                 .rotation = -3.141592653589793,
                                                 .visible = false,
                                                 .locked = true,
                                                 .lockRatio = true,
                                                 .text = QStringLiteral("line\n\ttab \u0001 \U0001F600 </script>"),
                                                 .fontFamily = QString(),
                                                 .fontSize = 1e-300,
                                                 .fontWeightValue = std::numeric_limits<int>::min(),
                                                 .colorValue = std::numeric_limits<std::int64_t>::max(),
                                                 .textAlign = SlideTextAlign::justify,
                                                 .lineHeight = 3.0,
                                                 .letterSpacing = -0.0,
                                                 .backgroundColorValue = -1,
                                                 .backgroundPadding = 1e300,
                                                 .backgroundMediaPath = QStringLiteral("/m/\u00fcber \"q\".png"),
                                                 .blurSigma = 0.1 + 0.2,
                                                 .shadowColorValue = std::numeric_limits<std::int64_t>::min(),
                                                 .shadowOffsetX = 1e21,
                                                 .shadowOffsetY = -7.25,
                                                 .italic = true,
                                                 .underline = true,
                                                 .autoFit = false,
                                                 .templateBoxId = QString()})));
    // All six alignments share one id, so their written forms differ only in the alignment.
    const std::pair<const char *, SlideTextAlign> alignments[] = {
        {"left", SlideTextAlign::left},       {"right", SlideTextAlign::right}, {"center", SlideTextAlign::center},
        {"justify", SlideTextAlign::justify}, {"start", SlideTextAlign::start}, {"end", SlideTextAlign::end}};
    for (const auto &[name, align] : alignments) {
        TextSlideElement t = withId(TextSlideElement(), "text_align");
        t.textAlign = align;
        add(std::string("text align ") + name, built(t));
    }
    {
        TextSlideElement t = withId(TextSlideElement(), "text_odd");
        // Puts NaN and both infinities into three number fields to capture what each writes, or
        // the error raised.
        t.opacity = kNaN;
        t.rotation = kInf;
        t.fontSize = -kInf;
        add("text not-finite numbers", built(t));
    }

    add("image defaults", built(withId(ImageSlideElement(), "image_1")));
    add("image every field", built(withId(ImageSlideElement(), "image_2")
                                       .copyWith({.id = QStringLiteral("image_changed"),
                                                  .rect = SlideRect{0.5, 0.5, 0.5, 0.5},
                                                  .rotation = 0.25,
                                                  .opacity = 0.0,
                                                  .visible = false,
                                                  .locked = true,
                                                  .lockRatio = true,
                                                  .filePath = QStringLiteral("C:\\pics\\a b.jpg"),
                                                  .fit = SlideBoxFit::fitHeight,
                                                  .cornerRadius = -4.0,
                                                  .crop = SlideCrop{0.95, 0.0, 0.5, 0.125}})));
    // One case per box fit, each named through slideBoxFitName.
    for (auto fit : {SlideBoxFit::fill, SlideBoxFit::contain, SlideBoxFit::cover, SlideBoxFit::fitWidth,
                     SlideBoxFit::fitHeight, SlideBoxFit::none, SlideBoxFit::scaleDown}) {
        ImageSlideElement i = withId(ImageSlideElement(), "image_fit");
        i.fit = fit;
        add("image fit " + slideBoxFitName(fit).toStdString(), built(i));
    }

    add("video defaults", built(withId(VideoSlideElement(), "video_1")));
    add("video every field", built(withId(VideoSlideElement(), "video_2")
                                       .copyWith({.id = QStringLiteral("video_changed"),
                                                  .rect = SlideRect{0.0, 0.0, 1.0, 1.0},
                                                  .rotation = 1.0,
                                                  .opacity = 0.5,
                                                  .visible = false,
                                                  .locked = true,
                                                  .lockRatio = true,
                                                  .filePath = QStringLiteral("/v/clip.mov"),
                                                  .autoplay = false,
                                                  .loop = true,
                                                  .volume = 7.0,
                                                  .fit = SlideBoxFit::none})));
    add("video volume below zero", built(withId(VideoSlideElement(), "video_3").copyWith({.volume = -0.5})));
    {
        VideoSlideElement v = withId(VideoSlideElement(), "video_4");
        // An empty thumbnail path, to capture how that is written.
        v.thumbnailPath = QString();
        add("video empty thumbnail", built(v));
    }

    add("shape defaults", built(withId(ShapeSlideElement(), "shape_1")));
    // The stroke colour 4294967296 is 2^32, one past the largest 32-bit value, and the fill colour
    // 0 is the lowest.
    add("shape every field", built(withId(ShapeSlideElement(), "shape_2")
                                       .copyWith({.id = QStringLiteral("shape_changed"),
                                                  .rect = SlideRect{0.1, 0.2, 0.3, 0.4},
                                                  .rotation = -0.5,
                                                  .visible = false,
                                                  .locked = true,
                                                  .lockRatio = true,
                                                  .kind = SlideShapeKind::ellipse,
                                                  .fillColorValue = 0,
                                                  .strokeColorValue = 4294967296LL,
                                                  .strokeWidth = 0.5,
                                                  .cornerRadius = 16.0})));

    // Read cases come after all built ones.
    for (auto &c : readCases())
        list.push_back(std::move(c));
    return list;
}

} // namespace

TEST(SlideElementJsonForm, WrittenTextMatchesTheCapturedForm)
{
    const auto all = cases();
    // The built cases number 24 (9 text, 9 image, 4 video, 2 shape), so more than 30 needs at
    // least seven read cases from the inputs file.
    ASSERT_GT(all.size(), 30u) << "the input file was not read";
    // In update mode the test rewrites the captured file from the current output and returns
    // without comparing.
    if (qEnvironmentVariableIntValue("TAVIX_UPDATE_GOLDEN") == 1) {
        OJson out = OJson::object();
        for (const auto &[name, make] : all)
            out[name] = writtenForm(make);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // run leaves the old file in place.
        QSaveFile f(kExpectedPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // dump(1) indents one space per level, and a final newline ends the file.
        f.write(QByteArray::fromStdString(out.dump(1) + "\n"));
        ASSERT_TRUE(f.commit());
        return;
    }
    const OJson expected = readJsonFile(kExpectedPath);
    ASSERT_TRUE(expected.is_object()) << "no " << kExpectedPath.toStdString() << " (run with TAVIX_UPDATE_GOLDEN=1)";
    // A size mismatch flags cases added or removed in code without regenerating the file.
    EXPECT_EQ(expected.size(), all.size());
    for (const auto &[name, make] : all) {
        SCOPED_TRACE(name);
        // ASSERT stops at the first case missing from the file, since there is nothing to compare
        // it with.
        ASSERT_TRUE(expected.contains(name));
        EXPECT_EQ(writtenForm(make), expected[name].get<std::string>());
    }
}

// What was read and written reads back to an equal element that writes the
// same text. (Elements built in code need not: reading applies the stored-size
// rule, and start and end alignments are written as left and right.)
TEST(SlideElementJsonForm, WhatWasReadReadsBackTheSame)
{
    for (const auto &[name, make] : readCases()) {
        SCOPED_TRACE(name);
        SlideElementPtr element;
        try {
            // Inputs that raise a format error have their error captured by the first test and are
            // skipped here.
            element = make();
        } catch (const SlideFormatError &) {
            continue;
        }
        const OJson written = element->toJson();
        const auto again = SlideElement::fromJson(written);
        // Writing, reading and writing again must give identical text.
        EXPECT_EQ(again->toJson().dump(), written.dump());
        // The re-read element must also compare equal to the one first read.
        EXPECT_TRUE(again->equals(*element));
    }
}

// Two elements are equal exactly when they write the same JSON: a property
// left out of equality, or compared but not written, breaks this.
TEST(SlideElementJsonForm, EqualityAgreesWithTheWrittenFormForEveryProperty)
{
    const OJson other = OJson::parse(R"({
        "id": "other", "rect": {"x": 0.5, "y": 0.5, "w": 0.5, "h": 0.5}, "rotation": 1.0, "opacity": 0.5,
        "visible": false, "locked": true, "lockRatio": true,
        "text": "x", "fontFamily": "Other", "fontSize": 10.0, "fontWeight": 400, "color": 1, "align": "left",
        "lineHeight": 2.0, "letterSpacing": 1.0, "backgroundColor": 1, "backgroundPadding": 1.0,
        "backgroundMedia": "/b.png", "blurSigma": 1.0, "shadowColor": 1, "shadowOffsetX": 1.0,
        "shadowOffsetY": 1.0, "italic": true, "underline": true, "autoFit": false, "templateBoxId": "box",
        "filePath": "/f", "fit": "cover", "cornerRadius": 3.0, "crop": {"left": 0.1},
        "autoplay": false, "loop": true, "volume": 0.5, "thumbnailPath": "/t.jpg",
        "shape": "ellipse", "fillColor": 1, "strokeColor": 1, "strokeWidth": 2.0})");
    for (const char *type : {"text", "image", "video", "shape"}) {
        // Each kind starts from only an id and a type, so every other field comes from reading's
        // defaults.
        const OJson base = {{"id", "base"}, {"type", type}};
        const auto original = SlideElement::fromJson(base);
        int properties = 0;
        for (auto it = other.begin(); it != other.end(); ++it) {
            SCOPED_TRACE(std::string(type) + " " + it.key());
            OJson changedJson = base;
            // Sets one property of other on top of the base. For a property the kind does not
            // have, the written text stays the same, so sameText is true and the elements must
            // compare equal.
            changedJson[it.key()] = it.value();
            const auto changed = SlideElement::fromJson(changedJson);
            const bool sameText = changed->toJson().dump() == original->toJson().dump();
            // Equality is checked both ways, so a one-sided comparison also fails.
            EXPECT_EQ(changed->equals(*original), sameText);
            EXPECT_EQ(original->equals(*changed), sameText);
            // Two reads of the same JSON must compare equal, which catches a property whose
            // comparison fails even for identical input.
            EXPECT_TRUE(changed->equals(*SlideElement::fromJson(changedJson)));
            // Counts the properties that change this kind's written text.
            properties += sameText ? 0 : 1;
        }
        // Each kind has properties of its own beyond the shared ones.
        EXPECT_GT(properties, 7) << type;
    }
}
