#pragma once
// The search sheet over the operator window in its two modes, the command
// palette and quick open, with the rows of palette_model.h.
//
//   scrim (a click closes)
//     sheet  "ds4-palette-sheet": head (search glyph, the query field
//            "ds4-palette-field", the count, "esc"), the body (idle text,
//            "No matches for …" or the groups and their rows), the footer
//
// The query lives in the shell layout (commandQuery / quickOpenQuery), so the
// sheet is rebuilt from it on every change; the sheet keeps only the selected
// row and the armed command.
//
// Keys on the field: Up and Down move the selection (no wrapping), Enter runs
// the selected row (a held Enter runs it once), Escape disarms or closes, Tab
// is swallowed so focus stays in the field. A command with a live-key rule
// needs a second activation within 3 s: the first one arms it and its row
// reads "Press ↩ again to …"; moving, typing, hovering another row or Escape
// disarms.
//
// Every run closes the sheet first, then hands the row to PaletteActions.
// While it exists the sheet answers the modal confirm and close actions of
// "modal.commandPalette" and "modal.quickOpen".
//
// Threads: UI thread only; the arming timer runs on the injected clock.
#include "commands/palette_model.h"
#include "core/clock.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QScrollArea;

namespace tavix::core {
class AppLayoutController;
}
namespace tavix::ds4 {
class Ds4Label;
}

namespace tavix::commands {

class ModalActionController;
struct ModalActionBinding;
class PaletteSources;
class PaletteRowsWidget;

// What choosing a row does, after the sheet has closed.
class PaletteActions {
public:
    virtual ~PaletteActions() = default;
    virtual void runCommand(const QString &commandId) = 0;
    virtual void openPresentation(const core::ContentLibrary &library,
                                  const core::ContentPresentation &presentation) = 0;
    // The trimmed query that reads as a reference.
    virtual void openScripture(const QString &reference) = 0;
    virtual void showMedia(const core::MediaItemRecord &item) = 0;
    virtual void openSetup(settings::SettingsSection section) = 0;
};

class Ds4PaletteView : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t kArmMs = 3000;

    struct Dependencies {
        core::AppLayoutController &layout;
        PaletteSources &sources;
        PaletteActions &actions;
        core::Clock &clock;
        ModalActionController *modalActions = nullptr;
        // Whether the live output shows black now (for the armed hint); may be empty.
        std::function<bool()> blackOn = {};
    };

    explicit Ds4PaletteView(Dependencies deps, QWidget *parent = nullptr);
    ~Ds4PaletteView() override;

    PaletteMode mode() const;
    QLineEdit *field() const { return m_field; }
    QWidget *sheet() const { return m_sheet; }
    // The visible rows in display order, the selected index and the armed command.
    const QList<PaletteResult> &rows() const { return m_rows; }
    int selectedIndex() const { return m_selected; }
    const std::optional<QString> &armedCommandId() const { return m_armed; }
    // "12 results", or empty while idle.
    QString countText() const;
    // The idle or no-match text, or empty while rows show.
    QString messageText() const;
    // The subtitle a row shows now (the armed hint in place of its own).
    QString subtitleShown(int row) const;

    // Runs the selected row (or arms it); false without rows.
    bool runSelected();
    // Closes through the layout; false when no overlay is shown.
    bool close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class PaletteRowsWidget;
    void rebuild();
    void layoutSheet();
    void textEdited(const QString &text);
    void move(int delta);
    void activate(int row);
    void disarm();
    void hoverRow(int row);
    void runRow(const PaletteResult &result);

    Dependencies m_d;
    QWidget *m_sheet = nullptr;
    QLineEdit *m_field = nullptr;
    ds4::Ds4Label *m_count = nullptr;
    QWidget *m_esc = nullptr;
    QScrollArea *m_scroll = nullptr;
    PaletteRowsWidget *m_list = nullptr;
    ds4::Ds4Label *m_message = nullptr;
    QList<PaletteGroupRows> m_groups;
    QList<PaletteResult> m_rows;
    bool m_idle = false;
    QString m_query;
    int m_selected = 0;
    std::optional<QString> m_armed;
    std::unique_ptr<core::Clock::Timer> m_armTimer;
    std::shared_ptr<const ModalActionBinding> m_modalBinding;
};

} // namespace tavix::commands
