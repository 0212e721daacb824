// Shape geometry: guide formulas, the preset table, custom paths, arcs and the
// operation limits.
#include "pptx/geometry.h"
#include "pptx/internal/custom_geometry.h"
#include "pptx/pptx_deck.h"
#include "pptx_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavix::pptx;

namespace {

// Parses a custGeom built from the given guide and path XML and expects parsing to succeed; on
// failure it returns an empty GeomDef so the test can keep going.
GeomDef custom(const QString &pathLst, const QString &gdLst = {})
{
    // Each parsed part is held in a static list for the rest of the run, so it outlives the
    // GeomDef returned from here.
    static std::vector<std::shared_ptr<PptxXmlPart>> keep;
    keep.push_back(test::parseXml(QStringLiteral("<a:custGeom %1><a:avLst/><a:gdLst>%2</a:gdLst><a:pathLst>%3"
                                                 "</a:pathLst></a:custGeom>")
                                      .arg(test::kNs, gdLst, pathLst)));
    auto def = parseCustGeom(keep.back()->root());
    EXPECT_TRUE(def.has_value());
    return def.value_or(GeomDef{});
}

// Turns a GeometryException into its message so expected texts can be compared directly; other
// exception types pass through.
QString geometryError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const GeometryException &e) {
        return e.message();
    }
    // Returned when f throws nothing, so a missing error shows up as an ordinary mismatch.
    return QStringLiteral("(no error)");
}

} // namespace

TEST(GeometryFormula, EvaluatesOperatorsAndMakesNumericTroubleZero)
{
    struct Case {
        const char *formula;
        double expected;
    } cases[] = {
        {"*/ w 1 0", 0},
        {"sqrt -4", 0},
        {"?: 0 5 7", 7},
        {"?: 1 5 7", 5},
        {"pin 0 120000 100000", 100000},
        {"pin 10 5 20", 10},
        {"at2 1 1", 2700000},
        {"+- w  hd2 10", 200 + 25 - 10},
        {"+/ 1 3 2", 2},
        {"abs -3", 3},
        {"max 2 9", 9},
        {"min 2 9", 2},
        {"mod 3 4 0", 5},
        {"val ss", 50},
        {"*/ w adjx 1", -1},
        {"cos 10 5400000", 0},
        {"sin 10 5400000", 10},
        {"tan 10 2700000", 10},
        {"+- cd4 0 0", 5400000},
        {"*/ wd32 32 1", 200},
    };
    // Each formula is evaluated with w = 200 and h = 50, and division by zero or the root of a
    // negative gives 0. Examples: "+- w hd2 10" is 200 + 25 - 10 = 215, "mod 3 4 0" is sqrt(9 + 16
    // + 0) = 5, "val ss" is the shorter side 50, and "at2 1 1" is 45 degrees in 60000ths, 2700000.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        // An expected value of -1 marks the case that must fail, because it names the undefined
        // guide adjx.
        if (c.expected == -1) {
            EXPECT_EQ(geometryError([&] { evaluateFormula(c.formula, 200, 50); }), "Unknown guide \"adjx\"");
            continue;
        }
        EXPECT_NEAR(evaluateFormula(c.formula, 200, 50), c.expected, 1e-6);
    }
    // cat2 is 100 * cos(atan2(1, 1)), about 70.7107.
    EXPECT_NEAR(evaluateFormula("cat2 100 1 1", 1, 1), 70.7107, 1e-3);
}

TEST(GeometryFormula, ErrorTexts)
{
    EXPECT_EQ(geometryError([] { evaluateFormula("+- 1 2", 1, 1); }), "\"+- 1 2\" is missing an argument");
    EXPECT_EQ(geometryError([] { evaluateFormula("frob 1 2", 1, 1); }), "Unknown operator in \"frob 1 2\"");
    EXPECT_EQ(geometryError([] { evaluateFormula("val nope", 1, 1); }), "Unknown guide \"nope\"");
    // toString prefixes the class name to the message.
    EXPECT_EQ(GeometryException("x").toString(), "GeometryException: x");
}

TEST(PresetGeometry, TableHoldsEveryStandardShapeAndEachEvaluates)
{
    // The table holds 187 presets, and lookup by name is case-sensitive: "RightArrow" is not found
    // while "rightArrow" is.
    EXPECT_EQ(presetGeometryCount(), 187);
    ASSERT_NE(presetGeometry("accentBorderCallout1"), nullptr);
    ASSERT_NE(presetGeometry("wedgeRoundRectCallout"), nullptr);
    EXPECT_EQ(presetGeometry("RightArrow"), nullptr);
    // Every preset's formulas must resolve: a typo in the generated table
    // would show here as an unknown guide.
    for (const char *name :
         {"accentBorderCallout1", "arc", "star5", "circularArrow", "cloud", "gear9", "curvedConnector5",
          "leftRightRibbon", "swooshArrow", "wave", "chartStar", "actionButtonMovie"}) {
        SCOPED_TRACE(name);
        // Each shape gets a fresh budget so the deck-wide limit cannot interfere.
        PathOpBudget budget;
        EXPECT_FALSE(evaluateGeometry(*presetGeometry(name), {}, budget, 1000, 500).empty());
    }
}

TEST(PresetGeometry, AllPresetsEvaluateAtSeveralSizes)
{
    // The table is generated; walk it through the public lookup by name.
    const QStringList names = {"accentBorderCallout1",
                               "accentBorderCallout2",
                               "accentBorderCallout3",
                               "accentCallout1",
                               "accentCallout2",
                               "accentCallout3",
                               "actionButtonBackPrevious",
                               "actionButtonBeginning",
                               "actionButtonBlank",
                               "actionButtonDocument",
                               "actionButtonEnd",
                               "actionButtonForwardNext",
                               "actionButtonHelp",
                               "actionButtonHome",
                               "actionButtonInformation",
                               "actionButtonMovie",
                               "actionButtonReturn",
                               "actionButtonSound",
                               "arc",
                               "bentArrow",
                               "bentConnector2",
                               "bentConnector3",
                               "bentConnector4",
                               "bentConnector5",
                               "bentUpArrow",
                               "bevel",
                               "blockArc",
                               "borderCallout1",
                               "borderCallout2",
                               "borderCallout3",
                               "bracePair",
                               "bracketPair",
                               "callout1",
                               "callout2",
                               "callout3",
                               "can",
                               "chartPlus",
                               "chartStar",
                               "chartX",
                               "chevron",
                               "chord",
                               "circularArrow",
                               "cloud",
                               "cloudCallout",
                               "corner",
                               "cornerTabs",
                               "cube",
                               "curvedConnector2",
                               "curvedConnector3",
                               "curvedConnector4",
                               "curvedConnector5",
                               "curvedDownArrow",
                               "curvedLeftArrow",
                               "curvedRightArrow",
                               "curvedUpArrow",
                               "decagon",
                               "diagStripe",
                               "diamond",
                               "dodecagon",
                               "donut",
                               "doubleWave",
                               "downArrow",
                               "downArrowCallout",
                               "ellipse",
                               "ellipseRibbon",
                               "ellipseRibbon2",
                               "flowChartAlternateProcess",
                               "flowChartCollate",
                               "flowChartConnector",
                               "flowChartDecision",
                               "flowChartDelay",
                               "flowChartDisplay",
                               "flowChartDocument",
                               "flowChartExtract",
                               "flowChartInputOutput",
                               "flowChartInternalStorage",
                               "flowChartMagneticDisk",
                               "flowChartMagneticDrum",
                               "flowChartMagneticTape",
                               "flowChartManualInput",
                               "flowChartManualOperation",
                               "flowChartMerge",
                               "flowChartMultidocument",
                               "flowChartOfflineStorage",
                               "flowChartOffpageConnector",
                               "flowChartOnlineStorage",
                               "flowChartOr",
                               "flowChartPredefinedProcess",
                               "flowChartPreparation",
                               "flowChartProcess",
                               "flowChartPunchedCard",
                               "flowChartPunchedTape",
                               "flowChartSort",
                               "flowChartSummingJunction",
                               "flowChartTerminator",
                               "foldedCorner",
                               "frame",
                               "funnel",
                               "gear6",
                               "gear9",
                               "halfFrame",
                               "heart",
                               "heptagon",
                               "hexagon",
                               "homePlate",
                               "horizontalScroll",
                               "irregularSeal1",
                               "irregularSeal2",
                               "leftArrow",
                               "leftArrowCallout",
                               "leftBrace",
                               "leftBracket",
                               "leftCircularArrow",
                               "leftRightArrow",
                               "leftRightArrowCallout",
                               "leftRightCircularArrow",
                               "leftRightRibbon",
                               "leftRightUpArrow",
                               "leftUpArrow",
                               "lightningBolt",
                               "line",
                               "lineInv",
                               "mathDivide",
                               "mathEqual",
                               "mathMinus",
                               "mathMultiply",
                               "mathNotEqual",
                               "mathPlus",
                               "moon",
                               "noSmoking",
                               "nonIsoscelesTrapezoid",
                               "notchedRightArrow",
                               "octagon",
                               "parallelogram",
                               "pentagon",
                               "pie",
                               "pieWedge",
                               "plaque",
                               "plaqueTabs",
                               "plus",
                               "quadArrow",
                               "quadArrowCallout",
                               "rect",
                               "ribbon",
                               "ribbon2",
                               "rightArrow",
                               "rightArrowCallout",
                               "rightBrace",
                               "rightBracket",
                               "round1Rect",
                               "round2DiagRect",
                               "round2SameRect",
                               "roundRect",
                               "rtTriangle",
                               "smileyFace",
                               "snip1Rect",
                               "snip2DiagRect",
                               "snip2SameRect",
                               "snipRoundRect",
                               "squareTabs",
                               "star10",
                               "star12",
                               "star16",
                               "star24",
                               "star32",
                               "star4",
                               "star5",
                               "star6",
                               "star7",
                               "star8",
                               "straightConnector1",
                               "stripedRightArrow",
                               "sun",
                               "swooshArrow",
                               "teardrop",
                               "trapezoid",
                               "triangle",
                               "upArrow",
                               "upArrowCallout",
                               "upDownArrow",
                               "upDownArrowCallout",
                               "uturnArrow",
                               "verticalScroll",
                               "wave",
                               "wedgeEllipseCallout",
                               "wedgeRectCallout",
                               "wedgeRoundRectCallout"};
    // The hand-written list must match the table's size, so every preset is visited exactly once.
    ASSERT_EQ(names.size(), 187);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const GeomDef *def = presetGeometry(name.toStdString());
        ASSERT_NE(def, nullptr);
        // A zero-sized box and a very narrow one must still give finite coordinates, with no NaN
        // or infinity from dividing by a zero side.
        for (auto [w, h] : {std::pair{1000.0, 500.0}, {0.0, 0.0}, {10.0, 4000.0}}) {
            PathOpBudget budget;
            const auto paths = evaluateGeometry(*def, {}, budget, w, h);
            // Evaluation returns one resolved path per defined path.
            EXPECT_EQ(paths.size(), def->paths.size());
            for (const ResolvedPath &p : paths)
                for (const PathOp &op : p.ops)
                    for (double v : op.v)
                        EXPECT_TRUE(std::isfinite(v));
        }
    }
}

TEST(PresetGeometry, RightArrowAtHundredByFifty)
{
    PathOpBudget budget;
    // With default adjust values and a shorter side of 50, the shaft runs from y = 12.5 to 37.5
    // and the head starts at 100 - 25 = 75.
    const auto paths = evaluateGeometry(*presetGeometry("rightArrow"), {}, budget, 100, 50);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0].fill);
    EXPECT_TRUE(paths[0].stroke);
    const std::vector<PathOp> expected = {
        {PathOp::Move, {0, 12.5}}, {PathOp::Line, {75, 12.5}}, {PathOp::Line, {75, 0}},   {PathOp::Line, {100, 25}},
        {PathOp::Line, {75, 50}},  {PathOp::Line, {75, 37.5}}, {PathOp::Line, {0, 37.5}}, {PathOp::Close, {}},
    };
    EXPECT_EQ(paths[0].ops, expected);
    // Each of the eight ops is charged to the budget.
    EXPECT_EQ(budget.used, 8);
}

TEST(PresetGeometry, AdjustValuesReplaceDefaults)
{
    PathOpBudget budget;
    // adj2 is the head length relative to the shorter side: 0 leaves no head.
    const auto paths = evaluateGeometry(*presetGeometry("rightArrow"), {{"adj2", 0}}, budget, 100, 50);
    // With adj2 at 0 the shaft runs the full width, so its second point lands at x = 100.
    EXPECT_EQ(paths[0].ops[1].v[0], 100);
}

TEST(PresetGeometry, ArcHasAFilledPieAndAnUnfilledOutline)
{
    PathOpBudget budget;
    // The arc preset defines two paths, which are compared for fill and stroke separately.
    const auto paths = evaluateGeometry(*presetGeometry("arc"), {}, budget, 100, 100);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_FALSE(paths[0].stroke);
    EXPECT_TRUE(paths[0].fill);
    EXPECT_EQ(paths[1].fillMode, "none");
    EXPECT_FALSE(paths[1].fill);
    EXPECT_TRUE(paths[1].stroke);
}

TEST(CustomGeometry, PathUnitsScaleToTheShape)
{
    const GeomDef def = custom(R"(<a:path w="100" h="100"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>
        <a:lnTo><a:pt x="100" y="100"/></a:lnTo></a:path>)");
    PathOpBudget budget;
    // Points are in the path's 100x100 units, so (100, 100) maps to the far corner of the 200x50
    // shape.
    const auto paths = evaluateGeometry(def, {}, budget, 200, 50);
    EXPECT_EQ(paths[0].ops[1], (PathOp{PathOp::Line, {200, 50}}));
    EXPECT_FALSE(paths[0].fill) << "a single straight line is never filled";
}

TEST(CustomGeometry, ArcsAndFillability)
{
    struct Case {
        const char *name;
        const char *path;
        int ops;
        bool fill;
    } cases[] = {
        {"full turn",
         R"(<a:moveTo><a:pt x="100" y="50"/></a:moveTo><a:arcTo wR="50" hR="50" stAng="0" swAng="21600000"/>)", 5,
         true},
        {"zero swing", R"(<a:moveTo><a:pt x="100" y="50"/></a:moveTo><a:arcTo wR="50" hR="50" stAng="0" swAng="0"/>)",
         1, false},
        {"leading close", R"(<a:close/><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="1" y="0"/></a:lnTo>)",
         2, false},
        {"M L L",
         R"(<a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="1" y="0"/></a:lnTo><a:lnTo><a:pt x="1" y="1"/></a:lnTo>)",
         3, true},
        {"no fill mode",
         R"(<a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:quadBezTo><a:pt x="1" y="0"/><a:pt x="1" y="1"/></a:quadBezTo>)",
         2, true},
    };
    // A full turn becomes the moveTo plus four cubic segments, one per quarter. A zero swing adds
    // no op. A close before any moveTo is dropped. A single segment is not fillable, while two
    // segments are, whether straight or curved.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathOpBudget budget;
        const auto paths =
            evaluateGeometry(custom(QStringLiteral("<a:path>%1</a:path>").arg(c.path)), {}, budget, 100, 100);
        ASSERT_EQ(int(paths[0].ops.size()), c.ops);
        EXPECT_EQ(paths[0].fill, c.fill);
    }
    PathOpBudget budget;
    const auto turn =
        evaluateGeometry(custom(QStringLiteral("<a:path>%1</a:path>").arg(cases[0].path)), {}, budget, 100, 100);
    // The full turn starts at (100, 50) with radius 50 around (50, 50) and must end back at that
    // start.
    const PathOp &last = turn[0].ops.back();
    EXPECT_EQ(last.type, PathOp::Cubic);
    EXPECT_NEAR(last.v[4], 100, 1e-9);
    EXPECT_NEAR(last.v[5], 50, 1e-9);
    // A quarter of the way round, the circle reaches its bottom (y grows downwards).
    EXPECT_NEAR(turn[0].ops[1].v[4], 50, 1e-9);
    EXPECT_NEAR(turn[0].ops[1].v[5], 100, 1e-9);
}

TEST(CustomGeometry, ParseAndEvaluationErrors)
{
    struct Case {
        const char *name;
        const char *path;
        const char *error;
    } cases[] = {
        {"point without x", R"(<a:path><a:moveTo><a:pt y="0"/></a:moveTo></a:path>)", "<pt> has no x"},
        {"cubic with two points",
         R"(<a:path><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:cubicBezTo><a:pt x="1" y="1"/><a:pt x="2" y="2"/></a:cubicBezTo></a:path>)",
         "<cubicBezTo> needs 3 points"},
        {"arc without swing", R"(<a:path><a:arcTo wR="1" hR="1" stAng="0"/></a:path>)", "<arcTo> has no swAng"},
        {"unknown command", R"(<a:path><a:curveTo/></a:path>)", "Unknown path command curveTo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto part = test::parseXml(
            QStringLiteral("<a:custGeom %1><a:pathLst>%2</a:pathLst></a:custGeom>").arg(test::kNs, c.path));
        // Malformed points, commands and arcs are rejected while parsing, each with its own
        // message.
        EXPECT_EQ(geometryError([&] { parseCustGeom(part->root()); }), c.error);
    }
    const auto noFmla = test::parseXml(QStringLiteral("<a:custGeom %1><a:gdLst><a:gd name=\"g\"/></a:gdLst><a:pathLst>"
                                                      "<a:path/></a:pathLst></a:custGeom>")
                                           .arg(test::kNs));
    // A guide without fmla is also a parse error.
    EXPECT_EQ(geometryError([&] { parseCustGeom(noFmla->root()); }), "<gd> has no fmla");
    const auto noPaths = test::parseXml(QStringLiteral("<a:custGeom %1><a:pathLst/></a:custGeom>").arg(test::kNs));
    // An empty path list is not an error; it yields no geometry at all.
    EXPECT_FALSE(parseCustGeom(noPaths->root()).has_value());

    PathOpBudget budget;
    // Drawing a line with no current point fails during evaluation.
    EXPECT_EQ(geometryError([&] {
                  evaluateGeometry(custom(R"(<a:path><a:lnTo><a:pt x="1" y="1"/></a:lnTo></a:path>)"), {}, budget, 1,
                                   1);
              }),
              "LnTo before any moveTo");
    // A broken guide formula parses fine and fails only when it is evaluated.
    EXPECT_EQ(geometryError([&] {
                  evaluateGeometry(custom(R"(<a:path><a:moveTo><a:pt x="g" y="1"/></a:moveTo></a:path>)",
                                          R"(<a:gd name="g" fmla="*/ w 2"/>)"),
                                   {}, budget, 1, 1);
              }),
              "\"*/ w 2\" is missing an argument");
}

TEST(CustomGeometry, OperationLimitsPerShapeAndPerDeck)
{
    // One moveTo plus 10000 lnTo makes 10001 ops, one more than a single shape may have.
    QString lines = R"(<a:moveTo><a:pt x="0" y="0"/></a:moveTo>)";
    for (int i = 0; i < 10000; ++i)
        lines += R"(<a:lnTo><a:pt x="1" y="1"/></a:lnTo>)";
    const GeomDef tooLong = custom(QStringLiteral("<a:path>%1</a:path>").arg(lines));
    PathOpBudget budget;
    EXPECT_EQ(geometryError([&] { evaluateGeometry(tooLong, {}, budget, 1, 1); }), "More than 10000 path ops");

    const GeomDef line =
        custom(R"(<a:path><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="1" y="1"/></a:lnTo></a:path>)");
    PathOpBudget deck;
    // Only one op is left in the deck budget, and the line needs two.
    deck.used = deck.limit - 1;
    EXPECT_EQ(geometryError([&] { evaluateGeometry(line, {}, deck, 1, 1); }), "More than 2000000 path ops in the deck");
    // The budget records that it ran out, which stays true even after used is reset below.
    EXPECT_TRUE(deck.exhausted);
    deck.used = 0; // once spent, the deck stays spent
    EXPECT_EQ(geometryError([&] { evaluateGeometry(line, {}, deck, 1, 1); }), "More than 2000000 path ops in the deck");
}

TEST(DrawingCanonicalForm, NumbersAndHash)
{
    // Values are rounded to three decimals; anything that rounds to zero, including negative zero,
    // prints as "0".
    EXPECT_EQ(canonicalNumber(0.0004), "0");
    EXPECT_EQ(canonicalNumber(-0.0), "0");
    EXPECT_EQ(canonicalNumber(-0.0004), "0");
    EXPECT_EQ(canonicalNumber(12.3456), "12.346");
    // Other whole numbers keep ".0", as 100 and 1270 show.
    EXPECT_EQ(canonicalNumber(100), "100.0");
    EXPECT_EQ(canonicalNumber(-2.5), "-2.5");
    EXPECT_EQ(canonicalNumber(1270), "1270.0");

    PptxDrawing a;
    a.kind = "rightArrow";
    a.widthEmu = 100;
    a.heightEmu = 50;
    a.fill = 0xFFFFFFFFu;
    PathOpBudget budget;
    a.paths = evaluateGeometry(*presetGeometry("rightArrow"), {}, budget, 100, 50);
    // finish fills in the canonical JSON and the hash, so it must be called again after any
    // change.
    a.finish();
    EXPECT_EQ(a.canonicalJson(),
              "{\"kind\":\"rightArrow\",\"box\":[100.0,50.0],\"fill\":4294967295,\"stroke\":null,\"strokeWidthPt\":0,"
              "\"head\":null,\"tail\":null,\"paths\":[{\"fill\":true,\"stroke\":true,\"fillMode\":\"norm\",\"ops\":"
              "[[\"M\",0,12.5],[\"L\",75.0,12.5],[\"L\",75.0,0],[\"L\",100.0,25.0],[\"L\",75.0,50.0],[\"L\",75.0,37.5],"
              "[\"L\",0,37.5],[\"Z\"]]}]}");
    // The hash is 40 characters long.
    EXPECT_EQ(a.hash.size(), 40);
    PptxDrawing b = a;
    // Position, rotation and label stay out of the canonical form, so the same shape placed
    // elsewhere keeps its hash.
    b.box = {0.5, 0.5, 0.1, 0.1};
    b.rotation = 90;
    b.label = "Slide 9 rightArrow";
    b.finish();
    EXPECT_EQ(a.hash, b.hash);
    // Fill is part of the canonical form, so changing it changes the hash.
    b.fill = 0xFF000000u;
    b.finish();
    EXPECT_NE(a.hash, b.hash);
}
