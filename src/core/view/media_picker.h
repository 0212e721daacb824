#pragma once
// The dialog in which the operator picks a picture or a video from the
// library, or asks to take a file from this computer instead.
//
// Answers: a pick with an item (that library item), the pick without item
// ("From your computer…": the caller opens its file dialog), or nullopt
// (cancelled). Threading: UI thread; modal.
#include "core/media/media_item.h"

#include <QDialog>
#include <QList>
#include <optional>

namespace tavix::core {

struct Ds4MediaPick {
    std::optional<MediaItemRecord> item;
};

class Ds4MediaPickerDialog : public QDialog {
    Q_OBJECT
public:
    // Shows only the items of `type` (image or video).
    Ds4MediaPickerDialog(MediaItemType type, const QList<MediaItemRecord> &items, QWidget *parent = nullptr);
    const std::optional<Ds4MediaPick> &answer() const { return m_answer; }

private:
    void finish(std::optional<Ds4MediaPick> answer);
    std::optional<Ds4MediaPick> m_answer;
};

std::optional<Ds4MediaPick> showDs4MediaPicker(QWidget *parent, MediaItemType type,
                                               const QList<MediaItemRecord> &items);

} // namespace tavix::core
