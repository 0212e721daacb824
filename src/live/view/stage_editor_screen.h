#pragma once
// The stage layout editor as the main window's centre shows it while a stage
// editor session is open: header (title, "Test on stage screen", undo, redo,
// snap, guides, Done), the objects panel with the layout list on the left,
// the canvas column (issue banner, canvas, key hints, canvas bar), the
// inspector on the right and the status footer.
//
// Entry point: the shell's TavixShellActions::openStageEditor opens a
// session; the application hands the centre a factory that makes this screen
// for it (AppContext's shell view wiring). The screen begins editing when
// made and commits when it goes.
//
// Keys (ignored while a text field has the focus): Ctrl+Z undo, Ctrl+Shift+Z
// redo, Ctrl+D duplicate the selected box, arrows nudge 1 px (16 with
// Shift), Delete or Backspace hides the region or deletes the box,
// Ctrl+Enter Done.
//
// Threads: UI thread only.
#include "live/stage_editor_session.h"
#include "live/stage_layout_editor_model.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tavix::ds4 {
class Ds4Button;
class Ds4CapsuleButton;
class Ds4Label;
} // namespace tavix::ds4

namespace tavix::live {

class OutputManagementController;
class StageEditorCanvas;
class StageOutputSceneController;

class StageEditorScreen : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        StageDisplaySettingsController &controller;
        core::Clock &clock;
        StageEditorSession session;
        // The live stage scene the canvas previews (null: an empty scene).
        const StageOutputSceneController *stageScene = nullptr;
        // Names the stage screen in the canvas bar (null: "Not assigned").
        const OutputManagementController *outputs = nullptr;
    };

    explicit StageEditorScreen(Dependencies deps, QWidget *parent = nullptr);
    ~StageEditorScreen() override;

    StageLayoutEditorModel &model() { return *m_model; }
    StageEditorCanvas *canvas() const { return m_canvas; }
    QString titleText() const;
    QString subtitleText() const;
    QString footerStatusText() const;
    QString issueBannerText() const;
    ds4::Ds4Button *doneButton() const { return m_done; }
    // Presses Done: closes (closeRequested) only without text issues.
    void pressDone();

signals:
    // The editor asks to be closed (its draft is committed when it goes).
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void sync();
    void rebuildLeft();
    void rebuildInspector();
    QWidget *buildHeader();
    QWidget *buildCanvasBar();
    QWidget *buildFooter();
    QString stageScreenLabel() const;

    Dependencies m_deps;
    StageLayoutEditorModel *m_model;
    StageEditorCanvas *m_canvas = nullptr;
    ds4::Ds4Label *m_title = nullptr;
    ds4::Ds4Label *m_subtitle = nullptr;
    ds4::Ds4CapsuleButton *m_test = nullptr;
    ds4::Ds4Button *m_undo = nullptr;
    ds4::Ds4Button *m_redo = nullptr;
    ds4::Ds4CapsuleButton *m_snap = nullptr;
    ds4::Ds4CapsuleButton *m_guides = nullptr;
    ds4::Ds4Button *m_done = nullptr;
    ds4::Ds4Label *m_doneHint = nullptr;
    QWidget *m_banner = nullptr;
    ds4::Ds4Label *m_bannerTitle = nullptr;
    ds4::Ds4Label *m_bannerText = nullptr;
    ds4::Ds4Button *m_bannerFix = nullptr;
    ds4::Ds4Label *m_footerStatus = nullptr;
    ds4::Ds4Label *m_footerCount = nullptr;
    ds4::Ds4Label *m_footerSaved = nullptr;
    ds4::Ds4Label *m_zoomLabel = nullptr;
    ds4::Ds4Label *m_screenLabel = nullptr;
    QWidget *m_left = nullptr;
    QVBoxLayout *m_leftLayout = nullptr;
    QWidget *m_inspector = nullptr;
    QVBoxLayout *m_inspectorLayout = nullptr;
    QString m_leftSignature;
    QString m_inspectorSignature;
    QString m_saveError;
};

} // namespace tavix::live
