#pragma once
// The 28 px strip along the bottom of the operator window: the wall clock,
// where the operator is working, the program's memory, and the thumbnail and
// interface zoom controls.
//
// Threads: UI thread only.
#include "shell/view/shell_view_context.h"

#include <QWidget>
#include <memory>

namespace tavix::ds4 {
class Ds4Label;
class Ds4ZoomControl;
} // namespace tavix::ds4

namespace tavix::shell {

class RuntimePerformanceSampler;

class Ds4StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit Ds4StatusBar(const ShellViewContext &context, QWidget *parent = nullptr);
    ~Ds4StatusBar() override;

    QString clockText() const;
    QString contextText() const;
    QString memoryText() const;
    ds4::Ds4ZoomControl *thumbnailZoom() const { return m_thumbnailZoom; }
    ds4::Ds4ZoomControl *interfaceZoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();

    ShellViewContext m_context;
    ds4::Ds4Label *m_clock = nullptr;
    ds4::Ds4Label *m_where = nullptr;
    ds4::Ds4Label *m_memory = nullptr;
    QWidget *m_thumbnailGroup = nullptr;
    ds4::Ds4ZoomControl *m_thumbnailZoom = nullptr;
    ds4::Ds4ZoomControl *m_zoom = nullptr;
    std::unique_ptr<RuntimePerformanceSampler> m_sampler;
};

} // namespace tavix::shell
