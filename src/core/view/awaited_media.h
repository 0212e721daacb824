#pragma once
// A view that shows its child only once the media file at a path is on disk
// (MediaPresence decides), and a placeholder until then. When the file
// arrives the child fades in over 400 ms above the placeholder, which goes
// once the fade is done. While a restore is still downloading the file, an
// optional pending placeholder stands in for the ordinary one.
//
//   AwaitedMedia
//   ├── "awaited-media-backdrop"  the placeholder (or pending placeholder),
//   │                             while the file is missing or the fade runs
//   └── "awaited-media"           the child, faded in, while the file is here
//
// The widgets handed in become children of this view and fill it.
//
// Threading: UI thread. The fade runs on the design system's clock.
#include "core/media/media_presence.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QGraphicsOpacityEffect;
class QStackedLayout;

namespace tavix::ds4 {
class Ds4Timeline;
}

namespace tavix::core {

class AwaitedMedia : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 400;

    // child and placeholder are required; pendingPlaceholder may be null.
    AwaitedMedia(const QString &path, QWidget *child, QWidget *placeholder, QWidget *pendingPlaceholder = nullptr,
                 QWidget *parent = nullptr, MediaPresence &presence = MediaPresence::instance());
    ~AwaitedMedia() override;

    // A different path (after trimming) is listened to and tested at once;
    // the child is then shown or hidden without a fade.
    void setPath(const QString &path);
    const QString &path() const { return m_path; }

    // What the view stands on now (tests read these rather than pixels).
    bool isHere() const { return m_here; }
    // The child's opacity, 0..1.
    double fade() const;
    bool isFading() const;
    // The backdrop's current widget, or null while none is shown.
    QWidget *shownBackdrop() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void listen();
    void unlisten();
    void onPresence();
    void setFadeNow(double value);
    void rebuild();

    MediaPresence &m_presence;
    QString m_path;
    MediaPresence::ListenerId m_listener = 0;
    bool m_here = false;
    double m_fixedFade = 0;
    bool m_fixed = true;

    QWidget *m_backdrop;
    QStackedLayout *m_backdropStack;
    QWidget *m_placeholder;
    QPointer<QWidget> m_pendingPlaceholder;
    QWidget *m_front;
    QGraphicsOpacityEffect *m_opacity;
    std::unique_ptr<ds4::Ds4Timeline> m_timeline;
    // Cleared in the destructor, so a late presence call does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tavix::core
