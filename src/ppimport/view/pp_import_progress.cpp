/*
 * Shows the import's progress as a card with a title, an optional detail line, a bar and a Cancel
 * button that calls the controller's cancel. sync runs on each controller change. While words are
 * written the bar is indeterminate and the detail hidden; while media is copied the detail names
 * the current file and the bar shows done over total; in every other state the card hides. When
 * shown it fits its content, moves 16 points in from its parent's lower right corner and rises
 * above its siblings, and paintEvent draws the rounded card behind the layout.
 */
#include "ppimport/view/pp_import_progress.h"

#include "ds4/buttons.h"
#include "ds4/live_indicators.h"
#include "ds4/scope.h"
#include "ppimport/pp_import_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavix::ppimport {

using namespace tavix::ds4;

Ds4PpImportProgress::Ds4PpImportProgress(PpImportController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("pp-import-progress"));
    setFixedWidth(ds4PxRound(320));
    auto *row = new QHBoxLayout(this);
    const int pad = ds4PxRound(10);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(ds4PxRound(12));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::body, 600, 13), &Ds4Colors::text);
    m_detail = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::caption, 0, 11), &Ds4Colors::textSecondary);
    // Ignored width keeps a long file name from widening the fixed-width card.
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // std::nullopt starts the bar indeterminate.
    m_bar = new Ds4ProgressBar(std::nullopt, 4);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    column->addSpacing(ds4PxRound(6));
    column->addWidget(m_bar);
    row->addLayout(column, 1);
    m_cancel = new Ds4Button(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("pp-import-progress-cancel"));
    m_cancel->setKind(Ds4ButtonKind::gray);
    m_cancel->setSize(Ds4ControlSize::small);
    m_cancel->setOnTap([this] { m_controller.cancel(); });
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    connect(&m_controller, &PpImportController::changed, this, &Ds4PpImportProgress::sync);
    sync();
}

QString Ds4PpImportProgress::title() const
{
    return m_title->text();
}

QString Ds4PpImportProgress::detail() const
{
    // A hidden detail reads as empty, whatever text it last held.
    return m_detail->isVisible() ? m_detail->text() : QString();
}

void Ds4PpImportProgress::sync()
{
    const PpImportState &state = m_controller.state();
    if (std::holds_alternative<PpImportImportingText>(state)) {
        m_title->setText(ppProgressTitle(state));
        m_detail->setVisible(false);
        // No fraction makes the bar indeterminate while words are written.
        m_fraction.reset();
    } else if (const auto *media = std::get_if<PpImportCopyingMedia>(&state)) {
        m_title->setText(ppProgressTitle(state));
        // The current file is cut at the right with an ellipsis to a width worked out from the
        // card's fixed 320.
        const QString elided =
            m_detail->fontMetrics().elidedText(media->current, Qt::ElideRight, ds4PxRound(320 - 20 - 12 - 70));
        m_detail->setText(elided);
        m_detail->setVisible(!media->current.isEmpty());
        // A total of 0 leaves the bar indeterminate rather than dividing by zero; 3 files done of
        // 12 gives 0.25.
        m_fraction = media->total > 0 ? std::optional(double(media->done) / media->total) : std::nullopt;
    } else {
        setVisible(false);
        return;
    }
    m_bar->setValue(m_fraction);
    setVisible(true);
    // Resized before the move so the position uses the new height.
    adjustSize();
    if (parentWidget()) {
        const int margin = ds4PxRound(16);
        move(parentWidget()->width() - width() - margin, parentWidget()->height() - height() - margin);
        raise();
    }
}

void Ds4PpImportProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ds4Colors &c = ds4ColorsOf(this);
    QPainterPath card;
    // Inset by half a pixel so the 1-pixel border lands on whole pixels inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ds4Px(12), ds4Px(12));
    p.fillPath(card, QColor(c.surface));
    p.setPen(QPen(QColor(c.border), 1));
    p.drawPath(card);
}

} // namespace tavix::ppimport
