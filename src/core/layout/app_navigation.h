#pragma once
// One way for every screen to move the operator around: AppNavigationActions
// switches the shell's activity; AppWorkflowOpeningActions opens or closes a
// presentation or collection in the service workflow and, where the open
// presentation changes, clears the runtime's selection and preview (what is
// live stays).
//
// Both are stateless. They look their collaborators up at call time, so
// after a library switch has replaced the workflow and runtime controllers
// they act on the new ones. The steps always run in this order: the
// activity first, then the workflow, then the runtime reset.
//
// The workflow opening actions are a template over the live runtime's
// controller types (which sit above core): Workflow must offer
//   openPresentation(const std::optional<Collection>&, const std::optional<QString>& entryId, const Ref&),
//   openCollection(const Collection&), closePresentation();
// Runtime must offer resetSelectionAndPreview().
//
// Threads: UI thread only.
#include "core/layout/app_layout_controller.h"

#include <QVariant>
#include <functional>
#include <optional>

namespace tavix::core {

class AppNavigationActions {
public:
    // `layout` answers the current layout controller (may be null: nothing
    // happens); `selectSettingsSection` stores the settings page to show.
    AppNavigationActions(std::function<AppLayoutController *()> layout,
                         std::function<void(const QVariant &section)> selectSettingsSection = {})
        : m_layout(std::move(layout)), m_selectSettingsSection(std::move(selectSettingsSection))
    {}

    void openActivity(ActivityId activity) const
    {
        if (AppLayoutController *layout = m_layout ? m_layout() : nullptr)
            layout->selectActivity(activity);
    }
    void openTavix() const { openActivity(ActivityId::tavix); }
    void openScripture() const { openActivity(ActivityId::scripture); }
    void openMedia() const { openActivity(ActivityId::media); }
    void openAudio() const { openActivity(ActivityId::audio); }
    void openAccount() const { openActivity(ActivityId::account); }
    // The settings activity; the section (passed through unchanged) is
    // selected only when one is given.
    void openSettings(const std::optional<QVariant> &section = std::nullopt) const
    {
        openActivity(ActivityId::settings);
        if (section && m_selectSettingsSection)
            m_selectSettingsSection(*section);
    }

private:
    std::function<AppLayoutController *()> m_layout;
    std::function<void(const QVariant &)> m_selectSettingsSection;
};

template <class Workflow, class Runtime> class AppWorkflowOpeningActions {
public:
    AppWorkflowOpeningActions(std::function<const AppNavigationActions *()> navigation,
                              std::function<Workflow *()> workflow, std::function<Runtime *()> runtime)
        : m_navigation(std::move(navigation)), m_workflow(std::move(workflow)), m_runtime(std::move(runtime))
    {}

    template <class Collection, class Ref>
    void openPresentation(const std::optional<Collection> &collection, const Ref &presentation,
                          const std::optional<QString> &playlistEntryId = std::nullopt, bool openTavix = true) const
    {
        if (openTavix)
            if (const AppNavigationActions *nav = m_navigation())
                nav->openTavix();
        if (Workflow *workflow = m_workflow())
            workflow->openPresentation(collection, playlistEntryId, presentation);
        resetPresentationRuntime();
    }

    // Keeps the runtime's selection and preview.
    template <class Collection> void openCollection(const Collection &collection) const
    {
        if (const AppNavigationActions *nav = m_navigation())
            nav->openTavix();
        if (Workflow *workflow = m_workflow())
            workflow->openCollection(collection);
    }

    void closePresentation() const
    {
        if (Workflow *workflow = m_workflow())
            workflow->closePresentation();
        resetPresentationRuntime();
    }

private:
    void resetPresentationRuntime() const
    {
        if (Runtime *runtime = m_runtime())
            runtime->resetSelectionAndPreview();
    }

    std::function<const AppNavigationActions *()> m_navigation;
    std::function<Workflow *()> m_workflow;
    std::function<Runtime *()> m_runtime;
};

} // namespace tavix::core
