/*
 * Gives the painter tests generated pictures, a pixel comparison and a text-element factory.
 * testPicture draws its pictures into one temporary folder on its first call and afterwards only
 * hands out paths into that folder. compareWithGolden loads the reference PNG and measures it
 * against the rendered image with differingFraction. On a mismatch it writes the actual and diff
 * images to a failures folder and returns a message naming them.
 */
#include "painter_support.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>

namespace tavix::slides::test {

QString testPicture(const QString &name)
{
    // The static is built once, on the first call, and the folder object is never destroyed, so
    // the folder and its files stay for the whole run. Any name gets a path into the folder,
    // whether or not such a file was written.
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        QImage quad(400, 300, QImage::Format_RGB32);
        {
            QPainter p(&quad);
            p.fillRect(0, 0, 200, 150, QColor(220, 40, 40));
            p.fillRect(200, 0, 200, 150, QColor(40, 180, 60));
            p.fillRect(0, 150, 200, 150, QColor(40, 70, 220));
            p.fillRect(200, 150, 200, 150, QColor(240, 210, 40));
            // The 10 px white bands at x 195..205 and y 145..155 form the centre cross that the
            // crop and rotation tests look for between the 200x150 quadrants.
            p.fillRect(195, 0, 10, 300, Qt::white);
            p.fillRect(0, 145, 400, 10, Qt::white);
        }
        quad.save(d->filePath(QStringLiteral("quad.png")));
        QImage banner(800, 200, QImage::Format_RGB32);
        {
            QPainter p(&banner);
            QLinearGradient g(0, 0, 800, 0);
            g.setColorAt(0, QColor(250, 120, 30));
            g.setColorAt(1, QColor(30, 120, 250));
            p.fillRect(banner.rect(), g);
            // Dark stripe across y 90..110, full width, over the left-to-right gradient.
            p.fillRect(0, 90, 800, 20, QColor(20, 20, 20));
        }
        banner.save(d->filePath(QStringLiteral("banner.png")));
        // Written as text, so the file exists but cannot be decoded as a picture.
        QFile broken(d->filePath(QStringLiteral("broken.png")));
        if (broken.open(QIODevice::WriteOnly))
            broken.write("not a picture at all");
        return d;
    }();
    return dir->filePath(name);
}

double differingFraction(const QImage &a, const QImage &b, int tolerance, QImage *diff)
{
    // Different sizes count as every pixel differing; this return comes before diff is touched.
    if (a.size() != b.size())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (diff) {
        *diff = QImage(a.size(), QImage::Format_ARGB32);
        diff->fill(Qt::black);
    }
    qint64 bad = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *px = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *py = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // A pixel's difference is its largest channel difference, alpha included. For example,
            // (220,40,40) against (200,40,90) gives 50, which is bad at tolerance 48.
            const int d =
                std::max({std::abs(qRed(px[col]) - qRed(py[col])), std::abs(qGreen(px[col]) - qGreen(py[col])),
                          std::abs(qBlue(px[col]) - qBlue(py[col])), std::abs(qAlpha(px[col]) - qAlpha(py[col]))});
            if (d > tolerance)
                ++bad;
            if (diff)
                diff->setPixel(col, row, d > tolerance ? qRgb(255, 0, 255) : qRgb(d * 2, d * 2, d * 2));
        }
    }
    return double(bad) / (double(x.width()) * x.height());
}

QString compareWithGolden(const QImage &actual, const QString &name, int channelTolerance, double maxBadFraction)
{
    const QString goldenPath = QStringLiteral(TAVIX_TEST_DATA_DIR "/golden/") + name + QStringLiteral(".png");
    // With TAVIX_UPDATE_GOLDENS=1 the actual image becomes the golden and the check passes. An
    // unset or non-numeric variable reads as 0.
    if (qEnvironmentVariableIntValue("TAVIX_UPDATE_GOLDENS") == 1) {
        actual.convertToFormat(QImage::Format_ARGB32).save(goldenPath);
        return {};
    }
    const QImage golden(goldenPath);
    if (golden.isNull())
        return QStringLiteral("no golden at %1 (make it with TAVIX_UPDATE_GOLDENS=1 and review it)").arg(goldenPath);
    QImage diff;
    const double fraction = differingFraction(actual, golden, channelTolerance, &diff);
    // Passes when the bad fraction is at most the limit. With the default 0.004 at 480x270, up to
    // 518 pixels may differ.
    if (fraction <= maxBadFraction)
        return {};
    QString outDir = qEnvironmentVariable("TAVIX_GOLDEN_FAILURES");
    if (outDir.isEmpty())
        outDir = QDir::temp().filePath(QStringLiteral("tavix-golden-failures"));
    QDir().mkpath(outDir);
    const QString actualPath = QDir(outDir).filePath(name + QStringLiteral("-actual.png"));
    const QString diffPath = QDir(outDir).filePath(name + QStringLiteral("-diff.png"));
    actual.save(actualPath);
    diff.save(diffPath);
    // Percentages are printed with three decimals, so the default limit shows as 0.400.
    return QStringLiteral("%1: %2% of pixels differ (allowed %3%); actual %4, diff %5")
        .arg(name)
        .arg(fraction * 100, 0, 'f', 3)
        .arg(maxBadFraction * 100, 0, 'f', 3)
        .arg(actualPath, diffPath);
}

TextSlideElement slideText(const QString &id, const QString &text, SlideRect rect, double fontSize)
{
    TextSlideElement e;
    e.id = id;
    e.text = text;
    e.rect = rect;
    e.fontSize = fontSize;
    return e;
}

} // namespace tavix::slides::test
