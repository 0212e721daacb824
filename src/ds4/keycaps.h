#pragma once
// Keycap glyphs that show keyboard shortcuts next to buttons and menu items.
//
// ds4KeycapLabels splits a shortcut text into keys ("Ctrl+Shift+K", "⌘⇧K",
// "⌘+"); Ds4Keycaps draws one cap per key, 2 px apart. The painting functions
// are shared with the buttons that draw caps inside themselves.
#include "ds4/scope.h"

#include <QStringList>
#include <optional>

namespace tavix::ds4 {

// Rules, in order: empty -> no keys; "+" alone -> "+"; a text ending in "+"
// drops it (and one more) and ends with a "+" key; a text with "+" elsewhere is
// split on "+"; otherwise each leading modifier glyph ⌃⌥⇧⌘ is a key and the
// rest, if any, one more key.
QStringList ds4KeycapLabels(const QString &shortcut);

enum class Ds4KeycapSize { small, regular };

struct Ds4KeycapStyle {
    bool onFill = false;         // drawn on a solid coloured fill
    std::optional<QColor> color; // text colour
    std::optional<QColor> borderColor;
    Ds4KeycapSize size = Ds4KeycapSize::regular;
};

// Size in pixels of one cap / of a row of caps.
QSizeF ds4KeycapSize(const QString &label, Ds4KeycapSize size);
QSizeF ds4KeycapsSize(const QStringList &labels, Ds4KeycapSize size);
// Paints a row of caps with its top-left at `origin`. `inherited` is the text
// colour of what lies around (used on fill when no colour is given).
void ds4PaintKeycaps(QPainter &p, const QPointF &origin, const QStringList &labels, const Ds4KeycapStyle &style,
                     const Ds4Colors &colors, const QColor &inherited);

// One cap as a widget.
class Ds4Keycap : public QWidget {
    Q_OBJECT
public:
    explicit Ds4Keycap(const QString &label, const Ds4KeycapStyle &style = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    Ds4KeycapStyle m_style;
};

// A whole shortcut as a row of caps.
class Ds4Keycaps : public QWidget {
    Q_OBJECT
public:
    explicit Ds4Keycaps(const QString &shortcut, const Ds4KeycapStyle &style = {}, QWidget *parent = nullptr);
    QStringList labels() const { return m_labels; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_labels;
    Ds4KeycapStyle m_style;
};

} // namespace tavix::ds4
