#pragma once
// What the template strip of the media bin shows and does.
//
// The target is the open deck (none while no deck is loaded or the open deck
// is an unlisted one: the scripture scratch deck or a template itself), with
// its slides, the runtime's selected slide and the deck's template for new
// slides. The templates are the library's template decks in the order of
// the list kept in the library's presentation settings; a deck that is
// missing, empty of data or still loading is left out without a word.
//
// The list is stored under "slideTemplateDeckIds" of the per-library
// "presentation.settings" document; SettingsSlideTemplateList changes only
// that key and keeps every other key of the document as it is.
//
// Threads: UI thread only; the list store's futures finish on the database's
// worker and are continued here with core::continueOn.
#include "slides/slide_template_actions.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace tavix::core {
class QueryWatch;
class TavixDatabase;
} // namespace tavix::core
namespace tavix::live {
class PresentationRuntimeController;
class ServiceWorkflowWatches;
} // namespace tavix::live

namespace tavix::shell {

class ActiveLibrary;

enum class Ds4BinTab { media, templates };

struct Ds4TemplateTarget {
    QString deckId;
    QList<slides::Slide> slides; // in deck order
    std::optional<QString> selectedSlideId;
    std::optional<QString> templateId; // the deck's template for new slides
    std::optional<slides::Slide> selectedSlide() const;
    bool operator==(const Ds4TemplateTarget &) const = default;
};

// The target for the open deck (none when there is none, or it is unlisted).
std::optional<Ds4TemplateTarget> templateTargetFor(const std::optional<slides::SlideDeck> &deck,
                                                   const std::optional<QString> &selectedSlideId);
// The kept decks a filter shows: all for a blank filter, else those whose
// name contains it (case-insensitive, the filter trimmed).
QList<slides::SlideDeck> filterTemplates(const QList<slides::SlideDeck> &kept, const QString &filter);
QString templateTileTooltip(const QString &name, bool slideSelected);
QString templateAccessibleLabel(const QString &name, bool inUse);

enum class TemplateAction { apply, applyAll, useForNew, edit, duplicate, rename, remove };
struct TemplateMenuItem {
    std::optional<TemplateAction> action; // none: a divider
    QString label;
    char16_t icon = 0;
    bool enabled = true;
    bool danger = false;
};
// The tile menu for a target, in order, with dividers.
QList<TemplateMenuItem> templateMenuItems(const Ds4TemplateTarget &target);

// The template list in the library's presentation settings.
class SettingsSlideTemplateList final : public slides::SlideTemplateListStore {
public:
    // workspaceId is asked at every call (the active library's).
    SettingsSlideTemplateList(core::TavixDatabase *db, std::function<std::optional<QString>()> workspaceId);
    QFuture<QStringList> templateDeckIds() override;
    QFuture<void> setTemplateDeckIds(const QStringList &ids) override;

    // The ids of a stored document's text (entries that are not text skipped;
    // empty for a missing, unreadable or list-less document).
    static QStringList idsOf(const std::optional<QString> &documentText);

private:
    core::TavixDatabase *m_db;
    std::function<std::optional<QString>()> m_workspaceId;
};

struct TemplateBinState {
    std::optional<Ds4TemplateTarget> target;
    QStringList ids;               // the library's list, in order
    QList<slides::SlideDeck> kept; // loaded template decks, in list order
    QString filter;
    Ds4BinTab tab = Ds4BinTab::media;
    // The Templates tab is offered (and, when chosen, shown).
    bool showsTemplates() const { return target.has_value() && tab == Ds4BinTab::templates; }
};

class TemplateBinController : public QObject {
    Q_OBJECT
public:
    // Everything must outlive the controller; database may be null.
    struct Dependencies {
        core::TavixDatabase *database;
        ActiveLibrary &library;
        live::ServiceWorkflowWatches &watches;
        const live::PresentationRuntimeController &runtime;
        // The transport's previewSelected.
        std::function<QFuture<void>()> previewSelected;
        // Opens the slide editor on a template's slide (the facade's openSlide).
        std::function<void(const slides::Slide &, const QString &deckId)> openSlide;
    };
    explicit TemplateBinController(Dependencies deps, QObject *parent = nullptr);
    ~TemplateBinController() override;

    const TemplateBinState &state() const { return m_state; }
    slides::SlideTemplateActions &templates() { return *m_actions; }

    void setFilter(const QString &filter);
    void setTab(Ds4BinTab tab);

    // Each does nothing when its precondition (a target, a selected slide, a
    // template with a slide, a name that is not blank) is missing.
    QFuture<void> apply(const QString &templateId);
    QFuture<void> applyToAll(const QString &templateId);
    QFuture<void> useForNewSlides(const QString &templateId);
    QFuture<void> edit(const QString &templateId);
    QFuture<QString> duplicate(const QString &templateId);
    QFuture<void> rename(const QString &templateId, const QString &name);
    QFuture<void> remove(const QString &templateId);
    // Makes a template of the selected slide under `name` (trimmed).
    QFuture<void> saveSelectedSlide(const QString &name);
    // "New template" from nothing, then opened in the editor.
    QFuture<void> newTemplate();

signals:
    void changed();

private:
    void setState(TemplateBinState state);
    void rebuildTarget();
    void watchList();
    void setIds(const QStringList &ids);
    void keepDeck(const QString &id, const std::optional<slides::SlideDeck> &deck);
    QFuture<std::optional<slides::SlideDeck>> deckOf(const QString &id);

    Dependencies m_deps;
    std::shared_ptr<SettingsSlideTemplateList> m_list;
    std::unique_ptr<slides::SlideTemplateActions> m_actions;
    TemplateBinState m_state;
    QPointer<QObject> m_listScope; // parent of the list watch
    QHash<QString, QPointer<QObject>> m_deckScopes;
    QHash<QString, slides::SlideDeck> m_decks;
    std::optional<QString> m_watchedWorkspace;
    QString m_watchedSession;
};

} // namespace tavix::shell
