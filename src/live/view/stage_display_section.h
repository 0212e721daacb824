#pragma once
// The "Stage display" section of Setup's Outputs page: a live preview of the
// stage screen with sample content, the layout preset and switches for what
// the stage shows. It edits the assigned layout directly (no draft outside
// the stage editor), so every change is saved at once; a save that fails
// shows its sentence under the preview.
//
// Threads: UI thread only.
#include "live/output_scene.h"

#include <QWidget>

#include <functional>

namespace tavix::ds4 {
class Ds4Label;
}

namespace tavix::live {

class StageDisplaySettingsHost;
class StageDisplayPreview;

// The sample scene the preview draws (the settings of `layout`, the clock at
// `nowMs`, the booth look when `booth`).
ManagedOutputScene stageDisplaySectionScene(const StageDisplaySettings &layout, std::int64_t nowMs, bool booth);

class Ds4StageDisplaySection : public QWidget {
    Q_OBJECT
public:
    // host must outlive the section; openEditor (optional) opens the stage
    // layout editor.
    Ds4StageDisplaySection(StageDisplaySettingsHost &host, std::function<void()> openEditor = {},
                           QWidget *parent = nullptr);

    StageDisplayPreview *preview() const { return m_preview; }
    QString errorText() const;

private:
    void rebuild();

    StageDisplaySettingsHost &m_host;
    std::function<void()> m_openEditor;
    StageDisplayPreview *m_preview = nullptr;
    QWidget *m_controls = nullptr;
    ds4::Ds4Label *m_error = nullptr;
    QString m_signature;
};

// Draws the stage display of a scene into its whole rectangle, with rounded
// corners.
class StageDisplayPreview : public QWidget {
    Q_OBJECT
public:
    explicit StageDisplayPreview(QWidget *parent = nullptr);
    void setScene(const ManagedOutputScene &scene);
    const ManagedOutputScene &scene() const { return m_scene; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {480, 270}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ManagedOutputScene m_scene;
};

} // namespace tavix::live
