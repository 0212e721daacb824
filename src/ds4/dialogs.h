#pragma once
// Modal questions and forms: showDs4Dialog (the modal route on a scrim),
// showDs4Confirm (yes/no), showDs4Notice (one Close button) and showDs4Sheet
// (a titled card), with the cards Ds4AlertDialog and Ds4Sheet.
//
// Escape always cancels. Return confirms, except in a destructive
// confirmation, which is never taken with the Return key.
//
// Cards are as tall as their wrapped text needs at their own width
// (sizeHint is the height for that width), so no line is ever cut off, at
// any design scale.
#include "ds4/buttons.h"
#include "ds4/popover.h"

namespace tavix::ds4 {

class Ds4AlertDialog : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString title;
        QString message;
        char16_t icon = 0;
        std::optional<QColor> iconColor;
        std::optional<QColor> iconBackground;
        std::optional<QColor> titleColor;
        QWidget *content = nullptr;
        QList<QWidget *> actions;
        double width = 320;
    };
    explicit Ds4AlertDialog(const Fields &fields, QWidget *parent = nullptr);
    QWidget *card() const { return m_card; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

private:
    QWidget *m_card;
};

class Ds4Sheet : public QWidget {
    Q_OBJECT
public:
    Ds4Sheet(const QString &title, const QString &subtitle, QWidget *child, std::function<void()> onClose,
             QWidget *parent = nullptr);
    static constexpr double kWidth = 440;
    QWidget *card() const { return m_card; }
    Ds4Pressable *closeButton() const { return m_close; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

private:
    QWidget *m_card;
    Ds4Pressable *m_close;
};

// The fixed size of a dialog card: its maximum width, and the height its
// layout needs at that width.
QSize ds4FixedWidthSizeHint(const QWidget *card);

// The card a dialog route draws the shadow of (radius 20, design units).
inline constexpr double kDs4DialogRadius = 20;

// Opens the page built by `builder` centred on the scrim. The route is
// returned so the page can close it with a value.
Ds4OverlayRoute *showDs4Dialog(QWidget *context, const std::function<QWidget *(Ds4OverlayRoute &)> &builder,
                               std::function<void(const QVariant &)> onClosed, bool barrierDismissible = true);
// The opening and closing transition length.
double ds4DialogDurationMs(bool reducedMotion);

struct Ds4ConfirmRequest {
    QString title;
    QString message;
    QString confirmLabel;
    bool destructive = false;
    char16_t icon = 0;
};
// Answers true only when confirmed; Cancel, Escape and the scrim answer false.
Ds4OverlayRoute *showDs4Confirm(QWidget *context, const Ds4ConfirmRequest &request,
                                std::function<void(bool confirmed)> onAnswer);
Ds4OverlayRoute *showDs4Notice(QWidget *context, const QString &title, const QString &message,
                               std::function<void()> onClosed = {}, char16_t icon = 0);
// Escape asks the route to close (a route whose willClose refuses stays).
Ds4OverlayRoute *showDs4Sheet(QWidget *context, const std::function<QWidget *(Ds4OverlayRoute &)> &builder,
                              std::function<void(const QVariant &)> onClosed);

// The two footer pieces of a form: "Cancel" and the action aligned right.
QList<QWidget *> ds4DialogFooter(std::function<void()> onCancel, QWidget *action);

} // namespace tavix::ds4
