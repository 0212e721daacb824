#pragma once
// Gallery rows of the floating surfaces, rows and indicators.
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

namespace tavix::ds4::test {
QList<std::pair<QString, QList<QWidget *>>> surfaceGalleryRows();
}
