#pragma once
// The scripture activity: the centre workspace (reference field, translation
// button, status line, the passage card beside the slide plan, the footer
// with the template bar) and the left rail (Bibles, recents, books with
// their chapters).
//
// The Ds4 views read no application state: everything comes in through
// setInputs and leaves through the callbacks. TavixScriptureWorkspaceShell
// and TavixScriptureSidebar wire them to the ScriptureSession: the typing
// debounce (120 ms after the last key; Return and recents at once), the
// field text following the lookup state without overwriting what is being
// typed, and the actions.
//
// Breakpoints (design px): header controls wrap under the title below 820,
// the translation button goes under the field below 520, the status hint
// wraps below 688, card and plan stack below 820 (else the plan takes a
// 440 px column), the footer stacks below 600.
//
// Keys: "ds4-scripture-workspace", "ds4-scripture-reference",
// "ds4-scripture-translation", "ds4-scripture-passage",
// "ds4-scripture-passage-toggle", "ds4-scripture-tile-<slide id>",
// "ds4-scripture-sidebar", "ds4-bible-<version>", "ds4-recent-<label>",
// "ds4-book-<book>", "ds4-chapters-<book>", "ds4-chapter-<n>",
// "ds4-scripture-template".
//
// Threads: UI thread only.
#include "ds4/menus.h"
#include "scripture/scripture_lookup.h"
#include "scripture/scripture_passage.h"
#include "shell/scripture_workspace_model.h"
#include "shell/view/shell_view_context.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace tavix::ds4 {
class Ds4Button;
class Ds4DoubleTapGate;
class Ds4ErrorLine;
class Ds4Label;
class Ds4SearchField;
class Ds4SegmentedControl;
} // namespace tavix::ds4

namespace tavix::shell {

class ScriptureSession;
class WorkspaceTileGrid;

class Ds4ScriptureTemplateBar : public QWidget {
    Q_OBJECT
public:
    Ds4ScriptureTemplateBar(const QList<Ds4ScriptureTemplateRow> &rows, const QString &activeId, QWidget *preview,
                            QWidget *parent = nullptr);
    std::function<void(const QString &id)> onChoose;
    std::function<void()> onEdit;
    std::function<void()> onNew;
    std::function<void(const QString &id, const QString &name)> onRename;
    std::function<void(const QString &id)> onDelete;

    // The row the picker shows: the active one, else the first (none without rows).
    std::optional<Ds4ScriptureTemplateRow> activeRow() const;
    // The picker's menu, as offered now.
    QList<ds4::TavixContextMenuEntry> menuEntries() const;

private:
    void openMenu();
    QList<Ds4ScriptureTemplateRow> m_rows;
    QString m_activeId;
    QWidget *m_picker = nullptr;
};

class Ds4ScriptureWorkspace : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Ds4ScriptureStatus status;
        std::optional<scripture::ScriptureResolvedPassage> passage;
        QList<TavixWorkspaceCardData> cards;
        std::optional<QString> version;
        QString versionName;
        QList<Ds4BibleRow> bibleRows;
        bool liveOnSelect = false;
        bool busy = false;
        std::optional<QString> footerMessage;
        bool footerIsWarning = false;
        bool operator==(const Inputs &) const = default;
    };

    explicit Ds4ScriptureWorkspace(QWidget *parent = nullptr);

    void setInputs(const Inputs &inputs);
    const Inputs &inputs() const { return m_in; }
    // The footer's template bar (owned by the footer from now on).
    void setTemplateBar(QWidget *bar);
    QLineEdit *referenceEditor() const;

    std::function<void(const QString &)> onReferenceChanged;
    std::function<void(const QString &)> onReferenceSubmitted;
    std::function<void()> onClearReference;
    std::function<void(const QString &)> onVersion;
    std::function<void(bool)> onLiveOnSelectChanged;
    std::function<void(const QString &slideId)> onSlideTap;
    std::function<void()> onEditTemplate;
    std::function<void()> onCreateSlides; // empty: no passage

    // What the footer shows now, and the translation menu.
    QString footerText() const;
    QList<ds4::TavixContextMenuEntry> translationMenuEntries() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column);
    void buildReferenceRow(QVBoxLayout *column);
    void buildStatus(QVBoxLayout *column);
    void buildFooter(QVBoxLayout *column);
    void refreshStatus();
    void refreshContent(bool cardsChanged, bool passageChanged);
    void refreshFooter();
    void refreshTranslation();
    void applyBreakpoints();
    void openTranslationMenu();
    QWidget *makeTile(const TavixWorkspaceCardData &card, int index);

    Inputs m_in;
    bool m_first = true;
    ds4::Ds4Label *m_subtitle = nullptr;
    ds4::Ds4SegmentedControl *m_clickDoes = nullptr;
    QBoxLayout *m_headerRow = nullptr;
    QBoxLayout *m_referenceRow = nullptr;
    QWidget *m_field = nullptr;
    QLineEdit *m_editor = nullptr;
    QWidget *m_clear = nullptr;
    ds4::Ds4Button *m_translation = nullptr;
    QBoxLayout *m_statusRow = nullptr;
    QWidget *m_statusCheck = nullptr;
    ds4::Ds4Label *m_statusMessage = nullptr;
    ds4::Ds4ErrorLine *m_statusError = nullptr;
    ds4::Ds4Label *m_statusDetail = nullptr;
    QStackedLayout *m_content = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_passageView = nullptr;
    QBoxLayout *m_passageRow = nullptr;
    QWidget *m_planColumn = nullptr;
    QPointer<QWidget> m_card;
    QString m_cardLabel;
    ds4::Ds4Label *m_planCount = nullptr;
    WorkspaceTileGrid *m_grid = nullptr;
    QBoxLayout *m_footerRow = nullptr;
    ds4::Ds4Label *m_footerText = nullptr;
    ds4::Ds4ErrorLine *m_footerWarning = nullptr;
    QWidget *m_footerMessage = nullptr;
    QPointer<QWidget> m_templateBar;
    QWidget *m_templateSlot = nullptr;
    QHash<QString, std::shared_ptr<ds4::Ds4DoubleTapGate>> m_gates;
};

class Ds4ScriptureSidebar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<Ds4BibleRow> bibleRows;
        QList<scripture::ScriptureRecent> recents;
        std::optional<QString> currentLabel;
        QStringList books;
        std::optional<QString> selectedBook;
        QList<int> chapters;
        std::optional<int> selectedChapter;
        int offlineCount = 0;
        bool operator==(const Inputs &) const = default;
    };
    explicit Ds4ScriptureSidebar(QWidget *parent = nullptr);
    void setInputs(const Inputs &inputs);
    void setFilter(const QString &text);

    std::function<void(const QString &)> onVersion;
    std::function<void(const QString &)> onRecent;
    std::function<void(const QString &)> onBook;
    std::function<void(int)> onChapter;
    std::function<void()> onAddBible;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    Inputs m_in;
    QString m_filter;
    std::optional<QString> m_collapsedBook;
    ds4::Ds4SearchField *m_search = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_listBody = nullptr;
    ds4::Ds4Label *m_offline = nullptr;
};

// The centre of the scripture activity over the session.
class TavixScriptureWorkspaceShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 120;
    TavixScriptureWorkspaceShell(const ShellViewContext &context, ScriptureSession &session, QWidget *parent = nullptr);
    Ds4ScriptureWorkspace *view() const { return m_view; }
    bool isTyping() const { return m_debounce.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void syncField();
    void editTemplate();
    QList<slides::Slide> generatedSlides() const;

    ShellViewContext m_context;
    ScriptureSession &m_session;
    Ds4ScriptureWorkspace *m_view;
    QTimer m_debounce;
    QString m_pending;
    QString m_barKey;
};

// The left rail of the scripture activity over the session.
class TavixScriptureSidebar : public QWidget {
    Q_OBJECT
public:
    TavixScriptureSidebar(const ShellViewContext &context, ScriptureSession &session, QWidget *parent = nullptr);
    Ds4ScriptureSidebar *view() const { return m_view; }

private:
    void refresh();
    ShellViewContext m_context;
    ScriptureSession &m_session;
    Ds4ScriptureSidebar *m_view;
};

} // namespace tavix::shell
