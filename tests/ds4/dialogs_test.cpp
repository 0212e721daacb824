// Confirmations, notices and sheets: keyboard rules, barrier taps, the light
// fallback theme, the reduced-motion transition, and whole text at every
// appearance and shell zoom.
#include "ds4/dialogs.h"
#include "ds4_fixture.h"
#include "text_checks.h"

#include <QGridLayout>
#include <QLabel>
#include <QTest>

namespace tavix::ds4::test {
namespace {

// Each test gets an 800 × 600 active window that hosts the overlay routes.
class Ds4DialogTest : public Ds4Test {
protected:
    void SetUp() override
    {
        Ds4Test::SetUp();
        window.resize(800, 600);
        showActive(&window);
    }
    void TearDown() override
    {
        // Routes left open, for example after a failed assertion, are deleted so they cannot reach
        // the next test.
        for (auto *r : Ds4OverlayRoute::routesOf(&window))
            delete r;
        Ds4Test::TearDown();
    }
    Ds4OverlayRoute *confirm(bool destructive)
    {
        answers.clear();
        return showDs4Confirm(&window,
                              {QStringLiteral("Delete playlist?"), QStringLiteral("It cannot be undone."),
                               QStringLiteral("Delete"), destructive, 0},
                              [this](bool yes) { answers.append(yes); });
    }
    QWidget window;
    QList<bool> answers;
};

TEST_F(Ds4DialogTest, ConfirmKeyboardFollowsDestructiveness)
{
    struct Case {
        bool destructive;
        int key;
        Qt::KeyboardModifiers mods;
        QList<bool> expected;
    };
    // Return and keypad Enter confirm only a non-destructive dialog; Escape answers false either
    // way.
    const Case cases[] = {
        {false, Qt::Key_Return, Qt::NoModifier, {true}},  {false, Qt::Key_Enter, Qt::KeypadModifier, {true}},
        {false, Qt::Key_Escape, Qt::NoModifier, {false}}, {true, Qt::Key_Return, Qt::NoModifier, {}},
        {true, Qt::Key_Enter, Qt::KeypadModifier, {}},    {true, Qt::Key_Escape, Qt::NoModifier, {false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("destructive %1 key %2").arg(c.destructive).arg(c.key).toStdString());
        auto *route = confirm(c.destructive);
        // The dialog takes keyboard focus inside its own route when it opens.
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && route->isAncestorOf(focus));
        key(focus, QEvent::KeyPress, c.key, false, c.mods);
        EXPECT_EQ(answers, c.expected);
        // A second Escape must not add a second answer: for destructive Return it supplies the
        // only answer, false, and otherwise the earlier answer stands.
        key(focus, QEvent::KeyPress, Qt::Key_Escape);
        EXPECT_EQ(answers.size(), 1) << "answers at most once";
        delete route;
    }
}

TEST_F(Ds4DialogTest, DestructiveConfirmLooksDestructiveWithoutReturnCap)
{
    for (bool destructive : {false, true}) {
        SCOPED_TRACE(destructive);
        auto *route = confirm(destructive);
        auto *ok = route->findChild<Ds4Button *>(QStringLiteral("ds4-confirm-ok"));
        ASSERT_TRUE(ok);
        // Only the button's look changes with destructiveness, and a click confirms in both cases.
        EXPECT_EQ(ok->kind(), destructive ? Ds4ButtonKind::destructive : Ds4ButtonKind::prominent);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        EXPECT_EQ(answers, QList<bool>{true});
        delete route;
    }
}

TEST_F(Ds4DialogTest, ScrimTapAnswersFalseAndClosesNotice)
{
    auto *route = confirm(false);
    // Point (5, 5) lies on the scrim, well outside the centred card, so it counts as a barrier
    // tap.
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(answers, QList<bool>{false});
    delete route;

    int closed = 0;
    route = showDs4Notice(&window, QStringLiteral("Saved"), QStringLiteral("Done."), [&] { ++closed; });
    QTest::mouseClick(route, Qt::LeftButton, {}, route->contentRect().center());
    EXPECT_EQ(closed, 0) << "a tap on the card is not a barrier tap";
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closed, 1);
    delete route;

    for (int k : {Qt::Key_Escape, Qt::Key_Return}) {
        route = showDs4Notice(&window, QStringLiteral("Saved"), QStringLiteral("Done."), [&] { ++closed; });
        key(QApplication::focusWidget(), QEvent::KeyPress, k);
        delete route;
    }
    // Escape and Return each close a notice once, taking the count from 1 to 3.
    EXPECT_EQ(closed, 3);
}

TEST_F(Ds4DialogTest, SheetEscapeRespectsAVetoAndCloseButtonCloses)
{
    QList<QVariant> results;
    Ds4OverlayRoute *route = showDs4Sheet(
        &window,
        [](Ds4OverlayRoute &r) {
            // The close handler holds a QPointer, so it does nothing once the route is gone.
            QPointer<Ds4OverlayRoute> rp(&r);
            return new Ds4Sheet(QStringLiteral("A long title that surely has to wrap onto a second line here"),
                                QStringLiteral("Subtitle"), new QLabel(QStringLiteral("form")), [rp] {
                                    if (rp)
                                        rp->close(QStringLiteral("x"));
                                });
        },
        [&](const QVariant &v) { results.append(v); });
    // This veto makes willClose refuse, so the Escape below closes nothing.
    route->willClose = [] { return false; };
    key(QApplication::focusWidget(), QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(results.isEmpty());
    auto *title = route->findChild<QLabel *>(QStringLiteral("ds4-sheet-title"));
    auto *closeButton = route->findChild<QWidget *>(QStringLiteral("ds4-sheet-close"));
    ASSERT_TRUE(title && closeButton);
    // The title's text ends at or before the close button's left edge, so a wrapped title never
    // runs under the button.
    EXPECT_LE(title->geometry().right() - title->contentsMargins().right(), closeButton->geometry().left());
    QTest::mouseClick(closeButton, Qt::LeftButton, {}, closeButton->rect().center());
    // The close button's close("x") is still reported, even though the same veto blocked Escape.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].toString(), QStringLiteral("x"));
    delete route;
}

TEST_F(Ds4DialogTest, FallsBackToLightAndFadesFasterWithReducedMotion)
{
    // The environment is dark, yet the dialog's scope checked below is light.
    Ds4Environment::instance().setTheme(Ds4Theme::forAppearance(Ds4Appearance::dark));
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        Ds4Environment::instance().setReducedMotionOverride(reduced);
        auto *route = confirm(false);
        EXPECT_EQ(route->scope()->theme().appearance(), Ds4Appearance::light);
        // Normal motion is still fading at 140 and scaled below 1; reduced motion is fading at 60
        // with no scaling.
        clock.advance(reduced ? 60 : 140);
        EXPECT_LT(route->transition()->opacity(), 1);
        EXPECT_EQ(route->transition()->scale() < 1, !reduced);
        // Both are fully opaque by the end: 290 in total with normal motion, 130 with reduced
        // motion.
        clock.advance(reduced ? 70 : 150);
        EXPECT_EQ(route->transition()->opacity(), 1);
        delete route;
    }
    // The light theme is restored for whatever runs next.
    Ds4Environment::instance().setTheme(Ds4Theme::forAppearance(Ds4Appearance::light));
}

// Each label of a card is at least as tall as its wrapped text at the
// label's width, and nothing around the card cuts it: in the dialog route,
// and in a layout cell wider than the card (where a card that answered a
// height for the cell's width came out too short and cut its first line).
TEST_F(Ds4DialogTest, CardsKeepEveryLineWholeInEveryAppearanceAndZoom)
{
    const QString twoLines = QStringLiteral("They are removed from the library. This cannot be undone.");
    const QString longTitle = QStringLiteral("New playlist with a rather long name that wraps");
    const auto alert = [&] {
        Ds4AlertDialog::Fields f;
        f.title = QStringLiteral("Delete 3 items?");
        f.message = twoLines;
        f.icon = 0xE005;
        auto *ok = new Ds4Button(QStringLiteral("Delete"));
        ok->setOnTap([] {});
        f.actions = {ok};
        return new Ds4AlertDialog(f);
    };
    const auto sheet = [&] {
        return new Ds4Sheet(longTitle, QStringLiteral("Choose where it goes"), new QLabel(QStringLiteral("Form")),
                            [] {});
    };
    for (const Ds4Appearance appearance : {Ds4Appearance::light, Ds4Appearance::dark, Ds4Appearance::booth}) {
        // Each appearance is checked at the smallest, normal and largest shell zoom.
        for (const double zoom : {Ds4Environment::kMinScale, 1.0, Ds4Environment::kMaxScale}) {
            SCOPED_TRACE(QStringLiteral("appearance %1, zoom %2").arg(int(appearance)).arg(zoom).toStdString());
            Ds4Environment::instance().setScale(zoom);
            // A grid column made wide by another row, as in a gallery or a form.
            Ds4Scope cell(Ds4Theme::forAppearance(appearance));
            auto *grid = new QGridLayout(&cell);
            auto *wide = new QWidget;
            // A 1600 px wide widget makes the grid column much wider than either card.
            wide->setFixedSize(1600, 10);
            grid->addWidget(wide, 0, 0);
            // Left alignment lets each card keep its own width inside the wide cell instead of
            // stretching.
            grid->addWidget(alert(), 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
            grid->addWidget(sheet(), 2, 0, Qt::AlignLeft | Qt::AlignVCenter);
            cell.resize(cell.sizeHint());
            cell.show();
            QCoreApplication::processEvents();
            // cutTexts lists texts that do not fit whole, so an empty list means every line is
            // intact.
            QStringList cut = cutTexts(&cell);
            EXPECT_TRUE(cut.isEmpty()) << "in a wide cell: " << cut.join(QLatin1Char('\n')).toStdString();

            Ds4Environment::instance().setTheme(Ds4Theme::forAppearance(appearance));
            // The route takes the environment theme, and the window palette is set to match.
            window.setPalette(ds4Palette(Ds4Theme::forAppearance(appearance)));
            auto *route = showDs4Confirm(
                &window, {QStringLiteral("Delete 3 items?"), twoLines, QStringLiteral("Delete"), true, 0xE005},
                [](bool) {});
            QCoreApplication::processEvents();
            cut = cutTexts(route->content());
            EXPECT_TRUE(cut.isEmpty()) << "confirmation: " << cut.join(QLatin1Char('\n')).toStdString();
            delete route;
            route = showDs4Sheet(&window, [&](Ds4OverlayRoute &) { return sheet(); }, {});
            QCoreApplication::processEvents();
            cut = cutTexts(route->content());
            EXPECT_TRUE(cut.isEmpty()) << "sheet: " << cut.join(QLatin1Char('\n')).toStdString();
            auto *title = route->findChild<QLabel *>(QStringLiteral("ds4-sheet-title"));
            ASSERT_TRUE(title);
            // At least two line spacings of height means the long title really wrapped.
            EXPECT_GE(title->height(), 2 * QFontMetrics(title->font()).lineSpacing()) << "the long title wraps";
            delete route;
            // Light is restored before the next case, since the grid cell above sets its own
            // theme.
            Ds4Environment::instance().setTheme(Ds4Theme::forAppearance(Ds4Appearance::light));
        }
    }
}

// A zoom change while a dialog is open re-measures it: the card, its gaps and
// its text grow together, and no line is cut afterwards.
TEST_F(Ds4DialogTest, AnOpenDialogFollowsAZoomChange)
{
    // The notice first opens at scale 1.
    auto *route = showDs4Notice(&window, QStringLiteral("Saved"),
                                QStringLiteral("The playlist was saved to the library and is ready for Sunday."));
    QCoreApplication::processEvents();
    auto *card = route->findChild<QWidget *>(QStringLiteral("ds4-dialog"));
    ASSERT_TRUE(card);
    const QSize before = card->size();
    Ds4Environment::instance().setScale(1.4);
    QCoreApplication::processEvents();
    // At scale 1.4 the card's 320 px base width is rescaled through ds4PxCeil.
    EXPECT_EQ(card->width(), ds4PxCeil(320));
    // The height grows by more than 1.3 times, so the gaps and text were measured again, not only
    // the width.
    EXPECT_GT(card->height(), before.height() * 1.3);
    const QStringList cut = cutTexts(route->content());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    delete route;
}

} // namespace
} // namespace tavix::ds4::test
