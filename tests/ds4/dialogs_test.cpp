// Confirmations, notices and sheets: keyboard rules, barrier taps, the light
// fallback theme and the reduced-motion transition.
#include "ds4/dialogs.h"
#include "ds4_fixture.h"

#include <QLabel>
#include <QTest>

namespace tavix::ds4::test {
namespace {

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
    const Case cases[] = {
        {false, Qt::Key_Return, Qt::NoModifier, {true}},  {false, Qt::Key_Enter, Qt::KeypadModifier, {true}},
        {false, Qt::Key_Escape, Qt::NoModifier, {false}}, {true, Qt::Key_Return, Qt::NoModifier, {}},
        {true, Qt::Key_Enter, Qt::KeypadModifier, {}},    {true, Qt::Key_Escape, Qt::NoModifier, {false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("destructive %1 key %2").arg(c.destructive).arg(c.key).toStdString());
        auto *route = confirm(c.destructive);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && route->isAncestorOf(focus));
        key(focus, QEvent::KeyPress, c.key, false, c.mods);
        EXPECT_EQ(answers, c.expected);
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
        EXPECT_EQ(ok->kind(), destructive ? Ds4ButtonKind::destructive : Ds4ButtonKind::prominent);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        EXPECT_EQ(answers, QList<bool>{true});
        delete route;
    }
}

TEST_F(Ds4DialogTest, ScrimTapAnswersFalseAndClosesNotice)
{
    auto *route = confirm(false);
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
    EXPECT_EQ(closed, 3);
}

TEST_F(Ds4DialogTest, SheetEscapeRespectsAVetoAndCloseButtonCloses)
{
    QList<QVariant> results;
    Ds4OverlayRoute *route = showDs4Sheet(
        &window,
        [](Ds4OverlayRoute &r) {
            QPointer<Ds4OverlayRoute> rp(&r);
            return new Ds4Sheet(QStringLiteral("A long title that surely has to wrap onto a second line here"),
                                QStringLiteral("Subtitle"), new QLabel(QStringLiteral("form")), [rp] {
                                    if (rp)
                                        rp->close(QStringLiteral("x"));
                                });
        },
        [&](const QVariant &v) { results.append(v); });
    route->willClose = [] { return false; };
    key(QApplication::focusWidget(), QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(results.isEmpty());
    auto *title = route->findChild<QLabel *>(QStringLiteral("ds4-sheet-title"));
    auto *closeButton = route->findChild<QWidget *>(QStringLiteral("ds4-sheet-close"));
    ASSERT_TRUE(title && closeButton);
    EXPECT_LE(title->geometry().right() - title->contentsMargins().right(), closeButton->geometry().left());
    QTest::mouseClick(closeButton, Qt::LeftButton, {}, closeButton->rect().center());
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].toString(), QStringLiteral("x"));
    delete route;
}

TEST_F(Ds4DialogTest, FallsBackToLightAndFadesFasterWithReducedMotion)
{
    Ds4Environment::instance().setTheme(Ds4Theme::forAppearance(Ds4Appearance::dark));
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        Ds4Environment::instance().setReducedMotionOverride(reduced);
        auto *route = confirm(false);
        EXPECT_EQ(route->scope()->theme().appearance(), Ds4Appearance::light);
        clock.advance(reduced ? 60 : 140);
        EXPECT_LT(route->transition()->opacity(), 1);
        EXPECT_EQ(route->transition()->scale() < 1, !reduced);
        clock.advance(reduced ? 70 : 150);
        EXPECT_EQ(route->transition()->opacity(), 1);
        delete route;
    }
    Ds4Environment::instance().setTheme(Ds4Theme::forAppearance(Ds4Appearance::light));
}

} // namespace
} // namespace tavix::ds4::test
