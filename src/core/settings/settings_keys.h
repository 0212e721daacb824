#pragma once
// Every key of the settings store (table app_settings), with its scope and
// the type that owns the document. Global keys are used as written;
// per-library keys go through TavixDatabase::workspaceSettingKey, which makes
// "workspace.<id>.<name>" (or the plain name, a legacy global copy, when no
// workspace is given).
//
// | key                                        | scope       | document (owner module)            |
// |--------------------------------------------|-------------|------------------------------------|
// | general.settings                           | global      | GeneralSettings (settings)         |
// | shell.layout_settings                      | global      | AppLayoutSettings (shell state)    |
// | presentation.settings                      | per library | PresentationSettings (settings)    |
// | scripture.settings                         | per library | ScriptureSettings (scripture)      |
// | remote_control.settings                    | global      | RemoteControlSettings (core)       |
// | outputs.display_preferences                | global      | DisplayAssignmentPreferences       |
// | outputs.stage_display_settings             | per library | StageDisplaySettings (live), no cam|
// | outputs.stage_video_device                 | global      | camera id, JSON string (live)      |
// | transport.live_on_select                   | global      | "true" / "false" (live)            |
// | macro.store                                | per library | MacroStore (macros)                |
// | macro.run_history                          | per library | MacroRunHistoryStore (macros)      |
// | macro.template_pack_store                  | per library | MacroTemplatePackStore (read only) |
// | macro.template_pack_remote_index_cache     | global      | ...RemoteIndexCacheStore (read only)|
// | keyboard_shortcuts.overrides               | per library | KeyboardShortcutOverrides (commands)|
// | keyboard_shortcuts.preset_store            | per library | ShortcutPresetStore (commands)     |
// | library.recentPresentations                | per library | JSON array of ids (core library)   |
// | bible.translation.<version lower-case>     | global      | BibleTranslationInstall (core)     |
// | auth.session_fallback                      | global      | legacy; deleted by the boot (app)  |
// | libraries.registry/.active/.pending        | global      | raw text (library registry)        |
// | backup.*                                   | global      | raw text (cloud backup)            |
//
// A document type plugs into TavixDatabase::readSettingsDocument<T> /
// writeSettingsDocument<T> when it has `static T fromJson(const OJson &)`
// (which may throw on a wrong type) and `OJson toJson() const`, and its
// default-constructed value is its documented default.
#include <QString>

namespace tavix::core::settings_keys {

inline const QString generalSettings = QStringLiteral("general.settings");
inline const QString appLayoutSettings = QStringLiteral("shell.layout_settings");
inline const QString presentationSettings = QStringLiteral("presentation.settings");
inline const QString scriptureSettings = QStringLiteral("scripture.settings");
inline const QString remoteControlSettings = QStringLiteral("remote_control.settings");
inline const QString displayPreferences = QStringLiteral("outputs.display_preferences");
inline const QString stageDisplaySettings = QStringLiteral("outputs.stage_display_settings");
inline const QString stageVideoDevice = QStringLiteral("outputs.stage_video_device");
inline const QString liveOnSelect = QStringLiteral("transport.live_on_select");
inline const QString macroStore = QStringLiteral("macro.store");
inline const QString macroRunHistory = QStringLiteral("macro.run_history");
inline const QString macroTemplatePackStore = QStringLiteral("macro.template_pack_store");
inline const QString macroTemplatePackRemoteIndexCache = QStringLiteral("macro.template_pack_remote_index_cache");
inline const QString keyboardShortcutOverrides = QStringLiteral("keyboard_shortcuts.overrides");
inline const QString shortcutPresetStore = QStringLiteral("keyboard_shortcuts.preset_store");
inline const QString recentPresentations = QStringLiteral("library.recentPresentations");
inline const QString bibleTranslationPrefix = QStringLiteral("bible.translation.");
inline const QString legacyAuthSessionFallback = QStringLiteral("auth.session_fallback");
inline const QString backupUpdatedFrom = QStringLiteral("backup.updated_from");

} // namespace tavix::core::settings_keys
