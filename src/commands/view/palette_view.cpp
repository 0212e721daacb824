/*
 * Shows the search sheet over a dimming scrim and rebuilds its rows from the query held in the app
 * layout whenever the layout or the palette sources change. PaletteRowsWidget lays out and paints
 * the headers and rows stored in the view's m_groups and m_rows, and sends hovers and clicks back
 * to hoverRow and activate. PaletteSheet paints the panel frame, the separators, the search glyph
 * and the footer. Key presses on the query field are caught by the view's event filter, which
 * moves the selection, runs the selected row or closes the sheet. Activating a command with a
 * live-key rule first arms it on the injected clock, and a second activation runs it. Every run
 * goes through runRow, which closes the overlay before it calls PaletteActions.
 */
#include "commands/view/palette_view.h"

#include "commands/focus_registries.h"
#include "commands/live_key_guard.h"
#include "commands/palette_sources.h"
#include "core/layout/app_layout_controller.h"
#include "ds4/assets.h"
#include "ds4/keycaps.h"
#include "ds4/scope.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace tavix::commands {

using namespace tavix::ds4;

namespace {

// These sizes are in design units; each use passes them through ds4Px.
constexpr double kHeadHeight = 48;
constexpr double kFooterHeight = 32;
constexpr double kRowHeight = 36;
// 30 units: 10 above the header text, 16 for the text and 4 below it, matching the insets that
// paintEvent gives drawText.
constexpr double kGroupHeaderHeight = 10 + 16 + 4;
constexpr double kMaxSheetWidth = 640;

// Maps each palette icon to its glyph. The return after the switch covers a value outside the
// enumeration.
char16_t glyphOf(PaletteIcon icon)
{
    switch (icon) {
    case PaletteIcon::command:
        return Ds4Glyph::keyboard;
    case PaletteIcon::presentation:
        return Ds4Glyph::slides;
    case PaletteIcon::song:
        return Ds4Glyph::message;
    case PaletteIcon::scripture:
        return Ds4Glyph::scripture;
    case PaletteIcon::video:
        return Ds4Glyph::play;
    case PaletteIcon::image:
        return Ds4Glyph::thumbnails;
    case PaletteIcon::settings:
        return Ds4Glyph::settings;
    }
    return Ds4Glyph::keyboard;
}

// Only rows in the actions group carry a command. Their id has the "command-" prefix, which is cut
// off by its length, so "command-x" gives "x".
std::optional<QString> commandIdOf(const PaletteResult &r)
{
    if (r.group != PaletteGroup::actions)
        return std::nullopt;
    return r.id.mid(QStringLiteral("command-").size());
}

// A crowded row can leave a negative width, which is clamped to 0 before eliding.
QString elided(const QFont &font, const QString &text, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

} // namespace

// ---- the rows -------------------------------------------------------------------

// Paints the group headers and rows of the sheet; hovering selects, a click
// activates.
class PaletteRowsWidget : public QWidget {
public:
    // Mouse tracking delivers mouseMoveEvent with no button held, and hover selection depends on
    // it.
    explicit PaletteRowsWidget(Ds4PaletteView &view) : m_view(view)
    {
        setObjectName(QStringLiteral("ds4-palette-rows"));
        setMouseTracking(true);
    }

    // Rows are laid out group by group in the same order that rebuild appends them to m_rows, so
    // rect i belongs to m_view.m_rows[i]. For two groups with 3 and 2 rows this gives 2×30 + 5×36
    // + 6 = 246 units. The fixed height lets the scroll area scroll the list.
    void relayout()
    {
        m_rowRects.clear();
        m_headers.clear();
        double y = 0;
        for (const PaletteGroupRows &g : m_view.m_groups) {
            m_headers.append({QRectF(0, y, width(), ds4Px(kGroupHeaderHeight)), paletteGroupHeader(g.group)});
            y += ds4Px(kGroupHeaderHeight);
            for (qsizetype i = 0; i < g.results.size(); ++i) {
                m_rowRects.append(QRectF(0, y, width(), ds4Px(kRowHeight)));
                y += ds4Px(kRowHeight);
            }
        }
        y += ds4Px(6);
        setFixedHeight(int(std::ceil(y)));
        update();
    }

    // Gives an empty rect for an index out of range.
    QRectF rowRect(int row) const { return row >= 0 && row < m_rowRects.size() ? m_rowRects[row] : QRectF(); }

protected:
    // Every rect spans the full width, so a resize must rebuild them.
    void resizeEvent(QResizeEvent *) override { relayout(); }

    // Hovering the row that is already selected does nothing, so moving the mouse within an armed
    // row keeps it armed.
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const int row = rowAt(e->position());
        if (row >= 0 && row != m_view.m_selected)
            m_view.hoverRow(row);
    }

    // A release over a header or the bottom padding finds no row and does nothing.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const int row = rowAt(e->position());
        if (e->button() == Qt::LeftButton && row >= 0)
            m_view.activate(row);
    }

    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont headerFont = ds4Font(Ds4Type::captionStrong);
        p.setFont(headerFont);
        for (const auto &[rect, text] : std::as_const(m_headers)) {
            p.setPen(c.textTertiary.color());
            p.drawText(rect.adjusted(ds4Px(12), ds4Px(10), -ds4Px(12), -ds4Px(4)), Qt::AlignLeft | Qt::AlignVCenter,
                       text);
        }
        for (int i = 0; i < m_rowRects.size(); ++i)
            paintRow(p, c, i);
    }

private:
    // Linear scan that returns -1 for headers and padding.
    int rowAt(const QPointF &pos) const
    {
        for (int i = 0; i < m_rowRects.size(); ++i)
            if (m_rowRects[i].contains(pos))
                return i;
        return -1;
    }

    // Lays out the row from right to left: first the action label, then the keycaps, then the
    // title and the subtitle in the width that remains.
    void paintRow(QPainter &p, const Ds4Colors &c, int i)
    {
        const PaletteResult &r = m_view.m_rows[i];
        const QRectF rect = m_rowRects[i].adjusted(ds4Px(6), 0, -ds4Px(6), 0);
        const bool selected = i == m_view.m_selected;
        if (selected) {
            QPainterPath path;
            path.addRoundedRect(rect, ds4Px(6), ds4Px(6));
            p.fillPath(path, c.accentSubtle.color());
            p.fillRect(QRectF(rect.left(), rect.top() + ds4Px(8), ds4Px(3), rect.height() - ds4Px(16)),
                       c.accent.color());
        }
        double x = rect.left() + ds4Px(12);
        const double iconSize = ds4Px(16);
        paintDs4Glyph(p, QRectF(x, rect.center().y() - iconSize / 2, iconSize, iconSize), glyphOf(r.icon),
                      selected ? c.text.color() : c.textSecondary.color());
        x += iconSize + ds4Px(10);

        // Right end: keycaps and the action label.
        double right = rect.right() - ds4Px(8);
        const QFont actionFont = ds4Font(Ds4Type::caption);
        // The label is optional, and without it the keycaps start at the right edge.
        if (r.actionLabel) {
            const double w = QFontMetricsF(actionFont).horizontalAdvance(*r.actionLabel);
            p.setFont(actionFont);
            p.setPen(c.textTertiary.color());
            p.drawText(QRectF(right - w, rect.top(), w + 1, rect.height()), Qt::AlignVCenter, *r.actionLabel);
            right -= w + ds4Px(8);
        }
        // The keys are walked backwards so the first key ends up leftmost.
        for (qsizetype k = r.keys.size() - 1; k >= 0; --k) {
            const QStringList caps = ds4KeycapLabels(r.keys[k]);
            const QSizeF size = ds4KeycapsSize(caps, Ds4KeycapSize::regular);
            ds4PaintKeycaps(p, QPointF(right - size.width(), rect.center().y() - size.height() / 2), caps, {}, c,
                            c.text.color());
            right -= size.width() + ds4Px(4);
        }

        const double textWidth = std::max(0.0, right - x - ds4Px(8));
        const QFont titleFont = ds4Font(Ds4Type::body, selected ? 600 : 400);
        const double natural = QFontMetricsF(titleFont).horizontalAdvance(r.title) + 1;
        // The title takes at most 60% of the text width. With 400 px free and a 300 px title it
        // gets 240 px and is elided, and the subtitle starts after it.
        const double titleWidth = std::min(natural, textWidth * 0.6);
        p.setFont(titleFont);
        p.setPen(c.text.color());
        p.drawText(QRectF(x, rect.top(), titleWidth, rect.height()), Qt::AlignVCenter,
                   elided(titleFont, r.title, titleWidth));
        x += titleWidth + ds4Px(10);
        const QString subtitle = m_view.subtitleShown(i);
        if (!subtitle.isEmpty()) {
            const QFont subFont = ds4Font(Ds4Type::small);
            // An armed row's subtitle is the "Press ↩ again" hint and is drawn in the accent text
            // colour.
            const bool armed = commandIdOf(r) && commandIdOf(r) == m_view.m_armed;
            p.setFont(subFont);
            p.setPen(armed ? c.accentText.color() : c.textTertiary.color());
            const double w = right - x - ds4Px(8);
            p.drawText(QRectF(x, rect.top(), std::max(0.0, w), rect.height()), Qt::AlignVCenter,
                       elided(subFont, subtitle, w));
        }
    }

    Ds4PaletteView &m_view;
    QList<QRectF> m_rowRects;
    QList<std::pair<QRectF, QString>> m_headers;
};

// ---- the sheet -------------------------------------------------------------------

namespace {

// Paints the rounded panel, the lines under the head and above the footer, the search glyph and
// the footer key hints. The child widgets are placed by layoutSheet.
class PaletteSheet : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px border on pixel centres, so it is drawn crisp.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, ds4Px(12), ds4Px(12));
        p.fillPath(path, c.surface.color());
        p.setPen(QPen(c.border.color(), 1));
        p.drawPath(path);
        p.setPen(QPen(c.separator.color(), 1));
        const double head = ds4Px(kHeadHeight);
        p.drawLine(QPointF(r.left(), head), QPointF(r.right(), head));
        const double foot = r.bottom() - ds4Px(kFooterHeight);
        p.drawLine(QPointF(r.left(), foot), QPointF(r.right(), foot));
        paintDs4Glyph(p, QRectF(ds4Px(16), (head - ds4Px(20)) / 2, ds4Px(20), ds4Px(20)), Ds4Glyph::search,
                      c.textSecondary.color());

        // Footer hints.
        const QFont hintFont = ds4Font(Ds4Type::caption);
        p.setFont(hintFont);
        double x = ds4Px(16);
        const double mid = foot + ds4Px(kFooterHeight) / 2;
        // Draws one keycap group and an optional word, then moves x on by 12 units plus 2 after
        // the caps.
        const auto hint = [&](const QStringList &caps, const QString &word) {
            const QSizeF size = ds4KeycapsSize(caps, Ds4KeycapSize::small);
            Ds4KeycapStyle style;
            style.size = Ds4KeycapSize::small;
            ds4PaintKeycaps(p, QPointF(x, mid - size.height() / 2), caps, style, c, c.textSecondary.color());
            x += size.width() + ds4Px(2);
            if (!word.isEmpty()) {
                p.setFont(hintFont);
                p.setPen(c.textTertiary.color());
                const double w = QFontMetricsF(hintFont).horizontalAdvance(word) + 1;
                p.drawText(QRectF(x, foot, w, ds4Px(kFooterHeight)), Qt::AlignVCenter, word);
                x += w;
            }
            x += ds4Px(12);
        };
        hint({QStringLiteral("↑")}, {});
        // Pulls the ↓ cap back 10 units, so the two arrows sit 4 units apart and share the word
        // "navigate".
        x -= ds4Px(10);
        hint({QStringLiteral("↓")}, QStringLiteral("navigate"));
        hint({QStringLiteral("↵")}, QStringLiteral("run"));
        p.setFont(hintFont);
        p.setPen(c.textTertiary.color());
        p.drawText(QRectF(x, foot, r.right() - x - ds4Px(16), ds4Px(kFooterHeight)), Qt::AlignVCenter,
                   QStringLiteral("Space, arrows and F-keys stay live"));
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); } // taps inside never reach the scrim
};

} // namespace

// The event filter on the field lets eventFilter see navigation keys before QLineEdit handles
// them. textEdited fires only for user edits, not for setText, so the setText in rebuild does not
// feed back into the layout.
Ds4PaletteView::Ds4PaletteView(Dependencies deps, QWidget *parent) : QWidget(parent), m_d(deps)
{
    setObjectName(QStringLiteral("ds4-palette"));
    m_sheet = new PaletteSheet(this);
    m_sheet->setObjectName(QStringLiteral("ds4-palette-sheet"));

    m_field = new QLineEdit(m_sheet);
    m_field->setObjectName(QStringLiteral("ds4-palette-field"));
    m_field->setFrame(false);
    m_field->setFont(ds4Font(Ds4Type::title2, 400, 17));
    m_field->setTextMargins(0, 0, 0, 0);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this, &Ds4PaletteView::textEdited);

    m_count = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textTertiary, m_sheet);
    m_count->setObjectName(QStringLiteral("ds4-palette-count"));
    m_esc = new Ds4Keycap(QStringLiteral("esc"), {}, m_sheet);

    m_scroll = new QScrollArea(m_sheet);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a resizable widget the list width follows the viewport. Its height is the fixed height
    // set by relayout.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new PaletteRowsWidget(*this);
    m_list->setAutoFillBackground(false);
    m_scroll->setWidget(m_list);

    m_message = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::body), &Ds4Colors::textSecondary, m_sheet);
    m_message->setObjectName(QStringLiteral("ds4-palette-message"));
    m_message->setWordWrap(true);

    // The query is not turned into rows when it is typed. textEdited stores it in the layout, and
    // the rows are recomputed when rebuild runs from these signals.
    connect(&m_d.layout, &core::AppLayoutController::changed, this, &Ds4PaletteView::rebuild);
    connect(&m_d.sources, &PaletteSources::changed, this, &Ds4PaletteView::rebuild);

    // The shortcut layer's modal confirm and close reach the sheet while it lives.
    m_modalBinding = std::make_shared<ModalActionBinding>(
        ModalActionBinding{[this] { return runSelected(); }, [this] { return close(); }});
    // The same binding is registered under both modal ids. Its pointer is what the destructor
    // hands back to unregister it.
    if (m_d.modalActions) {
        m_d.modalActions->registerCallback(QStringLiteral("modal.commandPalette"), m_modalBinding);
        m_d.modalActions->registerCallback(QStringLiteral("modal.quickOpen"), m_modalBinding);
    }
    // Fills the field, the rows and the geometry before the sheet is first shown.
    rebuild();
}

// Unregisters the binding so the modal layer no longer holds callbacks that capture this view.
Ds4PaletteView::~Ds4PaletteView()
{
    if (m_d.modalActions) {
        m_d.modalActions->unregisterCallback(QStringLiteral("modal.commandPalette"), m_modalBinding);
        m_d.modalActions->unregisterCallback(QStringLiteral("modal.quickOpen"), m_modalBinding);
    }
}

// Any overlay other than quickOpen, including none, counts as the command palette.
PaletteMode Ds4PaletteView::mode() const
{
    return m_d.layout.state().overlay == core::OverlayType::quickOpen ? PaletteMode::quickOpen
                                                                      : PaletteMode::commandPalette;
}

void Ds4PaletteView::rebuild()
{
    const PaletteMode m = mode();
    const core::AppLayoutState &layout = m_d.layout.state();
    m_query = m == PaletteMode::quickOpen ? layout.quickOpenQuery : layout.commandQuery;
    // Comparing first keeps the cursor where the user left it when the layout sends back the text
    // just typed.
    if (m_field->text() != m_query) {
        m_field->setText(m_query);
        m_field->setCursorPosition(int(m_query.size()));
    }
    m_field->setPlaceholderText(m == PaletteMode::commandPalette
                                    ? QStringLiteral("Search commands, items, scripture and Setup")
                                    : QStringLiteral("Song, reference or media name"));
    setAccessibleName(m == PaletteMode::commandPalette ? QStringLiteral("Command palette")
                                                       : QStringLiteral("Quick search"));

    // Only quick open with a blank query is idle. The command palette lists results even for an
    // empty query.
    m_idle = m == PaletteMode::quickOpen && m_query.trimmed().isEmpty();
    m_groups.clear();
    m_rows.clear();
    if (!m_idle) {
        PaletteInputs in;
        in.mode = m;
        in.query = m_query;
        in.actions = &m_d.sources.actionResults();
        in.presentations = &m_d.sources.presentationResults();
        if (m == PaletteMode::quickOpen)
            in.media = &m_d.sources.mediaFor(m_query);
        m_groups = paletteGroupsFor(in);
        for (const PaletteGroupRows &g : std::as_const(m_groups))
            m_rows.append(g.results);
    }
    // A selection past the new end goes back to the top, not to the last row. For example, row 7
    // of rows that shrink to 3 becomes row 0.
    if (m_selected >= m_rows.size())
        m_selected = 0;

    m_count->setText(countText());
    m_count->setVisible(!m_idle);
    m_message->setText(messageText());
    // The message and the scroll area never show together. The list shows only when there is no
    // idle or no-match text.
    m_message->setVisible(!m_message->text().isEmpty());
    m_scroll->setVisible(m_message->text().isEmpty());
    // The list must be laid out first because layoutSheet reads its height.
    m_list->relayout();
    layoutSheet();
}

QString Ds4PaletteView::countText() const
{
    if (m_idle)
        return {};
    return m_rows.size() == 1 ? QStringLiteral("1 result") : QStringLiteral("%1 results").arg(m_rows.size());
}

QString Ds4PaletteView::messageText() const
{
    if (m_idle)
        return QStringLiteral("Search songs, scripture references and media");
    if (m_groups.isEmpty())
        return QStringLiteral("No matches for “%1”").arg(m_query.trimmed());
    return {};
}

// Out-of-range rows give an empty subtitle. When blackOn is empty, liveActionName receives nullopt
// in place of the black state.
QString Ds4PaletteView::subtitleShown(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const PaletteResult &r = m_rows[row];
    const std::optional<QString> id = commandIdOf(r);
    if (id && id == m_armed) {
        const std::optional<bool> black = m_d.blackOn ? std::optional<bool>(m_d.blackOn()) : std::nullopt;
        return QStringLiteral("Press ↩ again to ") + liveActionName(*id, r.title, black);
    }
    return r.subtitle.value_or(QString());
}

// The sheet's top is 10% of the view height clamped to 24–108 units, so 800 px gives 80 and 2000
// px gives 108. The width is at most 640 units and leaves 16 on each side. The height fits the
// head, body and footer but never exceeds the room above a 24-unit bottom margin.
void Ds4PaletteView::layoutSheet()
{
    const double top = std::clamp(height() * 0.1, ds4Px(24), ds4Px(108));
    const double w = std::min(ds4Px(kMaxSheetWidth), width() - ds4Px(32));
    const double maxH = height() - top - ds4Px(24);
    const double head = ds4Px(kHeadHeight), foot = ds4Px(kFooterHeight);
    double body;
    // The message body is sized by the wrapped text's height for the message width, plus 14 units
    // above and 16 below.
    if (m_message->isVisibleTo(m_sheet) || m_message->text().size()) {
        m_message->setFixedWidth(int(w - ds4Px(24)));
        body = ds4Px(14) + m_message->heightForWidth(int(w - ds4Px(24))) + ds4Px(16);
    } else {
        body = m_list->height();
    }
    const double h = std::min(maxH, head + body + foot);
    m_sheet->setGeometry(QRectF((width() - w) / 2, top, w, std::max(h, head + foot)).toRect());

    // Head row: insets 16 left (after the glyph), 12 right.
    const QSize escSize = m_esc->sizeHint();
    // The head is filled from the right: "esc", then the count when it shows, and the field takes
    // whatever width is left.
    double right = w - ds4Px(12) - escSize.width();
    m_esc->setGeometry(int(right), int((head - escSize.height()) / 2), escSize.width(), escSize.height());
    if (m_count->isVisibleTo(m_sheet)) {
        const int cw = m_count->sizeHint().width();
        right -= ds4Px(10) + cw;
        m_count->setGeometry(int(right), int((head - m_count->sizeHint().height()) / 2), cw,
                             m_count->sizeHint().height());
    }
    const double fieldLeft = ds4Px(16) + ds4Px(20) + ds4Px(10);
    m_field->setGeometry(int(fieldLeft), int(ds4Px(8)), int(right - ds4Px(10) - fieldLeft), int(head - ds4Px(16)));
    // The body starts one pixel below the head line and stops one pixel short, so the scroll area
    // does not cover the separators.
    const QRect bodyRect(0, int(head) + 1, int(w), int(m_sheet->height() - head - foot) - 1);
    m_scroll->setGeometry(bodyRect);
    m_message->move(int(ds4Px(12)), int(head + ds4Px(14)));
}

void Ds4PaletteView::resizeEvent(QResizeEvent *)
{
    layoutSheet();
}

void Ds4PaletteView::showEvent(QShowEvent *)
{
    // The field takes focus on show, so typing reaches it without a click.
    m_field->setFocus(Qt::OtherFocusReason);
}

void Ds4PaletteView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ds4ColorsOf(this).scrim.color());
}

void Ds4PaletteView::mousePressEvent(QMouseEvent *e)
{
    // Presses inside the sheet are accepted by PaletteSheet, so only presses on the scrim get
    // here.
    if (!m_sheet->geometry().contains(e->position().toPoint()))
        close();
}

// Only key presses on the field are intercepted. Returning true keeps Up and Down from moving the
// text cursor and Tab from moving focus. Enter and Escape ignore auto-repeat, so holding Enter
// runs once, while held arrows keep moving the selection. Other keys go to QLineEdit.
bool Ds4PaletteView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Down:
        move(+1);
        return true;
    case Qt::Key_Up:
        move(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!key->isAutoRepeat())
            runSelected();
        return true;
    case Qt::Key_Escape:
        if (!key->isAutoRepeat()) {
            if (m_armed)
                disarm();
            else
                close();
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

// m_query is updated at once so runRow has it before the layout sends the text back. Typing also
// disarms and returns the selection to the top.
void Ds4PaletteView::textEdited(const QString &text)
{
    m_query = text;
    disarm();
    m_selected = 0;
    if (mode() == PaletteMode::quickOpen)
        m_d.layout.setQuickOpenQuery(text);
    else
        m_d.layout.setCommandQuery(text);
}

// Moves the selection without wrapping: with 5 rows, row 4 plus 1 stays 4. The list scrolls only
// far enough to show the new row. A row ending at 300 with the bar at 0 and a 250 px viewport sets
// the bar to 50.
void Ds4PaletteView::move(int delta)
{
    if (m_rows.isEmpty())
        return;
    disarm();
    m_selected = std::clamp(m_selected + delta, 0, int(m_rows.size()) - 1);
    m_list->update();
    const QRectF r = m_list->rowRect(m_selected);
    // Only as far as needed: the row's bottom edge moving down, its top moving up.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int viewport = m_scroll->viewport()->height();
    if (delta > 0 && r.bottom() > bar->value() + viewport)
        bar->setValue(int(std::ceil(r.bottom())) - viewport);
    else if (delta < 0 && r.top() < bar->value())
        bar->setValue(int(r.top()));
}

void Ds4PaletteView::hoverRow(int row)
{
    disarm();
    m_selected = row;
    m_list->update();
}

// Clamps in case m_selected is out of range. It also returns true when the activation only armed
// the command.
bool Ds4PaletteView::runSelected()
{
    if (m_rows.isEmpty())
        return false;
    activate(std::clamp(m_selected, 0, int(m_rows.size()) - 1));
    return true;
}

// The row is copied because runRow closes the overlay and may delete this view. A command with a
// live-key rule that is not already armed is armed for kArmMs, replacing any other armed command.
// Activating the armed command again runs it. The QPointer makes the timeout do nothing once the
// view is gone.
void Ds4PaletteView::activate(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const PaletteResult result = m_rows[row];
    const std::optional<QString> id = commandIdOf(result);
    if (id && liveKeyRuleFor(*id) && m_armed != id) {
        m_armTimer.reset();
        m_armed = id;
        QPointer<Ds4PaletteView> self(this);
        m_armTimer = m_d.clock.singleShot(kArmMs, [self] {
            if (self && self->m_armed) {
                self->m_armed.reset();
                self->m_list->update();
            }
        });
        m_list->update();
        return;
    }
    m_armTimer.reset();
    m_armed.reset();
    runRow(result);
}

// Stopping the timer alone is enough when nothing is armed. A repaint is needed only when a hint
// was showing.
void Ds4PaletteView::disarm()
{
    m_armTimer.reset();
    if (m_armed) {
        m_armed.reset();
        m_list->update();
    }
}

// Closes through the layout, not by hiding the widget, so the layout state stays the source of
// truth.
bool Ds4PaletteView::close()
{
    if (m_d.layout.state().overlay == core::OverlayType::none)
        return false;
    m_d.layout.hideOverlay();
    return true;
}

// The closure holds the actions reference and copies of the matched item, because close may delete
// this view and its members. A presentation row matches on "presentation-<library
// id>-<presentation id>" and a media row on "media-<media key>". A row that matches nothing leaves
// run empty and only closes the sheet.
void Ds4PaletteView::runRow(const PaletteResult &r)
{
    // Closing may delete this sheet: take what the run needs first.
    PaletteActions &actions = m_d.actions;
    const QString query = m_query.trimmed();
    std::function<void()> run;
    switch (r.group) {
    case PaletteGroup::actions:
        run = [&actions, id = *commandIdOf(r)] { actions.runCommand(id); };
        break;
    case PaletteGroup::presentations:
        for (const PalettePresentation &p : m_d.sources.presentations())
            if (QStringLiteral("presentation-%1-%2").arg(p.library.id, p.presentation.id) == r.id) {
                run = [&actions, p] { actions.openPresentation(p.library, p.presentation); };
                break;
            }
        break;
    case PaletteGroup::scripture:
        run = [&actions, query] { actions.openScripture(query); };
        break;
    case PaletteGroup::media:
        // The untrimmed query is used here as in rebuild, so the same media list produces the same
        // ids.
        for (const core::MediaItemRecord &item : m_d.sources.mediaFor(m_query))
            if (QStringLiteral("media-") + item.mediaKey == r.id) {
                run = [&actions, item] { actions.showMedia(item); };
                break;
            }
        break;
    case PaletteGroup::setup:
        if (const std::optional<settings::SettingsSection> section = paletteSetupSection(r.id))
            run = [&actions, s = *section] { actions.openSetup(s); };
        break;
    }
    // The sheet is closed before the action runs, so the action runs with the overlay already
    // hidden.
    close();
    if (run)
        run();
}

} // namespace tavix::commands
