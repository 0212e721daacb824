#pragma once
// The message popover of the toolbar's stage tools: a short message (80
// characters at most, counted as the reader sees them) in a tone, shown on
// the stage display, on the audience screen or on both, and hidden again.
// It drives the production runtime's stage message and the audience message
// layer and nothing else; showing or hiding asks to close the popover
// (closeRequested). Text, tone and switches live as long as the popover.
//
// Text pasted or typed past the limit is cut at 80 characters, so a message
// of any length ends up as its first 80.
//
// Threads: UI thread only.
#include "live/output_scene.h"
#include "shell/view/shell_view_context.h"

#include <QWidget>

class QPlainTextEdit;

namespace tavix::ds4 {
class Ds4Button;
class Ds4Label;
class Ds4SegmentedControl;
class Ds4Switch;
} // namespace tavix::ds4

namespace tavix::shell {

class Ds4MessagePopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCharacters = 80;
    explicit Ds4MessagePopover(const ShellViewContext &context, QWidget *parent = nullptr);

    // The trimmed text is not empty and a destination is on.
    bool canShow() const;
    QString showLabel() const;
    QString text() const;
    // User-perceived characters of the text.
    static int characterCount(const QString &text);
    // The first `max` user-perceived characters.
    static QString limitCharacters(const QString &text, int max);

    QPlainTextEdit *field() const { return m_field; }
    ds4::Ds4Button *showButton() const { return m_show; }
    ds4::Ds4Button *hideButton() const { return m_hide; }
    ds4::Ds4Switch *stageSwitch() const { return m_stageSwitch; }
    ds4::Ds4Switch *audienceSwitch() const { return m_audienceSwitch; }
    ds4::Ds4SegmentedControl *toneControl() const { return m_tone; }
    QWidget *stageHiddenWarning() const { return m_warning; }
    QString counterText() const;

    // Show on the chosen outputs / hide what shows; both ask to close.
    void showMessage();
    void hideMessage();

signals:
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTextChanged();
    void sync();

    ShellViewContext m_context;
    live::RuntimeMessageVariant m_variant = live::RuntimeMessageVariant::info;
    bool m_onStage = true;
    bool m_onAudience = false;
    QWidget *m_warning = nullptr;
    ds4::Ds4Label *m_subtitle = nullptr;
    ds4::Ds4SegmentedControl *m_tone = nullptr;
    QPlainTextEdit *m_field = nullptr;
    ds4::Ds4Label *m_counter = nullptr;
    ds4::Ds4Switch *m_stageSwitch = nullptr;
    ds4::Ds4Switch *m_audienceSwitch = nullptr;
    ds4::Ds4Button *m_hide = nullptr;
    ds4::Ds4Button *m_show = nullptr;
    bool m_limiting = false;
};

} // namespace tavix::shell
