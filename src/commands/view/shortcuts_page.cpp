/*
 * Builds the keyboard shortcuts settings page: a header with a preset pop-up and restore and
 * export buttons, a search field and group filter, a safety note, and one card of
 * ShortcutRowWidget rows per shown group. rebuild() recomputes the visible commands from the
 * keymap service, the query and the group filter, then recreates every card and row; it runs on
 * keymap changes, filter changes and most recording steps. Recording goes through a hidden 1×1
 * Recorder widget that holds focus and swallows keys, feeding recorderKey(), which asks
 * ShortcutRecording for overrides and saves them through the settings controller. Settings calls
 * return futures whose errors report() and whenDone() show through the dialogs dependency. Rows
 * read the page's m_d and m_recording directly and copy their state, so they are replaced, never
 * updated, when that state changes.
 */
#include "commands/view/shortcuts_page.h"

#include "commands/keyboard_shortcuts_controller.h"
#include "commands/shortcuts_service.h"
#include "core/continue_on.h"
#include "core/utils.h"
#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/hold_button.h"
#include "ds4/keycaps.h"
#include "ds4/menus.h"
#include "ds4/scope.h"
#include "ds4/text_fields.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace tavix::commands {

using namespace tavix::ds4;

namespace {

// A preset file larger than this is not read.
constexpr qint64 kMaxPresetFileBytes = 1024 * 1024;

// Height in design units of a row's clickable top strip. The title, keys, chip and Edited tag are
// painted inside it, the row's layout starts its extra lines below it, and clicks below it are
// ignored.
constexpr double kRowHeight = 32;

// Runs `ok` when the future succeeds, `failed` with its error's text otherwise.
template <class T, class Ok, class Failed> void whenDone(QObject *context, QFuture<T> future, Ok ok, Failed failed)
{
    // continueOn runs the lambda in `context`'s thread once the future finishes. waitForFinished()
    // rethrows an exception stored in the future, and that is how a failure is told apart from a
    // success.
    core::continueOn(context, future, [ok, failed](QFuture<T> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            failed(core::errorInWords(std::current_exception(), QStringLiteral("Unknown error.")));
            return;
        }
        // A void future calls ok() with no argument. A valued future calls ok only when a result
        // exists, so a future that finishes with no result and no error calls neither callback.
        if constexpr (std::is_void_v<T>)
            ok();
        else if (done.resultCount() > 0)
            ok(done.result());
    });
}

// Wraps the text in curly double quotes for messages and conflict lines, e.g. Main becomes “Main”.
QString quoted(const QString &s)
{
    return QStringLiteral("“") + s + QStringLiteral("”");
}

// Builds the suffix shown after the bold Conflict label. It is empty when there are no conflicts.
// Each distinct other command is named once, in first-seen order, and the key and scope come from
// the first conflict only. For example, two conflicts on key K with commands A and A give " · K is
// already used by “A”."
QString conflictLine(const Ds4RecordConflict &c, ShortcutPlatform platform)
{
    if (c.conflicts.isEmpty())
        return {};
    const ShortcutConflictDetails &first = c.conflicts.first();
    QStringList names;
    for (const ShortcutConflictDetails &d : c.conflicts)
        if (!names.contains(quoted(d.otherCommand.title)))
            names.append(quoted(d.otherCommand.title));
    const QString key = keystrokeDisplayLabel(first.conflict.binding.keystroke, platform);
    // When both bindings may be kept, the wording says the key runs the other commands too, in the
    // other binding's scope. The plain "already used" line is returned otherwise.
    if (c.keepBothOverrides)
        return QStringLiteral(" · %1 also runs %2 in %3.")
            .arg(key, names.join(QStringLiteral(", ")), bindingScopeLabel(first.conflict.otherBinding));
    return QStringLiteral(" · %1 is already used by %2.").arg(key, names.join(QStringLiteral(", ")));
}

} // namespace

// The return after the switch covers enum values outside the three named groups; such a value gets
// an empty label.
QString ds4ShortcutGroupLabel(Ds4ShortcutGroup group)
{
    switch (group) {
    case Ds4ShortcutGroup::live:
        return QStringLiteral("Live");
    case Ds4ShortcutGroup::navigation:
        return QStringLiteral("Navigation");
    case Ds4ShortcutGroup::content:
        return QStringLiteral("Scripture & Media");
    }
    return {};
}

// Any command whose safety level is not safe goes to Live, whatever its category. A "View" command
// with a non-safe level is Live, not Navigation. Categories in neither list fall to Scripture &
// Media.
Ds4ShortcutGroup ds4ShortcutGroupFor(const CommandDefinition &command)
{
    static const QStringList live{QStringLiteral("Presentation"), QStringLiteral("Show")};
    static const QStringList navigation{QStringLiteral("View"), QStringLiteral("Workspace"), QStringLiteral("Window"),
                                        QStringLiteral("Settings"), QStringLiteral("Modal")};
    if (live.contains(command.category) || command.safetyLevel != core::CommandSafetyLevel::safe)
        return Ds4ShortcutGroup::live;
    if (navigation.contains(command.category))
        return Ds4ShortcutGroup::navigation;
    return Ds4ShortcutGroup::content;
}

// Short chip text. With key K and the hold-or-second-press rule it reads "Hold 1 s · K ×2".
// Without a key the key part is dropped.
QString holdChipLabel(LiveKeyRule rule, const std::optional<QString> &key)
{
    if (rule == LiveKeyRule::holdOrSecondPress)
        return key ? QStringLiteral("Hold 1 s · %1 ×2").arg(*key) : QStringLiteral("Hold 1 s · ×2");
    return key ? QStringLiteral("Hold 1 s · %1").arg(*key) : QStringLiteral("Hold 1 s");
}

// Spoken form of holdChipLabel for assistive technology, built from the same rule and key.
QString holdChipAccessibleLabel(LiveKeyRule rule, const std::optional<QString> &key)
{
    if (rule == LiveKeyRule::holdOrSecondPress)
        return key ? QStringLiteral("Hold %1 for 1 second or press it twice").arg(*key)
                   : QStringLiteral("Hold 1 second or press twice");
    return key ? QStringLiteral("Hold %1 for 1 second").arg(*key) : QStringLiteral("Hold 1 second");
}

// ---- one row ----------------------------------------------------------------------

class ShortcutRowWidget : public QWidget {
public:
    // Builds one row from a copy of the command's state. The accessible name joins the title with
    // each key label through " or " (or "not set"), plus the hold rule when liveKeyRuleFor names
    // one. Extra lines and buttons are added only to the row of the command being recorded.
    ShortcutRowWidget(Ds4ShortcutsPage &page, const CommandShortcutState &state, QWidget *parent)
        : QWidget(parent), m_page(page), m_state(state)
    {
        setObjectName(QStringLiteral("ds4-shortcut-row-") + state.command.id);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, int(ds4Px(kRowHeight)), 0, 0);
        column->setSpacing(int(ds4Px(4)));
        const QString id = state.command.id;
        const ShortcutPlatform platform = page.m_d.keymap.service()->platform();

        QStringList keys;
        for (const ShortcutBinding &b : state.bindings)
            keys.append(keystrokeDisplayLabel(b.keystroke, platform));
        QString access = state.command.title + QStringLiteral(", ") +
                         (keys.isEmpty() ? QStringLiteral("not set") : keys.join(QStringLiteral(" or ")));
        // Only commands with a live key rule get a hold chip; m_chip stays null for the rest, and
        // resizeEvent and paintEvent check it.
        if (const std::optional<LiveKeyRule> rule = liveKeyRuleFor(id)) {
            access += *rule == LiveKeyRule::holdOrSecondPress ? QStringLiteral(", hold 1 second or press twice")
                                                              : QStringLiteral(", hold 1 second");
            // The chip shows only the first binding's key, even when the command has several.
            const std::optional<QString> key = keys.isEmpty() ? std::nullopt : std::optional(keys.first());
            m_chip = new Ds4HoldChip(holdChipLabel(*rule, key), this);
            m_chip->setSemanticLabel(holdChipAccessibleLabel(*rule, key));
            m_chip->setDanger(id == QLatin1String("presentation.clearAll"));
            // The guard is optional. Without it the chip starts idle, and syncRows() returns
            // early, so the chip is never filled.
            if (page.m_d.guard)
                m_chip->setHolding(page.m_d.guard->state().holding(id));
        }
        setAccessibleName(access);

        const ShortcutRecording &rec = page.m_recording;
        // Rows other than the one being recorded end here and show only the single-line strip.
        if (rec.commandId() != id)
            return;
        const auto line = [&](const QString &text, Ds4Role role, const QString &name) {
            auto *label = new Ds4Label(text, Ds4FontSpec(Ds4Type::small), role, this);
            label->setObjectName(name);
            label->setWordWrap(true);
            label->setContentsMargins(int(ds4Px(10)), 0, int(ds4Px(10)), 0);
            column->addWidget(label);
        };
        // A blocked key press produces a danger-colored message line above any conflict or
        // warning.
        if (rec.blockedMessage())
            line(*rec.blockedMessage(), &Ds4Colors::danger, QStringLiteral("ds4-shortcut-blocked"));
        // A pending warning is assigned after the conflict's warning, so it replaces that text and
        // only one warning line is shown.
        std::optional<QString> warning;
        if (const auto &c = rec.pendingConflict()) {
            // The conflict text is HTML-escaped so characters in command titles show literally
            // beside the bold markup of the prefix.
            line(QStringLiteral("<b>Conflict</b>") + conflictLine(*c, platform).toHtmlEscaped(), &Ds4Colors::text,
                 QStringLiteral("ds4-shortcut-conflict"));
            warning = c->warningMessage;
        }
        if (const auto &w = rec.pendingWarning())
            warning = w->message;
        if (warning)
            line(*warning, &Ds4Colors::warningText, QStringLiteral("ds4-shortcut-warning"));
        // Decision buttons appear only while a conflict or warning awaits an answer. Keep both
        // needs a conflict that allows keeping overrides, Replace any conflict, Use anyway a
        // warning, and Cancel is always added.
        if (rec.pendingConflict() || rec.pendingWarning()) {
            auto *buttons = new QHBoxLayout;
            buttons->setContentsMargins(int(ds4Px(10)), 0, int(ds4Px(10)), int(ds4Px(6)));
            buttons->setSpacing(int(ds4Px(6)));
            const auto button = [&](const QString &label, const QString &name, std::function<void()> onTap) {
                auto *b = new Ds4Button(label, this);
                b->setObjectName(name);
                b->setSize(Ds4ControlSize::small);
                b->setKind(Ds4ButtonKind::gray);
                b->setOnTap(std::move(onTap));
                buttons->addWidget(b);
            };
            Ds4ShortcutsPage *p = &m_page;
            if (rec.pendingConflict() && rec.pendingConflict()->keepBothOverrides)
                button(QStringLiteral("Keep both"), QStringLiteral("ds4-shortcut-keep-both"), [p] { p->keepBoth(); });
            if (rec.pendingConflict())
                button(QStringLiteral("Replace"), QStringLiteral("ds4-shortcut-replace"), [p] { p->replace(); });
            if (rec.pendingWarning())
                button(QStringLiteral("Use anyway"), QStringLiteral("ds4-shortcut-use-anyway"),
                       [p] { p->useAnyway(); });
            button(QStringLiteral("Cancel"), QStringLiteral("ds4-shortcut-cancel"), [p] { p->stopRecording(); });
            buttons->addStretch(1);
            column->addLayout(buttons);
        }
    }

    // A row is in recording mode when the page's recording names this row's command, so the check
    // stays current between rebuilds.
    bool recording() const { return m_page.m_recording.commandId() == m_state.command.id; }
    const CommandShortcutState &state() const { return m_state; }
    Ds4HoldChip *holdChip() const { return m_chip; }

protected:
    // Pins the chip 8 units from the right edge and centers it in the top strip. A 20-unit-tall
    // chip in the 32-unit strip sits (32−20)/2 = 6 units from the top.
    void resizeEvent(QResizeEvent *) override
    {
        if (m_chip) {
            const QSize s = m_chip->sizeHint();
            m_chip->setGeometry(width() - int(ds4Px(8)) - s.width(), int((ds4Px(kRowHeight) - s.height()) / 2),
                                s.width(), s.height());
        }
    }

    // Clicks below the top strip, on message lines or buttons, do nothing here. A right click
    // opens the row menu at the cursor and a left click starts recording this command.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->position().y() > ds4Px(kRowHeight))
            return;
        if (e->button() == Qt::RightButton)
            m_page.openRowMenu(m_state.command.id, e->globalPosition().toPoint());
        else if (e->button() == Qt::LeftButton)
            m_page.startRecording(m_state.command.id);
    }

    // Paints from the right edge leftward. `right` shrinks past the chip, the keys or recording
    // box, and the Edited tag, and the title gets whatever width remains.
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF row(0, 0, width(), ds4Px(kRowHeight));
        // While recording, the whole row, including its extra lines, gets the selection fill, plus
        // a 3-unit accent bar inset 6 units from the strip's top and bottom.
        if (recording()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), ds4Px(4), ds4Px(4));
            p.fillPath(path, c.selection.color());
            p.fillRect(QRectF(0, ds4Px(6), ds4Px(3), row.height() - ds4Px(12)), c.accent.color());
        }
        double right = row.right() - ds4Px(8);
        if (m_chip)
            right -= m_chip->sizeHint().width() + ds4Px(8);

        const ShortcutPlatform platform = m_page.m_d.keymap.service()->platform();
        const QFont small = ds4Font(Ds4Type::small);
        // The recording box is 112×24 units, centered on the strip. The hint is drawn to its left,
        // and `right` then moves past the hint.
        if (recording()) {
            const QRectF box(right - ds4Px(112), row.center().y() - ds4Px(12), ds4Px(112), ds4Px(24));
            QPainterPath path;
            path.addRoundedRect(box, ds4Px(6), ds4Px(6));
            p.fillPath(path, c.surface.color());
            p.setPen(QPen(c.accent.color(), 1));
            p.drawPath(path);
            paintDs4Glyph(p, QRectF(box.left() + ds4Px(8), box.center().y() - ds4Px(7), ds4Px(14), ds4Px(14)),
                          Ds4Glyph::keyboard, c.accentText.color());
            p.setFont(small);
            p.setPen(c.text.color());
            p.drawText(box.adjusted(ds4Px(28), 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Press keys…"));
            // The hint mentions adding a key only when the command already has more than one
            // binding.
            const QString hint = m_state.bindings.size() > 1 ? QStringLiteral("Adds a key · Esc to cancel")
                                                             : QStringLiteral("Esc to cancel");
            const double w = QFontMetricsF(small).horizontalAdvance(hint) + 1;
            p.setPen(c.textTertiary.color());
            p.drawText(QRectF(box.left() - ds4Px(8) - w, row.top(), w, row.height()), Qt::AlignVCenter, hint);
            right = box.left() - ds4Px(16) - w;
        } else if (m_state.bindings.isEmpty()) {
            const QString text = QStringLiteral("Not set");
            const double w = QFontMetricsF(small).horizontalAdvance(text) + 1;
            p.setFont(small);
            p.setPen(c.textTertiary.color());
            p.drawText(QRectF(right - w, row.top(), w, row.height()), Qt::AlignVCenter, text);
            right -= w + ds4Px(8);
        } else {
            // Walks the bindings from last to first because each keycap group is placed to the
            // left of the previous one; the first binding ends up leftmost, in list order.
            for (qsizetype i = m_state.bindings.size() - 1; i >= 0; --i) {
                const QStringList caps = ds4KeycapParts(m_state.bindings[i].keystroke, platform);
                const QSizeF size = ds4KeycapsSize(caps, Ds4KeycapSize::regular);
                ds4PaintKeycaps(p, QPointF(right - size.width(), row.center().y() - size.height() / 2), caps, {}, c,
                                c.text.color());
                right -= size.width() + ds4Px(8);
            }
        }
        // The Edited tag is hidden during recording, when the recording box takes its place.
        if (m_state.isCustomized && !recording()) {
            const QString text = QStringLiteral("Edited");
            const QFont f = ds4Font(Ds4Type::caption);
            const double w = QFontMetricsF(f).horizontalAdvance(text) + 1;
            p.setFont(f);
            p.setPen(c.accentText.color());
            p.drawText(QRectF(right - w, row.top(), w, row.height()), Qt::AlignVCenter, text);
            right -= w + ds4Px(8);
        }
        // The title is drawn at weight 600 while recording and 400 otherwise. It is elided to the
        // space left of the keys, and std::max keeps that width from going negative when the keys
        // fill the row.
        const QFont title = ds4Font(Ds4Type::body, recording() ? 600 : 400);
        p.setFont(title);
        p.setPen(c.text.color());
        const double left = ds4Px(10);
        p.drawText(QRectF(left, row.top(), std::max(0.0, right - left), row.height()), Qt::AlignVCenter,
                   QFontMetricsF(title).elidedText(m_state.command.title, Qt::ElideRight, std::max(0.0, right - left)));
    }

private:
    // Rows reach into the page's m_d and m_recording, so they depend on the page outliving them.
    Ds4ShortcutsPage &m_page;
    // A copy taken at build time; it goes stale until the next rebuild().
    CommandShortcutState m_state;
    Ds4HoldChip *m_chip = nullptr;
};

// ---- the page ---------------------------------------------------------------------

namespace {

// The bordered box of one group.
class GroupCard : public QWidget {
public:
    // Names the card after its group label, e.g. "ds4-panel-card-Live".
    explicit GroupCard(const QString &label) { setObjectName(QStringLiteral("ds4-panel-card-") + label); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-unit inset puts the 1-unit border on pixel centers, so it is not clipped at the
        // widget edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ds4Px(12), ds4Px(12));
        p.fillPath(path, c.surface.color());
        p.setPen(QPen(c.border.color(), 1));
        p.drawPath(path);
    }
};

class SafetyNote : public QWidget {
public:
    // The 36-unit left margin leaves room for the info glyph, which paintEvent draws from 12 to 28
    // units.
    SafetyNote()
    {
        setObjectName(QStringLiteral("ds4-shortcut-safety"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(int(ds4Px(36)), int(ds4Px(10)), int(ds4Px(12)), int(ds4Px(10)));
        auto *text = new Ds4Label(
            QStringLiteral("<b>Safety rules. </b>Clear All Live Layers needs a 1 s hold or a second press within 1 s. "
                           "Toggle Black needs a 1 s hold. The control on screen fills while you hold. New live "
                           "shortcuts must use a modifier key, and a single key on a Clear command asks first."),
            Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
        text->setWordWrap(true);
        row->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ds4Px(12), ds4Px(12));
        p.setPen(QPen(c.border.color(), 1));
        p.drawPath(path);
        paintDs4Glyph(p, QRectF(ds4Px(12), ds4Px(11), ds4Px(16), ds4Px(16)), Ds4Glyph::info, c.textSecondary.color());
    }
};

// Takes every key while recording; never reached by Tab.
class Recorder : public QWidget {
public:
    // ClickFocus keeps the recorder out of the Tab chain, and the fixed 1×1 size keeps it
    // practically invisible. The page gives it focus in code while recording.
    explicit Recorder(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ds4-shortcut-recorder"));
        setFocusPolicy(Qt::ClickFocus);
        setFixedSize(1, 1);
    }
    std::function<void(QKeyEvent *)> onKey;

protected:
    // Accepting ShortcutOverride stops window and application shortcuts from firing, so the key
    // arrives here as a KeyPress. Presses go to onKey and releases are swallowed, so nothing
    // reaches the parent.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept(); // Ctrl+Q and other window actions wait while recording
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            if (onKey)
                onKey(static_cast<QKeyEvent *>(e));
            e->accept();
            return true;
        }
        if (e->type() == QEvent::KeyRelease) {
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

// Column order is header, spacing, toolbar, spacing, safety note, spacing, and a trailing stretch.
// rebuild() inserts the cards widget relative to the column's item count.
Ds4ShortcutsPage::Ds4ShortcutsPage(Dependencies deps, QWidget *parent) : QWidget(parent), m_d(deps)
{
    setObjectName(QStringLiteral("ds4-shortcuts-page"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *header = new QHBoxLayout;
    // done() is called right after the menu opens, not after a choice; the choice arrives later
    // through choosePresetMenu().
    m_preset = new Ds4PopUpButton(QString(), [this](Ds4PopUpButton *, std::function<void()> done) {
        openPresetMenu();
        done();
    });
    m_preset->setObjectName(QStringLiteral("ds4-shortcut-preset"));
    m_preset->setSize(Ds4ControlSize::medium);
    header->addWidget(m_preset);
    header->addStretch(1);
    auto *restore = new Ds4Button(QStringLiteral("Restore defaults"));
    restore->setObjectName(QStringLiteral("ds4-shortcut-restore"));
    restore->setKind(Ds4ButtonKind::plain);
    restore->setOnTap([this] { restoreDefaults(); });
    header->addWidget(restore);
    header->addSpacing(int(ds4Px(8)));
    auto *exportButton = new Ds4Button(QStringLiteral("Export"));
    exportButton->setObjectName(QStringLiteral("ds4-shortcut-export"));
    exportButton->setKind(Ds4ButtonKind::gray);
    exportButton->setIcon(Ds4Glyph::data);
    exportButton->setOnTap([this] { exportPreset(); });
    header->addWidget(exportButton);
    m_column->addLayout(header);
    m_column->addSpacing(int(ds4Px(12)));

    // The search, then the group filter and the count (two runs, so the
    // page fits the narrow Setup column).
    auto *toolbar = new QVBoxLayout;
    toolbar->setSpacing(int(ds4Px(8)));
    m_search = new Ds4SearchField(QStringLiteral("Search shortcuts"));
    m_search->setObjectName(QStringLiteral("ds4-shortcut-search"));
    m_search->setMaximumWidth(int(ds4Px(320)));
    m_search->onChanged = [this](const QString &text) { setQuery(text); };
    toolbar->addWidget(m_search, 0, Qt::AlignHCenter);
    // Segment value -1 stands for All, and the other segments carry the group's int value.
    // onChanged maps any negative value back to no filter.
    QList<Ds4Segment> segments{{QVariant(-1), QStringLiteral("All")}};
    for (Ds4ShortcutGroup g : {Ds4ShortcutGroup::live, Ds4ShortcutGroup::navigation, Ds4ShortcutGroup::content})
        segments.append({QVariant(int(g)), ds4ShortcutGroupLabel(g)});
    m_filter = new Ds4SegmentedControl(segments, QVariant(-1), Ds4ControlSize::medium);
    m_filter->setObjectName(QStringLiteral("ds4-shortcut-groups"));
    m_filter->onChanged = [this](const QVariant &v) {
        setGroupFilter(v.toInt() < 0 ? std::nullopt : std::optional(Ds4ShortcutGroup(v.toInt())));
    };
    auto *second = new QHBoxLayout;
    second->setSpacing(int(ds4Px(12)));
    second->addStretch(1);
    second->addWidget(m_filter);
    m_count = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary);
    m_count->setObjectName(QStringLiteral("ds4-shortcut-count"));
    second->addWidget(m_count);
    second->addStretch(1);
    toolbar->addLayout(second);
    m_column->addLayout(toolbar);
    m_column->addSpacing(int(ds4Px(16)));
    m_column->addWidget(new SafetyNote);
    m_column->addSpacing(int(ds4Px(16)));
    m_column->addStretch(1);

    // The page filters the recorder's events to notice when it loses focus while recording. Keys
    // reach the page through onKey.
    auto *recorder = new Recorder(this);
    recorder->onKey = [this](QKeyEvent *e) { recorderKey(e); };
    recorder->installEventFilter(this);
    m_recorder = recorder;

    // Keymap changes rebuild the whole page. Guard changes only refresh hold chips through
    // syncRows(), with no rebuild.
    connect(&m_d.keymap, &ShortcutKeymap::changed, this, &Ds4ShortcutsPage::rebuild);
    if (m_d.guard)
        connect(m_d.guard, &LiveKeyGuard::changed, this, &Ds4ShortcutsPage::syncRows);
    rebuild();
}

Ds4ShortcutsPage::~Ds4ShortcutsPage() = default;

// The settings controller is fetched through the dependency's accessor on every call, never stored
// on the page.
KeyboardShortcutsController &Ds4ShortcutsPage::settings() const
{
    return m_d.settings();
}

// Collects commands that pass the group filter and the search query into a QMap keyed by the
// group's int, so cards come out in enum order. It then replaces all cards and rows, and the count
// and visible ids are fed from the same pass.
void Ds4ShortcutsPage::rebuild()
{
    const std::shared_ptr<const ShortcutsService> service = m_d.keymap.service();
    m_preset->setLabel(settings().state().activePreset().name);

    QMap<int, QList<CommandShortcutState>> groups;
    m_visibleIds.clear();
    int count = 0;
    for (const CommandDefinition &c : service->commands()) {
        const Ds4ShortcutGroup group = ds4ShortcutGroupFor(c);
        if (m_group && *m_group != group)
            continue;
        const CommandShortcutState state = service->commandState(c.id);
        if (!ds4ShortcutMatches(state, service->platform(), m_query))
            continue;
        groups[int(group)].append(state);
        m_visibleIds.append(c.id);
        ++count;
    }
    // Singular for exactly one match, e.g. "1 shortcut", and "0 shortcuts" when nothing matches.
    m_count->setText(count == 1 ? QStringLiteral("1 shortcut") : QStringLiteral("%1 shortcuts").arg(count));

    // The cards are made again; the recorder keeps focus meanwhile.
    const int cardsIndex = m_column->count() - 1;
    // The old cards are deleted later, not at once, because rebuild() can run from a button or key
    // handler inside one of those rows.
    if (m_cards) {
        m_column->removeWidget(m_cards);
        m_cards->deleteLater();
    }
    // m_rows pointed into the old cards, so it is cleared before new rows are registered.
    m_rows.clear();
    m_visibleGroups.clear();
    m_cards = new QWidget;
    m_cards->setObjectName(QStringLiteral("ds4-shortcut-cards"));
    // Each card is a caption heading above a bordered GroupCard holding one row per matching
    // command. It also records the group label in m_visibleGroups.
    const auto makeCard = [&](int group) {
        auto *box = new QWidget;
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(int(ds4Px(6)));
        const QString label = ds4ShortcutGroupLabel(Ds4ShortcutGroup(group));
        auto *heading = new Ds4Label(label, Ds4FontSpec(Ds4Type::captionStrong), &Ds4Colors::textSecondary);
        v->addWidget(heading);
        auto *card = new GroupCard(label);
        auto *rows = new QVBoxLayout(card);
        rows->setContentsMargins(int(ds4Px(7)), int(ds4Px(7)), int(ds4Px(7)), int(ds4Px(7)));
        rows->setSpacing(0);
        for (const CommandShortcutState &s : groups.value(group)) {
            auto *row = new ShortcutRowWidget(*this, s, card);
            m_rows.insert(s.command.id, row);
            rows->addWidget(row);
        }
        v->addWidget(card);
        m_visibleGroups.append(label);
        return box;
    };
    const QList<int> shown = groups.keys();
    const double width = this->width();
    auto *outer = new QHBoxLayout(m_cards);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(int(ds4Px(24)));
    // With nothing shown, a 200-unit-tall placeholder replaces the cards.
    if (shown.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("ds4-shortcut-empty"));
        empty->setFixedHeight(int(ds4Px(200)));
        auto *v = new QVBoxLayout(empty);
        v->addStretch(1);
        auto *title =
            new Ds4Label(QStringLiteral("No shortcuts match"), Ds4FontSpec(Ds4Type::title3), &Ds4Colors::text);
        auto *hint = new Ds4Label(QStringLiteral("Try a command name or a key such as Ctrl+L."),
                                  Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
        v->addWidget(title, 0, Qt::AlignHCenter);
        v->addWidget(hint, 0, Qt::AlignHCenter);
        v->addStretch(1);
        outer->addWidget(empty);
    } else if (width < ds4Px(720) || shown.size() == 2) {
        auto *one = new QVBoxLayout;
        one->setSpacing(int(ds4Px(20)));
        for (int g : shown)
            one->addWidget(makeCard(g));
        one->addStretch(1);
        outer->addLayout(one);
    } else {
        auto *left = new QVBoxLayout;
        auto *right = new QVBoxLayout;
        left->setSpacing(int(ds4Px(20)));
        right->setSpacing(int(ds4Px(20)));
        for (int g : shown)
            (g == int(Ds4ShortcutGroup::live) ? left : right)->addWidget(makeCard(g));
        left->addStretch(1);
        right->addStretch(1);
        outer->addLayout(left, 1);
        outer->addLayout(right, 1);
    }
    m_column->insertWidget(cardsIndex, m_cards);
    // Stores the width that chose the arrangement; resizeEvent compares against it.
    m_layoutWidth = this->width();
}

// Updates each existing chip's holding state from the guard without recreating rows. Rows without
// a chip are skipped.
void Ds4ShortcutsPage::syncRows()
{
    if (!m_d.guard)
        return;
    for (ShortcutRowWidget *row : std::as_const(m_rows))
        if (Ds4HoldChip *chip = row->holdChip())
            chip->setHolding(m_d.guard->state().holding(row->state().command.id));
}

// Rebuilds only when the width crosses 720 units. Going from 800 to 700 rebuilds, but 800 to 750
// does not. The zero-delay timer runs rebuild() after the resize event finishes.
void Ds4ShortcutsPage::resizeEvent(QResizeEvent *)
{
    // The column arrangement depends on the width.
    const bool wasNarrow = m_layoutWidth < ds4Px(720);
    const bool narrow = width() < ds4Px(720);
    if (wasNarrow != narrow)
        QTimer::singleShot(0, this, &Ds4ShortcutsPage::rebuild);
}

// Paints nothing; the page has no background of its own.
void Ds4ShortcutsPage::paintEvent(QPaintEvent *) {}

// These accessors report what the last rebuild() produced, not a fresh computation.
QString Ds4ShortcutsPage::countText() const
{
    return m_count->text();
}

QStringList Ds4ShortcutsPage::visibleGroups() const
{
    return m_visibleGroups;
}

QStringList Ds4ShortcutsPage::visibleCommandIds() const
{
    return m_visibleIds;
}

// Returns null for a command that the filter or query hides.
QWidget *Ds4ShortcutsPage::row(const QString &commandId) const
{
    return m_rows.value(commandId);
}

// An unchanged query skips the rebuild.
void Ds4ShortcutsPage::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

// Moves the segmented control to match, so a filter set from code shows in the control, and always
// rebuilds.
void Ds4ShortcutsPage::setGroupFilter(std::optional<Ds4ShortcutGroup> group)
{
    m_group = group;
    m_filter->setSelected(QVariant(group ? int(*group) : -1));
    rebuild();
}

// Switching to a new command restarts recording and rebuilds, which shows the recording box. Focus
// is given now and again after pending events, but only if this command is still being recorded,
// so focus changes later in the same click do not leave the recorder unfocused.
void Ds4ShortcutsPage::startRecording(const QString &commandId)
{
    if (m_recording.commandId() != commandId) {
        m_recording.start(commandId);
        rebuild();
    }
    QPointer<Ds4ShortcutsPage> self(this);
    QTimer::singleShot(0, this, [self, commandId] {
        if (self && self->m_recording.commandId() == commandId)
            self->m_recorder->setFocus(Qt::OtherFocusReason);
    });
    m_recorder->setFocus(Qt::OtherFocusReason);
}

// A no-op when not recording; otherwise it rebuilds to drop the recording box and messages.
void Ds4ShortcutsPage::stopRecording()
{
    if (!m_recording.isRecording())
        return;
    m_recording.stop();
    rebuild();
}

// Auto-repeat presses are ignored. The keymap passed in is the active preset's overrides and
// defaults with the current command list and platform.
void Ds4ShortcutsPage::recorderKey(QKeyEvent *event)
{
    if (!m_recording.isRecording() || event->isAutoRepeat())
        return;
    const KeyboardShortcutsState &s = settings().state();
    const ShortcutRecording::Keymap keymap{m_d.keymap.service()->commands(), s.activePresetOverrides,
                                           s.activePresetDefaults, m_d.keymap.service()->platform()};
    // Escape stops; a modifier alone or an unsupported key keeps recording.
    const std::optional<KeyboardShortcutOverrides> stored =
        m_recording.keyPressed(keystrokeFromKeyEvent(*event), keymap);
    // Overrides mean the key can be saved now. Otherwise the recording holds a blocked message, a
    // pending conflict or warning, or is still waiting, and rebuild() shows that state.
    if (stored)
        store(stored);
    else
        rebuild();
}

// Recording stops and the page rebuilds before saving. nullopt just ends recording, and the save's
// result reaches the user only through report().
void Ds4ShortcutsPage::store(const std::optional<KeyboardShortcutOverrides> &overrides)
{
    m_recording.stop();
    rebuild();
    if (overrides)
        report(settings().replaceOverrides(*overrides));
}

// keepBoth, replace and useAnyway resolve a pending conflict or warning the same way: the
// recording decides the overrides and store() saves them.
void Ds4ShortcutsPage::keepBoth()
{
    store(m_recording.keepBoth());
}

void Ds4ShortcutsPage::replace()
{
    store(m_recording.replace());
}

void Ds4ShortcutsPage::useAnyway()
{
    store(m_recording.useAnyway());
}

bool Ds4ShortcutsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus loss while recording matters. The check waits one event-loop turn because focus
    // may come straight back, as when the user clicks the recording row.
    if (watched == m_recorder && event->type() == QEvent::FocusOut && m_recording.isRecording()) {
        // Tested after the frame: focus may come back (a click on the row).
        QPointer<Ds4ShortcutsPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->focusLeft();
        });
    }
    return QWidget::eventFilter(watched, event);
}

// Recording continues if focus went back to the recorder or into the recording row, including its
// decision buttons; any other focus target stops it. isRecording() is taken to mean commandId()
// holds a value.
void Ds4ShortcutsPage::focusLeft()
{
    if (!m_recording.isRecording())
        return;
    const QWidget *now = QApplication::focusWidget();
    if (now == m_recorder)
        return;
    const ShortcutRowWidget *area = m_rows.value(*m_recording.commandId());
    if (now && area && (now == area || area->isAncestorOf(now)))
        return;
    stopRecording();
}

// Success needs no feedback. An error shows as a message, and the QPointer skips that if the page
// was destroyed before the future finished.
void Ds4ShortcutsPage::report(QFuture<void> change)
{
    QPointer<Ds4ShortcutsPage> self(this);
    whenDone(
        this, change, [] {},
        [self](const QString &error) {
            if (self)
                self->m_d.dialogs.showMessage(error);
        });
}

// ---- menus ------------------------------------------------------------------------

QStringList Ds4ShortcutsPage::rowMenuLabels(const QString &commandId) const
{
    // Gives the same labels openRowMenu() shows, in the same order, without separators or enabled
    // state.
    const std::shared_ptr<const ShortcutsService> service = m_d.keymap.service();
    QStringList labels{QStringLiteral("Record shortcut"), QStringLiteral("Reset to default")};
    for (const ShortcutBinding &b : service->bindingsForCommand(commandId))
        labels.append(QStringLiteral("Remove ") + keystrokeDisplayLabel(b.keystroke, service->platform()));
    return labels;
}

void Ds4ShortcutsPage::openRowMenu(const QString &commandId, const QPoint &globalPos)
{
    const std::shared_ptr<const ShortcutsService> service = m_d.keymap.service();
    // Reset is passed whether the command is customized. chooseRowMenu() checks that again before
    // resetting.
    QList<TavixContextMenuEntry> entries{
        TavixContextMenuEntry::action(QStringLiteral("record"), QStringLiteral("Record shortcut")),
        TavixContextMenuEntry::action(QStringLiteral("reset"), QStringLiteral("Reset to default"), false,
                                      service->isCustomized(commandId))};
    const QList<ShortcutBinding> bindings = service->bindingsForCommand(commandId);
    if (!bindings.isEmpty())
        entries.append(TavixContextMenuEntry::separator());
    // Each remove entry carries the binding's index, e.g. "remove:1" for the second binding.
    for (qsizetype i = 0; i < bindings.size(); ++i)
        entries.append(TavixContextMenuEntry::action(
            QStringLiteral("remove:%1").arg(i),
            QStringLiteral("Remove ") + keystrokeDisplayLabel(bindings[i].keystroke, service->platform())));
    QPointer<Ds4ShortcutsPage> self(this);
    showTavixContextMenu(this, globalPos, entries, [self, commandId](const QVariant &value) {
        if (self)
            self->chooseRowMenu(commandId, value.toString());
    });
}

// Handles one row menu choice. Record starts recording, reset restores the command's defaults when
// it is customized, and remove:N saves the binding list without binding N.
void Ds4ShortcutsPage::chooseRowMenu(const QString &commandId, const QString &value)
{
    const std::shared_ptr<const ShortcutsService> service = m_d.keymap.service();
    if (value == QLatin1String("record")) {
        startRecording(commandId);
    } else if (value == QLatin1String("reset")) {
        if (service->isCustomized(commandId))
            report(settings().resetCommand(commandId, service->platform()));
    } else if (value.startsWith(QLatin1String("remove:"))) {
        bool ok = false;
        // mid(7) skips the seven characters of "remove:". The index is checked against the
        // bindings read now, because they may have changed while the menu was open. "remove:1"
        // with two bindings saves a list holding only the first.
        const int index = value.mid(7).toInt(&ok);
        QList<ShortcutBinding> bindings = service->bindingsForCommand(commandId);
        if (!ok || index < 0 || index >= bindings.size())
            return;
        bindings.removeAt(index);
        report(settings().setBindings(commandId, service->platform(), bindings));
    }
}

// Pairs each label with its enabled state. Every preset, Duplicate and Import are enabled, and
// Rename and Delete only when the active preset is not shipped.
QList<QPair<QString, bool>> Ds4ShortcutsPage::presetMenuEntries() const
{
    const KeyboardShortcutsState &s = settings().state();
    QList<QPair<QString, bool>> out;
    for (const ShortcutPreset &p : s.presets())
        out.append({p.name, true});
    const bool user = !s.activePreset().isShipped;
    out.append({QStringLiteral("Duplicate…"), true});
    out.append({QStringLiteral("Rename…"), user});
    out.append({QStringLiteral("Delete…"), user});
    out.append({QStringLiteral("Import…"), true});
    return out;
}

void Ds4ShortcutsPage::openPresetMenu()
{
    const KeyboardShortcutsState &s = settings().state();
    const ShortcutPreset active = s.activePreset();
    const bool user = !active.isShipped;
    QList<TavixContextMenuEntry> entries;
    // Each preset entry's value is "preset:" plus its id, and the active preset's entry gets a
    // true third argument.
    for (const ShortcutPreset &p : s.presets())
        entries.append(TavixContextMenuEntry::action(QStringLiteral("preset:") + p.id, p.name, p.id == active.id));
    entries.append(TavixContextMenuEntry::separator());
    entries.append(TavixContextMenuEntry::action(QStringLiteral("duplicate"), QStringLiteral("Duplicate…")));
    entries.append(TavixContextMenuEntry::action(QStringLiteral("rename"), QStringLiteral("Rename…"), false, user));
    entries.append(TavixContextMenuEntry::action(QStringLiteral("delete"), QStringLiteral("Delete…"), false, user,
                                                 TavixContextMenuActionTone::danger));
    entries.append(TavixContextMenuEntry::separator());
    entries.append(TavixContextMenuEntry::action(QStringLiteral("import"), QStringLiteral("Import…")));
    QPointer<Ds4ShortcutsPage> self(this);
    // The menu opens at the pop-up button's bottom-left corner, in global coordinates.
    showTavixContextMenu(this, m_preset->mapToGlobal(QPoint(0, m_preset->height())), entries,
                         [self](const QVariant &value) {
                             if (self)
                                 self->choosePresetMenu(value.toString());
                         });
}

void Ds4ShortcutsPage::choosePresetMenu(const QString &value)
{
    const ShortcutPreset active = settings().state().activePreset();
    QPointer<Ds4ShortcutsPage> self(this);
    if (value.startsWith(QLatin1String("preset:"))) {
        // Switching presets ends any recording first and rebuilds at once. The new keys show when
        // the switch takes effect and the keymap reports a change.
        m_recording.stop();
        report(settings().switchActivePreset(value.mid(7)));
        rebuild();
    } else if (value == QLatin1String("duplicate")) {
        // Suggests the active name plus " copy". A cancelled dialog passes nullopt and nothing
        // happens. The new preset's result is ignored; only errors are shown.
        m_d.dialogs.askName(
            QStringLiteral("Duplicate %1").arg(quoted(active.name)), active.name + QStringLiteral(" copy"),
            QStringLiteral("Duplicate"), [self](std::optional<QString> name) {
                if (self && name)
                    whenDone(
                        self.data(), self->settings().duplicateActivePreset(*name), [](const QString &) {},
                        [self](const QString &e) {
                            if (self)
                                self->m_d.dialogs.showMessage(e);
                        });
            });
    } else if (value == QLatin1String("rename")) {
        // Shipped presets can't be renamed or deleted. This repeats the menu's disabled state in
        // case this path is reached another way.
        if (active.isShipped)
            return;
        const QString id = active.id;
        m_d.dialogs.askName(QStringLiteral("Rename preset"), active.name, QStringLiteral("Rename"),
                            [self, id](std::optional<QString> name) {
                                if (self && name)
                                    self->report(self->settings().renameUserPreset(id, *name));
                            });
    } else if (value == QLatin1String("delete")) {
        if (active.isShipped)
            return;
        const QString id = active.id;
        // The preset id is captured before the dialog opens, so the confirmation acts on the
        // preset that was active when the menu was chosen.
        m_d.dialogs.confirm(QStringLiteral("Delete %1?").arg(quoted(active.name)),
                            QStringLiteral("Tavix Default becomes the active preset."), QStringLiteral("Delete"),
                            [self, id](bool yes) {
                                if (self && yes)
                                    self->report(self->settings().deleteUserPreset(id));
                            });
    } else if (value == QLatin1String("import")) {
        m_d.dialogs.chooseFileToImport([self](std::optional<QString> path) {
            if (!self || !path)
                return;
            // The size is checked before the file is opened, against 1 MB (1,048,576 bytes). A
            // file over that gets a message and is never read.
            QFile file(*path);
            if (file.size() > kMaxPresetFileBytes) {
                self->m_d.dialogs.showMessage(
                    QStringLiteral("Import failed: The file is larger than 1 MB, too large for a shortcut preset."));
                return;
            }
            if (!file.open(QIODevice::ReadOnly)) {
                self->m_d.dialogs.showMessage(QStringLiteral("Import failed: ") + file.errorString());
                return;
            }
            // Reads at most 1 MB plus one byte and decodes it as UTF-8 before passing the text to
            // the importer.
            const QString text = QString::fromUtf8(file.read(kMaxPresetFileBytes + 1));
            whenDone(
                self.data(), self->settings().importPresetJson(text),
                [self](const ShortcutPresetImportResult &r) {
                    if (!self)
                        return;
                    // The imported preset is looked up by id for the message, which falls back to
                    // the word "preset" if the id isn't listed.
                    QString name = QStringLiteral("preset");
                    for (const ShortcutPreset &p : self->settings().state().presets())
                        if (p.id == r.presetId)
                            name = p.name;
                    self->m_d.dialogs.showMessage(QStringLiteral("Imported %1.").arg(quoted(name)));
                },
                [self](const QString &e) {
                    if (self)
                        self->m_d.dialogs.showMessage(QStringLiteral("Import failed: ") + e);
                });
        });
    }
}

// Asks first. On yes, recording stops before the whole active preset is reset, so a half-recorded
// key is not left over the restored defaults.
void Ds4ShortcutsPage::restoreDefaults()
{
    const QString name = settings().state().activePreset().name;
    QPointer<Ds4ShortcutsPage> self(this);
    m_d.dialogs.confirm(QStringLiteral("Restore default shortcuts?"),
                        QStringLiteral("Every change in %1 goes back to its default keys.").arg(quoted(name)),
                        QStringLiteral("Restore"), [self](bool yes) {
                            if (!self || !yes)
                                return;
                            self->stopRecording();
                            self->report(self->settings().resetActivePresetToDefaults());
                        });
}

// Offers the active preset's name plus ".json" as the file name. The message uses the name read
// when the button was pressed.
void Ds4ShortcutsPage::exportPreset()
{
    const QString name = settings().state().activePreset().name;
    QPointer<Ds4ShortcutsPage> self(this);
    m_d.dialogs.chooseFileToExport(name + QStringLiteral(".json"), [self, name](std::optional<QString> path) {
        if (!self || !path)
            return;
        QFile file(*path);
        const QByteArray bytes = self->settings().exportPresetJson().toUtf8();
        // The file is truncated. A short write counts as a failure just like a failed open, and
        // both show the file's error text.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            self->m_d.dialogs.showMessage(QStringLiteral("Export failed: ") + file.errorString());
            return;
        }
        file.close();
        self->m_d.dialogs.showMessage(QStringLiteral("Exported %1.").arg(quoted(name)));
    });
}

} // namespace tavix::commands
