#pragma once
// The centre of the media activity: a library view of every imported picture
// and video with section chips, a search field, a grid of media cards, the
// selection bar, the import-progress notice and the details panel of the
// focused item (to the right from 860 px of width, below the grid under it).
//
//   TavixMediaWorkspaceShell   reads the media session, keeps the busy flags
//                              and runs every operation (import, set as
//                              background, send to a layer, delete)
//     Ds4MediaWorkspace        lays it out from plain data and callbacks
//       Ds4MediaImportStatus   the import's progress and failures
//       Ds4MediaDetails        (media_details.h)
//
// The body shows one of six states: "error", "loading", "no-match",
// "empty-filter", "empty" and "data" (the card grid). A delete of media that
// slides still use explains itself with a notice and deletes nothing.
// Messages of the operations show as a snackbar for 4 s.
//
// Keys: "ds4-media-workspace", "ds4-media-body-<state>", "ds4-media-chip-<section>",
// "ds4-media-search", "ds4-media-import", "ds4-media-card-<media key>",
// "ds4-media-selection-bar", "ds4-media-bar-send", "ds4-media-bar-delete",
// "ds4-media-bar-clear", "ds4-media-import-status", "ds4-media-import-cancel",
// "ds4-media-import-reveal", "ds4-media-import-dismiss", "ds4-media-snackbar".
//
// Threads: UI thread only.
#include "core/media/media_activity.h"
#include "shell/media_session.h"
#include "shell/view/media_details.h"
#include "shell/view/shell_view_context.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QTimer;
class QVBoxLayout;

namespace tavix::ds4 {
class Ds4Button;
class Ds4DoubleTapGate;
class Ds4Expand;
class Ds4Label;
class Ds4SearchField;
class Ds4Switcher;
} // namespace tavix::ds4

namespace tavix::shell {

class WorkspaceTileGrid;

// The import's progress card and one card per failed file.
class Ds4MediaImportStatus : public QWidget {
    Q_OBJECT
public:
    explicit Ds4MediaImportStatus(QWidget *parent = nullptr);
    void setStatus(const core::MediaImportStatus &status);
    std::function<void()> onCancel;
    std::function<void(int index)> onDismiss;
    // Opens a folder; the desktop's file manager by default.
    std::function<bool(const QUrl &)> openUrl;
    QSize sizeHint() const override;

private:
    void rebuild();
    core::MediaImportStatus m_status;
    QVBoxLayout *m_cards;
    QWidget *m_content;
};

enum class MediaBodyState { error, loading, noMatch, emptyFilter, empty, data };
QString mediaBodyStateName(MediaBodyState state);

struct Ds4MediaWorkspaceData {
    core::MediaActivitySection section = core::MediaActivitySection::all;
    std::optional<core::MediaActivitySectionCounts> counts;
    MediaLoadStatus status = MediaLoadStatus::loading;
    QList<core::MediaItemRecord> items;
    QStringList selectedKeys;
    std::optional<QString> focusedKey;
    std::optional<QString> liveKey;
    QString query;
    double thumbnailZoom = 0.18;
    bool importing = false;
    bool busy = false;
    std::optional<QString> targetLabel;
    bool canSetBackground = false;
    core::MediaImportStatus importStatus;
};
// Which body the data asks for.
MediaBodyState mediaBodyStateFor(const Ds4MediaWorkspaceData &data);

struct Ds4MediaWorkspaceActions {
    std::function<void(core::MediaActivitySection)> onSection;
    std::function<void(const QString &)> onQuery;
    std::function<void()> onRetry;
    std::function<void(const core::MediaItemRecord &, bool additive)> onSelect;
    std::function<void(const core::MediaItemRecord &)> onSetAsBackground;
    std::function<void()> onClearSelection;
    std::function<void(const QString &key)> onFocus;
    std::function<void()> onImport;
    std::function<void()> onTakeOffAir;
    std::function<void(const core::MediaItemRecord &, Ds4MediaSend)> onSend;
    std::function<void()> onDelete;
    std::function<void()> onCancelImport;
    std::function<void(int)> onDismissFailure;
};

class Ds4MediaWorkspace : public QWidget {
    Q_OBJECT
public:
    Ds4MediaWorkspace(Ds4MediaWorkspaceActions actions, MediaVideoControllerFactory videos, QWidget *parent = nullptr);
    void setData(const Ds4MediaWorkspaceData &data);
    const Ds4MediaWorkspaceData &data() const { return m_data; }

    MediaBodyState bodyState() const { return m_bodyState; }
    ds4::Ds4SearchField *searchField() const { return m_search; }
    Ds4MediaDetails *details() const { return m_details; }
    Ds4MediaImportStatus *importStatus() const { return m_importStatus; }
    // Whether the details panel sits beside the grid (else below it).
    bool detailsBeside() const { return m_detailsBeside; }
    bool filterBarInOneRow() const { return m_filterOneRow; }
    // The cards of the data body in list order.
    QList<QWidget *> cards() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutForWidth();
    void refreshHeader();
    void refreshChips();
    void refreshBody();
    void refreshGrid();
    void refreshSelectionBar();
    void refreshDetails();
    QWidget *makeCard(const core::MediaItemRecord &item);
    QList<core::MediaItemRecord> selection() const;

    Ds4MediaWorkspaceActions m_actions;
    MediaVideoControllerFactory m_videos;
    Ds4MediaWorkspaceData m_data;
    bool m_first = true;

    QBoxLayout *m_outer = nullptr;
    QWidget *m_column = nullptr;
    ds4::Ds4Label *m_subtitle = nullptr;
    ds4::Ds4Button *m_importButton = nullptr;
    QBoxLayout *m_filterLayout = nullptr;
    QHBoxLayout *m_chipsRow = nullptr;
    ds4::Ds4SearchField *m_search = nullptr;
    Ds4MediaImportStatus *m_importStatus = nullptr;
    ds4::Ds4Switcher *m_body = nullptr;
    MediaBodyState m_bodyState = MediaBodyState::loading;
    bool m_hasBody = false;
    QString m_emptyKey;
    QPointer<WorkspaceTileGrid> m_grid;
    QHash<QString, QWidget *> m_cards;
    QHash<QString, QString> m_cardSignature;
    QStringList m_cardOrder;
    QHash<QString, std::shared_ptr<ds4::Ds4DoubleTapGate>> m_gates;
    ds4::Ds4Expand *m_barExpand = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_divider = nullptr;
    Ds4MediaDetails *m_details = nullptr;
    bool m_detailsBeside = true;
    bool m_filterOneRow = true;
    bool m_barCompact = false;
    QString m_barSignature;
};

class TavixMediaWorkspaceShell : public QWidget {
    Q_OBJECT
public:
    // context.media must be set.
    explicit TavixMediaWorkspaceShell(const ShellViewContext &context, QWidget *parent = nullptr);
    ~TavixMediaWorkspaceShell() override;

    Ds4MediaWorkspace *workspace() const { return m_workspace; }
    bool isBusy() const { return m_applying || m_deleting || m_sending.has_value(); }
    // The text of the snackbar shown now, empty when none.
    QString snackbarText() const;
    // The focus-search command's action: focuses the search field.
    bool focusSearch();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void showSnackbar(const QString &text);
    QFuture<core::CommandExecutionResult> execute(const QString &commandId);
    void importMedia();
    void setAsBackground(const core::MediaItemRecord &item);
    void sendToLayer(const core::MediaItemRecord &item, bool props);
    void deleteMedia(const core::MediaItemRecord &item);
    void deleteSelectedMedia();
    void deletePlan(QFuture<core::ExplorerMediaDeletePlan> plan, std::optional<core::MediaItemRecord> single);

    ShellViewContext m_context;
    ShellMediaSession &m_session;
    Ds4MediaWorkspace *m_workspace = nullptr;
    QWidget *m_snackbar = nullptr;
    ds4::Ds4Label *m_snackbarLabel = nullptr;
    QTimer *m_snackbarTimer = nullptr;
    bool m_importing = false;
    bool m_applying = false;
    bool m_deleting = false;
    std::optional<bool> m_sending; // true: props layer
    std::function<void()> m_unregisterSearch;
    bool m_searchRegistered = false;
};

} // namespace tavix::shell
