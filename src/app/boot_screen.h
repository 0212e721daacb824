#pragma once
// The launch card shown while the program boots: brand mark, version, the
// current step and a progress bar, or the error with a "Quit" button when the
// boot failed. The same card, in its "updating" form, covers the window while
// the library migrates.
//
// The boot gate is the main window's central widget during start-up: it shows
// the card, builds the application underneath it when the boot result arrives
// (laid out at the hand-over size, taking no input), runs the hand-over, then
// removes the card.
#include "app/boot_progress.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace tavix::app {

// True when the card fills a window of this size (within 4 px of 560 x 340).
bool bootCardFillsWindow(QSizeF size);

struct BootCardShadow {
    QColor color;
    QPointF offset;
    double blur;
};
QList<BootCardShadow> bootCardShadow(bool dark);

class BootScreen : public QWidget {
    Q_OBJECT
public:
    // `dark`: the platform's brightness, which picks the light or dark tokens.
    BootScreen(BootProgress *progress, MigratingFlag *migrating, bool dark, QWidget *parent = nullptr);

    // Shows the error card; `quit` (may be empty) backs the "Quit" button.
    void showError(const QString &error, std::function<void()> quit);
    QString statusText() const;
    double progressValue() const { return m_shownFraction; }
    // The card's rectangle in widget coordinates (scaled down to fit).
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onProgress();
    void layoutQuitButton();

    QPointer<BootProgress> m_progress;
    QPointer<MigratingFlag> m_migrating;
    bool m_dark;
    QString m_error;
    QWidget *m_quit = nullptr;
    double m_shownFraction = 0;
    QVariantAnimation m_animation;
};

class BootGate : public QWidget {
    Q_OBJECT
public:
    using AppBuilder = std::function<QWidget *(QWidget *parent)>;
    // handOver(showApp, done): grows and fades the window; showApp(done) shows
    // the application.
    using HandOver =
        std::function<void(std::function<void(std::function<void()>)> showApp, std::function<void()> done)>;

    BootGate(BootProgress *progress, MigratingFlag *migrating, bool dark, QWidget *parent = nullptr);

    // The boot finished: build the app beneath the card and hand over.
    void bootSucceeded(const AppBuilder &builder, const HandOver &handOver);
    // The boot failed: the card shows the error; Quit calls `quit`.
    void bootFailed(const QString &error, std::function<void()> quit);

    BootScreen *bootScreen() const { return m_boot; }
    QWidget *app() const { return m_app; }
    bool isAppShown() const { return m_appShown; }

    static constexpr QSize kHandOverSize{1280, 800};

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showApp();

    BootScreen *m_boot = nullptr;
    QWidget *m_app = nullptr;
    bool m_handingOver = false;
    bool m_appShown = false;
};

} // namespace tavix::app
