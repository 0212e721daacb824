#pragma once
// The import's dialogs: the preview (what the scan found, what to import,
// into which library, what to do with earlier imports, which media from
// outside the source to bring in), which answers with a plan or nothing, and
// the report at the end.
#include "ppimport/pp_import_report.h"

#include <QFuture>
#include <QWidget>

namespace tavix::ds4 {
class Ds4Button;
class Ds4FormPicker;
class Ds4ToggleRow;
} // namespace tavix::ds4

namespace tavix::ppimport {

struct PpImportTarget {
    QString workspaceId;
    QString label;
};
using PpImportedBeforeCheck = std::function<QFuture<bool>(const QString &workspaceId)>;

// The body of the preview dialog with its choices. `onCanImport` hears
// whether anything is chosen.
class PpImportPreviewContent : public QWidget {
    Q_OBJECT
public:
    PpImportPreviewContent(const QString &activeWorkspaceId, PpImportedBeforeCheck importedBefore,
                           QList<PpImportTarget> libraries, pp7::PpScan scan, QWidget *parent = nullptr);

    std::function<void(bool)> onCanImport;
    bool canImport() const { return !m_libraries.isEmpty() || !m_playlists.isEmpty(); }
    PpImportPlan plan() const;
    const QString &target() const { return m_target; }
    bool importedBefore() const { return m_importedBefore; }

private:
    void chooseTarget(const QString &workspaceId);
    void askImportedBefore();
    void changed();

    pp7::PpScan m_scan;
    PpImportedBeforeCheck m_check;
    QList<PpImportTarget> m_targets;
    QSet<QString> m_libraries;
    QSet<QString> m_playlists;
    QSet<QString> m_outsideMedia;
    QString m_target;
    PpDuplicatePolicy m_policy = PpDuplicatePolicy::skip;
    bool m_importedBefore = false;
    QWidget *m_duplicatesRow = nullptr;
};

// Opens the preview over `context`; onResult gets the plan, or nothing when
// cancelled. Clicking outside does not close it.
void showPpImportPreview(QWidget *context, const QString &activeWorkspaceId, PpImportedBeforeCheck importedBefore,
                         QList<PpImportTarget> libraries, const pp7::PpScan &scan,
                         std::function<void(std::optional<PpImportPlan>)> onResult);

// Opens the report; onClosed when "Done" closes it.
void showPpImportReport(QWidget *context, const PpImportReport &report, std::function<void()> onClosed);

} // namespace tavix::ppimport
