/*
 * Maps each of the Setup activity's ten pages to its label, subtitle and section list through
 * switch statements over the enums. The reverse lookup, the primary section and text matching are
 * all derived from the section lists. ds4SetupPageTabs is the single source of which sections a
 * page holds; ds4SetupPageFor, ds4SetupPagePrimary and ds4SetupPageMatches all read it.
 * SettingsSectionController holds the section shown now and signals only when it actually changes.
 */
#include "settings/setup_pages.h"

namespace tavix::settings {

const QList<Ds4SetupPage> &ds4SetupPages()
{
    // A function-local static built on first call and shared by reference. Its order is both the
    // sidebar order and the order in which ds4SetupPageFor searches.
    static const QList<Ds4SetupPage> pages{
        Ds4SetupPage::general,      Ds4SetupPage::appearance, Ds4SetupPage::outputs,  Ds4SetupPage::audio,
        Ds4SetupPage::presentation, Ds4SetupPage::scripture,  Ds4SetupPage::keyboard, Ds4SetupPage::performance,
        Ds4SetupPage::data,         Ds4SetupPage::account,
    };
    return pages;
}

QString ds4SetupPageLabel(Ds4SetupPage page)
{
    switch (page) {
    case Ds4SetupPage::general:
        return QStringLiteral("General");
    case Ds4SetupPage::appearance:
        return QStringLiteral("Appearance");
    case Ds4SetupPage::outputs:
        return QStringLiteral("Outputs");
    case Ds4SetupPage::audio:
        return QStringLiteral("Audio");
    case Ds4SetupPage::presentation:
        return QStringLiteral("Presentation");
    case Ds4SetupPage::scripture:
        return QStringLiteral("Scripture");
    case Ds4SetupPage::keyboard:
        return QStringLiteral("Keyboard & Macros");
    case Ds4SetupPage::performance:
        return QStringLiteral("Performance");
    case Ds4SetupPage::data:
        return QStringLiteral("Data");
    case Ds4SetupPage::account:
        return QStringLiteral("Account");
    }
    // Reached only for a value outside the enumerators, and gives an empty label.
    return {};
}

QString ds4SetupPageSubtitle(Ds4SetupPage page)
{
    switch (page) {
    case Ds4SetupPage::general:
        return QStringLiteral("Startup, session and what Tavix includes.");
    case Ds4SetupPage::appearance:
        return QStringLiteral("Theme and Booth mode.");
    case Ds4SetupPage::outputs:
        return QStringLiteral("Audience and stage displays, NDI and remote control.");
    case Ds4SetupPage::audio:
        return QStringLiteral("Output device and volume for Tavix’s one audio channel.");
    case Ds4SetupPage::presentation:
        return QStringLiteral("Slide transition defaults and operator playback behavior.");
    case Ds4SetupPage::scripture:
        return QStringLiteral("Translation defaults and installed Bible data.");
    case Ds4SetupPage::keyboard:
        return QStringLiteral("Shortcuts for every command, and macros.");
    case Ds4SetupPage::performance:
        return QStringLiteral("Choose low, mid, or highest workstation performance behavior.");
    case Ds4SetupPage::data:
        return QStringLiteral("Media, backups, imports and advanced storage details.");
    case Ds4SetupPage::account:
        return QStringLiteral("Optional sign-in. Your library works without it.");
    }
    // As with labels, only an out-of-range value gets the empty subtitle.
    return {};
}

QList<SettingsSection> ds4SetupPageTabs(Ds4SetupPage page)
{
    using S = SettingsSection;
    switch (page) {
    case Ds4SetupPage::general:
        return {S::general, S::features};
    case Ds4SetupPage::appearance:
        return {S::appearance};
    case Ds4SetupPage::outputs:
        return {S::displays, S::network};
    case Ds4SetupPage::audio:
        return {S::audio};
    case Ds4SetupPage::presentation:
        return {S::presentation};
    case Ds4SetupPage::scripture:
        return {S::scripture};
    case Ds4SetupPage::keyboard:
        return {S::keyboardShortcuts, S::macros};
    case Ds4SetupPage::performance:
        return {S::performance};
    case Ds4SetupPage::data:
        return {S::data, S::advanced};
    case Ds4SetupPage::account:
        return {S::account};
    }
    // Even an out-of-range value gets one section, so every page's list is non-empty and
    // constFirst in ds4SetupPagePrimary always has an element.
    return {S::general};
}

SettingsSection ds4SetupPagePrimary(Ds4SetupPage page)
{
    // The primary section is whichever is listed first. For example, data gives
    // SettingsSection::data, not advanced.
    return ds4SetupPageTabs(page).constFirst();
}

Ds4SetupPage ds4SetupPageFor(SettingsSection section)
{
    // Returns the first page, in sidebar order, whose tabs hold the section. For example, network
    // sits in Outputs' {displays, network}, so outputs is returned. Each of the fourteen sections
    // appears on exactly one page above, so the search order never changes the answer.
    for (Ds4SetupPage page : ds4SetupPages())
        if (ds4SetupPageTabs(page).contains(section))
            return page;
    // Reached only for a section value found on no page's list.
    return Ds4SetupPage::general;
}

QString settingsSectionTabLabel(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
        return QStringLiteral("General");
    case SettingsSection::features:
        return QStringLiteral("Features");
    case SettingsSection::displays:
        return QStringLiteral("Displays");
    case SettingsSection::network:
        return QStringLiteral("NDI & Remote");
    case SettingsSection::keyboardShortcuts:
        return QStringLiteral("Shortcuts");
    case SettingsSection::macros:
        return QStringLiteral("Macros");
    case SettingsSection::data:
        return QStringLiteral("Data");
    case SettingsSection::advanced:
        return QStringLiteral("Advanced");
    case SettingsSection::performance:
        return QStringLiteral("Performance");
    case SettingsSection::scripture:
        return QStringLiteral("Scripture");
    case SettingsSection::presentation:
        return QStringLiteral("Presentation");
    case SettingsSection::account:
        return QStringLiteral("Account");
    case SettingsSection::appearance:
        return QStringLiteral("Appearance");
    case SettingsSection::audio:
        return QStringLiteral("Audio");
    }
    return {};
}

bool ds4SetupPageMatches(Ds4SetupPage page, const QString &text)
{
    // " NDI " becomes "ndi", which is found in the Outputs subtitle and in the "NDI & Remote" tab
    // label, so Outputs matches. Text that is only whitespace matches every page.
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    // The section labels are those of this page's own tabs, so searching "macros" finds the
    // keyboard page even though its label reads "Keyboard & Macros" anyway.
    QStringList haystack{ds4SetupPageLabel(page), ds4SetupPageSubtitle(page)};
    for (SettingsSection section : ds4SetupPageTabs(page))
        haystack.append(settingsSectionTabLabel(section));
    for (const QString &label : haystack)
        if (label.toLower().contains(needle))
            return true;
    return false;
}

void SettingsSectionController::setSection(SettingsSection section)
{
    // Setting the current section again emits nothing, so repeated sets don't re-trigger
    // listeners.
    if (section == m_section)
        return;
    m_section = section;
    emit changed();
}

} // namespace tavix::settings
