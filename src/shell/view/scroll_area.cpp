/*
 * Wraps a widget in a frameless scroll area that sizes the content to its width, never scrolls
 * sideways, and paints no background of its own.
 */
#include "shell/view/scroll_area.h"

#include <QFrame>
#include <QScrollArea>

namespace tavix::shell {

QScrollArea *scrollAround(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace tavix::shell
