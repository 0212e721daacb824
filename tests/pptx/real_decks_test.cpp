// readPptx over the real decks in the shared test data: what each must show.
#include "pptx/pptx_reader.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace tavix::pptx;

namespace {

// Checks readPptx against the decks in the shared test data by what each must yield: slide counts,
// element kinds and positions, styles, colours, crops, notes, and the warnings for content that is
// reported instead of imported. The helpers turn a deck name into a path, collect a slide's
// elements of one type in slide order through as<T>(), filter a deck's warnings by kind, and
// compare a box to expected values within 1e-4. Boxes are fractions of the slide, so on the
// 9,144,000 by 6,858,000 EMU slide a 914,400 EMU width is 0.1. Each test reads its decks afresh,
// and the tests share no state.
QString deckPath(const char *name)
{
    return QStringLiteral(TAVIX_SHARED_DATA_DIR "/pptx/") + name;
}

template <class T> QList<const T *> all(const PptxSlide &s)
{
    QList<const T *> out;
    for (const PptxElementPtr &e : s.elements)
        if (const T *t = e->as<T>())
            out.append(t);
    return out;
}

QList<PptxWarning> warningsOf(PptxWarningKind kind, const PptxDeck &d)
{
    QList<PptxWarning> out;
    for (const PptxWarning &w : d.warnings)
        if (w.kind == kind)
            out.append(w);
    return out;
}

void expectRect(const PptxRect &r, double l, double t, double w, double h)
{
    EXPECT_NEAR(r.left, l, 1e-4);
    EXPECT_NEAR(r.top, t, 1e-4);
    EXPECT_NEAR(r.width, w, 1e-4);
    EXPECT_NEAR(r.height, h, 1e-4);
}

} // namespace

// Every file in the three folders must either be read or be refused with a PptxFormatException
// carrying a non-empty sentence. The extension decides which outcome is expected, so a .pptx that
// throws fails, and so does any other file that reads; the trace names the file.
TEST(PptxRealDecks, EveryDeckReadsOrIsRefusedWithASentence)
{
    for (const QString folder : {"pptx", "pp7", "pdf"}) {
        const QDir dir(QStringLiteral(TAVIX_SHARED_DATA_DIR "/") + folder);
        for (const QString &name : dir.entryList(QDir::Files)) {
            SCOPED_TRACE(name.toStdString());
            try {
                const PptxDeck deck = readPptx(dir.filePath(name));
                EXPECT_TRUE(name.endsWith(".pptx"));
                // A deck that reads must also report a positive aspect ratio.
                EXPECT_GT(deck.aspectRatio(), 0);
            } catch (const PptxFormatException &e) {
                EXPECT_FALSE(e.sentence().isEmpty());
                EXPECT_FALSE(name.endsWith(".pptx")) << e.sentence().toStdString();
            }
        }
    }
}

// These four decks have no slides, yet each must read without throwing, give an empty slide list
// and report the 9,144,000 by 6,858,000 EMU slide size.
TEST(PptxRealDecks, DecksWithoutSlides)
{
    for (const char *name : {"no-slides.pptx", "minimal.pptx", "lyt-shapes.pptx", "mst-placeholders.pptx"}) {
        SCOPED_TRACE(name);
        const PptxDeck deck = readPptx(deckPath(name));
        EXPECT_TRUE(deck.slides.isEmpty());
        EXPECT_EQ(deck.widthEmu, 9144000);
        EXPECT_EQ(deck.heightEmu, 6858000);
    }
}

TEST(PptxRealDecks, PlaceholdersInheritFrameStyleAndBullets)
{
    const PptxDeck deck = readPptx(deckPath("ph-inherit-props.pptx"));
    ASSERT_EQ(deck.slides.size(), 2);
    const PptxSlide &first = deck.slides[0];
    EXPECT_EQ(first.title, "Title Text");
    EXPECT_EQ(first.notes, "Notes in inherited position and size.");
    const auto texts = all<PptxText>(first);
    ASSERT_EQ(texts.size(), 2);
    // The slide's placeholders have no xfrm of their own: the layout's frames.
    expectRect(texts[0]->box, 0.05, 0.04, 0.9, 0.1667);
    EXPECT_EQ(texts[0]->style.sizePt, 44);
    EXPECT_EQ(texts[0]->style.fontFamily, "Calibri");
    // The body paragraph gains a U+2022 bullet and a space in front of its text, so bullets are
    // written into the text itself.
    EXPECT_EQ(texts[1]->text, "\u2022 Body Text");
    EXPECT_EQ(texts[1]->style.sizePt, 32);
    // Empty placeholders give no text element and no title.
    EXPECT_FALSE(deck.slides[1].title.has_value());
    EXPECT_TRUE(deck.slides[1].elements.isEmpty());
    EXPECT_EQ(deck.slides[1].notes, "Notes in modified position and size.");
    // The background is expected to be opaque white with the other two fields unset, and it is
    // compared as a whole through PptxBackground's equality.
    EXPECT_EQ(first.background, (PptxBackground{0xFFFFFFFFu, std::nullopt, std::nullopt}));
}

TEST(PptxRealDecks, PopulatedPlaceholdersPicturesAndGraphicFrames)
{
    const PptxDeck deck = readPptx(deckPath("ph-populated-placeholders.pptx"));
    // There are nine slides, but the warnings name only slides 3, 4 and 8, because a table, a
    // chart or SmartArt produces a warning naming its slide instead of an element.
    ASSERT_EQ(deck.slides.size(), 9);
    const auto pictures = all<PptxPicture>(deck.slides[0]);
    ASSERT_EQ(pictures.size(), 1);
    // A picture names its media part by its path inside the package and carries a CRC-32 of that
    // part, which must not be zero.
    EXPECT_EQ(pictures[0]->entry, "ppt/media/image1.png");
    EXPECT_NE(pictures[0]->crc32, 0u);
    // Crops are per-edge fractions of the image; here the top and bottom are each cut by about
    // 23.7%.
    EXPECT_NEAR(pictures[0]->crop.top, 0.23715, 1e-9);
    EXPECT_NEAR(pictures[0]->crop.bottom, 0.23715, 1e-9);
    expectRect(pictures[0]->box, 0.3, 0.3, 0.4, 0.4);
    const QList<PptxWarning> expected = {{PptxWarningKind::table, "Slide 3"},
                                         {PptxWarningKind::chart, "Slide 4"},
                                         {PptxWarningKind::smartArt, "Slide 8"}};
    EXPECT_EQ(deck.warnings, expected);
}

TEST(PptxRealDecks, PictureCrops)
{
    const PptxDeck deck = readPptx(deckPath("shp-picture.pptx"));
    ASSERT_EQ(deck.slides.size(), 2);
    const auto pictures = all<PptxPicture>(deck.slides[0]);
    ASSERT_EQ(pictures.size(), 2);
    // An uncropped picture compares equal to a default PptxCrop.
    EXPECT_EQ(pictures[0]->crop, (PptxCrop{}));
    EXPECT_NEAR(pictures[1]->crop.left, 0.15479, 1e-9);
    EXPECT_NEAR(pictures[1]->crop.top, 0.25571, 1e-9);
    EXPECT_NEAR(pictures[1]->crop.right, 0.10463, 1e-9);
    EXPECT_NEAR(pictures[1]->crop.bottom, 0.25572, 1e-9);
    EXPECT_EQ(pictures[0]->crc32, pictures[1]->crc32) << "one part, one CRC";
}

TEST(PptxRealDecks, GroupedShapesAndConnectorLineEnds)
{
    const PptxDeck groups = readPptx(deckPath("shp-groupshape.pptx"));
    const PptxSlide &g = groups.slides.at(0);
    // The deck's grouped shapes come out as plain slide elements with boxes in slide fractions.
    // For example, a left of 3,347,864 EMU on the 9,144,000 EMU wide slide is about 0.366.
    const auto shapes = all<PptxShape>(g);
    ASSERT_EQ(shapes.size(), 3);
    EXPECT_EQ(shapes[0]->shapeKind, PptxShapeKind::roundedRectangle);
    EXPECT_EQ(shapes[0]->fill, 0xFF4F81BDu);
    EXPECT_EQ(shapes[0]->strokeWidthPt, 0.75);
    expectRect(shapes[0]->box, 3347864.0 / 9144000, 2204864.0 / 6858000, 0.1, 914400.0 / 6858000);
    EXPECT_EQ(shapes[1]->shapeKind, PptxShapeKind::ellipse);
    const auto drawings = all<PptxDrawing>(g);
    ASSERT_EQ(drawings.size(), 1);
    // The triangle is not a PptxShape but a PptxDrawing that carries its preset name. Its label,
    // "Slide 1 triangle", is also the text of the deck's single drawnAsPicture warning.
    EXPECT_EQ(drawings[0]->kind, "triangle");
    EXPECT_EQ(drawings[0]->label, "Slide 1 triangle");
    EXPECT_EQ(warningsOf(PptxWarningKind::drawnAsPicture, groups),
              (QList<PptxWarning>{{PptxWarningKind::drawnAsPicture, "Slide 1 triangle"}}));

    const PptxDeck connectors = readPptx(deckPath("shp-connector-props.pptx"));
    const auto lines = all<PptxDrawing>(connectors.slides.at(0));
    ASSERT_EQ(lines.size(), 1);
    const PptxDrawing &line = *lines[0];
    EXPECT_EQ(line.kind, "line");
    EXPECT_EQ(line.stroke, 0xFF4F81BDu);
    // 1.5 pt is 19,050 EMU at 12,700 EMU per point, which is the stroke unit the arrow margin
    // below is built from.
    EXPECT_EQ(line.strokeWidthPt, 1.5) << "lnRef idx 2";
    EXPECT_FALSE(line.head.has_value());
    ASSERT_TRUE(line.tail.has_value());
    EXPECT_EQ(line.tail->type, "arrow");
    EXPECT_EQ(line.tail->width, "med");
    // An open arrow reaches one stroke width beyond sqrt(L^2 + W^2/4), L = W = 3 x 19,050 EMU.
    const double margin = std::sqrt(57150.0 * 57150 + 57150.0 * 57150 / 4) + 19050;
    // Worked through, sqrt(57,150² + 57,150²/4) ≈ 63,895.6, and adding 19,050 gives a margin of
    // about 82,945.6 EMU. The 914,400 EMU line therefore sits on a frame about 1,080,291 EMU wide.
    EXPECT_NEAR(line.widthEmu, 914400 + 2 * margin, 1e-6);
    // The frame grows by the margin on each side, so its left is (914,400 − 82,945.6) / 9,144,000
    // ≈ 0.0909 of the slide width, and the line itself starts 914,400 EMU from the slide corner.
    expectRect(line.box, (914400 - margin) / 9144000, (914400 - margin) / 6858000, (914400 + 2 * margin) / 9144000,
               (914400 + 2 * margin) / 6858000);
    // The tail arrowhead is an open path of three ops, stroked but not filled, with coordinates
    // local to the frame; op 1 is its tip, which lies at margin + 914,400 on both axes.
    const ResolvedPath &mark = line.tail->path;
    EXPECT_TRUE(mark.stroke);
    EXPECT_FALSE(mark.fill);
    ASSERT_EQ(mark.ops.size(), 3u);
    EXPECT_NEAR(mark.ops[1].v[0], 914400 + margin, 1e-6) << "the tip is the line's end";
    EXPECT_NEAR(mark.ops[1].v[1], 914400 + margin, 1e-6);
}

TEST(PptxRealDecks, FillsAndOutlines)
{
    const PptxDeck fills = readPptx(deckPath("dml-fill.pptx"));
    // Slide 1 holds six shapes. Only the first four fills are checked here, and the warning list
    // below accounts for the picture fill, gradient and pattern.
    const auto s1 = all<PptxShape>(fills.slides.at(0));
    ASSERT_EQ(s1.size(), 6);
    EXPECT_EQ(s1[0]->fill, 0xFF4F81BDu) << "fillRef colour";
    EXPECT_EQ(s1[1]->fill, std::nullopt) << "noFill";
    EXPECT_EQ(s1[2]->fill, 0xFF2CB731u);
    EXPECT_EQ(s1[3]->fill, std::nullopt) << "picture fill is not shown";
    // Picture fills, gradients and patterns each leave the fill unset and add one simplified
    // warning, in reading order. The two patterns on slide 2 give two identical entries, so
    // duplicate warnings are not merged.
    const QList<PptxWarning> simplified = {{PptxWarningKind::simplified, "Slide 1 shape picture fill"},
                                           {PptxWarningKind::simplified, "Slide 1 shape gradient"},
                                           {PptxWarningKind::simplified, "Slide 1 shape pattern"},
                                           {PptxWarningKind::simplified, "Slide 2 shape pattern"},
                                           {PptxWarningKind::simplified, "Slide 2 shape pattern"}};
    EXPECT_EQ(fills.warnings, simplified);

    const PptxDeck lines = readPptx(deckPath("dml-line.pptx"));
    const auto l1 = all<PptxShape>(lines.slides.at(0));
    ASSERT_EQ(l1.size(), 3);
    // A shape without an outline has no stroke colour and a width of 0, not a default width.
    EXPECT_EQ(l1[1]->stroke, std::nullopt);
    EXPECT_EQ(l1[1]->strokeWidthPt, 0);
    EXPECT_EQ(l1[2]->stroke, 0xFFFF0000u);
    EXPECT_EQ(l1[2]->strokeWidthPt, 1.5);
    const auto l2 = all<PptxShape>(lines.slides.at(1));
    EXPECT_EQ(l2[1]->stroke, 0xFF008000u);
    EXPECT_EQ(l2[1]->strokeWidthPt, 4.5);
    EXPECT_EQ(l2[2]->stroke, 0xFF8064A2u) << "theme accent4 from the deck's own theme";
}

TEST(PptxRealDecks, TextStylesAndFrames)
{
    const PptxDeck colours = readPptx(deckPath("font-color.pptx"));
    const auto c = all<PptxText>(colours.slides.at(0));
    ASSERT_EQ(c.size(), 5);
    // Colours are opaque ARGB values. The five text boxes are compared in slide order, and each
    // failure shows the text of the box.
    const std::optional<Argb> expected[] = {0xFF000000u, 0xFFFF6600u, 0xFF4F81BDu, 0xFF604A7Bu, 0xFF95B3D7u};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c[i]->style.color, expected[i]) << c[i]->text.toStdString();

    const PptxDeck props = readPptx(deckPath("txt-font-props.pptx"));
    // value(0) returns a default warning when the list is empty, so a missing mixedStyles warning
    // fails the comparison instead of crashing.
    EXPECT_EQ(warningsOf(PptxWarningKind::mixedStyles, props).value(0),
              (PptxWarning{PptxWarningKind::mixedStyles, "Slide 1 text box"}));
    const auto bold = all<PptxText>(props.slides.at(2));
    ASSERT_EQ(bold.size(), 3); // on, off, inherited
    EXPECT_TRUE(bold[0]->style.bold);
    EXPECT_FALSE(bold[1]->style.bold);
    EXPECT_FALSE(bold[2]->style.bold);
    // The second text box on slide 2 must come out at 42 pt; value(1) again turns a missing box
    // into a failed check.
    EXPECT_EQ(all<PptxText>(props.slides.at(1)).value(1)->style.sizePt, 42);

    const PptxDeck frames = readPptx(deckPath("txt-text-frame.pptx"));
    const auto f = all<PptxText>(frames.slides.at(0));
    ASSERT_EQ(f.size(), 4);
    // Only the fourth frame on slide 1 asks for shrink-to-fit.
    EXPECT_EQ((QList<bool>{f[0]->shrinkToFit, f[1]->shrinkToFit, f[2]->shrinkToFit, f[3]->shrinkToFit}),
              (QList<bool>{false, false, false, true}));
    EXPECT_EQ(f[0]->align, PptxAlign::center);
    // The second text box on slide 2 joins its three paragraphs with newlines.
    EXPECT_EQ(all<PptxText>(frames.slides.at(1)).value(1)->text, "a\nb\nc");
}

TEST(PptxRealDecks, NotesBackgroundsTablesAndTitles)
{
    const PptxDeck notes = readPptx(deckPath("sld-notes.pptx"));
    ASSERT_EQ(notes.slides.size(), 2);
    EXPECT_EQ(notes.slides[0].notes, "Notes");
    // A slide without notes gives an empty string.
    EXPECT_EQ(notes.slides[1].notes, "");

    const PptxDeck backgrounds = readPptx(deckPath("sld-background.pptx"));
    EXPECT_EQ(backgrounds.slides.at(1).background, (PptxBackground{0xFFFF0000u, std::nullopt, std::nullopt}));

    const PptxDeck tables = readPptx(deckPath("tbl-cell.pptx"));
    // Each of the four tables adds one table warning and no element.
    EXPECT_EQ(warningsOf(PptxWarningKind::table, tables).size(), 4);
    for (const PptxSlide &s : tables.slides)
        EXPECT_TRUE(s.elements.isEmpty()) << "tables are reported, not imported";

    const PptxDeck missing = readPptx(deckPath("missing_rels_item.pptx"));
    ASSERT_EQ(missing.slides.size(), 1);
    // Even with a missing relationship target, the one slide is still read with its title and the
    // number 1.
    EXPECT_EQ(missing.slides[0].title, "Presentation Title Text");
    EXPECT_EQ(missing.slides[0].number, 1);

    const PptxDeck shapes = readPptx(deckPath("shp-shapes.pptx"));
    EXPECT_EQ(shapes.slides.at(0).title, "shapes[0]");
    // Body paragraphs are joined by newlines, and each one is prefixed with U+2022 and a space.
    EXPECT_EQ(all<PptxText>(shapes.slides.at(0)).value(1)->text, "\u2022 shapes[1]\n\u2022 Picture is shapes[2]");
    EXPECT_EQ(all<PptxPicture>(shapes.slides.at(1)).value(0)->entry, "ppt/media/image2.gif");
}

TEST(PptxRealDecks, Zip64ArchivesReadLikeOthers)
{
    // tests/pptx/data/zip64-notes.pptx is sld-notes.pptx repacked with ZIP64 records.
    const PptxDeck zip64 = readPptx(QStringLiteral(TAVIX_TEST_DATA_DIR "/zip64-notes.pptx"));
    const PptxDeck plain = readPptx(deckPath("sld-notes.pptx"));
    ASSERT_EQ(zip64.slides.size(), plain.slides.size());
    EXPECT_EQ(zip64.slides[0].notes, "Notes");
    EXPECT_EQ(zip64.warnings, plain.warnings);
}
