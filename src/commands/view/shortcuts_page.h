#pragma once
// The keyboard shortcuts page of Setup ("Keyboard & Macros"): every command
// with its keys in three groups (Live, Navigation, Scripture & Media), a
// search, recording a new key for a command, the answers to a conflict or a
// warning, the row menu (record, reset, remove a key), and the preset menu
// (switch, duplicate, rename, delete, import) with restore defaults and
// export.
//
// Recording: a click on a row (or "Record shortcut") starts it; every key
// then goes to the one recorder widget ("ds4-shortcut-recorder"), so no
// shortcut fires; Escape stops, a modifier alone is ignored, and the key is
// judged by ShortcutRecording. Recording stops on a stored outcome, Cancel,
// Escape, focus leaving the recording area, a preset switch and restore
// defaults.
//
// Questions (names, confirmations, files) and short messages go through
// ShortcutsPageDialogs, so tests answer them.
//
// Threads: UI thread only.
#include "commands/live_key_guard.h"
#include "commands/shortcut_editor.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace tavix::ds4 {
class Ds4Label;
class Ds4PopUpButton;
class Ds4SearchField;
class Ds4SegmentedControl;
} // namespace tavix::ds4

namespace tavix::commands {

class KeyboardShortcutsController;
class ShortcutKeymap;
class ShortcutRowWidget;

enum class Ds4ShortcutGroup { live, navigation, content };

// "Live", "Navigation", "Scripture & Media".
QString ds4ShortcutGroupLabel(Ds4ShortcutGroup group);
Ds4ShortcutGroup ds4ShortcutGroupFor(const CommandDefinition &command);
// "Hold 1 s · F1 ×2", "Hold 1 s", ...; the second form is for accessibility.
QString holdChipLabel(LiveKeyRule rule, const std::optional<QString> &key);
QString holdChipAccessibleLabel(LiveKeyRule rule, const std::optional<QString> &key);

class ShortcutsPageDialogs {
public:
    virtual ~ShortcutsPageDialogs() = default;
    // A name, or none when cancelled.
    virtual void askName(const QString &title, const QString &initial, const QString &button,
                         std::function<void(std::optional<QString>)> answer) = 0;
    virtual void confirm(const QString &title, const QString &message, const QString &button,
                         std::function<void(bool)> answer) = 0;
    // The chosen JSON file's path, or none.
    virtual void chooseFileToImport(std::function<void(std::optional<QString>)> answer) = 0;
    virtual void chooseFileToExport(const QString &suggestedName,
                                    std::function<void(std::optional<QString>)> answer) = 0;
    // A short message ("Exported “Sunday”.").
    virtual void showMessage(const QString &text) = 0;
};

class Ds4ShortcutsPage : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        ShortcutKeymap &keymap;
        // The active library's settings (replaced when the library changes).
        std::function<KeyboardShortcutsController &()> settings;
        LiveKeyGuard *guard = nullptr;
        ShortcutsPageDialogs &dialogs;
    };

    explicit Ds4ShortcutsPage(Dependencies deps, QWidget *parent = nullptr);
    ~Ds4ShortcutsPage() override;

    // What a test or a person sees.
    QString countText() const;
    QStringList visibleGroups() const;
    QStringList visibleCommandIds() const;
    const ShortcutRecording &recording() const { return m_recording; }
    QWidget *row(const QString &commandId) const;
    QWidget *recorder() const { return m_recorder; }
    ds4::Ds4SearchField *searchField() const { return m_search; }
    ds4::Ds4SegmentedControl *groupFilter() const { return m_filter; }
    // The preset menu's and a row menu's entries, as they would open now.
    QList<QPair<QString, bool>> presetMenuEntries() const; // label, enabled
    QStringList rowMenuLabels(const QString &commandId) const;

    void setQuery(const QString &query);
    void setGroupFilter(std::optional<Ds4ShortcutGroup> group);
    void startRecording(const QString &commandId);
    void stopRecording();
    void choosePresetMenu(const QString &value); // "preset:<id>", "duplicate", "rename", "delete", "import"
    void chooseRowMenu(const QString &commandId, const QString &value); // "record", "reset", "remove:<n>"
    void restoreDefaults();
    void exportPreset();
    // The pending conflict's or warning's buttons.
    void keepBoth();
    void replace();
    void useAnyway();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ShortcutRowWidget;
    KeyboardShortcutsController &settings() const;
    void rebuild();
    void syncRows();
    void recorderKey(QKeyEvent *event);
    void store(const std::optional<KeyboardShortcutOverrides> &overrides);
    void focusLeft();
    void report(QFuture<void> change);
    void openRowMenu(const QString &commandId, const QPoint &globalPos);
    void openPresetMenu();

    Dependencies m_d;
    QString m_query;
    std::optional<Ds4ShortcutGroup> m_group;
    ShortcutRecording m_recording;
    QList<CommandShortcutState> m_states;

    QVBoxLayout *m_column = nullptr;
    ds4::Ds4PopUpButton *m_preset = nullptr;
    ds4::Ds4SearchField *m_search = nullptr;
    ds4::Ds4SegmentedControl *m_filter = nullptr;
    ds4::Ds4Label *m_count = nullptr;
    QWidget *m_cards = nullptr;
    QWidget *m_recorder = nullptr;
    QHash<QString, ShortcutRowWidget *> m_rows;
    QStringList m_visibleGroups;
    QStringList m_visibleIds;
    int m_layoutWidth = 0;
};

} // namespace tavix::commands
