#pragma once
// The Templates tab of the media bin: a horizontal strip with the tile that
// saves the selected slide as a template and one tile per template of the
// library (its first slide drawn by the slide painter, its name, the "IN USE"
// badge, Apply and Edit on hover, a double click applies, a right click opens
// the tile menu), and the header's filter field with "New template".
//
// Also the shell's name dialog (name_dialogs.h) asks for template names.
//
// Keys: "ds4-template-strip", "ds4-template-save-slide", "ds4-template-<deck id>",
// "ds4-template-frame", "ds4-template-thumb", "ds4-template-in-use",
// "ds4-template-hover-actions", "ds4-template-apply", "ds4-template-edit",
// "ds4-template-filter", "ds4-template-new", "ds4-template-empty-note".
//
// Threads: UI thread only.
#include "shell/media_labels.h"
#include "shell/template_bin.h"

#include <QWidget>

class QHBoxLayout;

namespace tavix::ds4 {
class Ds4DoubleTapGate;
}

namespace tavix::shell {

class Ds4TemplateStrip : public QWidget {
    Q_OBJECT
public:
    explicit Ds4TemplateStrip(TemplateBinController &controller, QWidget *parent = nullptr);
    // The tiles shown now, in order (the save tile first).
    QList<QWidget *> tiles() const;
    // Runs a menu action of a template tile (the tile menu's handler).
    void runAction(TemplateAction action, const slides::SlideDeck &deck);

private:
    void refresh();
    void showMenu(const slides::SlideDeck &deck, const QPoint &globalPos);

    TemplateBinController &m_controller;
    QHBoxLayout *m_row;
    QString m_signature;
};

// The filter field and "New template" of the bin header.
class Ds4TemplateBinActions : public QWidget {
    Q_OBJECT
public:
    Ds4TemplateBinActions(TemplateBinController &controller, const TemplateBinActionsFit &fit,
                          QWidget *parent = nullptr);
};

} // namespace tavix::shell
