// readPptx over hand-made decks: slide list, inheritance, shape tree, text
// bodies, fills, pictures, drawings with line ends, backgrounds.
#include "pptx/internal/slide_reader.h"
#include "pptx/pptx_reader.h"
#include "pptx_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavix::pptx;
using test::DeckBuilder;
using test::SlideSpec;

namespace {

// Drives readPptx through decks written by DeckBuilder and checks the PptxDeck that comes back. It
// covers which slides appear and with what numbers, how placeholders inherit frames and text
// styles from the layout and master, and how shape trees, groups and alternate content are walked.
// It also checks text, fills, outlines, pictures, drawn shapes with line ends and backgrounds, and
// which warnings are raised. The string helpers compose DrawingML fragments so that each test
// writes only the XML it is about. Positions are compared as fractions of the default slide size
// kW × kH in EMU, so an offset of 1,219,200 reads as 0.1 of the width.
constexpr double kW = 12192000, kH = 6858000;

// Coordinates are formatted with no decimals, as EMU values are integers. attrs fills %5 inside
// the opening tag, so an empty attrs leaves "<a:xfrm >" with a trailing blank, which one test
// relies on to insert flipH.
QString xfrm(double x, double y, double cx, double cy, const QString &attrs = {})
{
    return QStringLiteral("<a:xfrm %5><a:off x=\"%1\" y=\"%2\"/><a:ext cx=\"%3\" cy=\"%4\"/></a:xfrm>")
        .arg(x, 0, 'f', 0)
        .arg(y, 0, 'f', 0)
        .arg(cx, 0, 'f', 0)
        .arg(cy, 0, 'f', 0)
        .arg(attrs);
}

// Puts spPr in %1, the text body in %2, nvPr content in %3 and extra cNvPr attributes in %5; the
// style (%4) sits between spPr and the text body.
QString sp(const QString &spPr, const QString &txBody = {}, const QString &nvPr = {}, const QString &style = {},
           const QString &cNvPrAttrs = {})
{
    return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"s\" %5/><p:cNvSpPr/><p:nvPr>%3</p:nvPr></p:nvSpPr>"
                          "<p:spPr>%1</p:spPr>%4%2</p:sp>")
        .arg(spPr, txBody, nvPr, style, cNvPrAttrs);
}

QString run(const QString &text, const QString &rPr = {})
{
    // rPr is spliced inside the run's rPr tag before its closing />, so it normally holds
    // attributes.
    return QStringLiteral("<a:r><a:rPr lang=\"en-US\" %2/><a:t>%1</a:t></a:r>").arg(text, rPr);
}

QString para(const QString &runs, const QString &pPr = {})
{
    return QStringLiteral("<a:p>%2%1</a:p>").arg(runs, pPr);
}

QString body(const QString &paragraphs, const QString &bodyPr = {}, const QString &lstStyle = {})
{
    return QStringLiteral("<p:txBody><a:bodyPr>%2</a:bodyPr><a:lstStyle>%3</a:lstStyle>%1</p:txBody>")
        .arg(paragraphs, bodyPr, lstStyle);
}

QString solid(const QString &rgb)
{
    return QStringLiteral("<a:solidFill><a:srgbClr val=\"%1\"/></a:solidFill>").arg(rgb);
}

QString box(const QString &geometry = QStringLiteral("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"),
            const QString &rest = solid("FF0000"))
{
    // The default frame sits at one tenth of the slide width and height (1,219,200 and 685,800
    // EMU) and spans two tenths of each, filled red with a rectangle unless told otherwise.
    return xfrm(1219200, 685800, 2438400, 1371600) + geometry + rest;
}

PptxDeck readSlides(DeckBuilder &b, const QStringList &spTrees)
{
    // Each tree becomes one slide, in the given order, with only its spTree set.
    for (const QString &t : spTrees)
        b.slides.append(SlideSpec{t});
    return readPptx(b.write());
}

PptxDeck readOne(const QString &spTree)
{
    DeckBuilder b;
    return readSlides(b, {spTree});
}

template <class T> QList<const T *> all(const PptxSlide &s)
{
    QList<const T *> out;
    // Keeps the elements whose as<T>() succeeds, in slide order.
    for (const PptxElementPtr &e : s.elements)
        if (const T *t = e->as<T>())
            out.append(t);
    return out;
}

// The first element of that kind on the first slide; it shares ownership of
// the element, so it outlives a deck read in the same expression.
template <class T> std::shared_ptr<const T> first(const PptxDeck &d)
{
    if (d.slides.isEmpty())
        return nullptr;
    for (const PptxElementPtr &e : d.slides[0].elements)
        if (const T *t = e->as<T>())
            return std::shared_ptr<const T>(e, t);
    return nullptr;
}

PptxWarning w(PptxWarningKind k, const QString &detail)
{
    return {k, detail};
}

} // namespace

TEST(PptxReader, SlideListSizeAndHiddenSlides)
{
    DeckBuilder b;
    // A zero width makes the reader fall back to the default 12,192,000 × 6,858,000, and the given
    // height of 100 is dropped too.
    b.sldSz = "<p:sldSz cx=\"0\" cy=\"100\"/>";
    // The third slide carries show="0".
    b.slides = {SlideSpec{}, SlideSpec{}, SlideSpec{{}, "show=\"0\""}, SlideSpec{}};
    const PptxDeck deck = readPptx(b.write());
    EXPECT_EQ(deck.widthEmu, 12192000);
    EXPECT_EQ(deck.heightEmu, 6858000);
    QList<int> numbers;
    for (const PptxSlide &s : deck.slides)
        numbers.append(s.number);
    // Hidden slide 3 is left out, but the others keep their position in the deck as their number,
    // so the list is 1, 2, 4.
    EXPECT_EQ(numbers, (QList<int>{1, 2, 4}));
    EXPECT_EQ(deck.warnings, (QList<PptxWarning>{w(PptxWarningKind::hiddenSlide, "Slide 3")}));
}

TEST(PptxReader, SlideCountLimitAndForeignReferences)
{
    // References without a matching relationship are skipped silently, so a
    // thousand of them are cheap to read.
    for (int count : {1000, 1001}) {
        SCOPED_TRACE(count);
        QString ids;
        for (int i = 0; i < count; ++i)
            ids += QStringLiteral("<p:sldId id=\"%1\" r:id=\"rX%1\"/>").arg(256 + i);
        QTemporaryDir dir;
        const QString path = dir.filePath("many.pptx");
        test::zipParts(path, {{"ppt/presentation.xml",
                               QStringLiteral("<p:presentation %1><p:sldIdLst>%2</p:sldIdLst></p:presentation>")
                                   .arg(test::kNs, ids)
                                   .toUtf8()}});
        // 1,000 references read as an empty deck, and one more makes readPptx throw, so each
        // branch checks which count reached it.
        try {
            EXPECT_TRUE(readPptx(path).slides.isEmpty());
            EXPECT_EQ(count, 1000);
        } catch (const PptxFormatException &e) {
            EXPECT_EQ(count, 1001);
            EXPECT_EQ(e.sentence(), "This PowerPoint has more than 1000 slides, which is too many to import. Split it "
                                    "up or export a PDF.");
        }
    }
    DeckBuilder b;
    b.slides = {SlideSpec{}};
    // An unreferenced part in the archive does not add a slide.
    b.extraParts.append(test::ZipPart{"ppt/x.xml", "<x/>"});
    const QString path = b.write();
    EXPECT_EQ(readPptx(path).slides.size(), 1);
}

TEST(PptxReader, TitlesAndNotes)
{
    DeckBuilder b;
    // The title placeholder holds two paragraphs, the second starting with blanks.
    const QString title = sp({}, body(para(run("Amazing")) + para(run("  grace"))), "<p:ph type=\"ctrTitle\"/>");
    SlideSpec s{title};
    s.extraRels =
        R"(<Relationship Id="rN" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide" Target="../notesSlides/notesSlide1.xml"/>)";
    b.slides = {s};
    b.extraParts.append(
        test::ZipPart{"ppt/notesSlides/notesSlide1.xml",
                      QStringLiteral("<p:notes %1><p:cSld><p:spTree>%2%3</p:spTree></p:cSld></p:notes>")
                          .arg(test::kNs, sp({}, body(para(run("image"))), "<p:ph type=\"sldImg\"/>"),
                               sp({}, body(para(run("Sing slowly")) + para({}) + para(run("then stop"))),
                                  "<p:ph type=\"body\" idx=\"1\"/>"))
                          .toUtf8()});
    const PptxDeck deck = readPptx(b.write());
    ASSERT_EQ(deck.slides.size(), 1);
    // The title's paragraphs join into one line with a single space between them.
    EXPECT_EQ(deck.slides[0].title, "Amazing grace");
    // The slide-image placeholder in the notes is skipped, and the empty body paragraph stays as a
    // blank line.
    EXPECT_EQ(deck.slides[0].notes, "Sing slowly\n\nthen stop");
}

TEST(PptxReader, MasterAndLayoutShapesAndShowMasterSp)
{
    const QString masterShape = sp(box());
    // box({}, …) passes no geometry, so the ellipse preset that follows the green fill is the
    // shape's geometry.
    const QString layoutShape = sp(box({}, solid("00FF00")) + "<a:prstGeom prst=\"ellipse\"/>");
    const QString layoutTitle = sp(box(), {}, "<p:ph type=\"title\"/>");
    struct Case {
        const char *name;
        QString slideAttrs, layoutAttrs;
        int expected;
    } cases[] = {
        {"both", {}, {}, 2},
        {"slide hides both", "showMasterSp=\"0\"", {}, 0},
        {"layout hides the master", {}, "showMasterSp=\"false\"", 1},
    };
    // Each case counts the master shape and the layout ellipse: both when nothing is hidden, none
    // when the slide turns showMasterSp off, and only the layout's own shape when the layout turns
    // the master off with "false".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeckBuilder b;
        b.masterSpTree = masterShape;
        b.layoutSpTree = layoutShape + layoutTitle;
        b.layoutRootAttrs = c.layoutAttrs;
        b.slides = {SlideSpec{{}, c.slideAttrs}};
        const PptxDeck deck = readPptx(b.write());
        EXPECT_EQ(deck.slides.at(0).elements.size(), c.expected) << "layout placeholders never show as shapes";
    }
}

TEST(PptxReader, LayoutShapesAreSharedAndWarnOnce)
{
    DeckBuilder b;
    b.layoutSpTree =
        sp(box("<a:prstGeom prst=\"rect\"/>", "<a:gradFill><a:gsLst><a:gs pos=\"0\">"
                                              "<a:srgbClr val=\"111111\"/></a:gs></a:gsLst></a:gradFill>"));
    // Both slides use the one layout. They must hold the very same element object, and the layout
    // shape's gradient warning appears once for the deck.
    const PptxDeck deck = readSlides(b, {{}, {}});
    ASSERT_EQ(deck.slides.size(), 2);
    EXPECT_EQ(deck.slides[0].elements.at(0).get(), deck.slides[1].elements.at(0).get());
    EXPECT_EQ(deck.warnings, (QList<PptxWarning>{w(PptxWarningKind::simplified, "Slide layout shape gradient")}));
}

TEST(PptxReader, PlaceholderFramesComeFromLayoutThenMaster)
{
    DeckBuilder b;
    // The master has a body frame at x 100; the layout has a body at x 1,000 with idx 1 and a
    // frameless picture placeholder with idx 7.
    b.masterSpTree = sp(xfrm(100, 200, 300, 400), {}, "<p:ph type=\"body\" idx=\"1\"/>");
    b.layoutSpTree = sp(xfrm(1000, 2000, 3000, 4000), {}, "<p:ph type=\"body\" idx=\"1\"/>") +
                     sp({}, {}, "<p:ph type=\"pic\" idx=\"7\"/>");
    const QString text = body(para(run("Hi")));
    const PptxDeck deck = readSlides(
        b, {sp({}, text, "<p:ph idx=\"1\"/>") + sp({}, text, "<p:ph type=\"pic\" idx=\"7\"/>") +
            sp({}, text, "<p:ph type=\"body\" idx=\"3\"/>") + sp({}, text, "<p:ph type=\"dt\" idx=\"4\"/>")});
    // The dt placeholder yields nothing, so three texts remain, in slide order.
    const auto texts = all<PptxText>(deck.slides.at(0));
    ASSERT_EQ(texts.size(), 3) << "the date placeholder is left out";
    EXPECT_DOUBLE_EQ(texts[0]->box.left, 1000 / kW) << "idx matches the layout's typed body";
    EXPECT_DOUBLE_EQ(texts[1]->box.left, 100 / kW) << "layout has no frame: the master's body";
    EXPECT_DOUBLE_EQ(texts[2]->box.left, 1000 / kW) << "no idx match: the first layout body by type";
    const auto shapes = all<PptxShape>(deck.slides.at(0));
    EXPECT_TRUE(shapes.isEmpty()) << "placeholders without fill paint nothing";

    DeckBuilder filled;
    filled.layoutSpTree = b.layoutSpTree;
    // The filled placeholder has no frame of its own and takes the layout's idx 1 body frame; the
    // second shape has a frame and text but no geometry or fill.
    const PptxDeck f =
        readSlides(filled, {sp(solid("123456"), {}, "<p:ph idx=\"1\"/>") + sp(xfrm(0, 0, 10, 10), text)});
    ASSERT_EQ(all<PptxShape>(f.slides.at(0)).size(), 1) << "a placeholder without geometry is a rectangle";
    // Colours come out as ARGB with full alpha: srgbClr 123456 becomes 0xFF123456.
    EXPECT_EQ(all<PptxShape>(f.slides.at(0))[0]->fill, 0xFF123456u);
    EXPECT_EQ(all<PptxText>(f.slides.at(0)).size(), 1) << "a text box without geometry still has text";
}

TEST(PptxReader, GroupsTransformChildren)
{
    const QString child = sp(xfrm(100, 100, 100, 100) + "<a:prstGeom prst=\"rect\"/>" + solid("FF0000"));
    // The outer group maps a 1,000 × 1,000 child space onto 2,000 × 2,000 at (1000, 2000) and is
    // rotated by 5,400,000, which is 90° in 60,000ths of a degree. The inner group has no
    // transform, and the second top-level group is hidden.
    const PptxDeck deck =
        readOne(QStringLiteral(R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="2" name="g"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>
        <p:grpSpPr><a:xfrm rot="5400000"><a:off x="1000" y="2000"/><a:ext cx="2000" cy="2000"/><a:chOff x="0" y="0"/><a:chExt cx="1000" cy="1000"/></a:xfrm></p:grpSpPr>
        <p:grpSp><p:nvGrpSpPr><p:cNvPr id="3" name="inner"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>%1</p:grpSp>
        </p:grpSp>
        <p:grpSp><p:nvGrpSpPr><p:cNvPr id="4" name="hidden" hidden="1"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>%1</p:grpSp>)")
                    .arg(child));
    const auto shapes = all<PptxShape>(deck.slides.at(0));
    ASSERT_EQ(shapes.size(), 1);
    // The child at (100, 100) sized 100 is scaled by 2 into the outer frame: left 1000 + 100 × 2 =
    // 1200, top 2000 + 200 = 2200, size 200 × 200. The rotation is not applied to the box but
    // raises the rotated-group warning, and the hidden group's copy is dropped.
    EXPECT_DOUBLE_EQ(shapes[0]->box.left, 1200 / kW);
    EXPECT_DOUBLE_EQ(shapes[0]->box.top, 2200 / kH);
    EXPECT_DOUBLE_EQ(shapes[0]->box.width, 200 / kW);
    EXPECT_DOUBLE_EQ(shapes[0]->box.height, 200 / kH);
    EXPECT_EQ(deck.warnings, (QList<PptxWarning>{w(PptxWarningKind::simplified, "Slide 1 rotated group")}));
}

TEST(PptxReader, TreeKindsGraphicFramesAndEffects)
{
    const QString frame =
        R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="5" name="f" %2/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>
        <a:graphic><a:graphicData uri="%1"/></a:graphic></p:graphicFrame>)";
    // Four graphic frames come first: a hidden chart, a diagram, a table and an OLE object. They
    // are followed by alternate content whose Choice holds one blue shape and whose Fallback holds
    // two, then an ellipse rotated by -5,400,000.
    SlideSpec s{QString(frame).arg("http://schemas.openxmlformats.org/drawingml/2006/chart", "hidden=\"true\"") +
                QString(frame).arg("http://schemas.openxmlformats.org/drawingml/2006/diagram", "") +
                QString(frame).arg("http://schemas.openxmlformats.org/drawingml/2006/table", "") +
                QString(frame).arg("http://schemas.openxmlformats.org/presentationml/2006/ole", "") +
                "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                "<mc:Choice Requires=\"p14\">" +
                sp(box({}, solid("0000FF")) + "<a:prstGeom prst=\"rect\"/>") + "</mc:Choice><mc:Fallback>" + sp(box()) +
                sp(box()) + "</mc:Fallback></mc:AlternateContent>" +
                sp(xfrm(0, 0, 10, 10, "rot=\"-5400000\"") + "<a:prstGeom prst=\"ellipse\"/>" + solid("00FF00"))};
    s.afterCSld = "<p:transition><p:fade/></p:transition><p:timing><p:tnLst/></p:timing>";
    DeckBuilder b;
    // The second slide has only empty transition and timing elements.
    b.slides = {s, SlideSpec{{}, {}, {}, "<p:transition/><p:timing/>"}};
    const PptxDeck deck = readPptx(b.write());
    const auto shapes = all<PptxShape>(deck.slides.at(0));
    ASSERT_EQ(shapes.size(), 2) << "only the Choice branch is walked";
    EXPECT_EQ(shapes[0]->fill, 0xFF0000FFu);
    // -90° comes out normalised to 270.
    EXPECT_EQ(shapes[1]->rotation, 270);
    // The hidden chart raises nothing, and each of the other three frames raises its own kind;
    // slide 1's transition and animation warnings follow.
    const QList<PptxWarning> expected = {w(PptxWarningKind::smartArt, "Slide 1"), w(PptxWarningKind::table, "Slide 1"),
                                         w(PptxWarningKind::embeddedObject, "Slide 1"),
                                         w(PptxWarningKind::transition, "Slide 1"),
                                         w(PptxWarningKind::animation, "Slide 1")};
    EXPECT_EQ(deck.warnings, expected) << "empty transition and timing elements say nothing";
}

TEST(PptxReader, TextBodies)
{
    // num is arabic auto-numbering; bul is a dash bullet at level 0, and lvl1 is the same bullet
    // one level deeper.
    const QString num = "<a:pPr><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>";
    const QString bul = "<a:pPr><a:buChar char=\"-\"/></a:pPr>";
    const QString lvl1 = "<a:pPr lvl=\"1\"><a:buChar char=\"-\"/></a:pPr>";
    struct Case {
        const char *name;
        QString paragraphs;
        std::optional<QString> text;
    } cases[] = {
        {"space only", para(run(" ")), std::nullopt},
        {"trailing blanks removed", para(run("A")) + para({}) + para(run(" ")), "A"},
        {"leading blank kept", para({}) + para(run("A")), "\nA"},
        {"line break", para(run("Hel") + "<a:br/>" + run("lo")), "Hel\nlo"},
        {"field text", para("<a:fld id=\"{1}\" type=\"slidenum\"><a:t>7</a:t></a:fld>"), "7"},
        {"numbering restarts after a bullet",
         para(run("a"), num) + para(run("b"), num) + para(run("c"), bul) + para(run("d"), num),
         "1. a\n2. b\n\u2022 c\n1. d"},
        {"deeper levels do not restart", para(run("a"), num) + para(run("x"), lvl1) + para(run("b"), num),
         "1. a\n\u2022 x\n2. b"},
        {"startAt",
         para(run("a"), "<a:pPr><a:buAutoNum type=\"arabicParenR\" startAt=\"5\"/></a:pPr>") +
             para(run("b"), "<a:pPr><a:buAutoNum type=\"arabicParenR\" startAt=\"5\"/></a:pPr>"),
         "5) a\n6) b"},
        {"buNone wins over an inherited bullet", para(run("a"), "<a:pPr><a:buNone/></a:pPr>"), "a"},
    };
    // Numbering counts per level: a bullet at the same level restarts the count at 1, a deeper one
    // does not, and startAt 5 makes the first label "5)". Bullets come out as U+2022 whatever
    // character the XML gives.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PptxDeck deck = readOne(sp(xfrm(0, 0, 100, 100), body(c.paragraphs)));
        const auto t = first<PptxText>(deck);
        ASSERT_EQ(t != nullptr, c.text.has_value());
        if (t) {
            EXPECT_EQ(t->text, *c.text);
        }
    }
    struct Label {
        const char *scheme;
        int number;
        const char *prefix;
    } labels[] = {{"alphaUcParenR", 28, "AB) "},
                  {"romanLcParenBoth", 4, "(iv) "},
                  {"alphaLcPeriod", 703, "aaa. "},
                  {"romanUcPeriod", 4000, "MMMM. "},
                  {"arabicPlain", 3, "3 "},
                  {"circleNumDbPlain", 2, "2 "},
                  {"bogus", 1, "1. "},
                  {"alphaLcPeriod", 0, ". "}};
    // Letters count like this: after 26 single letters come doubled ones, so 28 is AB, and 703 is
    // aaa because 26 + 26² = 702 labels come before it. Roman numerals repeat M past 3,999, so
    // 4000 is MMMM. Plain schemes put only a space after the number, and circleNumDbPlain comes
    // out as digits. An unknown scheme gives "1. ", and number 0 gives an empty label.
    for (const Label &l : labels)
        EXPECT_EQ(numberedPrefix(l.scheme, l.number), l.prefix) << l.scheme << " " << l.number;
}

TEST(PptxReader, DominantStyleAlignmentSpacingAndShrink)
{
    // x10 is ten bold characters, y10 ten plain ones and y9 nine plain ones.
    const QString x10 = run("0123456789", "b=\"1\""), y10 = run("abcdefghij"), y9 = run("abcdefghi");
    struct Case {
        const char *name;
        QString paragraphs;
        bool bold;
        bool mixed;
    } cases[] = {
        {"tie goes to the first", para(x10 + y10), true, true},
        {"more characters win", para(run("012345678", "b=\"1\"") + y10), false, true},
        {"one style", para(y9), false, false},
    };
    // The style with the most characters becomes the box's style, the first one on a tie, and
    // mixing styles adds a mixedStyles warning for the text box.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PptxDeck deck = readOne(sp(xfrm(0, 0, 100, 100), body(c.paragraphs)));
        ASSERT_NE(first<PptxText>(deck), nullptr);
        EXPECT_EQ(first<PptxText>(deck)->style.bold, c.bold);
        EXPECT_EQ(deck.warnings.contains(w(PptxWarningKind::mixedStyles, "Slide 1 text box")), c.mixed);
    }

    DeckBuilder b;
    // spcPct 90000 is 90% line spacing, expected as 0.9. normAutofit on the master body
    // placeholder turns shrink-to-fit on for slides that inherit from it.
    b.masterTxStyles = "<p:bodyStyle><a:lvl1pPr><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc></a:lvl1pPr></p:bodyStyle>";
    b.masterSpTree = sp(xfrm(0, 0, 10, 10), body({}, "<a:normAutofit/>"), "<p:ph type=\"body\"/>");
    // The first slide placeholder starts with an empty paragraph, then a centred one and a
    // right-aligned one; the second sets 2,000 (20 pt) line spacing and noAutofit.
    const PptxDeck deck = readSlides(
        b, {sp({}, body(para({}) + para(run("x"), "<a:pPr algn=\"ctr\"/>") + para(run("y"), "<a:pPr algn=\"r\"/>")),
               "<p:ph type=\"body\"/>") +
            sp({}, body(para(run("z"), "<a:pPr><a:lnSpc><a:spcPts val=\"2000\"/></a:lnSpc></a:pPr>"), "<a:noAutofit/>"),
               "<p:ph type=\"body\"/>")});
    const auto texts = all<PptxText>(deck.slides.at(0));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0]->align, PptxAlign::center) << "the first non-blank paragraph decides";
    EXPECT_EQ(texts[0]->lineSpacing, 0.9);
    EXPECT_TRUE(texts[0]->shrinkToFit) << "inherited from the master placeholder";
    EXPECT_EQ(texts[1]->lineSpacing, std::nullopt) << "points in the paragraph hide the master's percentage";
    EXPECT_FALSE(texts[1]->shrinkToFit);
}

TEST(PptxReader, RunStyleInheritance)
{
    DeckBuilder b;
    // Master title level 1 sets 44 pt, a single underline and the major-font reference; body level
    // 9 sets 11 pt. Sizes are in hundredths of a point.
    b.masterTxStyles = "<p:titleStyle><a:lvl1pPr><a:defRPr sz=\"4400\" u=\"sng\"><a:latin typeface=\"+mj-lt\"/>"
                       "</a:defRPr></a:lvl1pPr></p:titleStyle>"
                       "<p:bodyStyle><a:lvl9pPr><a:defRPr sz=\"1100\"/></a:lvl9pPr></p:bodyStyle>";
    b.masterSpTree =
        sp(xfrm(0, 0, 10, 10), {}, "<p:ph type=\"title\"/>") + sp(xfrm(0, 0, 10, 10), {}, "<p:ph type=\"body\"/>");
    // The layout title overrides only the size, to 40 pt, through its own list style.
    b.layoutSpTree = sp(xfrm(0, 0, 10, 10), body({}, {}, "<a:lvl1pPr><a:defRPr sz=\"4000\"/></a:lvl1pPr>"),
                        "<p:ph type=\"title\"/>");
    // A minor fontRef with a green colour, attached to the last two shapes.
    const QString fontRef = "<p:style><a:fontRef idx=\"minor\"><a:srgbClr val=\"00FF00\"/></a:fontRef></p:style>";
    const PptxDeck deck =
        readSlides(b, {sp({}, body(para(run("a", "sz=\"3200\""))), "<p:ph type=\"ctrTitle\"/>") +
                       sp({}, body(para(run("b", "sz=\"0\" b=\"on\" u=\"none\""))), "<p:ph type=\"title\"/>") +
                       sp({}, body(para(run("c"), "<a:pPr lvl=\"12\"/>")), "<p:ph type=\"body\"/>") +
                       sp(xfrm(0, 0, 1, 1),
                          body(para(run("d")), {},
                               "<a:lvl1pPr><a:defRPr><a:solidFill><a:srgbClr val=\"0000FF\"/>"
                               "</a:solidFill></a:defRPr></a:lvl1pPr>"),
                          {}, fontRef) +
                       sp(xfrm(0, 0, 1, 1), body(para(run("e"))), {}, fontRef)});
    const auto t = all<PptxText>(deck.slides.at(0));
    ASSERT_EQ(t.size(), 5);
    // ctrTitle reads the title styles: the run's own 32 pt wins, +mj-lt resolves to the theme's
    // major font, and the master's underline carries through.
    EXPECT_EQ(t[0]->style.sizePt, 32);
    EXPECT_EQ(t[0]->style.fontFamily, "Major Sans");
    EXPECT_TRUE(t[0]->style.underline);
    EXPECT_EQ(t[1]->style.sizePt, 40) << "sz 0 keeps the layout's size";
    EXPECT_FALSE(t[1]->style.bold) << "\"on\" is no boolean";
    EXPECT_FALSE(t[1]->style.underline) << "none clears the inherited underline";
    EXPECT_EQ(t[2]->style.sizePt, 11) << "level 12 reads lvl9pPr";
    EXPECT_EQ(t[3]->style.color, 0xFF0000FFu) << "the shape's own list style beats the fontRef";
    EXPECT_EQ(t[4]->style.color, 0xFF00FF00u);
    EXPECT_EQ(t[4]->style.fontFamily, std::nullopt) << "a plain text box reads no body style";
}

TEST(PptxReader, FillsOutlinesAndCorners)
{
    const QString rect = "<a:prstGeom prst=\"rect\"/>";
    // Builds a style with the given fillRef and lnRef indices; in these cases idx 0 adds neither
    // fill nor outline.
    const auto style = [](int fillIdx, int lnIdx) {
        return QStringLiteral("<p:style><a:lnRef idx=\"%2\"><a:schemeClr val=\"accent2\"/></a:lnRef><a:fillRef "
                              "idx=\"%1\"><a:schemeClr val=\"accent1\"/></a:fillRef></p:style>")
            .arg(fillIdx)
            .arg(lnIdx);
    };
    struct Case {
        const char *name;
        QString spPr, style;
        std::optional<Argb> fill, stroke;
        double width;
    } cases[] = {
        {"noFill beats fillRef", rect + "<a:noFill/>", style(2, 0), std::nullopt, std::nullopt, 0},
        {"fillRef 1", rect, style(1, 0), 0xFF4F81BDu, std::nullopt, 0},
        {"solid outline in EMU", rect + solid("FFFFFF") + "<a:ln w=\"38100\">" + solid("000000") + "</a:ln>",
         style(0, 0), 0xFFFFFFFFu, 0xFF000000u, 3},
        {"ln noFill beats lnRef", rect + solid("FFFFFF") + "<a:ln><a:noFill/></a:ln>", style(0, 3), 0xFFFFFFFFu,
         std::nullopt, 0},
        {"lnRef 2", rect + solid("FFFFFF"), style(0, 2), 0xFFFFFFFFu, 0xFFED7D31u, 1.5},
        {"lnRef 5", rect + solid("FFFFFF"), style(0, 5), 0xFFFFFFFFu, 0xFFED7D31u, 2.25},
    };
    // 38,100 EMU is 3 pt at 12,700 EMU per point, and fillRef 1 takes the theme's accent1, 4F81BD.
    // lnRef 2 and 5 paint accent2 as ED7D31, at 1.5 and 2.25 pt; neither that colour nor those
    // widths is written in the built theme.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PptxDeck deck = readOne(sp(xfrm(0, 0, 10, 10) + c.spPr, {}, {}, c.style));
        const auto s = first<PptxShape>(deck);
        // A shape with neither fill nor outline produces no element at all.
        if (!c.fill && !c.stroke) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->fill, c.fill);
        EXPECT_EQ(s->stroke, c.stroke);
        EXPECT_EQ(s->strokeWidthPt, c.width);
    }
    // Returns the roundRect's cornerRadius, or -1 when no shape came out.
    const auto corner = [&](const QString &avLst) {
        const PptxDeck d = readOne(sp(xfrm(0, 0, 10, 10) + "<a:prstGeom prst=\"roundRect\"><a:avLst>" + avLst +
                                      "</a:avLst></a:prstGeom>" + solid("FFFFFF")));
        return first<PptxShape>(d) ? first<PptxShape>(d)->cornerRadius : -1;
    };
    // adj is in 100,000ths: 50,000 gives 0.5, and 80,000 is capped at 0.5. With two adj guides,
    // the val one sets 0.1; with no guides, the default is 0.16667.
    EXPECT_EQ(corner("<a:gd name=\"adj\" fmla=\"val 50000\"/>"), 0.5);
    EXPECT_EQ(corner("<a:gd name=\"adj\" fmla=\"val 80000\"/>"), 0.5);
    EXPECT_EQ(corner("<a:gd name=\"adj\" fmla=\"val 25000\"/>"), 0.25);
    EXPECT_EQ(corner("<a:gd name=\"adj\" fmla=\"*/ ss 1 2\"/><a:gd name=\"adj\" fmla=\"val 10000\"/>"), 0.1);
    EXPECT_EQ(corner({}), 0.16667);
}

TEST(PptxReader, Pictures)
{
    // blipInner goes inside the blip and srcRect after it; nvPr content carries media links, and
    // xfrmAttrs lands on the 100 × 100 frame.
    const auto pic = [](const QString &rid, const QString &blipInner = {}, const QString &srcRect = {},
                        const QString &nvPr = {}, const QString &xfrmAttrs = {}) {
        return QStringLiteral("<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"p\"/><p:cNvPicPr/><p:nvPr>%4</p:nvPr>"
                              "</p:nvPicPr><p:blipFill><a:blip r:embed=\"%1\">%2</a:blip>%3</p:blipFill><p:spPr>%5"
                              "</p:spPr></p:pic>")
            .arg(rid, blipInner, srcRect, nvPr, xfrm(0, 0, 100, 100, xfrmAttrs));
    };
    const QString image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    // Six pictures: a cropped, half-transparent PNG; an over-opaque, flipped PNG; an EMF; a link
    // to an absent part; an id with no relationship; and a PNG carrying a video link.
    SlideSpec s{pic("rPng", "<a:alphaModFix amt=\"50000\"/>", "<a:srcRect l=\"60000\" r=\"60000\" t=\"10000\"/>") +
                pic("rPng", "<a:alphaModFix amt=\"150000\"/>", {}, {}, "flipH=\"1\"") + pic("rEmf") + pic("rMissing") +
                pic("rNone") + pic("rPng", {}, {}, "<a:videoFile r:link=\"rV\"/>")};
    s.extraRels = QStringLiteral(R"(<Relationship Id="rPng" Type="%1" Target="../media/image1.png"/>
        <Relationship Id="rEmf" Type="%1" Target="../media/image2.emf"/>
        <Relationship Id="rMissing" Type="%1" Target="../media/gone.png"/>)")
                      .arg(image);
    DeckBuilder b;
    b.slides = {s};
    // Only the PNG and EMF parts exist; gone.png is referenced but never written.
    b.extraParts = {{"ppt/media/image1.png", "png"}, {"ppt/media/image2.emf", "emf"}};
    const PptxDeck deck = readPptx(b.write());
    const auto pictures = all<PptxPicture>(deck.slides.at(0));
    // Only the first two come out. The EMF, the absent part and the unknown id each raise
    // unreadablePicture, and the video one raises media instead.
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0]->entry, "ppt/media/image1.png");
    EXPECT_EQ(pictures[0]->opacity, 0.5);
    // Left and right crops of 60% each would overlap; each is expected as 0.475, an equal split
    // totalling 0.95. The top crop of 10,000 reads as 0.1.
    EXPECT_DOUBLE_EQ(pictures[0]->crop.left, 0.475);
    EXPECT_DOUBLE_EQ(pictures[0]->crop.right, 0.475);
    EXPECT_DOUBLE_EQ(pictures[0]->crop.top, 0.1);
    // alphaModFix 150,000 is capped at full opacity.
    EXPECT_EQ(pictures[1]->opacity, 1.0);
    const QList<PptxWarning> expected = {
        w(PptxWarningKind::simplified, "Slide 1 flipped picture"), w(PptxWarningKind::unreadablePicture, "Slide 1"),
        w(PptxWarningKind::unreadablePicture, "Slide 1"), w(PptxWarningKind::unreadablePicture, "Slide 1"),
        w(PptxWarningKind::media, "Slide 1")};
    EXPECT_EQ(deck.warnings, expected);
}

TEST(PptxReader, DrawingsMarginsFlipsAndVisibility)
{
    const QString arrow = "<a:prstGeom prst=\"rightArrow\"><a:avLst/></a:prstGeom>";
    // The frame of box() in EMU.
    const double x = 1219200, y = 685800, cx = 2438400, cy = 1371600;
    {
        const auto d = first<PptxDrawing>(readOne(sp(box(arrow))));
        ASSERT_NE(d, nullptr);
        // The box is exactly the shape's frame, and the label joins the slide and the preset name.
        EXPECT_EQ(d->box, (PptxRect{x / kW, y / kH, cx / kW, cy / kH})) << "no outline, no margin";
        EXPECT_EQ(d->label, "Slide 1 rightArrow");
    }
    {
        const PptxDeck deck = readOne(sp(box(arrow, solid("FF0000") + "<a:ln w=\"25400\">" + solid("000000") +
                                                        "<a:prstDash val=\"dash\"/></a:ln>")));
        const auto d = first<PptxDrawing>(deck);
        ASSERT_NE(d, nullptr);
        // A 2 pt (25,400 EMU) outline widens the drawing by 50,800 EMU, twice the line width, on
        // each side.
        EXPECT_NEAR(d->box.left, (x - 50800) / kW, 1e-12);
        EXPECT_NEAR(d->widthEmu, cx + 2 * 50800, 1e-9);
        EXPECT_EQ(d->strokeWidthPt, 2);
        EXPECT_EQ(deck.warnings, (QList<PptxWarning>{w(PptxWarningKind::simplified, "Slide 1 dashed outline"),
                                                     w(PptxWarningKind::drawnAsPicture, "Slide 1 rightArrow")}));
    }
    {
        // box(arrow) leaves "<a:xfrm >" with its blank, which the replace turns into a
        // horizontally flipped frame.
        const PptxDeck deck = readOne(sp(box(arrow) + "").replace("<a:xfrm >", "<a:xfrm flipH=\"1\">"));
        const auto d = first<PptxDrawing>(deck);
        ASSERT_NE(d, nullptr);
        EXPECT_NEAR(d->paths[0].ops[3].v[0], 0, 1e-9) << "the tip now points left";
        EXPECT_EQ(deck.warnings, (QList<PptxWarning>{w(PptxWarningKind::drawnAsPicture, "Slide 1 rightArrow")}));
    }
    {
        // Only stroked paths and no outline: invisible, and its gradient says nothing.
        const QString strokedOnly =
            R"(<a:custGeom><a:pathLst><a:path fill="none"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>
            <a:lnTo><a:pt x="10" y="0"/></a:lnTo><a:lnTo><a:pt x="10" y="10"/></a:lnTo></a:path></a:pathLst></a:custGeom>)";
        const PptxDeck deck =
            readOne(sp(box(strokedOnly, "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"00FF00\"/>"
                                        "</a:gs></a:gsLst></a:gradFill><a:ln><a:noFill/></a:ln>")));
        EXPECT_TRUE(deck.slides.at(0).elements.isEmpty());
        EXPECT_TRUE(deck.warnings.isEmpty());
    }
    {
        // A point missing its y coordinate.
        const QString broken =
            "<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x=\"0\"/></a:moveTo></a:path></a:pathLst>"
            "</a:custGeom>";
        // A guide with an unknown formula operator, used as a coordinate.
        const QString bad = "<a:custGeom><a:gdLst><a:gd name=\"g\" fmla=\"nope 1\"/></a:gdLst><a:pathLst><a:path>"
                            "<a:moveTo><a:pt x=\"g\" y=\"0\"/></a:moveTo></a:path></a:pathLst></a:custGeom>";
        // Both custom geometries come out as unsupported freeforms, and the unknown preset blob is
        // warned about by name; none of the three produces an element.
        const PptxDeck deck = readOne(sp(box(broken)) + sp(box(bad)) + sp(box("<a:prstGeom prst=\"blob\"/>")));
        EXPECT_TRUE(deck.slides.at(0).elements.isEmpty());
        EXPECT_EQ(deck.warnings, (QList<PptxWarning>{w(PptxWarningKind::unsupportedShape, "Slide 1 freeform"),
                                                     w(PptxWarningKind::unsupportedShape, "Slide 1 freeform"),
                                                     w(PptxWarningKind::unsupportedShape, "Slide 1 blob")}));
    }
    {
        // Equal drawings in different places share one hash.
        const PptxDeck deck =
            readOne(sp(box(arrow)) + sp(xfrm(0, 0, cx, cy, "rot=\"600000\"") + arrow + solid("FF0000")));
        const auto drawings = all<PptxDrawing>(deck.slides.at(0));
        ASSERT_EQ(drawings.size(), 2);
        EXPECT_EQ(drawings[0]->hash, drawings[1]->hash);
        // The second arrow differs only in position and rotation; 600,000 is 10°.
        EXPECT_EQ(drawings[1]->rotation, 10);
    }
}

TEST(PptxReader, ConnectorLineEnds)
{
    // A connector at (1,000,000, 1,000,000) with the given frame size, geometry and outline.
    const auto connector = [](const QString &geometry, const QString &ln, double cx, double cy) {
        return QStringLiteral("<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"3\" name=\"c\"/><p:cNvCxnSpPr/><p:nvPr/>"
                              "</p:nvCxnSpPr><p:spPr>%1%2%3</p:spPr></p:cxnSp>")
            .arg(xfrm(1000000, 1000000, cx, cy), geometry, ln);
    };
    const QString straight = "<a:prstGeom prst=\"straightConnector1\"/>";
    const QString triangleTail =
        "<a:ln w=\"12700\">" + solid("000000") + "<a:tailEnd type=\"triangle\" w=\"med\" len=\"med\"/></a:ln>";
    {
        const PptxDeck deck = readOne(connector(straight, triangleTail, 1000000, 0));
        const auto d = first<PptxDrawing>(deck);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->kind, "line");
        // A medium marker on a 1 pt line is 38,100 EMU long and wide, three times the line width.
        // The margin is the distance from its tip to a back corner, √(38,100² + 19,050²) ≈ 42,597,
        // which beats the 25,400 floor.
        const double margin = std::max(25400.0, std::sqrt(38100.0 * 38100 + 38100.0 * 38100 / 4));
        EXPECT_NEAR(d->widthEmu, 1000000 + 2 * margin, 1e-6);
        EXPECT_NEAR(d->heightEmu, 2 * margin, 1e-6);
        ASSERT_TRUE(d->tail.has_value());
        EXPECT_EQ(d->tail->type, "triangle");
        EXPECT_TRUE(d->tail->path.fill);
        // The line's last point is pulled back by 19,050, half the marker length.
        EXPECT_NEAR(d->paths[0].ops.back().v[0], margin + 1000000 - 19050, 1e-6) << "the line stops short of the tip";
        EXPECT_NEAR(d->tail->path.ops[0].v[0], margin + 1000000, 1e-6) << "the marker's tip is the old end";
        EXPECT_EQ(deck.warnings, (QList<PptxWarning>{w(PptxWarningKind::drawnAsPicture, "Slide 1 line")}));
    }
    {
        // The last two points coincide: the direction comes from the last distinct point.
        const QString custom = R"(<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x="0" y="0"/></a:moveTo>
            <a:lnTo><a:pt x="0" y="100"/></a:lnTo><a:lnTo><a:pt x="0" y="100"/></a:lnTo></a:path></a:pathLst></a:custGeom>)";
        const auto d =
            first<PptxDrawing>(readOne(connector(custom,
                                                 "<a:ln w=\"12700\">" + solid("000000") +
                                                     "<a:headEnd type=\"oval\"/>"
                                                     "<a:tailEnd type=\"diamond\" w=\"lg\" len=\"sm\"/></a:ln>",
                                                 100, 100)));
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->tail.has_value());
        ASSERT_TRUE(d->head.has_value());
        EXPECT_EQ(d->head->path.ops.size(), 6u) << "move, four quarter arcs, close";
        // Diamond at the tail points down: its first corner is L/2 below the tip.
        // The margin is the larger reach of the two markers: the medium oval's.
        const double margin = std::sqrt(38100.0 * 38100 + 38100.0 * 38100 / 4);
        // A small length is 2 × 12,700 = 25,400, and half of that is 12,700, so the first corner
        // lies 12,700 below the tip at margin + 100.
        EXPECT_NEAR(d->tail->path.ops[0].v[1], margin + 100 + 12700, 1e-6);
        EXPECT_EQ(d->tail->width, "lg");
        EXPECT_EQ(d->tail->length, "sm");
    }
    {
        const QString closed = R"(<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x="0" y="0"/></a:moveTo>
            <a:lnTo><a:pt x="100" y="0"/></a:lnTo><a:lnTo><a:pt x="100" y="100"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>)";
        const auto d = first<PptxDrawing>(readOne(connector(closed, triangleTail, 100, 100)));
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->tail.has_value()) << "closed outlines take no arrowheads";
    }
    {
        // A zero-size connector without an outline has nothing to draw.
        const PptxDeck none = readOne(connector(straight, {}, 0, 0));
        EXPECT_TRUE(none.slides.at(0).elements.isEmpty());
        EXPECT_TRUE(none.warnings.isEmpty()) << "a dropped drawing withdraws its warnings";
        const auto d =
            first<PptxDrawing>(readOne(connector(straight, "<a:ln w=\"12700\">" + solid("000000") + "</a:ln>", 0, 0)));
        ASSERT_NE(d, nullptr);
        // With a 1 pt outline, a zero-size line still gets the 25,400 floor on each side.
        EXPECT_EQ(d->widthEmu, 2 * 25400);
        EXPECT_EQ(d->heightEmu, 2 * 25400);
    }
}

TEST(PptxReader, Backgrounds)
{
    const auto bg = [](const QString &inner) { return QStringLiteral("<p:bg>%1</p:bg>").arg(inner); };
    // The stops are listed out of position order: blue at 100%, then red at 0%.
    const QString gradient = "<p:bgPr><a:gradFill><a:gsLst><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs>"
                             "<a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst></a:gradFill></p:bgPr>";
    const QString image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    DeckBuilder b;
    // Theme background styles: the first fills with the placeholder colour phClr, the second is
    // noFill. bgRef indices from 1001 pick from this list.
    b.themeExtra =
        "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:noFill/></a:bgFillStyleLst>";
    // The master background is a picture and the layout sets none, so slides without their own
    // background show the master's.
    b.masterBackground = bg("<p:bgPr><a:blipFill><a:blip r:embed=\"rImg\"/></a:blipFill></p:bgPr>");
    b.masterExtraRels =
        QStringLiteral("<Relationship Id=\"rImg\" Type=\"%1\" Target=\"../media/image1.png\"/>").arg(image);
    b.layoutBackground = {};
    b.extraParts = {{"ppt/media/image1.png", "png"}, {"ppt/media/image9.emf", "emf"}};
    const QString pattern = "<p:bgPr><a:pattFill><a:fgClr><a:srgbClr val=\"00FF00\"/></a:fgClr></a:pattFill></p:bgPr>";
    SlideSpec emf{{}, {}, bg("<p:bgPr><a:blipFill><a:blip r:embed=\"rE\"/></a:blipFill></p:bgPr>")};
    emf.extraRels = QStringLiteral("<Relationship Id=\"rE\" Type=\"%1\" Target=\"../media/image9.emf\"/>").arg(image);
    b.slides = {
        SlideSpec{},                                                                          // 1: master picture
        SlideSpec{{}, {}, bg("<p:bgPr><a:noFill/></p:bgPr>")},                                // 2: none
        SlideSpec{{}, {}, bg("<p:bgRef idx=\"0\"/>")},                                        // 3: none
        SlideSpec{{}, {}, bg("<p:bgRef idx=\"2\"><a:schemeClr val=\"bg2\"/></p:bgRef>")},     // 4: lt2
        SlideSpec{{}, {}, bg("<p:bgRef idx=\"1001\"><a:srgbClr val=\"FF0000\"/></p:bgRef>")}, // 5: phClr style
        SlideSpec{{}, {}, bg("<p:bgRef idx=\"1003\"><a:srgbClr val=\"00FF00\"/></p:bgRef>")}, // 6: past the list
        SlideSpec{{}, {}, bg("<p:bgRef idx=\"1002\"><a:srgbClr val=\"0000FF\"/></p:bgRef>")}, // 7: noFill style
        SlideSpec{{}, {}, bg(gradient)},                                                      // 8: red, warning
        emf,                                                                                  // 9: unreadable
        SlideSpec{{}, {}, bg("<p:bgPr><a:effectLst/></p:bgPr>")}, // 10: nothing here, master's
    };
    const PptxDeck deck = readPptx(b.write());
    ASSERT_EQ(deck.slides.size(), 10);
    const auto colour = [](Argb c) {
        return std::optional<PptxBackground>(PptxBackground{c, std::nullopt, std::nullopt});
    };
    ASSERT_TRUE(deck.slides[0].background.has_value());
    EXPECT_EQ(deck.slides[0].background->picture, "ppt/media/image1.png");
    // pictureCrc32 must be set and non-zero.
    EXPECT_NE(deck.slides[0].background->pictureCrc32.value_or(0), 0u);
    EXPECT_EQ(deck.slides[1].background, std::nullopt);
    EXPECT_EQ(deck.slides[2].background, std::nullopt);
    // bg2 maps through the master colour map to lt2, which the built theme does not define; the
    // expected E7E6E6 is not written in the deck.
    EXPECT_EQ(deck.slides[3].background, colour(0xFFE7E6E6u));
    // idx 1001 selects the first theme style, whose phClr takes the reference's red.
    EXPECT_EQ(deck.slides[4].background, colour(0xFFFF0000u));
    // idx 1003 is past the two-entry list, so the reference colour is used as a plain fill.
    EXPECT_EQ(deck.slides[5].background, colour(0xFF00FF00u));
    EXPECT_EQ(deck.slides[6].background, std::nullopt) << "a noFill style is an explicit no background";
    // The gradient reduces to the stop at position 0, even though it is listed second, and raises
    // a simplified warning.
    EXPECT_EQ(deck.slides[7].background, colour(0xFFFF0000u));
    EXPECT_EQ(deck.slides[8].background, std::nullopt);
    // A background holding only effects counts as unset, so the master's picture shows.
    EXPECT_EQ(deck.slides[9].background, deck.slides[0].background);
    EXPECT_EQ(deck.warnings, (QList<PptxWarning>{w(PptxWarningKind::simplified, "Slide 8 background gradient"),
                                                 w(PptxWarningKind::unreadablePicture, "Slide 9 background")}));

    DeckBuilder many;
    many.masterBackground = bg(pattern);
    many.layoutBackground = {};
    // Ten slides all inherit the patterned master background. The pattern reads as its foreground
    // colour and is warned about once for the master, not once per slide.
    many.slides = QList<SlideSpec>(10);
    const PptxDeck patterned = readPptx(many.write());
    EXPECT_EQ(patterned.slides.at(9).background, colour(0xFF00FF00u));
    EXPECT_EQ(patterned.warnings,
              (QList<PptxWarning>{w(PptxWarningKind::simplified, "Slide master background pattern")}));

    DeckBuilder layout;
    // A layout background applies when the slide has none.
    layout.layoutBackground = bg("<p:bgPr>" + solid("112233") + "</p:bgPr>");
    layout.slides = {SlideSpec{}};
    EXPECT_EQ(readPptx(layout.write()).slides.at(0).background, colour(0xFF112233u));
}

TEST(PptxReader, StrictNamespacesReadLikeTransitional)
{
    DeckBuilder b;
    // One filled rectangle and one text box, written first in the transitional namespaces.
    b.slides = {SlideSpec{sp(box()) + sp(xfrm(0, 0, 10, 10), body(para(run("strict"))))}};
    const QString path = b.write();
    // Rewrite every namespace and relationship type to the ISO Strict ones.
    QTemporaryDir dir;
    QList<test::ZipPart> parts;
    {
        const auto pkg = PptxPackage::open(path);
        for (const QString &name : pkg->entryNames()) {
            // Each entry is copied through the package reader; readBytes can be dereferenced
            // because every listed name exists.
            QByteArray data = *pkg->readBytes(name);
            data.replace("http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                         "http://purl.oclc.org/ooxml/officeDocument/relationships");
            data.replace("http://schemas.openxmlformats.org/drawingml/2006/main",
                         "http://purl.oclc.org/ooxml/drawingml/main");
            data.replace("http://schemas.openxmlformats.org/presentationml/2006/main",
                         "http://purl.oclc.org/ooxml/presentationml/main");
            parts.append({name, data});
        }
    }
    const QString strict = dir.filePath("strict.pptx");
    test::zipParts(strict, parts);
    const PptxDeck deck = readPptx(strict);
    ASSERT_EQ(deck.slides.size(), 1);
    EXPECT_EQ(all<PptxShape>(deck.slides[0]).size(), 1);
    EXPECT_EQ(all<PptxText>(deck.slides[0]).value(0)->text, "strict");
    // A plain text box reads no body style, so no font family comes out, just as with the
    // transitional namespaces.
    EXPECT_EQ(all<PptxText>(deck.slides[0]).value(0)->style.fontFamily, std::nullopt);
}

TEST(PptxReader, MissingLayoutFallsBackToTheDefaultTheme)
{
    DeckBuilder b;
    b.slides = {
        SlideSpec{sp(xfrm(0, 0, 10, 10), body(para(run("x", "><a:latin typeface=\"+mn-lt\"/></a:rPr><a:rPr"))))}};
    QTemporaryDir dir;
    QList<test::ZipPart> parts;
    {
        const auto pkg = PptxPackage::open(b.write());
        // Every part except the slide's rels is copied, so the slide loses its layout, and with it
        // the master and the theme.
        for (const QString &name : pkg->entryNames())
            if (name != "ppt/slides/_rels/slide1.xml.rels")
                parts.append({name, *pkg->readBytes(name)});
    }
    const QString path = dir.filePath("nolayout.pptx");
    test::zipParts(path, parts);
    const PptxDeck deck = readPptx(path);
    // With no theme reachable, +mn-lt still resolves, to Calibri.
    EXPECT_EQ(all<PptxText>(deck.slides.at(0)).value(0)->style.fontFamily, "Calibri");
}
