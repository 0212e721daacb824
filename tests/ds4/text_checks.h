#pragma once
// Is every text of a widget whole? Renders the widget and reports each text
// that is cut: a painted text (ds4PaintText) that is elided or whose line box
// leaves the part of the widget that may be painted, and a label whose box is
// shorter or narrower than its text needs, or that its ancestors cut off.
#include "ds4/scope.h"

#include <QLabel>
#include <QStringList>

namespace tavix::ds4::test {

inline QStringList cutTexts(QWidget *root)
{
    QStringList problems;
    ds4SetPaintedTextProbe([&problems](const Ds4PaintedText &t) {
        if (t.shown != t.text)
            problems << QStringLiteral("\"%1\" is elided to \"%2\"").arg(t.text, t.shown);
        // Half a pixel of anti-aliasing slack on every side.
        if (!t.visible.adjusted(-0.5, -0.5, 0.5, 0.5).contains(t.rect))
            problems << QStringLiteral("\"%1\" at %2,%3 %4x%5 leaves the visible %6,%7 %8x%9")
                            .arg(t.text)
                            .arg(t.rect.x())
                            .arg(t.rect.y())
                            .arg(t.rect.width())
                            .arg(t.rect.height())
                            .arg(t.visible.x())
                            .arg(t.visible.y())
                            .arg(t.visible.width())
                            .arg(t.visible.height());
    });
    root->grab();
    ds4SetPaintedTextProbe({});

    QList<QLabel *> labels = root->findChildren<QLabel *>();
    if (auto *self = qobject_cast<QLabel *>(root))
        labels.prepend(self);
    for (QLabel *l : labels) {
        if (l->text().isEmpty() || !l->isVisibleTo(root))
            continue;
        const QString name = QStringLiteral("label \"%1\"").arg(l->text().left(40));
        const int needH = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
        if (l->height() < needH)
            problems << QStringLiteral("%1 is %2 high, its text needs %3").arg(name).arg(l->height()).arg(needH);
        if (!l->wordWrap() && l->width() < l->sizeHint().width())
            problems << QStringLiteral("%1 is %2 wide, its text needs %3")
                            .arg(name)
                            .arg(l->width())
                            .arg(l->sizeHint().width());
        // What the ancestors up to the root leave of it.
        QRect shown = l->rect();
        for (QWidget *w = l; w != root && w->parentWidget(); w = w->parentWidget())
            shown = shown.translated(w->pos()).intersected(w->parentWidget()->rect());
        if (shown.size() != l->size())
            problems << QStringLiteral("%1 is cut by its parents to %2x%3 of %4x%5")
                            .arg(name)
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(l->width())
                            .arg(l->height());
    }
    return problems;
}

} // namespace tavix::ds4::test
