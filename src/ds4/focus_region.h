#pragma once
// Panel focus regions and the overlay host of the operator window.
//
// Shortcuts can be scoped to the focused panel. A ShortcutPanelFocusRegion
// marks a panel with its context id ("panel.shell.leftSidebar", ...): when
// focus enters the panel it reports focusPanel(id), when focus leaves it
// clearPanel(id); a press anywhere in the panel focuses it; and it registers a
// callback through which the shortcut system moves focus into the panel.
//
// The region talks to the shortcut system through the two small interfaces
// below, which its controllers implement. It holds them weakly: a controller
// that is gone is simply skipped. Registration happens after the event loop
// has turned once (never during construction of the window), unregistration
// likewise after destruction; both on the UI thread.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace tavix::ds4 {

// A focus request as registered: compared by identity, so a newer region that
// registered the same id keeps its entry when an older one unregisters.
using PanelFocusRequest = std::shared_ptr<std::function<void()>>;

class PanelFocusRegistry {
public:
    virtual ~PanelFocusRegistry() = default;
    virtual void registerPanel(const QString &panelId, const PanelFocusRequest &request) = 0;
    // Removes the entry only while it still holds `request`.
    virtual void unregisterPanel(const QString &panelId, const PanelFocusRequest &request) = 0;
};

class PanelFocusSink {
public:
    virtual ~PanelFocusSink() = default;
    virtual void focusPanel(const QString &panelId) = 0;
    // Clears the focused panel only when it is `panelId`.
    virtual void clearPanel(const QString &panelId) = 0;
};

class ShortcutPanelFocusRegion : public QWidget {
    Q_OBJECT
public:
    ShortcutPanelFocusRegion(const QString &panelId, QWidget *child, std::weak_ptr<PanelFocusRegistry> registry,
                             std::weak_ptr<PanelFocusSink> sink, QWidget *parent = nullptr);
    ~ShortcutPanelFocusRegion() override;
    QString panelId() const { return m_panelId; }
    // True when the region or a widget inside it has focus.
    bool containsFocus() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusChanged(QWidget *old, QWidget *now);
    bool inside(const QWidget *w) const;
    QString m_panelId;
    std::weak_ptr<PanelFocusRegistry> m_registry;
    std::weak_ptr<PanelFocusSink> m_sink;
    PanelFocusRequest m_request;
    bool m_hadFocus = false;
};

// The shell with the overlay open above it (the command palette); the overlay
// covers the shell and receives pointer input first.
class OverlayHost : public QWidget {
    Q_OBJECT
public:
    explicit OverlayHost(QWidget *child, QWidget *parent = nullptr);
    void setOverlay(QWidget *overlay); // nullptr removes it (and deletes the old one)
    QWidget *overlay() const { return m_overlay; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_child;
    QPointer<QWidget> m_overlay;
};

} // namespace tavix::ds4
