/*
 * Builds the top-level application widget as nested layers: TavixApp holds a chrome widget, the
 * chrome holds the command shortcut listener, and the listener holds the shell entry. The shell
 * entry starts background services and shows an updating boot card while the workspace migration
 * future runs, then swaps in the real shell once the migration finishes. TavixApp applies the
 * theme and tooltip settings at start and again whenever the general settings change. The chrome
 * suppresses tooltips beneath itself through an application-wide event filter.
 */
#include "app/tavix_app.h"

#include "app/app_context.h"
#include "app/boot_progress.h"
#include "app/boot_screen.h"
#include "commands/view/command_shortcut_listener.h"
#include "ds4/environment.h"
#include "settings/general_settings_controller.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFutureWatcher>
#include <QLocale>
#include <QToolTip>

namespace tavix::app {

namespace {

ds4::Ds4ThemeMode themeMode(core::AppearanceTheme theme)
{
    switch (theme) {
    case core::AppearanceTheme::light:
        return ds4::Ds4ThemeMode::light;
    case core::AppearanceTheme::dark:
        return ds4::Ds4ThemeMode::dark;
    case core::AppearanceTheme::system:
        return ds4::Ds4ThemeMode::system;
    }
    // Reached only for a value outside the three enumerators; it falls back to dark.
    return ds4::Ds4ThemeMode::dark;
}

void fill(QWidget *parent, QWidget *child)
{
    // Null children are accepted, so callers can resize layers that were never created or were
    // already removed.
    if (child)
        child->setGeometry(parent->rect());
}

} // namespace

// --- tooltips ---

TavixAppChrome::TavixAppChrome(bool showTooltips, QWidget *parent) : QWidget(parent), m_showTooltips(showTooltips)
{
    setObjectName(QStringLiteral("tavix-app-chrome"));
    // Filtering at application level sees the tooltip events of every widget, including pop-up
    // windows, not only the chrome's own children.
    qApp->installEventFilter(this);
}

TavixAppChrome::~TavixAppChrome()
{
    qApp->removeEventFilter(this);
}

void TavixAppChrome::setTooltipsShown(bool shown)
{
    if (shown == m_showTooltips)
        return;
    m_showTooltips = shown;
    // Turning tooltips off also hides any tooltip on screen now. Turning them on needs nothing
    // more, since the filter simply stops blocking.
    if (!shown)
        QToolTip::hideText();
}

void TavixAppChrome::setChild(QWidget *child)
{
    // The previous child is deleted, so replacing the child frees the old widget.
    delete m_child;
    m_child = child;
    if (child) {
        child->setParent(this);
        fill(this, child);
        child->show();
    }
}

bool TavixAppChrome::eventFilter(QObject *watched, QEvent *event)
{
    // Tooltips of pop-ups (menus, popovers) are windows of their own; they
    // count as beneath the chrome when their parent chain leads here.
    if (!m_showTooltips && event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        // Walks up the parent chain, and returning true swallows the event. For example, a menu
        // whose parent is a widget under the chrome has its tooltip blocked.
        for (auto *w = static_cast<QWidget *>(watched); w; w = w->parentWidget())
            if (w == this)
                return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TavixAppChrome::resizeEvent(QResizeEvent *)
{
    fill(this, m_child);
}

// --- shell entry ---

ShellEntry::ShellEntry(const ShellServices &services, QFuture<void> migration, core::AppLayoutController *layout,
                       ShellFactory shellFactory, bool platformDark, QWidget *parent)
    : QWidget(parent), m_layout(layout), m_shellFactory(std::move(shellFactory))
{
    setObjectName(QStringLiteral("tavix-shell-entry"));
    startServices(services);

    if (m_layout) {
        // Every layout change rechecks the zoom, and applyZoom ignores changes that leave the zoom
        // level the same.
        connect(layout, &core::AppLayoutController::changed, this, [this] { applyZoom(); });
        applyZoom();
    }

    // When the migration is already done, the shell shows at once and no boot card or watcher is
    // created.
    if (migration.isFinished()) {
        showShell();
        return;
    }
    // The card in its "updating" form, at the last boot step.
    m_progress = new BootProgress(this);
    m_progress->advance(BootStep::starting);
    m_migrating = new MigratingFlag(this);
    m_migrating->set(true);
    m_updating = new BootScreen(m_progress, m_migrating, platformDark, this);
    m_updating->setObjectName(QStringLiteral("shell-entry-updating"));
    fill(this, m_updating);
    // A failed migration is logged where it ran; the shell shows either way.
    auto *watcher = new QFutureWatcher<void>(this);
    // The watcher is deleted later rather than at once, because it is still emitting finished.
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        showShell();
    });
    watcher->setFuture(migration);
}

ShellEntry::~ShellEntry() = default;

void ShellEntry::startServices(const ShellServices &services)
{
    // Each only starts work; one that throws must not keep the others from
    // starting.
    const auto guarded = [](const char *what, const std::function<void()> &start) {
        // Null start functions are skipped. Exceptions derived from std::exception are logged with
        // the service's name; other exception types still propagate.
        try {
            if (start)
                start();
        } catch (const std::exception &e) {
            core::devLog(QStringLiteral("%1 did not start: %2").arg(QLatin1String(what), QString::fromUtf8(e.what())));
        }
    };
    guarded("Library selector", services.startLibrarySelector);
    guarded("Account restore", [&] {
        if (services.account)
            services.account->restore();
    });
    guarded("Usage check-in", [&] {
        if (services.usageCheckin)
            services.usageCheckin->start();
    });
    guarded("Update check", [&] {
        if (services.updateCheck)
            services.updateCheck->start();
    });
}

void ShellEntry::showShell()
{
    // A second call does nothing, so the shell is built only once.
    if (m_shell)
        return;
    delete m_updating;
    m_updating = nullptr;
    // Without a factory, a bare placeholder widget is used. A factory may return nullptr, which
    // leaves no shell shown.
    m_shell = m_shellFactory ? m_shellFactory(this) : buildPlaceholderShell(this);
    if (m_shell) {
        m_shell->setParent(this);
        fill(this, m_shell);
        m_shell->show();
    }
}

void ShellEntry::applyZoom()
{
    if (!m_layout)
        return;
    const double zoom = m_layout->state().zoomLevel;
    // Exact comparison is enough here: the scale is pushed to the global environment only when it
    // differs from the last value applied.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    ds4::Ds4Environment::instance().setScale(zoom);
}

void ShellEntry::resizeEvent(QResizeEvent *)
{
    fill(this, m_updating);
    fill(this, m_shell);
}

// --- application ---

TavixApp::TavixApp(std::shared_ptr<AppContext> context, ShellEntry::ShellFactory shellFactory, bool platformDark,
                   QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_settings(m_context->generalSettings()),
      m_platformDark(platformDark)
{
    setObjectName(QStringLiteral("tavix-app"));
    // One locale: English (United States).
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The process default above covers widgets created later; this sets the locale of this widget
    // itself.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setAutoFillBackground(true);

    const core::GeneralSettings &s = m_settings.settings();
    m_appearance = s.appearance;
    m_showTooltips = s.showTooltips;
    applyTheme(m_appearance);

    m_chrome = new TavixAppChrome(m_showTooltips, this);
    m_listener = m_context->makeCommandListener();
    m_chrome->setChild(m_listener);
    m_entry = new ShellEntry(m_context->shellServices(), m_context->workspaceDataMigration(), &m_context->appLayout(),
                             std::move(shellFactory), platformDark);
    m_listener->setChild(m_entry);

    connect(&m_settings, &settings::GeneralSettingsController::changed, this, &TavixApp::onSettingsChanged);

    // Quit closes the window: whoever guards the window's close sees it, and
    // the last window closing runs the exit sequence. Works from text fields too.
    auto *quit = new QAction(QStringLiteral("Quit"), this);
    quit->setObjectName(QStringLiteral("tavix-quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, this, [this] { window()->close(); });
    addAction(quit);
}

// Deleting the chrome also deletes the listener, the shell entry and the shell beneath it. This
// happens while m_context, which is destroyed later as a member, is still alive.
TavixApp::~TavixApp()
{
    // The widgets first: they hold on to services of the context.
    delete m_chrome;
    m_chrome = nullptr;
}

void TavixApp::onSettingsChanged()
{
    const core::GeneralSettings &s = m_settings.settings();
    if (s.showTooltips != m_showTooltips) {
        m_showTooltips = s.showTooltips;
        m_chrome->setTooltipsShown(m_showTooltips);
    }
    if (!(s.appearance == m_appearance)) {
        m_appearance = s.appearance;
        applyTheme(m_appearance);
    }
}

void TavixApp::applyTheme(const core::AppearanceSettings &appearance)
{
    // Applied at once: no cross-fade between appearances.
    const ds4::Ds4Theme theme =
        ds4::TavixThemeConfig::fromAppearance(themeMode(appearance.theme), appearance.booth).effective(m_platformDark);
    ds4::Ds4Environment::instance().setTheme(theme);
    setPalette(ds4::ds4Palette(theme));
    // Emitted only after both the global theme and this widget's palette are set.
    Q_EMIT themeApplied();
}

void TavixApp::resizeEvent(QResizeEvent *)
{
    fill(this, m_chrome);
}

QWidget *buildPlaceholderShell(QWidget *parent)
{
    auto *shell = new QWidget(parent);
    shell->setObjectName(QStringLiteral("tavix-shell"));
    return shell;
}

} // namespace tavix::app
