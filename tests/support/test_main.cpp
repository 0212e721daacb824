// Runs every test inside one Qt application on the offscreen platform, with
// reduced motion so animations settle at once unless a test drives them, and
// the shipped fonts registered as every entry point of the program does.
#include "core/fonts/shipped_fonts.h"

#include <gtest/gtest.h>

#ifdef TAVIX_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("TAVIX_REDUCED_MOTION").isEmpty())
        qputenv("TAVIX_REDUCED_MOTION", "1");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    if (!::testing::GTEST_FLAG(list_tests))
        tavix::core::registerShippedFonts();
    return RUN_ALL_TESTS();
}
