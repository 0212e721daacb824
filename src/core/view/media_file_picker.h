#pragma once
// The import's open dialogs as the platform's file dialogs.
// Threading: UI thread; modal.
#include "core/media/media_import.h"

#include <QPointer>
#include <QWidget>

namespace tavix::core {

class QtMediaFilePicker final : public MediaFilePicker {
public:
    explicit QtMediaFilePicker(QWidget *parent = nullptr) : m_parent(parent) {}
    // Several files; filter groups "Images and videos" (the first, shown at
    // once), "Images" and "Videos".
    QStringList pickMediaFiles() override;
    // One file; filter group "Audio".
    std::optional<QString> pickAudioFile() override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace tavix::core
