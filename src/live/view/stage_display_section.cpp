/*
 * Builds the stage display section of the Outputs page: a 16:9 preview painted from a fixed sample
 * scene, an error line, and a controls area made from the host controller's working settings. The
 * constructor connects the host's changed signal to rebuild() and its saveFailed signal to the
 * error label, then builds once. rebuild() refreshes the preview on every call but recreates the
 * picker, buttons and toggles only when the serialized settings differ from the last ones built.
 * Every control writes back to the controller through a guarded pointer.
 */
#include "live/view/stage_display_section.h"

#include "core/clock.h"
#include "ds4/buttons.h"
#include "ds4/menus.h"
#include "ds4/scope.h"
#include "ds4/settings_form.h"
#include "live/output_scene_derivation.h"
#include "live/stage_display.h"
#include "live/stage_display_settings_controller.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavix::live {

using namespace tavix::ds4;

namespace {

// The picker shows these labels by the preset's integer value, so the list built in rebuild()
// follows the enum's order. The final return covers presenter and any value the switch does not
// return for.
QString presetLabel(StageLayoutPreset p)
{
    switch (p) {
    case StageLayoutPreset::currentNext:
        return QStringLiteral("Current + Next");
    case StageLayoutPreset::currentOnly:
        return QStringLiteral("Current Only");
    case StageLayoutPreset::presenter:
        break;
    }
    return QStringLiteral("Presenter");
}

// Same fallback as presetLabel: the presenter text serves any value the switch does not return
// for.
QString presetDescription(StageLayoutPreset p)
{
    switch (p) {
    case StageLayoutPreset::currentNext:
        return QStringLiteral("Large current text with the next slide visible beside or below it.");
    case StageLayoutPreset::currentOnly:
        return QStringLiteral("Single large current slide region for simpler confidence view.");
    case StageLayoutPreset::presenter:
        break;
    }
    return QStringLiteral("Current, next, title, and timing details in one presenter layout.");
}

} // namespace

// Fixed sample text is combined with the given layout. Each stage flag is copied both into its own
// scene field and, as part of the whole settings, into stageSettings. Both clock labels come from
// the same nowMs, one formatted for the output and one for the stage look.
ManagedOutputScene stageDisplaySectionScene(const StageDisplaySettings &layout, std::int64_t nowMs, bool booth)
{
    ManagedOutputScene s;
    s.role = ManagedOutputRole::stage;
    s.kind = ManagedOutputSceneKind::stageConfidence;
    s.title = QStringLiteral("Sunday Service");
    s.body = QStringLiteral("Amazing grace, how sweet the sound\nThat saved a wretch like me");
    s.subtitle = QStringLiteral("Twas grace that taught my heart to fear\nAnd grace my fears relieved");
    s.statusLabel = QStringLiteral("2/5 • Verse 2");
    s.clockLabel = formatOutputClockLabel(nowMs);
    s.timerLabel = QStringLiteral("04:32");
    s.overlayVariant = RuntimeMessageVariant::info;
    s.stageLayoutPreset = layout.layoutPreset;
    s.stageShowCurrentSlideText = layout.showCurrentSlideText;
    s.stageShowNextSlideText = layout.showNextSlideText;
    s.stageShowPresentationTitle = layout.showPresentationTitle;
    s.stageShowClock = layout.showClock;
    s.stageShowTimer = layout.showTimer;
    s.stageShowLabels = layout.showLabels;
    s.stageSettings = layout;
    s.stageLook.currentName = QStringLiteral("Verse 1");
    s.stageLook.nextName = QStringLiteral("Verse 2");
    // Slide 2 of 5 matches the "2/5" in statusLabel above.
    s.stageLook.slideIndex = 2;
    s.stageLook.slideCount = 5;
    s.stageLook.clockLabel = formatStageClock(nowMs);
    s.stageLook.timerName = QStringLiteral("Service");
    s.stageLook.booth = booth;
    return s;
}

StageDisplayPreview::StageDisplayPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ds4-stage-preview"));
    // Height-for-width lets a layout give the preview a 16:9 height for its width (480 wide gives
    // 270) instead of only the fixed size hint.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StageDisplayPreview::setScene(const ManagedOutputScene &scene)
{
    m_scene = scene;
    update();
}

void StageDisplayPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box(rect());
    // 16:9 inside whatever the layout gave.
    const double h = std::min(box.height(), box.width() * 9 / 16);
    // Left and top stay put, so any leftover space ends up on the right or at the bottom. For
    // example, an 800 x 300 widget gives h = min(300, 450) = 300 and a 533.3 x 300 box, while 480
    // x 400 gives a 480 x 270 box.
    box = QRectF(box.left(), box.top(), h * 16 / 9, h);
    QPainterPath clip;
    // Clipping to a rounded rectangle gives paintStageDisplay rounded corners without that
    // function handling them.
    clip.addRoundedRect(box, 10, 10);
    p.setClipPath(clip);
    paintStageDisplay(p, box, m_scene);
}

Ds4StageDisplaySection::Ds4StageDisplaySection(StageDisplaySettingsHost &host, std::function<void()> openEditor,
                                               QWidget *parent)
    : QWidget(parent), m_host(host), m_openEditor(std::move(openEditor))
{
    setObjectName(QStringLiteral("ds4-stage-display-section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new Ds4SectionLabel(QStringLiteral("Stage display")));
    m_preview = new StageDisplayPreview;
    column->addWidget(m_preview);
    m_error = new Ds4Label({}, Ds4FontSpec(Ds4Type::small), &Ds4Colors::danger);
    m_error->setObjectName(QStringLiteral("ds4-stage-display-error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    m_controls = new QWidget;
    auto *controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_controls);
    // Every change refreshes the preview; the controls are rebuilt only when the settings actually
    // differ.
    connect(&m_host, &StageDisplaySettingsHost::changed, this, &Ds4StageDisplaySection::rebuild);
    // The message stays visible until a later rebuild with different settings, made while the
    // controller is not loading, hides it.
    connect(&m_host, &StageDisplaySettingsHost::saveFailed, this, [this](const QString &message) {
        m_error->setText(message);
        m_error->show();
    });
    // m_signature starts empty, so this first call always creates the controls.
    rebuild();
}

QString Ds4StageDisplaySection::errorText() const
{
    // A hidden label may still hold an old message, so visibility decides what is reported, not
    // the text.
    return m_error->isHidden() ? QString() : m_error->text();
}

void Ds4StageDisplaySection::rebuild()
{
    StageDisplaySettingsController &c = m_host.controller();
    const StageDisplaySettings layout = c.state().working();
    // The preview is refreshed before the signature check, so its clock label and booth look
    // update even when no setting changed.
    m_preview->setScene(stageDisplaySectionScene(layout, core::SystemClock::instance().nowMs(),
                                                 ds4ThemeOf(this).appearance() == Ds4Appearance::booth));
    // The serialized settings act as the signature: a changed signal that leaves the settings
    // equal keeps the existing widgets instead of recreating them.
    const QString signature = QString::fromStdString(layout.toJson().dump());
    if (signature == m_signature)
        return;
    m_signature = signature;
    // While the controller is loading, a saveFailed message is kept even though the settings
    // changed.
    if (!c.state().isLoading)
        m_error->hide();
    auto *old = m_controls->layout();
    // deleteLater keeps each widget alive until control returns to the event loop, so a rebuild
    // started from inside one of its own callbacks does not destroy it mid-call. Hiding it first
    // stops it from showing in the meantime.
    while (QLayoutItem *item = old->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The controls hold a QPointer rather than the reference, so a callback that arrives after the
    // controller is destroyed does nothing.
    QPointer<StageDisplaySettingsController> ctl(&c);

    auto *layoutSection = new Ds4SettingsSection(QStringLiteral("Layout"), presetDescription(layout.layoutPreset));
    // The preset's integer value is the selected index, and onChanged casts the index back to a
    // preset, so the label order must match the enum's values.
    auto *picker =
        new Ds4FormPicker(QStringLiteral("Layout"),
                          {presetLabel(StageLayoutPreset::currentNext), presetLabel(StageLayoutPreset::currentOnly),
                           presetLabel(StageLayoutPreset::presenter)},
                          int(layout.layoutPreset), QString());
    picker->setObjectName(QStringLiteral("ds4-stage-display-preset"));
    picker->onChanged = [ctl](int index) {
        if (ctl)
            ctl->setLayoutPreset(StageLayoutPreset(index));
    };
    layoutSection->addRow(picker);
    auto *reset = new Ds4Button(QStringLiteral("Reset layout"));
    reset->setKind(Ds4ButtonKind::plain);
    reset->setOnTap([ctl] {
        if (ctl)
            ctl->resetLayout();
    });
    QList<QWidget *> buttons{reset};
    // The edit button is added only when an openEditor callback was given.
    if (m_openEditor) {
        auto *edit = new Ds4Button(QStringLiteral("Edit stage layouts…"));
        edit->setObjectName(QStringLiteral("ds4-stage-display-edit"));
        edit->setKind(Ds4ButtonKind::gray);
        edit->setOnTap([open = m_openEditor] { open(); });
        buttons.append(edit);
    }
    auto *buttonRow = new QWidget;
    auto *row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(8, 4, 8, 4);
    for (QWidget *b : buttons)
        row->addWidget(b);
    row->addStretch(1);
    layoutSection->addRow(buttonRow);
    // The new sections go into the layout that was just emptied; m_controls itself is never
    // replaced.
    old->addWidget(layoutSection);

    auto *show = new Ds4SettingsSection(QStringLiteral("Show"));
    struct Flag {
        QString label;
        QString hint;
        bool value;
        std::function<void(bool)> set;
    };
    // Each flag pairs its current value with a setter. Every setter checks the QPointer the same
    // way the picker and the reset button do.
    const Flag flags[] = {
        {QStringLiteral("Current slide text"),
         {},
         layout.showCurrentSlideText,
         [ctl](bool on) { ctl ? void(ctl->setShowCurrentSlideText(on)) : void(); }},
        {QStringLiteral("Next slide text"),
         {},
         layout.showNextSlideText,
         [ctl](bool on) { ctl ? void(ctl->setShowNextSlideText(on)) : void(); }},
        {QStringLiteral("Presentation title"),
         {},
         layout.showPresentationTitle,
         [ctl](bool on) { ctl ? void(ctl->setShowPresentationTitle(on)) : void(); }},
        {QStringLiteral("Clock"), {}, layout.showClock, [ctl](bool on) { ctl ? void(ctl->setShowClock(on)) : void(); }},
        {QStringLiteral("Timer"), QStringLiteral("Shows only while a timer runs."), layout.showTimer,
         [ctl](bool on) { ctl ? void(ctl->setShowTimer(on)) : void(); }},
        {QStringLiteral("Labels"), QStringLiteral("Small labels such as CURRENT and NEXT."), layout.showLabels,
         [ctl](bool on) { ctl ? void(ctl->setShowLabels(on)) : void(); }},
    };
    for (const Flag &f : flags) {
        auto *toggle = new Ds4FormToggle(QString(), f.label, f.value);
        // Object names come from the label; for example, "Current slide text" becomes
        // "ds4-stage-display-current-slide-text".
        toggle->setObjectName(QStringLiteral("ds4-stage-display-") +
                              f.label.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
        if (!f.hint.isEmpty())
            toggle->setDetail(f.hint);
        // Copying the std::function keeps each toggle's setter valid after the flags array goes
        // out of scope.
        toggle->onChanged = f.set;
        show->addRow(toggle);
    }
    old->addWidget(show);
}

} // namespace tavix::live
