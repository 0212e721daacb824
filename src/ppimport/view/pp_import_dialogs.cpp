/*
 * Builds the ProPresenter import preview and the closing report as alert dialogs.
 * PpImportPreviewContent turns a scan into toggle rows for libraries, playlists and outside media.
 * It keeps the chosen ids in sets and packs them, with the target library and the duplicate
 * policy, into a plan. On construction and on every target change it asks the importedBefore
 * check, asynchronously, whether that target already holds an import, and shows the
 * duplicate-policy row only when it does. showPpImportPreview wires the content to Cancel and
 * Import buttons and reports the plan, or an empty optional, once the dialog closes;
 * showPpImportReport lists the report's lines under its summary.
 */
#include "ppimport/view/pp_import_dialogs.h"

#include "core/continue_on.h"
#include "ds4/choice_controls.h"
#include "ds4/dialogs.h"
#include "ds4/rows.h"
#include "ds4/settings_form.h"
#include "ppimport/pp_import_texts.h"
#include "ppimport/pp_text_import.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavix::ppimport {

using namespace tavix::ds4;

namespace {

// Wraps a column of rows in a frameless area that scrolls only vertically and is capped at
// maxHeight; the column and viewport stay unpainted so the dialog's background shows through. The
// column's size hint is read after setWidget, so the column must already hold its rows. For
// example, with a cap of 380, rows 120 tall give an area 120 tall, and rows 500 tall give 380 with
// scrolling.
QScrollArea *scrollingColumn(QWidget *column, double maxHeight)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    scroll->setWidget(column);
    scroll->setMaximumHeight(ds4PxRound(maxHeight));
    // As tall as its rows, up to the limit.
    scroll->setMinimumHeight(std::min(ds4PxRound(maxHeight), column->sizeHint().height()));
    return scroll;
}

// Secondary text in the small type that wraps, used for the scan notes and the report lines.
Ds4Label *smallSecondary(const QString &text)
{
    auto *label = new Ds4Label(text, Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
    label->setWordWrap(true);
    return label;
}

} // namespace

PpImportPreviewContent::PpImportPreviewContent(const QString &activeWorkspaceId, PpImportedBeforeCheck importedBefore,
                                               QList<PpImportTarget> libraries, pp7::PpScan scan, QWidget *parent)
    : QWidget(parent), m_scan(std::move(scan)), m_check(std::move(importedBefore)), m_target(activeWorkspaceId)
{
    // The active library first, then the others in registry order.
    for (const PpImportTarget &t : libraries) {
        if (t.workspaceId == activeWorkspaceId)
            m_targets.prepend(t);
        else
            m_targets.append(t);
    }

    // Library names are kept in the order the scan first meets them, with the count of
    // presentations in each, so a library with three presentations reads "Name (3)".
    QStringList libraryNames;
    QHash<QString, int> perLibrary;
    for (const pp7::PpScannedPresentation &p : m_scan.presentations) {
        if (!libraryNames.contains(p.library))
            libraryNames.append(p.library);
        ++perLibrary[p.library];
    }
    // Every library and every playlist starts chosen, matching the toggles created switched on
    // below; outside media start unchosen, matching their toggles created off.
    m_libraries = QSet<QString>(libraryNames.begin(), libraryNames.end());
    for (const pp7::PpPlaylist &p : m_scan.playlists)
        m_playlists.insert(p.id);

    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(ds4PxRound(2));
    if (!libraryNames.isEmpty()) {
        rows->addWidget(new Ds4SectionLabel(QStringLiteral("Libraries")));
        for (const QString &name : libraryNames) {
            auto *toggle =
                new Ds4ToggleRow(QStringLiteral("%1 (%2)").arg(name).arg(perLibrary.value(name)), QString(), true);
            toggle->setObjectName(QStringLiteral("pp-library-") + name);
            // The toggle is set explicitly so the row shows its new state; changed() then reports
            // whether anything is still chosen, which decides whether Import can be tapped.
            toggle->onChanged = [this, name, toggle](bool on) {
                on ? void(m_libraries.insert(name)) : void(m_libraries.remove(name));
                toggle->setValue(on);
                changed();
            };
            rows->addWidget(toggle);
        }
    }
    if (!m_scan.playlists.isEmpty()) {
        rows->addWidget(new Ds4SectionLabel(QStringLiteral("Playlists")));
        for (const pp7::PpPlaylist &p : m_scan.playlists) {
            auto *toggle = new Ds4ToggleRow(ppPlaylistDisplayName(p), QString(), true);
            toggle->setObjectName(QStringLiteral("pp-playlist-") + p.id);
            const QString id = p.id;
            toggle->onChanged = [this, id, toggle](bool on) {
                on ? void(m_playlists.insert(id)) : void(m_playlists.remove(id));
                toggle->setValue(on);
                changed();
            };
            rows->addWidget(toggle);
        }
    }
    // Media outside the source are left out unless the operator brings them in.
    const QList<pp7::PpMediaFile> outside = ppOutsideSourceMedia(m_scan);
    if (!outside.isEmpty()) {
        rows->addWidget(new Ds4SectionLabel(QStringLiteral("Media from outside the source")));
        for (const pp7::PpMediaFile &file : outside) {
            auto *toggle = new Ds4ToggleRow(file.name, file.path.value_or(file.identity()), false);
            toggle->setObjectName(QStringLiteral("pp-outside-media-") + file.identity());
            const QString identity = file.identity();
            // No changed() call here: canImport() looks only at libraries and playlists, so
            // outside media never change whether Import can be tapped.
            toggle->onChanged = [this, identity, toggle](bool on) {
                on ? void(m_outsideMedia.insert(identity)) : void(m_outsideMedia.remove(identity));
                toggle->setValue(on);
            };
            rows->addWidget(toggle);
        }
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds4PxRound(8));
    layout->addWidget(scrollingColumn(column, 380));

    // The picker appears only when there is more than one library; it starts on the entry whose id
    // matches the current target, or on the first entry when none matches.
    if (m_targets.size() > 1) {
        QStringList labels;
        int current = 0;
        for (int i = 0; i < m_targets.size(); ++i) {
            labels.append(m_targets[i].label);
            if (m_targets[i].workspaceId == m_target)
                current = i;
        }
        auto *picker = new Ds4FormPicker(QStringLiteral("Import into"), labels, current, QStringLiteral("Choose…"));
        picker->setObjectName(QStringLiteral("pp-import-into"));
        // The index is checked against m_targets because the picker may report an index outside
        // the list.
        picker->onChanged = [this](int index) {
            if (index >= 0 && index < m_targets.size())
                chooseTarget(m_targets[index].workspaceId);
        };
        layout->addWidget(picker);
    } else if (m_targets.size() == 1) {
        m_target = m_targets.first().workspaceId;
    }

    // The policy starts at skip; each segment chosen is stored in m_policy, which plan() reads
    // whether or not the row is visible.
    auto *policy = new Ds4SegmentedControl({{int(PpDuplicatePolicy::skip), QStringLiteral("Skip")},
                                            {int(PpDuplicatePolicy::update), QStringLiteral("Update")},
                                            {int(PpDuplicatePolicy::keepBoth), QStringLiteral("Keep both")}},
                                           int(m_policy), Ds4ControlSize::medium);
    policy->onChanged = [this, policy](const QVariant &value) {
        m_policy = PpDuplicatePolicy(value.toInt());
        policy->setSelected(value);
    };
    m_duplicatesRow = new Ds4FormRow(QStringLiteral("Already imported"), policy,
                                     QStringLiteral("Update replaces the Tavix copy, including edits made in Tavix."));
    m_duplicatesRow->setObjectName(QStringLiteral("pp-duplicates"));
    // The dialog measures its card once; the row keeps its place while hidden
    // so that showing it later never squeezes the rows above.
    QSizePolicy keep = m_duplicatesRow->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_duplicatesRow->setSizePolicy(keep);
    // Hidden until askImportedBefore learns that the target already holds an import.
    m_duplicatesRow->setVisible(false);
    layout->addWidget(m_duplicatesRow);

    // Only unreadable and not-downloaded warnings produce notes; other kinds are not counted. Two
    // unreadable files and one not downloaded give "2 files couldn't be read; 1 file isn't
    // downloaded from iCloud", assuming ppCount forms the plural.
    int unreadable = 0, notDownloaded = 0;
    for (const pp7::PpWarning &w : m_scan.warnings) {
        unreadable += w.kind == pp7::PpWarningKind::unreadable ? 1 : 0;
        notDownloaded += w.kind == pp7::PpWarningKind::notDownloaded ? 1 : 0;
    }
    QStringList notes;
    if (unreadable > 0)
        notes.append(ppCount(unreadable, QStringLiteral("file")) + QStringLiteral(" couldn't be read"));
    if (notDownloaded == 1)
        notes.append(QStringLiteral("1 file isn't downloaded from iCloud"));
    else if (notDownloaded > 1)
        notes.append(QString::number(notDownloaded) + QStringLiteral(" files aren't downloaded from iCloud"));
    if (!notes.isEmpty()) {
        auto *note = smallSecondary(notes.join(QStringLiteral("; ")));
        note->setObjectName(QStringLiteral("pp-scan-warnings"));
        layout->addWidget(note);
    }
    // Asked last, once m_duplicatesRow exists, because the answer toggles that row.
    askImportedBefore();
}

// A copy of the scan and the current choices. The policy travels with the plan even when the
// duplicate row was never shown, so it is then skip or whatever was last picked.
PpImportPlan PpImportPreviewContent::plan() const
{
    return {m_scan, m_libraries, m_playlists, m_target, m_policy, m_outsideMedia};
}

// Picking the current target again does nothing. Otherwise the duplicate row hides and
// importedBefore() reads false until the new target's answer arrives.
void PpImportPreviewContent::chooseTarget(const QString &workspaceId)
{
    if (workspaceId == m_target)
        return;
    m_target = workspaceId;
    m_importedBefore = false;
    m_duplicatesRow->setVisible(false);
    askImportedBefore();
}

void PpImportPreviewContent::askImportedBefore()
{
    // Without a check the duplicate row never appears and importedBefore() stays false.
    if (!m_check)
        return;
    // The target is captured so that an answer arriving after the operator picked another library
    // can be recognised and dropped.
    const QString asked = m_target;
    core::continueOn(this, m_check(asked), [this, asked](QFuture<bool> done) {
        bool answer = false;
        // A check that fails counts as not imported before.
        try {
            answer = done.result();
        } catch (...) {
        }
        if (asked != m_target)
            return; // another target was chosen meanwhile
        m_importedBefore = answer;
        m_duplicatesRow->setVisible(answer);
        // Lets the enclosing dialog take the row's change into account.
        updateGeometry();
    });
}

// Tells the dialog whether anything is chosen; called only from the library and playlist toggles.
void PpImportPreviewContent::changed()
{
    if (onCanImport)
        onCanImport(canImport());
}

// chosen is shared by the Import tap, which fills it, and the close handler, which passes it to
// onResult. Cancel closes without filling it, so onResult gets an empty optional. The final false
// passed to showDs4Dialog matches the header's note that clicking outside does not close the
// dialog.
void showPpImportPreview(QWidget *context, const QString &activeWorkspaceId, PpImportedBeforeCheck importedBefore,
                         QList<PpImportTarget> libraries, const pp7::PpScan &scan,
                         std::function<void(std::optional<PpImportPlan>)> onResult)
{
    auto chosen = std::make_shared<std::optional<PpImportPlan>>();
    showDs4Dialog(
        context,
        [=](Ds4OverlayRoute &route) -> QWidget * {
            // Both pointers are guarded because button callbacks may run after the route or the
            // content is gone; they then do nothing.
            QPointer<Ds4OverlayRoute> r(&route);
            auto *content = new PpImportPreviewContent(activeWorkspaceId, importedBefore, libraries, scan);
            auto *cancel = new Ds4Button(QStringLiteral("Cancel"));
            cancel->setKind(Ds4ButtonKind::plain);
            cancel->setObjectName(QStringLiteral("pp-import-cancel"));
            cancel->setOnTap([r] {
                if (r)
                    r->close();
            });
            auto *import = new Ds4Button(QStringLiteral("Import"));
            import->setKind(Ds4ButtonKind::prominent);
            import->setObjectName(QStringLiteral("pp-import-confirm"));
            QPointer<PpImportPreviewContent> c(content);
            const std::function<void()> confirm = [r, c, chosen] {
                // Import is refused while nothing is chosen, even if a tap still reaches it.
                if (!r || !c || !c->canImport())
                    return;
                *chosen = c->plan();
                r->close(true);
            };
            import->setOnTap(confirm);
            // Import keeps a tap handler only while canImport() holds; the call right after sets
            // its first state from the initial choices.
            content->onCanImport = [import, confirm](bool can) { import->setOnTap(can ? confirm : nullptr); };
            content->onCanImport(content->canImport());
            Ds4AlertDialog::Fields f;
            f.title = QStringLiteral("Import from ProPresenter");
            f.message = ppScanCounts(scan);
            f.content = content;
            f.actions = {cancel, import};
            f.width = 520;
            auto *dialog = new Ds4AlertDialog(f);
            dialog->setObjectName(QStringLiteral("pp-import-preview"));
            return dialog;
        },
        [chosen, onResult](const QVariant &) {
            if (onResult)
                onResult(*chosen);
        },
        false);
}

// Done closes the dialog, after which onClosed runs. With no report lines only the summary shows;
// otherwise the lines sit in a scrolling column up to 300 tall.
void showPpImportReport(QWidget *context, const PpImportReport &report, std::function<void()> onClosed)
{
    showDs4Dialog(
        context,
        [=](Ds4OverlayRoute &route) -> QWidget * {
            QPointer<Ds4OverlayRoute> r(&route);
            auto *done = new Ds4Button(QStringLiteral("Done"));
            done->setKind(Ds4ButtonKind::prominent);
            done->setObjectName(QStringLiteral("pp-report-done"));
            done->setOnTap([r] {
                if (r)
                    r->close(true);
            });
            Ds4AlertDialog::Fields f;
            f.title = QStringLiteral("Imported from ProPresenter");
            f.message = ppReportSummary(report);
            if (!report.lines.isEmpty()) {
                auto *column = new QWidget;
                auto *rows = new QVBoxLayout(column);
                rows->setContentsMargins(0, 0, 0, 0);
                rows->setSpacing(ds4PxRound(4));
                for (const QString &line : report.lines)
                    rows->addWidget(smallSecondary(line));
                f.content = scrollingColumn(column, 300);
                f.content->setObjectName(QStringLiteral("pp-report-lines"));
            }
            f.actions = {done};
            f.width = 480;
            auto *dialog = new Ds4AlertDialog(f);
            dialog->setObjectName(QStringLiteral("pp-import-report"));
            return dialog;
        },
        [onClosed](const QVariant &) {
            if (onClosed)
                onClosed();
        },
        false);
}

} // namespace tavix::ppimport
