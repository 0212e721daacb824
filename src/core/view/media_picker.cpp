/*
 * Builds the modal library picker: items of the asked type become clickable tiles in a grid inside
 * a scroll area, or an empty-state label when there are none, above the "From your computer…" and
 * Cancel buttons. Every choice goes through finish, which stores the answer and closes the dialog;
 * showDs4MediaPicker runs it and returns that stored answer.
 */
#include "core/view/media_picker.h"

#include "core/view/media_thumbnail.h"
#include "ds4/buttons.h"
#include "ds4/scope.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavix::core {

namespace {

// One library item: its thumbnail and name; a click picks it.
class MediaPickTile : public QWidget {
public:
    MediaPickTile(const MediaItemRecord &item, std::function<void()> onPick, QWidget *parent)
        : QWidget(parent), m_onPick(std::move(onPick))
    {
        // Each tile's object name carries its media key, so tiles can be told apart by name.
        setObjectName(QStringLiteral("ds4-media-pick-") + item.mediaKey);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(item.displayName +
                   (item.type == MediaItemType::video ? QStringLiteral(", video") : QStringLiteral(", image")));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto *thumb = new Ds4MediaThumbnail(item, 100, this);
        thumb->setFixedSize(100, 56);
        // The name is cut with an ellipsis to the 100-pixel tile width.
        auto *title = new QLabel(QFontMetrics(font()).elidedText(item.displayName, Qt::ElideRight, 100), this);
        title->setObjectName(QStringLiteral("ds4-media-pick-title"));
        layout->addWidget(thumb);
        layout->addWidget(title);
        setFixedWidth(100);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A release outside the tile, after pressing inside and dragging away, picks nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onPick();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Space, Return and Enter pick the focused tile, but a held key's repeats do not; other
        // keys go to the base class.
        if (!e->isAutoRepeat() &&
            (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
            m_onPick();
        else
            QWidget::keyPressEvent(e);
    }

private:
    std::function<void()> m_onPick;
};

} // namespace

Ds4MediaPickerDialog::Ds4MediaPickerDialog(MediaItemType type, const QList<MediaItemRecord> &items, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ds4-media-picker"));
    const bool videos = type == MediaItemType::video;
    setWindowTitle(videos ? QStringLiteral("Choose motion") : QStringLiteral("Choose image"));
    // The parent's screen, else the primary one, else a 1280×800 size when no screen is known.
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->availableSize() : QSize(1280, 800);
    // Leaves 16 pixels on each side of narrow screens: 400 available gives 368.
    setFixedWidth(std::min(600, screenSize.width() - 32));
    const auto &colors = ds4::ds4ThemeOf(this).colors();

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("ds4-media-picker-title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto *message = new QLabel(QStringLiteral("From the media library, or a file on this computer."), this);
    message->setWordWrap(true);
    layout->addWidget(message);

    QList<MediaItemRecord> shown;
    for (const MediaItemRecord &item : items)
        if (item.type == type)
            shown.append(item);

    if (shown.isEmpty()) {
        auto *empty = new QLabel(videos ? QStringLiteral("No videos in the media library yet")
                                        : QStringLiteral("No images in the media library yet"),
                                 this);
        empty->setObjectName(QStringLiteral("ds4-media-picker-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 24, 0, 24);
        QFont f = empty->font();
        f.setPixelSize(12);
        empty->setFont(f);
        QPalette pal = empty->palette();
        pal.setColor(QPalette::WindowText, colors.textSecondary);
        empty->setPalette(pal);
        layout->addWidget(empty);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("ds4-media-picker-scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // At most half the screen's height and never above 360 pixels; further tiles scroll.
        scroll->setMaximumHeight(std::min(screenSize.height() / 2, 360));
        auto *grid = new QWidget(scroll);
        auto *tiles = new QGridLayout(grid);
        tiles->setSpacing(8);
        tiles->setContentsMargins(0, 0, 0, 0);
        // Columns of 100-pixel tiles with 8-pixel gaps, from the dialog's width; the added 8 pays
        // for the gap missing after the last tile. At width 600: (600 − 24 + 8) / 108 = 5, taking
        // 5·100 + 4·8 = 532 pixels. At least one column on very narrow screens.
        const int columns = std::max(1, (width() - 24 + 8) / (100 + 8));
        for (int i = 0; i < shown.size(); ++i) {
            // The record is copied so each tile's callback keeps its own item; tile i goes to row
            // i / columns and column i % columns, so the 8th of 5 columns lands at row 1, column
            // 2.
            const MediaItemRecord item = shown.at(i);
            tiles->addWidget(new MediaPickTile(
                                 item, [this, item] { finish(Ds4MediaPick{item}); }, grid),
                             i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
        }
        // Stretch in the column and the row after the last ones takes the spare space, keeping
        // tiles packed top left; 7 items in 5 columns fill rows 0 and 1, so row 2 stretches.
        tiles->setColumnStretch(columns, 1);
        tiles->setRowStretch(int((shown.size() + columns - 1) / columns), 1);
        scroll->setWidget(grid);
        layout->addWidget(scroll);
    }

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *fromComputer = new ds4::Ds4Button(QStringLiteral("From your computer…"), this);
    fromComputer->setObjectName(QStringLiteral("ds4-media-picker-from-computer"));
    fromComputer->setKind(ds4::Ds4ButtonKind::gray);
    fromComputer->setSize(ds4::Ds4ControlSize::medium);
    auto *cancel = new ds4::Ds4Button(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ds4-media-picker-cancel"));
    cancel->setKind(ds4::Ds4ButtonKind::gray);
    cancel->setSize(ds4::Ds4ControlSize::medium);
    // A pick without item is still an answer, so it accepts; only Cancel answers none.
    fromComputer->setOnTap([this] { finish(Ds4MediaPick{}); });
    cancel->setOnTap([this] { finish(std::nullopt); });
    actions->addWidget(fromComputer);
    actions->addWidget(cancel);
    layout->addLayout(actions);
}

void Ds4MediaPickerDialog::finish(std::optional<Ds4MediaPick> answer)
{
    m_answer = std::move(answer);
    if (m_answer)
        accept();
    else
        reject();
}

std::optional<Ds4MediaPick> showDs4MediaPicker(QWidget *parent, MediaItemType type, const QList<MediaItemRecord> &items)
{
    Ds4MediaPickerDialog dialog(type, items, parent);
    // The exec result is not used: closing the dialog any other way never calls finish and leaves
    // the answer none, read as cancelled.
    dialog.exec();
    return dialog.answer();
}

} // namespace tavix::core
