#pragma once
// The media bin along the bottom of the show workspace: closed, a 32 px bar
// with the toggle, the library's counts and the up-next line; open, a resize
// handle, a header (toggle, the Media/Templates tabs while the open deck
// offers templates, the section chips and filter or the template actions,
// Import) and the media strip or the template strip. Its height lives in the
// shell layout (clamped to 96..320 there); it is shown at least 128 px (160
// with templates) without changing what is stored.
//
// A media tile selects on a click (Ctrl or Meta adds), sets the targeted
// slide's background on a double click, and offers "Use as slide background"
// and "Apply to all slides" on a right click.
//
// Keys: "ds4-media-bin", "ds4-media-bin-toggle", "ds4-media-bin-handle",
// "ds4-media-bin-summary", "ds4-bin-tabs", "ds4-media-bin-filter",
// "ds4-media-bin-import", "ds4-media-bin-add", "ds4-media-tile-<media key>",
// "ds4-media-bin-chip-<section>".
//
// Threads: UI thread only.
#include "core/media/media_item.h"
#include "shell/view/shell_view_context.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class QHBoxLayout;
class QVBoxLayout;

namespace tavix::ds4 {
class Ds4Animator;
class Ds4DoubleTapGate;
} // namespace tavix::ds4

namespace tavix::shell {

class Ds4MediaBin : public QWidget {
    Q_OBJECT
public:
    // context.media must be set; context.templates may be null (no tabs).
    explicit Ds4MediaBin(const ShellViewContext &context, QWidget *parent = nullptr);
    ~Ds4MediaBin() override;

    // The height the bin is heading for (design units).
    double targetHeight() const;
    bool showsTemplates() const;
    bool isDragging() const { return m_dragging; }
    // The media tiles of the strip, in order.
    QList<QWidget *> mediaTiles() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuild();
    void buildClosed();
    void buildOpen();
    QWidget *buildMediaStrip();
    void showTileMenu(const core::MediaItemRecord &item, const QPoint &globalPos);
    QString signature() const;

    ShellViewContext m_context;
    std::unique_ptr<ds4::Ds4Animator> m_height;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_handle;
    QString m_built;
    bool m_dragging = false;
    double m_dragStartY = 0;
    double m_dragStartHeight = 0;
    bool m_openLayout = false;
    QHash<QString, std::shared_ptr<ds4::Ds4DoubleTapGate>> m_gates;
};

} // namespace tavix::shell
