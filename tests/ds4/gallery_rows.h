#pragma once
// Gallery rows of the list rows, media items, monitors, transport and the
// window-level pieces.
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

namespace tavix::ds4::test {
QList<std::pair<QString, QList<QWidget *>>> rowsGalleryRows();
}
