/*
 * Builds the top toolbar row and keeps it in step with the shell's controllers. From left to right
 * it holds the sidebar toggle, a middle part with page tabs and search, the New/Message/Timer
 * group, Go Live or End show, Settings and Account, and the window controls. Most buttons only
 * dispatch command ids through m_context.commands. sync reads shell data, layout, audience layers
 * and production state to set the selected tab, which handlers are live, which of Go Live or End
 * show is visible, captions and the stage tool dots. It runs on each of those controllers' change
 * signals and on every resize.
 */
#include "shell/view/toolbar.h"

#include "core/layout/app_layout_controller.h"
#include "core/library/library_services.h"
#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/hold_button.h"
#include "ds4/popover.h"
#include "ds4/rows.h"
#include "ds4/window_chrome.h"
#include "live/audience_layers.h"
#include "live/production_runtime.h"
#include "shell/shell_commands.h"
#include "shell/shell_content_actions.h"
#include "shell/shell_data.h"
#include "shell/toolbar_model.h"
#include "shell/view/message_popover.h"
#include "shell/view/timer_popover.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// The search: a capsule from 120 wide, an icon below, nothing under 32.
class ToolbarSearch final : public Ds4Pressable {
public:
    explicit ToolbarSearch(QWidget *parent) : Ds4Pressable(parent)
    {
        setObjectName(QStringLiteral("ds4-toolbar-search"));
        setAccessibleName(QStringLiteral("Search songs, scripture and media"));
        setToolTip(QStringLiteral("Search songs, scripture and media"));
    }
    QSize sizeHint() const override { return {int(ds4Px(280)), int(ds4Px(32))}; }

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        // The width is turned into unscaled units before toolbarSearchForm picks none, icon or
        // capsule.
        const double w = width() / Ds4Environment::instance().scale();
        p.setRenderHint(QPainter::Antialiasing);
        switch (toolbarSearchForm(w)) {
        case ToolbarSearchForm::none:
            return;
        case ToolbarSearchForm::icon: {
            const double side = ds4Px(32);
            const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
            ds4PaintBox(p, box, ds4Px(8), state.hovered ? c.fillHover : QColor(Qt::transparent));
            paintDs4Glyph(p, box.adjusted(ds4Px(8), ds4Px(8), -ds4Px(8), -ds4Px(8)), Ds4Glyph::searchAlt,
                          c.textSecondary);
            return;
        }
        case ToolbarSearchForm::capsule:
            break;
        }
        // The capsule is 32 px tall and centred vertically. Its text fills the space from 6 px
        // past the icon to 6 px before the right edge.
        const QRectF box(0, (height() - ds4Px(32)) / 2, width(), ds4Px(32));
        ds4PaintBox(p, box, kDs4Pill, state.hovered ? c.fillHover : c.fill);
        const QRectF icon(box.left() + ds4Px(12), box.center().y() - ds4Px(8), ds4Px(16), ds4Px(16));
        paintDs4Glyph(p, icon, Ds4Glyph::searchAlt, c.textSecondary);
        const QRectF text(icon.right() + ds4Px(6), box.top(), box.right() - ds4Px(6) - icon.right() - ds4Px(6),
                          box.height());
        ds4PaintText(p, text, QStringLiteral("Search songs, scripture, media"), ds4Font(Ds4Type::body, 400, 13),
                     c.textSecondary);
    }
    double focusRadius() const override { return kDs4Pill; }
};

// The round account button: initials while signed in, else a person.
class AccountButton final : public Ds4Pressable {
public:
    explicit AccountButton(QWidget *parent) : Ds4Pressable(parent)
    {
        setObjectName(QStringLiteral("ds4-toolbar-account"));
        setFixedSize(int(std::ceil(ds4Px(32))), int(std::ceil(ds4Px(32))));
    }
    void setSession(const std::optional<core::AccountSession> &session)
    {
        m_session = session;
        // The tooltip and the accessible name both come from accountTooltip.
        setToolTip(accountTooltip(session));
        setAccessibleName(accountTooltip(session));
        update();
    }

protected:
    void paintControl(QPainter &p, const Ds4PressState &) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(rect());
        ds4PaintBox(p, circle, kDs4Pill, m_session ? c.accentSubtle : c.fill);
        const QString initials =
            m_session ? accountInitials(m_session->displayName.trimmed(), m_session->email.trimmed()) : QString();
        // If no initials can be formed from the trimmed name and email, a person glyph is drawn,
        // in accent text while signed in and secondary text while signed out.
        if (!initials.isEmpty()) {
            ds4PaintText(p, circle, initials, ds4Font(Ds4Type::small, 600, 12), c.accentText, Qt::AlignCenter);
            return;
        }
        const double side = ds4Px(20);
        paintDs4Glyph(p, QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side),
                      Ds4Glyph::person, m_session ? c.accentText : c.textSecondary);
    }
    double focusRadius() const override { return kDs4Pill; }

private:
    std::optional<core::AccountSession> m_session;
};

// A stage tool: a large icon button with a status dot at its top right.
class StageToolButton final : public Ds4IconButton {
public:
    StageToolButton(char16_t glyph, const QString &tooltip) : Ds4IconButton(glyph, tooltip) {}
    // The role is used as a pointer to a Ds4Colors member. nullptr means no dot, and an unchanged
    // role skips the repaint.
    void setDot(Ds4Role dot)
    {
        if (m_dot == dot)
            return;
        m_dot = dot;
        update();
    }
    Ds4Role dot() const { return m_dot; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        Ds4IconButton::paintEvent(event);
        // The base button paints first, and the dot goes on top only when a role is set.
        if (!m_dot)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 6 px dot sits 6 px in from the top and right edges.
        const double side = ds4Px(6), inset = ds4Px(6);
        ds4PaintBox(p, QRectF(width() - inset - side, inset, side, side), kDs4Pill, ds4ColorsOf(this).*m_dot);
    }

private:
    Ds4Role m_dot = nullptr;
};

// Creates a large icon button whose object name is the given key.
Ds4IconButton *iconButton(char16_t glyph, const QString &tooltip, const QString &key)
{
    auto *b = new Ds4IconButton(glyph, tooltip);
    b->setObjectName(key);
    b->setSize(Ds4ControlSize::large);
    return b;
}

} // namespace

// The tabs, then the search centred in the room left.
class ToolbarMiddle final : public QWidget {
public:
    explicit ToolbarMiddle(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ds4-toolbar-middle"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tabs = new Ds4PageTabs(QStringLiteral("tavix"), this);
        search = new ToolbarSearch(this);
    }
    // A minimum width of 0 lets the middle part shrink to nothing; resizeEvent then hides the
    // search.
    QSize minimumSizeHint() const override { return {0, int(ds4Px(36))}; }
    // The preferred width is the tabs' width plus 288 px.
    QSize sizeHint() const override { return {tabs->sizeHint().width() + int(ds4Px(288)), int(ds4Px(36))}; }

    Ds4PageTabs *tabs;
    ToolbarSearch *search;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QSize t = tabs->sizeHint();
        // The tabs keep their preferred width but are clipped to the width available.
        const int tabsWidth = std::min(t.width(), width());
        tabs->setGeometry(0, (height() - t.height()) / 2, tabsWidth, t.height());
        const double scale = Ds4Environment::instance().scale();
        // The search layout is computed in unscaled units with a preferred search width of 280,
        // and its results are scaled back to pixels.
        const TabsThenSearch place = layoutTabsThenSearch(width() / scale, tabsWidth / scale, 280);
        const int h = int(std::ceil(ds4Px(32)));
        search->setGeometry(int(place.searchX * scale), (height() - h) / 2, int(place.searchWidth * scale), h);
        // The search is hidden when even the icon form does not fit the width it was given.
        search->setVisible(toolbarSearchForm(place.searchWidth) != ToolbarSearchForm::none);
    }
};

Ds4Toolbar::Ds4Toolbar(const ShellViewContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("ds4-toolbar"));
    setFixedHeight(int(std::ceil(ds4Px(kToolbarHeight))));
    Ds4WindowChrome::makeWindowDragArea(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(ds4Px(20)), 0, int(ds4Px(8)), 0);
    row->setSpacing(0);
    // Each gap is 8 ds4 px, rounded to whole pixels.
    const auto gap = [row] { row->addSpacing(int(std::round(ds4Px(8)))); };

    auto *toggle =
        iconButton(Ds4Glyph::sidebar, QStringLiteral("Toggle sidebar"), QStringLiteral("ds4-toolbar-toggle-sidebar"));
    toggle->setOnTap([this] { run(QStringLiteral("layout.toggleSideBar")); });
    row->addWidget(new Ds4ToolbarGroup({toggle}), 0, Qt::AlignVCenter);
    gap();

    m_middle = new ToolbarMiddle(this);
    // The selected tab id is matched against each toolbar tab's activity name, and that tab's
    // command runs. An unknown id runs nothing.
    m_middle->tabs->onSelected = [this](const QString &id) {
        for (const auto &tab : toolbarPageTabs())
            if (core::activityIdName(tab.activity) == id)
                run(tab.commandId);
    };
    m_middle->search->setOnTap([this] { run(QStringLiteral("quickOpen.show")); });
    row->addWidget(m_middle, 1);

    m_new = iconButton(Ds4Glyph::plus, QStringLiteral("New presentation"), QStringLiteral("ds4-toolbar-new"));
    const auto stageTool = [](char16_t glyph, const QString &label, const QString &key) {
        auto *b = new StageToolButton(glyph, label);
        b->setObjectName(key);
        b->setSize(Ds4ControlSize::large);
        return b;
    };
    auto *message = stageTool(Ds4Glyph::message, QStringLiteral("Message"), QStringLiteral("ds4-toolbar-message"));
    auto *timer = stageTool(Ds4Glyph::timer, QStringLiteral("Timer"), QStringLiteral("ds4-toolbar-timer"));
    m_message = message;
    m_timer = timer;
    message->setOnTap([this, message] {
        // The message popover asks to close through closeRequested. The route is held by QPointer,
        // so a route that is already gone is not touched.
        openStageTool(message, QStringLiteral("Message"), [this](Ds4OverlayRoute &route) -> QWidget * {
            auto *popover = new Ds4MessagePopover(m_context);
            QPointer<Ds4OverlayRoute> r(&route);
            connect(popover, &Ds4MessagePopover::closeRequested, popover, [r] {
                if (r)
                    r->close();
            });
            return popover;
        });
    });
    timer->setOnTap([this, timer] {
        // The timer popover is built fresh on each open and has no close wiring of its own.
        openStageTool(timer, QStringLiteral("Timer"),
                      [this](Ds4OverlayRoute &) -> QWidget * { return new Ds4TimerPopover(m_context); });
    });
    row->addWidget(new Ds4ToolbarGroup({m_new, message, timer}), 0, Qt::AlignVCenter);
    gap();

    m_goLive = new Ds4Button(QStringLiteral("Go Live"));
    m_goLive->setObjectName(QStringLiteral("ds4-toolbar-go-live"));
    m_goLive->setKind(Ds4ButtonKind::prominent);
    m_goLive->setSize(Ds4ControlSize::large);
    m_goLive->setIcon(Ds4Glyph::play);
    m_goLive->setToolTip(goLiveTooltip(std::nullopt));
    row->addWidget(m_goLive, 0, Qt::AlignVCenter);

    m_endShow = new Ds4HoldButton(QStringLiteral("End show"));
    m_endShow->setObjectName(QStringLiteral("ds4-toolbar-end-show"));
    m_endShow->setIcon(Ds4Glyph::stop);
    m_endShow->setSize(Ds4ControlSize::large);
    // End show is a hold button that also accepts a double press. Its confirm clears the whole
    // presentation.
    m_endShow->setAllowDoublePress(true);
    m_endShow->onConfirm = [this] { run(QStringLiteral("presentation.clearAll")); };
    m_endShowGroup = new Ds4ToolbarGroup({m_endShow});
    row->addWidget(m_endShowGroup, 0, Qt::AlignVCenter);
    gap();

    auto *settings = iconButton(Ds4Glyph::settings, QStringLiteral("Settings"), QStringLiteral("ds4-toolbar-settings"));
    settings->setOnTap([this] { run(QStringLiteral("activity.switchSettings")); });
    auto *account = new AccountButton(nullptr);
    // Without an account service the button starts signed out.
    account->setSession(m_context.account ? m_context.account->session() : std::nullopt);
    account->setOnTap([this] { run(QStringLiteral("activity.switchAccount")); });
    m_account = account;
    row->addWidget(new Ds4ToolbarGroup({settings, account}), 0, Qt::AlignVCenter);

    gap();
    m_windowControls = new TavixWindowControls(this);
    row->addWidget(m_windowControls, 0, Qt::AlignVCenter);

    connect(&m_context.production, &live::ProductionRuntimeController::changed, this, &Ds4Toolbar::sync);
    connect(&m_context.layers, &live::AudienceLayerController::changed, this, &Ds4Toolbar::sync);
    connect(&m_context.layout, &core::AppLayoutController::changed, this, &Ds4Toolbar::sync);
    connect(&m_context.data, &ShellDataController::topBarChanged, this, &Ds4Toolbar::sync);
    connect(&m_context.data, &ShellDataController::liveChanged, this, &Ds4Toolbar::sync);
    // The account service is optional. When present, its events push the current session into the
    // button.
    if (m_context.account)
        connect(m_context.account, &core::AccountService::accountEvent, this,
                [this, account] { account->setSession(m_context.account->session()); });
    // The first sync sets the tab, the handlers and the visibility before anything is shown.
    sync();
}

ds4::Ds4PageTabs *Ds4Toolbar::pageTabs() const
{
    return m_middle->tabs;
}

QWidget *Ds4Toolbar::searchControl() const
{
    return m_middle->search;
}

void Ds4Toolbar::openStageTool(QWidget *button, const QString &label,
                               const std::function<QWidget *(ds4::Ds4OverlayRoute &)> &builder)
{
    QWidget *window = button->window();
    // A hidden button or a button without a window opens nothing.
    if (!button->isVisible() || !window)
        return;
    // Within the window, left of the right rail while it shows.
    const core::AppLayoutState &layout = m_context.layout.state();
    // The rail width is clamped to 280–520 only while the rail shows, so a rail of 600 takes 520.
    // The popover bounds then cover the window's width minus that rail, never below 0.
    const double rail = layout.isRightBarVisible ? std::clamp(layout.rightBarWidth, 280.0, 520.0) : 0.0;
    const QRect bounds(window->mapToGlobal(QPoint(0, 0)),
                       QSize(std::max(0, window->width() - int(ds4Px(rail))), window->height()));
    showDs4Popover(
        button, QRect(button->mapToGlobal(QPoint(0, 0)), button->size()),
        [builder](Ds4OverlayRoute &route) { return builder(route); }, label, {}, bounds);
}

void Ds4Toolbar::run(const QString &commandId)
{
    m_context.commands.run(commandId);
}

void Ds4Toolbar::sync()
{
    const auto &top = m_context.data.topBar();
    const auto tab = selectedToolbarTab(top.activity);
    m_middle->tabs->setSelected(tab ? core::activityIdName(*tab) : QString());

    // New gets a handler only while an item can be created, and an empty one otherwise.
    if (m_context.data.canCreateItem())
        m_new->setOnTap([this] { m_context.contentActions.createNewItem(); });
    else
        m_new->setOnTap({});

    // Exactly one of Go Live and the End show group is visible at a time.
    const bool live = m_context.data.isLive();
    m_goLive->setVisible(!live);
    m_endShowGroup->setVisible(live);
    // Go Live acts only while there is a preview.
    if (top.hasPreview)
        m_goLive->setOnTap([this] { run(QStringLiteral("presentation.goLive")); });
    else
        m_goLive->setOnTap({});
    // The captions depend on the toolbar's unscaled width, which is why every resize runs sync
    // again.
    const EndShowHints hints = endShowHints(std::nullopt, width() / Ds4Environment::instance().scale());
    m_endShow->setCaption(hints.hint.value_or(QString()));
    m_endShow->setArmedCaption(hints.armedHint.value_or(QString()));
    m_windowControls->setMaximized(m_context.layout.state().windowMaximized);

    // The message dot: the tally while the audience shows a message, else
    // the accent while the stage shows one; the timer's while it runs.
    const live::AudienceLayerState &layers = m_context.layers.state();
    const bool audienceMessage = layers.message && layers.messageVisible;
    // The audience showing a message takes priority (live colour). The stage message alone gives
    // the accent, and neither gives no dot.
    static_cast<StageToolButton *>(m_message)->setDot(audienceMessage ? &Ds4Colors::live
                                                      : m_context.production.state().message.visible
                                                          ? &Ds4Colors::accent
                                                          : nullptr);
    static_cast<StageToolButton *>(m_timer)->setDot(m_context.production.state().timer.isRunning ? &Ds4Colors::accent
                                                                                                 : nullptr);
}

void Ds4Toolbar::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, then sync recomputes the width-dependent captions.
    QWidget::resizeEvent(event);
    sync();
}

void Ds4Toolbar::paintEvent(QPaintEvent *)
{
    const Ds4Theme &theme = ds4ThemeOf(this);
    QPainter p(this);
    p.fillRect(rect(), theme.colors().canvas);
    // The bottom line shows only where transparency is reduced (booth).
    const QColor line = theme.reduceTransparency() ? QColor(theme.colors().separator) : QColor(theme.colors().canvas);
    // When transparency is not reduced, the 1 px line is drawn in the canvas colour and cannot be
    // seen against the fill.
    p.fillRect(QRectF(0, height() - ds4Px(1), width(), ds4Px(1)), line);
}

} // namespace tavix::shell
