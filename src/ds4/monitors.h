#pragma once
// What the operator watches and drives the show with: the red on-air bar, the
// preview monitor (a framed picture with its caption), the message shown in a
// monitor without a picture, the transport bar (previous / go / next) and the
// zoom control.
#include "ds4/buttons.h"
#include "ds4/live_indicators.h"

#include <QPointer>

class QHBoxLayout;

namespace tavix::ds4 {

// A full-width 24 px red strip: LIVE badge, title, detail, clock and a
// trailing text. Object name "ds4-on-air-bar".
class Ds4OnAirBar : public QWidget {
    Q_OBJECT
public:
    Ds4OnAirBar(const QString &title, const QString &detail, const QString &clock, const QString &trailing,
                QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &detail, const QString &clock, const QString &trailing);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title, m_detail, m_clock, m_trailing;
};

// A framed picture with its tally chip and a caption row under it. The picture
// widget is given (the monitor only frames it). Pressable when onPressed is
// set; otherwise not interactive. Object name "ds4-preview-monitor-<id>".
class Ds4PreviewMonitor : public Ds4Pressable {
    Q_OBJECT
public:
    struct Fields {
        QString id;
        QWidget *picture = nullptr;
        std::optional<Ds4Tally> tally;
        bool selected = false;
        QString label;
        QString detail;
        double aspectRatio = 16.0 / 9.0; // 16:9 when not positive
        bool compact = false;
        QList<QWidget *> trailing;
    };
    explicit Ds4PreviewMonitor(const Fields &fields, QWidget *parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);
    void setTally(std::optional<Ds4Tally> tally, bool selected);
    // A chip other than the frame's tally (none: no chip); call after setTally.
    void setChipTally(std::optional<Ds4Tally> chip);
    // Also lays the caption row out again (after showing or hiding a
    // trailing widget).
    void setCaption(const QString &label, const QString &detail);
    void setAspectRatio(double aspectRatio);
    // Replaces the picture (the old one is deleted).
    void setPicture(QWidget *picture);
    QWidget *picture() const { return m_picture; }
    double aspectRatio() const;
    // The picture's area and where the tally chip sits (monitor coordinates).
    QRectF pictureRect() const;
    QRectF chipRect() const;
    Ds4TallyFrame *frame() const { return m_frame; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return 12; }

private:
    double captionHeight() const;
    void place();
    Fields m_f;
    QWidget *m_pictureBox;
    QWidget *m_picture = nullptr;
    Ds4TallyChip *m_chip = nullptr;
    Ds4TallyFrame *m_frame;
};

// The content of a monitor that has no picture: an error or an icon, a chip
// or caption, a message and an optional action button. Scaled down (never up)
// to fit. With alwaysDark it uses the dark colours whatever the theme.
class Ds4MonitorMessage : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        bool isError = false;
        char16_t actionIcon = 0;
        char16_t icon = 0;
        QString caption;
        std::optional<Ds4Tally> tally;
        QString message;
        QString actionLabel;
        std::function<void()> onAction;
        bool alwaysDark = false;
    };
    explicit Ds4MonitorMessage(const Fields &fields, QWidget *parent = nullptr);
    // The scale the content is drawn at (1 when it fits).
    double contentScale() const { return m_scale; }
    QWidget *content() const { return m_content; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
    double m_scale = 1;
};

// Previous / go / next, with an optional second line of extras.
class Ds4TransportBar : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString goLabel;
        QString goDetail;
        char16_t goIcon = 0;
        std::function<void()> onGo;
        std::function<void()> onPrevious; // absent: the button is disabled
        std::function<void()> onNext;
        QList<QWidget *> extras;
        QWidget *trailing = nullptr;
    };
    explicit Ds4TransportBar(const Fields &fields, QWidget *parent = nullptr);
    Ds4Pressable *previousButton() const { return m_previous; }
    Ds4Pressable *goButton() const { return m_go; }
    Ds4Pressable *nextButton() const { return m_next; }

private:
    Ds4Pressable *m_previous, *m_go, *m_next;
};

// The 44 px round step button of the transport bar.
class Ds4TransportStepButton : public Ds4Pressable {
    Q_OBJECT
public:
    Ds4TransportStepButton(char16_t glyph, const QString &tooltip, QWidget *parent = nullptr);
    QColor currentFill() const { return m_box.target().fill; }
    QColor glyphColor() const;
    QSize sizeHint() const override { return {int(std::ceil(ds4Px(44))), int(std::ceil(ds4Px(44)))}; }

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return kDs4Pill; }

private:
    void syncBox();
    char16_t m_glyph;
    Ds4DecorationAnimator m_box;
};

// The transport bar's go button: an accent pill 44 high.
class Ds4TransportGoButton : public Ds4Pressable {
    Q_OBJECT
public:
    Ds4TransportGoButton(const QString &label, const QString &detail, char16_t icon, QWidget *parent = nullptr);
    QColor currentFill() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return kDs4Pill; }

private:
    QString m_label;
    char16_t m_icon;
};

// Zoom out, the zoom value (press to reset) and zoom in. The steps and their
// limits belong to the caller: it passes the text to show and leaves out a
// callback to disable its button (at a limit).
class Ds4ZoomControl : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString label;
        std::function<void()> onZoomOut;
        std::function<void()> onZoomIn;
        std::function<void()> onReset;
        QString zoomOutTooltip = QStringLiteral("Zoom out");
        QString zoomInTooltip = QStringLiteral("Zoom in");
        char16_t icon = 0;
    };
    explicit Ds4ZoomControl(const Fields &fields, QWidget *parent = nullptr);
    // Re-applies label and callbacks (the caller's zoom changed).
    void setFields(const Fields &fields);
    Ds4IconButton *zoomOutButton() const { return m_out; }
    Ds4IconButton *zoomInButton() const { return m_in; }
    Ds4Pressable *valueButton() const { return m_value; }
    QString label() const;

private:
    Ds4IconButton *m_out, *m_in;
    Ds4Pressable *m_value;
};

} // namespace tavix::ds4
