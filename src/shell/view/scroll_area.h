#pragma once
// A frameless vertical scroller whose viewport and content let the panel's
// own background show through, as the shell's rails and workspaces want.
class QScrollArea;
class QWidget;

namespace tavix::shell {

QScrollArea *scrollAround(QWidget *content);

} // namespace tavix::shell
