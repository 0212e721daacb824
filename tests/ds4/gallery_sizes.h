#pragma once
// Sizes the gallery gives its pieces, in design units, so every piece grows
// and shrinks with the shell zoom like the screens that use it.
#include "ds4/scope.h"

namespace tavix::ds4::test {

// `width` wide and as tall as the widget wants at that width.
inline void galleryFixedWidthForHeight(QWidget *w, double width)
{
    ds4OnScale(w, [w, width] {
        const int px = ds4PxCeil(width);
        w->setFixedSize(px, w->heightForWidth(px));
    });
}

// Marks a piece that shows an overflowing text on purpose (eliding or
// clipping is what it demonstrates); the gallery does not check its texts.
inline void galleryCutsTextOnPurpose(QWidget *w)
{
    w->setProperty("ds4GalleryCutsText", true);
}
inline bool galleryCutsText(const QWidget *w)
{
    return w->property("ds4GalleryCutsText").toBool();
}

} // namespace tavix::ds4::test
