#pragma once
// The Setup activity's map: which settings sections exist, the ten pages they
// are grouped on, each page's label, subtitle and sections in order, and the
// section that is shown now. The Setup frame of the shell draws from this;
// the pages' own contents come with the settings pages.
//
// Threads: UI thread only.
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace tavix::settings {

enum class SettingsSection {
    general,
    features,
    performance,
    displays,
    scripture,
    presentation,
    keyboardShortcuts,
    account,
    macros,
    data,
    advanced,
    appearance,
    network,
    audio
};

enum class Ds4SetupPage {
    general,
    appearance,
    outputs,
    audio,
    presentation,
    scripture,
    keyboard,
    performance,
    data,
    account
};

// The ten pages in the order the Setup sidebar lists them.
const QList<Ds4SetupPage> &ds4SetupPages();
// "General", ..., "Keyboard & Macros", ...
QString ds4SetupPageLabel(Ds4SetupPage page);
QString ds4SetupPageSubtitle(Ds4SetupPage page);
// The page's sections in order; the first is its primary section.
QList<SettingsSection> ds4SetupPageTabs(Ds4SetupPage page);
SettingsSection ds4SetupPagePrimary(Ds4SetupPage page);
Ds4SetupPage ds4SetupPageFor(SettingsSection section);
// The label of a section on its page's tab bar ("NDI & Remote" for network).
QString settingsSectionTabLabel(SettingsSection section);
// True when the trimmed, lower-cased text is empty or found in the page's
// label, subtitle or section labels (case-insensitive).
bool ds4SetupPageMatches(Ds4SetupPage page, const QString &text);

// The section the Setup activity shows; general at start. Lives for the run.
class SettingsSectionController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    SettingsSection section() const { return m_section; }
    void setSection(SettingsSection section);

signals:
    void changed();

private:
    SettingsSection m_section = SettingsSection::general;
};

} // namespace tavix::settings

Q_DECLARE_METATYPE(tavix::settings::SettingsSection)
