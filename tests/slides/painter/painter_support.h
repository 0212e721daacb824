#pragma once
// Shared pieces of the painter tests: generated pictures, golden-image
// comparison, text in the slide default family (the test main registers the
// shipped fonts that draw it).
//
// Goldens live in tests/slides/data/golden/<name>.png. A run with
// TAVIX_UPDATE_GOLDENS=1 rewrites them (review the PNGs before committing).
// A mismatch writes <name>-actual.png and <name>-diff.png into
// $TAVIX_GOLDEN_FAILURES (default: <temp>/tavix-golden-failures).
#include "slides/slide.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace tavix::slides::test {

// Pictures made once per process in a temporary folder:
//   quad.png   400x300, quadrants red/green/blue/yellow, white centre cross
//   banner.png 800x200, horizontal gradient with a dark stripe
//   broken.png a file that is not a picture
QString testPicture(const QString &name);

// Empty string when equal within tolerance, else a description.
QString compareWithGolden(const QImage &actual, const QString &name, int channelTolerance = 48,
                          double maxBadFraction = 0.004);

// Fraction of pixels whose any channel differs by more than tolerance.
double differingFraction(const QImage &a, const QImage &b, int tolerance, QImage *diff = nullptr);

// A text element in the slide default family ("KRD Sans", drawn with the
// shipped IBM Plex Sans).
TextSlideElement slideText(const QString &id, const QString &text, SlideRect rect, double fontSize = 56);

} // namespace tavix::slides::test
