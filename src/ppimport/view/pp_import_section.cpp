/*
 * Builds the settings section for ProPresenter import and rebuilds it from scratch on every
 * controller change and once the local-install lookup answers. A found install adds a row with its
 * summary and a prominent button that scans its folder. Two gray buttons open a file or folder
 * chooser and scan the chosen path. While the controller is neither idle nor failed, every button
 * is shown without a tap handler.
 */
#include "ppimport/view/pp_import_section.h"

#include "core/continue_on.h"
#include "ds4/settings_form.h"
#include "pp7/pp_local_install.h"
#include "ppimport/pp_import_controller.h"
#include "ppimport/pp_import_texts.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tavix::ppimport {

using namespace tavix::ds4;

namespace {

constexpr char16_t kImportGlyph = 0xE043; // the import picture of the library sidebar

Ds4Button *grayButton(const QString &label, const QString &key)
{
    auto *b = new Ds4Button(label);
    b->setObjectName(key);
    b->setKind(Ds4ButtonKind::gray);
    b->setSize(Ds4ControlSize::medium);
    b->setIcon(kImportGlyph);
    return b;
}

} // namespace

// Returns the first selected path, or nothing when the dialog is cancelled or returns no
// selection; folder mode lists directories only.
std::optional<QString> choosePpSourceWithDialog(QWidget *parent, bool folder)
{
    QFileDialog dialog(parent);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
    if (folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Both spellings: the exporter writes mixed case, file systems here compare exactly.
        dialog.setNameFilter(QStringLiteral("ProPresenter (*.pro *.proBundle *.proPlaylist *.pro6 *.pro6x *.pro6plx "
                                            "*.probundle *.proplaylist *.PRO)"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

// The chooser decides the path, choosePpSourceWithDialog or any function of the same shape;
// nothing is scanned when it returns no path.
void pickPpSource(PpImportController &controller, QWidget *parent, bool folder, const PpSourceChooser &chooser)
{
    if (const std::optional<QString> path = chooser(parent, folder))
        controller.scan(*path);
}

Ds4PpImportSection::Ds4PpImportSection(PpImportController &controller,
                                       QFuture<std::optional<pp7::PpLocalInstall>> install, PpSourceChooser chooser,
                                       QWidget *parent)
    : QWidget(parent), m_controller(controller), m_chooser(std::move(chooser))
{
    setObjectName(QStringLiteral("pp-import-section"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_controller, &PpImportController::changed, this, &Ds4PpImportSection::rebuild);
    // A lookup that throws counts as no install found; either way the section is rebuilt so the
    // "This computer" row can reflect the answer.
    core::continueOn(this, install, [this](QFuture<std::optional<pp7::PpLocalInstall>> done) {
        try {
            m_install = done.result();
        } catch (...) {
            m_install = std::optional<pp7::PpLocalInstall>();
        }
        rebuild();
    });
    // Built once now, before the lookup answers, so the section appears without the "This
    // computer" row.
    rebuild();
}

void Ds4PpImportSection::rebuild()
{
    // The old body is hidden at once and deleted later; deleteLater keeps its widgets alive until
    // control returns to the event loop, which matters when a tap on one of them led to this
    // rebuild.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    const PpImportState &state = m_controller.state();
    // Busy means scanning, previewing, importing or showing the report; only idle and failed let
    // the buttons act.
    const bool busy = !std::holds_alternative<PpImportIdle>(state) && !std::holds_alternative<PpImportFailed>(state);
    auto *section = new Ds4SettingsSection(
        QStringLiteral("Import from ProPresenter"),
        QStringLiteral("Songs keep their sections and arrangements. ProPresenter’s files are only read, never "
                       "changed."));
    // m_install is empty until the lookup answers and then holds an empty value when no install
    // was found; the row needs both an answer and an install.
    if (m_install && *m_install) {
        const pp7::PpLocalInstall local = **m_install;
        auto *column = new QWidget;
        auto *rows = new QVBoxLayout(column);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(ds4PxRound(6));
        auto *text = new Ds4FormValue(ppInstallText(local.summary));
        text->setObjectName(QStringLiteral("pp-install-text"));
        rows->addWidget(text);
        // The label reads "Reading…" only while scanning; in every busy state the button has no
        // tap handler.
        auto *button = new Ds4Button(std::holds_alternative<PpImportScanning>(state) ? QStringLiteral("Reading…")
                                                                                     : QStringLiteral("Import…"));
        button->setObjectName(QStringLiteral("pp-import-local"));
        button->setKind(Ds4ButtonKind::prominent);
        button->setSize(Ds4ControlSize::medium);
        if (!busy) {
            PpImportController *controller = &m_controller;
            const QString folder = local.install.path;
            button->setOnTap([controller, folder] { controller->scan(folder); });
        }
        rows->addWidget(button, 0, Qt::AlignLeft);
        section->addRow(new Ds4FormRow(QStringLiteral("This computer"), column));
    }
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds4PxRound(8));
    auto *file = grayButton(QStringLiteral("Import file…"), QStringLiteral("pp-import-file"));
    auto *folder = grayButton(QStringLiteral("Import folder…"), QStringLiteral("pp-import-folder"));
    if (!busy) {
        file->setOnTap([this] { pickPpSource(m_controller, this, false, m_chooser); });
        folder->setOnTap([this] { pickPpSource(m_controller, this, true, m_chooser); });
    }
    row->addWidget(file);
    row->addWidget(folder);
    row->addStretch(1);
    section->addRow(new Ds4FormRow(QStringLiteral("From files"), buttons,
                                   QStringLiteral("A .pro file, a bundle or playlist export, or a folder.")));
    m_body = section;
    layout()->addWidget(section);
}

} // namespace tavix::ppimport
