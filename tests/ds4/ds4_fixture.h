#pragma once
// Shared set-up of the design-system tests: fonts registered, a FakeClock
// driving every animation and timer, motion on or off as a test asks, and a
// light theme with scale 1 restored afterwards.
#include "core/fonts/shipped_fonts.h"
#include "ds4/environment.h"
#include "support/fake_clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace tavix::ds4::test {

class Ds4Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::registerShippedFonts();
        auto &env = Ds4Environment::instance();
        env.setClock(&clock);
        env.setReducedMotionOverride(false);
        env.setScale(1.0);
        env.setTheme(Ds4Theme::forAppearance(Ds4Appearance::light));
    }
    void TearDown() override
    {
        auto &env = Ds4Environment::instance();
        env.setClock(nullptr);
        env.setReducedMotionOverride(std::nullopt);
        env.setScale(1.0);
    }
    // Sends a key press or release, optionally as an auto-repeat.
    static void key(QWidget *w, QEvent::Type type, int k, bool autoRepeat = false,
                    Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(type, k, mods, QString(), autoRepeat);
        QApplication::sendEvent(w, &e);
    }
    // Shows a top-level widget as the active window, so focus can move in it.
    static void showActive(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
    }
    tavix::test::FakeClock clock;
};

} // namespace tavix::ds4::test
