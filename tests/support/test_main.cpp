// Runs every test inside one Qt application on the offscreen platform, with
// reduced motion so animations settle at once unless a test drives them.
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
    return RUN_ALL_TESTS();
}
