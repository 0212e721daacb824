#pragma once
// Comparing a painted picture with a stored PNG. Text is drawn by the
// platform's font rasteriser, so pixels may differ slightly: a pixel counts
// as different when a channel differs by more than `channelTolerance`, and
// the picture matches while at most `maxDifferentFraction` of its pixels do.
//
// TAVIX_UPDATE_GOLDEN=1 writes the picture as the new reference instead (and
// passes). On a mismatch the picture is written next to the temp folder as
// <name>.actual.png for a look.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tavix::test {

inline ::testing::AssertionResult matchesGolden(const QImage &picture, const QString &goldenPath,
                                                int channelTolerance = 40, double maxDifferentFraction = 0.01)
{
    const QImage actual = picture.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIntValue("TAVIX_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(goldenPath).absolutePath());
        if (!actual.save(goldenPath, "PNG"))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath.toStdString();
        return ::testing::AssertionSuccess();
    }
    const QImage expected = QImage(goldenPath).convertToFormat(QImage::Format_ARGB32);
    const QString actualPath = QDir::temp().filePath(QFileInfo(goldenPath).completeBaseName() + ".actual.png");
    if (expected.isNull()) {
        actual.save(actualPath, "PNG");
        return ::testing::AssertionFailure()
               << "no reference picture " << goldenPath.toStdString()
               << " (run with TAVIX_UPDATE_GOLDEN=1); actual: " << actualPath.toStdString();
    }
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height()
                                             << " != " << expected.width() << "x" << expected.height();
    qint64 different = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const QRgb *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int d = std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                                    std::abs(qBlue(a[x]) - qBlue(e[x])), std::abs(qAlpha(a[x]) - qAlpha(e[x]))});
            if (d > channelTolerance)
                ++different;
        }
    }
    const double fraction = double(different) / double(std::max<qint64>(1, qint64(actual.width()) * actual.height()));
    if (fraction > maxDifferentFraction) {
        actual.save(actualPath, "PNG");
        return ::testing::AssertionFailure() << different << " pixels differ (" << fraction * 100 << " %) from "
                                             << goldenPath.toStdString() << "; actual: " << actualPath.toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace tavix::test
