#pragma once
// The main window's application once the boot gate has handed over:
//
//   TavixApp                 theme, locale, the tooltip switch
//     TavixAppChrome         shows or hides every tooltip beneath it
//       CommandShortcutListener   keys -> commands (Ctrl+Q closes the window,
//                                 which quits through the exit sequence)
//         ShellEntry         starts the background services once, shows the
//                            "updating" card while the library's one-time
//                            data migration runs, then the shell at the
//                            shell's zoom
//
// TavixApp follows only two fields of the general settings, the appearance
// and showTooltips; other changes do nothing here. The zoom (0.7..1.4) is the
// design-system scale that every metric and font size is multiplied by, so
// the shell is laid out afresh, never a scaled picture.
//
// Threads: UI thread only.
#include "app/background_services.h"
#include "core/layout/app_layout_controller.h"
#include "core/settings/general_settings.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace tavix::settings {
class GeneralSettingsController;
}
namespace tavix::commands {
class CommandShortcutListener;
}

namespace tavix::app {

class AppContext;
class BootProgress;
class MigratingFlag;

// Hides every tooltip of the widgets beneath it while tooltips are off.
class TavixAppChrome : public QWidget {
    Q_OBJECT
public:
    explicit TavixAppChrome(bool showTooltips, QWidget *parent = nullptr);
    ~TavixAppChrome() override;

    bool tooltipsShown() const { return m_showTooltips; }
    void setTooltipsShown(bool shown);
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_showTooltips;
    QPointer<QWidget> m_child;
};

class ShellEntry : public QWidget {
    Q_OBJECT
public:
    using ShellFactory = std::function<QWidget *(QWidget *parent)>;

    // `migration` is the library's one-time data migration; the shell shows
    // when it ends, whether it succeeded or failed. `layout` supplies the
    // zoom and must outlive the entry.
    ShellEntry(const ShellServices &services, QFuture<void> migration, core::AppLayoutController *layout,
               ShellFactory shellFactory, bool platformDark, QWidget *parent = nullptr);
    ~ShellEntry() override;

    // The shell, once shown; null while the migration runs.
    QWidget *shell() const { return m_shell; }
    QWidget *updatingScreen() const { return m_updating; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void startServices(const ShellServices &services);
    void showShell();
    void applyZoom();

    QPointer<core::AppLayoutController> m_layout;
    ShellFactory m_shellFactory;
    BootProgress *m_progress = nullptr;
    MigratingFlag *m_migrating = nullptr;
    QWidget *m_updating = nullptr;
    QWidget *m_shell = nullptr;
    double m_zoom = 0;
};

class TavixApp : public QWidget {
    Q_OBJECT
public:
    // The widget keeps the context alive: the services the shell entry
    // started and the settings it follows live as long as it does.
    // `platformDark` is the platform's brightness, which the "system"
    // appearance follows.
    TavixApp(std::shared_ptr<AppContext> context, ShellEntry::ShellFactory shellFactory, bool platformDark,
             QWidget *parent = nullptr);
    ~TavixApp() override;

    TavixAppChrome *chrome() const { return m_chrome; }
    commands::CommandShortcutListener *commandListener() const { return m_listener; }
    ShellEntry *shellEntry() const { return m_entry; }

signals:
    // The theme was applied anew (the appearance setting changed).
    void themeApplied();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onSettingsChanged();
    void applyTheme(const core::AppearanceSettings &appearance);

    std::shared_ptr<AppContext> m_context;
    settings::GeneralSettingsController &m_settings;
    bool m_platformDark;
    core::AppearanceSettings m_appearance;
    bool m_showTooltips = true;
    TavixAppChrome *m_chrome = nullptr;
    commands::CommandShortcutListener *m_listener = nullptr;
    ShellEntry *m_entry = nullptr;
};

// The shell until its own module is linked in: the themed canvas.
QWidget *buildPlaceholderShell(QWidget *parent);

} // namespace tavix::app
