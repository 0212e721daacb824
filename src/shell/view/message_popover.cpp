/*
 * Builds the toolbar's message popover and keeps it in step with the outputs. The widgets are a
 * stage-hidden warning, a header, a tone control, a one-line text field with a grapheme counter,
 * two destination switches, and Hide and Show buttons. Typing goes through onTextChanged, which
 * folds line breaks and cuts the text to kMaxCharacters before calling sync. The switches set
 * member flags and also call sync. sync reads the production runtime, the audience layer and the
 * right panel to set the warning, labels, counter and button handlers, and it reruns whenever any
 * of those three sources signals a change.
 */
#include "shell/view/message_popover.h"

#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/popover.h"
#include "ds4/rows.h"
#include "ds4/switch.h"
#include "live/audience_layers.h"
#include "live/production_runtime.h"
#include "shell/shell_actions.h"
#include "shell/shell_data.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// A 16 px glyph in a role's colour.
class Glyph final : public QWidget {
public:
    Glyph(char16_t glyph, Ds4Role role) : m_glyph(glyph), m_role(role)
    {
        ds4SetFixedSize(this, QSizeF(16, 16));
        ds4Watch(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The role is a pointer to a Ds4Colors member, so the colour is looked up from the
        // widget's current colours on every paint rather than fixed when the glyph is built.
        paintDs4Glyph(p, QRectF(rect()), m_glyph, ds4ColorsOf(this).*m_role);
    }

private:
    char16_t m_glyph;
    Ds4Role m_role;
};

// The field's rounded well.
class FieldWell final : public QWidget {
public:
    explicit FieldWell(QWidget *child)
    {
        auto *box = new QVBoxLayout(this);
        ds4SetLayoutMetrics(box, QMarginsF(10, 8, 10, 8));
        box->addWidget(child);
        // The well stays at least 56 px tall whatever the editor reports, with the editor inset by
        // 10 px horizontally and 8 px vertically.
        setMinimumHeight(ds4PxCeil(56));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ds4PaintBox(p, QRectF(rect()), ds4Px(Ds4Popover::itemRadius()), ds4ColorsOf(this).fill);
    }
};

// Builds a 32 px row of icon, label, optional note and a trailing switch. The switch goes back
// through the reference so the caller can wire its handler afterwards, and its object name is the
// row key plus "-switch".
QWidget *switchRow(const QString &key, char16_t icon, const QString &label, const QString &note,
                   const QString &switchLabel, Ds4Switch *&sw)
{
    auto *row = new QWidget;
    row->setObjectName(key);
    ds4SetFixedHeight(row, 32);
    auto *line = new QHBoxLayout(row);
    ds4SetLayoutMetrics(line, QMarginsF(6, 0, 6, 0), 8);
    line->addWidget(new Glyph(icon, &Ds4Colors::textSecondary));
    line->addWidget(new Ds4Label(label, Ds4FontSpec(Ds4Type::body), &Ds4Colors::text));
    if (!note.isEmpty())
        line->addWidget(new Ds4Label(note, Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary));
    line->addStretch(1);
    sw = new Ds4Switch;
    sw->setObjectName(key + QStringLiteral("-switch"));
    sw->setAccessibleName(switchLabel);
    line->addWidget(sw);
    return row;
}

} // namespace

int Ds4MessagePopover::characterCount(const QString &text)
{
    // Each toNextBoundary step moves past one grapheme cluster and returns -1 once past the end,
    // so the loop counts user-perceived characters. A base letter followed by a combining accent
    // is two QChars but counts as 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString Ds4MessagePopover::limitCharacters(const QString &text, int max)
{
    // Walks at most max grapheme boundaries and remembers the code-unit offset of the last one. If
    // the text runs out first, it comes back unchanged; otherwise it is cut at that offset, so no
    // cluster is split. With max 2, "abc" gives "ab", and max 0 skips the loop and gives an empty
    // string.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < max) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        end = next;
        ++count;
    }
    return text.left(end);
}

Ds4MessagePopover::Ds4MessagePopover(const ShellViewContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("ds4-message-popover"));
    auto *col = new QVBoxLayout(this);
    ds4SetLayoutMetrics(col, {}, 6);

    // The stage layout hides messages.
    m_warning = new QWidget;
    m_warning->setObjectName(QStringLiteral("ds4-message-stage-hidden"));
    auto *warn = new QHBoxLayout(m_warning);
    ds4SetLayoutMetrics(warn, QMarginsF(6, 0, 6, 0), 6);
    warn->addWidget(new Glyph(Ds4Glyph::warning, &Ds4Colors::danger));
    auto *warnText = new Ds4Label(QStringLiteral("The stage layout hides messages"), Ds4FontSpec(Ds4Type::caption),
                                  &Ds4Colors::text);
    warn->addWidget(warnText, 1);
    // The "Show messages" shortcut is added only when the context supplies that callback.
    if (m_context.showStageMessages) {
        auto *showMessages = new Ds4Button(QStringLiteral("Show messages"));
        showMessages->setObjectName(QStringLiteral("ds4-message-show-messages"));
        showMessages->setKind(Ds4ButtonKind::gray);
        showMessages->setSize(Ds4ControlSize::small);
        showMessages->setOnTap([this] { m_context.showStageMessages(); });
        warn->addWidget(showMessages);
    }
    col->addWidget(m_warning);

    // Header.
    auto *header = new QWidget;
    ds4SetFixedHeight(header, 28);
    auto *head = new QHBoxLayout(header);
    ds4SetLayoutMetrics(head, QMarginsF(6, 0, 6, 0), 6);
    head->addWidget(new Glyph(Ds4Glyph::message, &Ds4Colors::text));
    head->addWidget(new Ds4Label(QStringLiteral("Message"), Ds4FontSpec(Ds4Type::bodyStrong), &Ds4Colors::text));
    m_subtitle = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary);
    head->addWidget(m_subtitle, 1);
    col->addWidget(header);

    // Tone.
    auto *toneRow = new QHBoxLayout;
    ds4SetLayoutMetrics(toneRow, QMarginsF(6, 0, 6, 0), 8);
    toneRow->addWidget(new Ds4Label(QStringLiteral("Tone"), Ds4FontSpec(Ds4Type::body), &Ds4Colors::text));
    // The control starts on m_variant, which is info unless changed.
    m_tone = new Ds4SegmentedControl({{int(live::RuntimeMessageVariant::info), QStringLiteral("Info")},
                                      {int(live::RuntimeMessageVariant::warning), QStringLiteral("Warning")},
                                      {int(live::RuntimeMessageVariant::accent), QStringLiteral("Accent")}},
                                     int(m_variant), Ds4ControlSize::medium);
    m_tone->setObjectName(QStringLiteral("ds4-message-tone"));
    // The handler stores the tone and reselects the value itself. It does not call sync, because
    // nothing sync shows depends on the tone.
    m_tone->onChanged = [this](const QVariant &value) {
        m_variant = live::RuntimeMessageVariant(value.toInt());
        m_tone->setSelected(value);
    };
    toneRow->addWidget(m_tone, 1);
    col->addLayout(toneRow);

    // The field and its counter.
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("ds4-message-field-edit"));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setPlaceholderText(QStringLiteral("Wrap up in 2 minutes"));
    m_field->setFont(ds4Font(Ds4Type::body, 400, 15));
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves focus out of the field instead of inserting a tab character.
    m_field->setTabChangesFocus(true);
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // The filter lets Return and Enter show the message instead of inserting a line break.
    m_field->installEventFilter(this);
    connect(m_field, &QPlainTextEdit::textChanged, this, &Ds4MessagePopover::onTextChanged);
    auto *well = new FieldWell(m_field);
    well->setObjectName(QStringLiteral("ds4-message-field"));
    auto *wellRow = new QVBoxLayout;
    ds4SetLayoutMetrics(wellRow, QMarginsF(6, 0, 6, 0), 2);
    wellRow->addWidget(well);
    QFont mono = ds4Font(Ds4Type::mono, 400, 11);
    m_counter = new Ds4Label(QString(), mono, &Ds4Colors::textSecondary);
    m_counter->setObjectName(QStringLiteral("ds4-message-counter"));
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setAccessibleName(QString());
    wellRow->addWidget(m_counter);
    col->addLayout(wellRow);

    // Destinations.
    col->addWidget(switchRow(QStringLiteral("ds4-message-stage"), Ds4Glyph::display, QStringLiteral("Stage display"),
                             QString(), QStringLiteral("Show on stage display"), m_stageSwitch));
    col->addWidget(switchRow(QStringLiteral("ds4-message-audience"), Ds4Glyph::person, QStringLiteral("Audience"),
                             QStringLiteral("Congregation sees it"), QStringLiteral("Show on audience screen"),
                             m_audienceSwitch));
    // Each switch stores its flag and resyncs, so the subtitle, warning, Show label and Show
    // availability follow it.
    m_stageSwitch->setOnChanged([this](bool on) {
        m_onStage = on;
        sync();
    });
    m_audienceSwitch->setOnChanged([this](bool on) {
        m_onAudience = on;
        sync();
    });

    col->addWidget(new Ds4Divider(QStringLiteral("ds4-message-divider")));

    auto *footer = new QHBoxLayout;
    ds4SetLayoutMetrics(footer, QMarginsF(6, 0, 6, 2), 8);
    m_hide = new Ds4Button(QStringLiteral("Hide"));
    m_hide->setObjectName(QStringLiteral("ds4-message-hide"));
    m_hide->setKind(Ds4ButtonKind::gray);
    footer->addWidget(m_hide);
    footer->addStretch(1);
    m_show = new Ds4Button(QString());
    m_show->setObjectName(QStringLiteral("ds4-message-show"));
    m_show->setKind(Ds4ButtonKind::prominent);
    footer->addWidget(m_show);
    col->addLayout(footer);

    // Changes to the stage message, the audience layer or the stage settings resync Hide's
    // availability and the stage-hidden warning.
    connect(&m_context.production, &live::ProductionRuntimeController::changed, this, &Ds4MessagePopover::sync);
    connect(&m_context.layers, &live::AudienceLayerController::changed, this, &Ds4MessagePopover::sync);
    connect(&m_context.data, &ShellDataController::rightPanelChanged, this, &Ds4MessagePopover::sync);
    sync();
}

QString Ds4MessagePopover::text() const
{
    return m_field->toPlainText();
}

QString Ds4MessagePopover::counterText() const
{
    return m_counter->text();
}

bool Ds4MessagePopover::canShow() const
{
    // Trimming keeps a whitespace-only message from being shown.
    return !text().trimmed().isEmpty() && (m_onStage || m_onAudience);
}

QString Ds4MessagePopover::showLabel() const
{
    // With neither switch on this still reads "Show on stage", but canShow is false, so sync gives
    // Show no handler.
    if (m_onStage && m_onAudience)
        return QStringLiteral("Show on both");
    if (m_onAudience)
        return QStringLiteral("Show on audience");
    return QStringLiteral("Show on stage");
}

void Ds4MessagePopover::showMessage()
{
    if (!canShow())
        return;
    // The trimmed text is sent. For the audience, the warning tone maps to the warning preset,
    // while info and accent both map to the standard preset.
    const QString message = text().trimmed();
    if (m_onStage)
        m_context.production.showMessage(message, m_variant);
    if (m_onAudience)
        m_context.actions.dependencies().layers.showMessage(message, m_variant == live::RuntimeMessageVariant::warning
                                                                         ? live::AudienceMessageStylePreset::warning
                                                                         : live::AudienceMessageStylePreset::standard);
    emit closeRequested();
}

void Ds4MessagePopover::hideMessage()
{
    // Each output is hidden only if it shows a message now; the audience counts only when its
    // message is both visible and present.
    if (m_context.production.state().message.visible)
        m_context.production.hideMessage();
    const live::AudienceLayerState &layers = m_context.layers.state();
    if (layers.messageVisible && layers.message)
        m_context.actions.dependencies().layers.setMessageVisible(false);
    emit closeRequested();
}

void Ds4MessagePopover::onTextChanged()
{
    // setPlainText below emits textChanged again; m_limiting makes that nested call return at
    // once.
    if (m_limiting)
        return;
    const QString current = m_field->toPlainText();
    // Line breaks are not part of a one-line message: Return shows it.
    QString next = current;
    // Newlines, for example from pasted text, become spaces before the limit is applied, so the
    // stored text is exactly what the counter counts. A pasted 85-character line keeps its first
    // 80.
    next.replace(QLatin1Char('\n'), QLatin1Char(' '));
    next = limitCharacters(next, kMaxCharacters);
    if (next != current) {
        m_limiting = true;
        // The cursor position, in code units, is clamped to the new length so it stays inside the
        // shortened text after setPlainText resets it.
        const int position = std::min<int>(m_field->textCursor().position(), int(next.size()));
        m_field->setPlainText(next);
        QTextCursor cursor = m_field->textCursor();
        cursor.setPosition(position);
        m_field->setTextCursor(cursor);
        m_limiting = false;
    }
    sync();
}

bool Ds4MessagePopover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return and Enter are always consumed; when canShow is false, showMessage returns at once
        // and the key does nothing.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            showMessage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Ds4MessagePopover::sync()
{
    const bool stageShowing = m_context.production.state().message.visible;
    const live::AudienceLayerState &layers = m_context.layers.state();
    const bool audienceShowing = layers.messageVisible && layers.message.has_value();
    const bool stageShowsMessages = m_context.data.rightPanel().stageScene.stageSettings.showMessage;

    // The warning appears only when the stage switch is on and the stage settings turn messages
    // off.
    m_warning->setVisible(m_onStage && !stageShowsMessages);
    m_subtitle->setText(m_onAudience ? QStringLiteral("Stage and audience") : QStringLiteral("Stage display"));
    m_stageSwitch->setValue(m_onStage);
    m_audienceSwitch->setValue(m_onAudience);
    // The counter reads, for example, "12 / 80", counting grapheme clusters rather than QChars.
    m_counter->setText(QString::number(characterCount(text())) + QStringLiteral(" / ") +
                       QString::number(kMaxCharacters));
    // Hide gets a handler only while a message shows on either output; otherwise it gets an empty
    // function.
    m_hide->setOnTap(stageShowing || audienceShowing ? std::function<void()>([this] { hideMessage(); })
                                                     : std::function<void()>());
    m_show->setLabel(showLabel());
    // Show gets a handler only when canShow holds, so an empty field or no destination leaves it
    // without one.
    m_show->setOnTap(canShow() ? std::function<void()>([this] { showMessage(); }) : std::function<void()>());
}

} // namespace tavix::shell
