#pragma once
// What a list, pane or workspace shows when it has nothing (or failed), and
// the scroll view with a thin overlay indicator.
#include "ds4/scope.h"

#include <QScrollArea>

namespace tavix::ds4 {

class Ds4EmptyState : public QWidget {
    Q_OBJECT
public:
    enum class Form { hero, pane, compact, error };
    static Ds4EmptyState *hero(char16_t icon, const QString &title, const QString &message,
                               const QList<QWidget *> &actions = {});
    static Ds4EmptyState *pane(char16_t icon, const QString &title, const QString &message,
                               const QList<QWidget *> &actions = {}, Qt::Orientation actionsAxis = Qt::Horizontal);
    static Ds4EmptyState *compact(char16_t icon, const QString &title);
    static Ds4EmptyState *error(const QString &title, const QString &message);
    Form form() const { return m_form; }
    void setIconColor(std::optional<QColor> color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ds4EmptyState(Form form, char16_t icon, const QString &title, const QString &message,
                  const QList<QWidget *> &actions, Qt::Orientation axis);
    Form m_form;
    char16_t m_icon;
    std::optional<QColor> m_iconColor;
};

// Thumb of the indicator for track height T, viewport v, maximum extent m and
// offset p: {top, length}.
struct Ds4ScrollThumb {
    double top;
    double length;
};
Ds4ScrollThumb ds4ScrollThumb(double track, double viewport, double maxExtent, double offset);

class Ds4ScrollIndicatorView : public QScrollArea {
    Q_OBJECT
public:
    explicit Ds4ScrollIndicatorView(QWidget *child, QWidget *parent = nullptr);
    // The overlay indicator (shown only while the content scrolls).
    QWidget *indicator() const { return m_indicator; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    QWidget *m_indicator;
};

// A one-line (or up to maxLines) inline error in `danger`: the warning glyph
// and the message. An empty message hides the line, so a form can keep one
// under a field and just set or clear its text.
class Ds4ErrorLine : public QWidget {
    Q_OBJECT
public:
    explicit Ds4ErrorLine(const QString &message = {}, QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const { return m_message; }
    // Default: 12 px regular, line 16.
    void setStyle(const Ds4TextStyle &style);
    void setIconSize(double size);
    // Lines beyond maxLines are cut; with elide the last shown line ends in "…".
    void setMaxLines(int maxLines, bool elide = true);
    // The lines drawn at `width` (after wrapping, cutting and eliding).
    QStringList shownLines(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double textLeft() const;
    QString m_message;
    Ds4TextStyle m_style = Ds4Type::small;
    double m_iconSize = 14;
    int m_maxLines = 1;
    bool m_elide = true;
};

} // namespace tavix::ds4
