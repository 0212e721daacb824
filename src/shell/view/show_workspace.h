#pragma once
// The centre of the show activity: the open presentation's slides (or the
// open song's slots) as a grid of thumbnail tiles under a header with the
// "Click does" switch, the Deck/Edit switch and "New slide"; in the Edit
// view the slides' words as edit rows. TavixCenterWorkspaceShell holds the
// view mode and shows the editor in place of the workspace while a slide or
// stage editor session is open (closing one returns to the deck grid).
//
// A click on a tile selects it through the facade (previewing it, or taking
// it live while live-on-select is on); a click that completes a double click
// (275 ms) also opens the slide editor; a right click opens the card menu
// (Edit, Duplicate, Reset to template when the slide left it, Delete, which
// asks nothing).
//
// Cards are drawn by the one slide painter in thumbnail mode, or from the
// card's prepared preview picture with the slide's text laid over it, on
// worker threads (slides::SlideThumbnailPictures): the cards in view first,
// then those a screen above and below. When only the cards' states change,
// only those tiles are made again, so selecting in a 200-slide deck does not
// rebuild the grid.
//
// Keys: "ds4-workspace-header", "ds4-workspace-tile-<card key>",
// "ds4-workspace-new-slide", "ds4-workspace-skeleton", "ds4-edit-row-<slide
// id>", "ds4-edit-title-<slide id>", "ds4-edit-body-<slide id>".
//
// The open song's arrangement picker sits in the header; while the slide
// editor is open on a song's slide the centre shows the song's words and
// panel (song_views.h).
//
// Not yet here: media download captions (the cloud's media availability is not
// built), the template bin of the media bin, and the editors' bodies (the
// centre offers "Close editor" until they are built).
//
// Threads: UI thread only.
#include "shell/show_workspace_model.h"
#include "shell/view/shell_view_context.h"
#include "slides/slide_editor_session.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QBoxLayout;
class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tavix::ds4 {
class Ds4DoubleTapGate;
class Ds4Editor;
class Ds4Label;
class Ds4SegmentedControl;
class Ds4ThumbnailTile;
} // namespace tavix::ds4

namespace tavix::shell {

class Ds4MediaBin;
class SlideTextEditSession;

// The picture of one card: the card's preview picture (fitted by the slide
// background's fit, under a gradient, with the slide's text and shapes drawn
// over it), or the whole slide drawn by the slide painter. The picture is
// made on a worker and kept by its render key; until it is ready the card
// shows its last picture scaled, or the slide's background colour.
class WorkspaceSlidePreview : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceSlidePreview(const TavixWorkspaceCardData &card, QWidget *parent = nullptr);

    // Whether the last paint drew the finished picture, not a placeholder.
    bool showsPicture() const { return m_showsPicture; }
    // Asks for the picture at the current size before it comes into view.
    void prefetch();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QByteArray keyFor(QSize pixels, qreal dpr);
    void request(QSize pixels, qreal dpr, bool shown);

    TavixWorkspaceCardData m_card;
    QString m_picturePath;
    std::optional<WorkspaceCardPictureJob> m_job; // taken on first use
    QByteArray m_waitingFor;
    QImage m_last;
    bool m_showsPicture = false;
};

// Lays out tiles in rows by the design system's grid metrics; tiles can be
// replaced in place.
class WorkspaceTileGrid : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceTileGrid(double minTileWidth, QWidget *parent = nullptr);
    void setMinTileWidth(double minTileWidth);
    void setTiles(const QList<QWidget *> &tiles);
    void replaceTile(int index, QWidget *tile);
    const QList<QWidget *> &tiles() const { return m_tiles; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;
    double m_min;
    QList<QWidget *> m_tiles;
};

class Ds4ShowWorkspace : public QWidget {
    Q_OBJECT
public:
    Ds4ShowWorkspace(const ShellViewContext &context, TavixWorkspaceViewMode mode, QWidget *parent = nullptr);

    TavixWorkspaceViewMode viewMode() const { return m_mode; }
    void setViewMode(TavixWorkspaceViewMode mode);
    QString headline() const;
    QString subline() const;
    // The tiles of the deck view in card order (empty in other states).
    QList<ds4::Ds4ThumbnailTile *> tiles() const;
    QScrollArea *gridScroll() const { return m_scroll; }

signals:
    void viewModeChanged(tavix::shell::TavixWorkspaceViewMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class BodyState { none, empty, loading, error, noSlides, edit, grid };

    void refresh();
    void refreshHeader();
    void setBody(BodyState state, QWidget *body);
    void refreshGrid(const TavixWorkspaceViewData &data);
    ds4::Ds4ThumbnailTile *makeTile(const TavixWorkspaceCardData &card, int index);
    void showCardMenu(const TavixWorkspaceCardData &card, const QPoint &globalPos);
    bool presentationOpen() const;
    // Asks for the pictures of the cards within a screen of the view.
    void prefetchAround();
    static void warmUpCardPictures();

    ShellViewContext m_context;
    TavixWorkspaceViewMode m_mode;
    ds4::Ds4Label *m_headline = nullptr;
    ds4::Ds4Label *m_subline = nullptr;
    QBoxLayout *m_headerRow = nullptr;
    QBoxLayout *m_controlsRow = nullptr;
    ds4::Ds4SegmentedControl *m_clickDoes = nullptr;
    ds4::Ds4SegmentedControl *m_deckEdit = nullptr;
    QWidget *m_newSlide = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_body;
    BodyState m_bodyState = BodyState::none;
    QScrollArea *m_scroll = nullptr;
    WorkspaceTileGrid *m_grid = nullptr;
    QList<TavixWorkspaceCardData> m_shownCards;
    bool m_shownLiveOnSelect = false;
    // One double-click gate per card key, kept by the workspace: the first
    // click changes the card's state, which makes its tile again before the
    // second click arrives.
    QHash<QString, std::shared_ptr<ds4::Ds4DoubleTapGate>> m_gates;
};

// The Edit view: one row per slide of the open deck (by order), each with
// its name and the words of its first visible text box, saved 220 ms after
// the last key, on leaving a field and when the row goes away.
class Ds4EditRows : public QWidget {
    Q_OBJECT
public:
    explicit Ds4EditRows(const ShellViewContext &context, QWidget *parent = nullptr);
    ~Ds4EditRows() override;

    SlideTextEditSession *sessionFor(const QString &slideId) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row;
    void refresh();
    Row *makeRow(const slides::Slide &slide, const QString &deckId);

    ShellViewContext m_context;
    QVBoxLayout *m_rowsLayout = nullptr;
    QPointer<QWidget> m_state;
    QList<Row *> m_rows;
};

class TavixCenterWorkspaceShell : public QWidget {
    Q_OBJECT
public:
    explicit TavixCenterWorkspaceShell(const ShellViewContext &context, QWidget *parent = nullptr);

    TavixWorkspaceViewMode viewMode() const { return m_mode; }
    Ds4ShowWorkspace *workspace() const { return m_workspace; }
    // The media bin below the workspace; null without a media session.
    Ds4MediaBin *mediaBin() const { return m_bin; }

private:
    void refresh();
    // The words editor and song panel when the session's deck is the open
    // song's; null otherwise.
    QWidget *songEditorFor(const slides::SlideEditorSession &session, std::function<void()> onDone);

    ShellViewContext m_context;
    TavixWorkspaceViewMode m_mode = TavixWorkspaceViewMode::grid;
    QStackedLayout *m_stack = nullptr;
    QPointer<Ds4ShowWorkspace> m_workspace;
    QPointer<QWidget> m_editor;
    Ds4MediaBin *m_bin = nullptr;
    bool m_editorIsStage = false;
};

} // namespace tavix::shell
