/*
 * Converts keyboard shortcuts between Qt key events, compact "ctrl+shift+k" strings, on-screen
 * labels and JSON, and manages immutable override sets, presets and the preset store. A key event
 * passes through keyIdForQtKey into a ShortcutKeystroke. That keystroke is normalised, compared
 * through bindingIdentityKey and labelled for a platform through the static tables. Every JSON
 * reader goes through the lenient helpers in the anonymous namespace, so a missing or null key
 * gives a default, while a present value of the wrong kind throws ShortcutFormatError. The set and
 * store operations never change their receiver; each returns a rebuilt, re-sorted copy, which
 * callers must keep.
 */
#include "commands/shortcut_model.h"

#include <QHash>
#include <QKeyEvent>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace tavix::commands {

namespace {

// ---- lenient JSON readers: null and missing are the same; other kinds throw --

bool absent(const OJson &json, const char *key)
{
    // A missing key and an explicit JSON null both count as absent, so each reader falls back to
    // its default in either case.
    const auto it = json.find(key);
    return it == json.end() || it->is_null();
}

// Builds the message from the key and the expected kind: key "keyId" with "text" gives Shortcut
// document: "keyId" is not text. [[noreturn]] lets callers skip a return after calling it.
[[noreturn]] void wrongKind(const char *key, const char *expected)
{
    throw ShortcutFormatError(
        QStringLiteral("Shortcut document: \"%1\" is not %2.").arg(QLatin1String(key), QLatin1String(expected)));
}

std::optional<QString> optText(const OJson &json, const char *key)
{
    // A document that is not an object reads as having no keys rather than throwing; only a
    // present, non-null, non-string value throws.
    if (!json.is_object() || absent(json, key))
        return std::nullopt;
    // at() cannot fail here because absent() has just confirmed that the key exists.
    const OJson &v = json.at(key);
    if (!v.is_string())
        wrongKind(key, "text");
    return core::qs(v);
}

QString text(const OJson &json, const char *key, const QString &fallback = {})
{
    // The fallback covers a non-object document, a missing key and null; a value of the wrong kind
    // still throws inside optText.
    return optText(json, key).value_or(fallback);
}

bool flag(const OJson &json, const char *key)
{
    // A missing flag reads as false, so a keystroke written without modifier keys has none held.
    if (!json.is_object() || absent(json, key))
        return false;
    const OJson &v = json.at(key);
    if (!v.is_boolean())
        wrongKind(key, "a boolean");
    return v.get<bool>();
}

// Any JSON number, integer or fractional, is returned as a double; the caller decides how to
// convert it.
std::optional<double> number(const OJson &json, const char *key)
{
    if (!json.is_object() || absent(json, key))
        return std::nullopt;
    const OJson &v = json.at(key);
    if (!v.is_number())
        wrongKind(key, "a number");
    return v.get<double>();
}

// Object elements of a list; anything that is not a list reads as none.
template <class T> QList<T> objectList(const OJson &json, const char *key)
{
    // T must provide a static fromJson. A present value that is not an array reads as empty
    // instead of throwing, which differs from the scalar readers.
    QList<T> out;
    if (!json.is_object())
        return out;
    const auto it = json.find(key);
    if (it == json.end() || !it->is_array())
        return out;
    for (const OJson &element : *it)
        if (element.is_object())
            out.append(T::fromJson(element));
    return out;
}

const OJson &objectOrEmpty(const OJson &json, const char *key)
{
    // A function-local static, so the returned reference stays valid after the call. Nested
    // readers given it find no keys and produce their defaults.
    static const OJson empty = OJson::object();
    if (!json.is_object())
        return empty;
    const auto it = json.find(key);
    return it != json.end() && it->is_object() ? *it : empty;
}

OJson optionalText(const std::optional<QString> &value)
{
    // No value is written as JSON null, which absent() treats as missing, so none survives a round
    // trip.
    return value ? OJson(*value) : OJson(nullptr);
}

// ---- key tables -------------------------------------------------------------

const QHash<int, QString> &namedQtKeys()
{
    // Several Qt keys share one id. Return and Enter both give "enter", Backtab gives "tab", and
    // each shifted punctuation key gives its unshifted id (Key_Plus gives "="), so one stored
    // binding matches every report of that physical key.
    static const QHash<int, QString> keys{
        {Qt::Key_Up, QStringLiteral("arrowup")},
        {Qt::Key_Down, QStringLiteral("arrowdown")},
        {Qt::Key_Left, QStringLiteral("arrowleft")},
        {Qt::Key_Right, QStringLiteral("arrowright")},
        {Qt::Key_Return, QStringLiteral("enter")},
        {Qt::Key_Enter, QStringLiteral("enter")},
        {Qt::Key_Escape, QStringLiteral("escape")},
        {Qt::Key_Backspace, QStringLiteral("backspace")},
        {Qt::Key_Delete, QStringLiteral("delete")},
        {Qt::Key_Tab, QStringLiteral("tab")},
        {Qt::Key_Backtab, QStringLiteral("tab")},
        {Qt::Key_Space, QStringLiteral("space")},
        {Qt::Key_PageUp, QStringLiteral("pageup")},
        {Qt::Key_PageDown, QStringLiteral("pagedown")},
        {Qt::Key_Home, QStringLiteral("home")},
        {Qt::Key_End, QStringLiteral("end")},
        {Qt::Key_Insert, QStringLiteral("insert")},
        {Qt::Key_Minus, QStringLiteral("-")},
        {Qt::Key_Underscore, QStringLiteral("-")},
        {Qt::Key_Equal, QStringLiteral("=")},
        {Qt::Key_Plus, QStringLiteral("=")},
        {Qt::Key_BracketLeft, QStringLiteral("[")},
        {Qt::Key_BraceLeft, QStringLiteral("[")},
        {Qt::Key_BracketRight, QStringLiteral("]")},
        {Qt::Key_BraceRight, QStringLiteral("]")},
        {Qt::Key_Backslash, QStringLiteral("\\")},
        {Qt::Key_Bar, QStringLiteral("\\")},
        {Qt::Key_Semicolon, QStringLiteral(";")},
        {Qt::Key_Colon, QStringLiteral(";")},
        {Qt::Key_Apostrophe, QStringLiteral("'")},
        {Qt::Key_QuoteDbl, QStringLiteral("'")},
        {Qt::Key_Comma, QStringLiteral(",")},
        {Qt::Key_Less, QStringLiteral(",")},
        {Qt::Key_Period, QStringLiteral(".")},
        {Qt::Key_Greater, QStringLiteral(".")},
        {Qt::Key_Slash, QStringLiteral("/")},
        {Qt::Key_Question, QStringLiteral("/")},
        {Qt::Key_QuoteLeft, QStringLiteral("`")},
        {Qt::Key_AsciiTilde, QStringLiteral("`")},
        {Qt::Key_Shift, QStringLiteral("shift")},
        {Qt::Key_Control, QStringLiteral("control")},
        {Qt::Key_Meta, QStringLiteral("meta")},
        {Qt::Key_Super_L, QStringLiteral("meta")},
        {Qt::Key_Super_R, QStringLiteral("meta")},
        {Qt::Key_Alt, QStringLiteral("alt")},
        {Qt::Key_AltGr, QStringLiteral("alt")},
        // X11 reports Shift with a digit as the shifted character (US layout).
        {Qt::Key_Exclam, QStringLiteral("1")},
        {Qt::Key_At, QStringLiteral("2")},
        {Qt::Key_NumberSign, QStringLiteral("3")},
        {Qt::Key_Dollar, QStringLiteral("4")},
        {Qt::Key_Percent, QStringLiteral("5")},
        {Qt::Key_AsciiCircum, QStringLiteral("6")},
        {Qt::Key_Ampersand, QStringLiteral("7")},
        {Qt::Key_Asterisk, QStringLiteral("8")},
        {Qt::Key_ParenLeft, QStringLiteral("9")},
        {Qt::Key_ParenRight, QStringLiteral("0")},
    };
    return keys;
}

// Only macOS uses this table. Ids not listed fall through to keyLabel's generic rules: "pageup" is
// neither one character nor f-digits, so it becomes "Pageup".
const QHash<QString, QString> &macKeyLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("arrowup"), QStringLiteral("↑")},     {QStringLiteral("arrowdown"), QStringLiteral("↓")},
        {QStringLiteral("arrowleft"), QStringLiteral("←")},   {QStringLiteral("arrowright"), QStringLiteral("→")},
        {QStringLiteral("enter"), QStringLiteral("↩\uFE0E")}, {QStringLiteral("escape"), QStringLiteral("Esc")},
        {QStringLiteral("backspace"), QStringLiteral("⌫")},   {QStringLiteral("delete"), QStringLiteral("⌦")},
        {QStringLiteral("tab"), QStringLiteral("⇥")},         {QStringLiteral("space"), QStringLiteral("Space")},
    };
    return labels;
}

// The non-macOS keymap uses this table. Ids not listed, such as "home" or "insert", are
// capitalised by keyLabel to "Home" and "Insert".
const QHash<QString, QString> &ctrlKeymapLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("arrowup"), QStringLiteral("Up")},
        {QStringLiteral("arrowdown"), QStringLiteral("Down")},
        {QStringLiteral("arrowleft"), QStringLiteral("Left")},
        {QStringLiteral("arrowright"), QStringLiteral("Right")},
        {QStringLiteral("enter"), QStringLiteral("Enter")},
        {QStringLiteral("escape"), QStringLiteral("Esc")},
        {QStringLiteral("backspace"), QStringLiteral("Backspace")},
        {QStringLiteral("delete"), QStringLiteral("Delete")},
        {QStringLiteral("tab"), QStringLiteral("Tab")},
        {QStringLiteral("space"), QStringLiteral("Space")},
        {QStringLiteral("pageup"), QStringLiteral("Page Up")},
        {QStringLiteral("pagedown"), QStringLiteral("Page Down")},
    };
    return labels;
}

// Any context id not listed here is shown unchanged by commandContextLabel.
const QHash<QString, QString> &contextLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("workspace.tavix"), QStringLiteral("Show")},
        {QStringLiteral("workspace.scripture"), QStringLiteral("Scripture")},
        {QStringLiteral("workspace.media"), QStringLiteral("Media")},
        {QStringLiteral("workspace.settings"), QStringLiteral("Settings")},
        {QStringLiteral("panel.shell.leftSidebar"), QStringLiteral("Left Sidebar")},
        {QStringLiteral("panel.shell.centerWorkspace"), QStringLiteral("Center Workspace")},
        {QStringLiteral("panel.shell.rightInspector"), QStringLiteral("Right Inspector")},
        {QStringLiteral("panel.settings.keyboardShortcuts"), QStringLiteral("Keyboard Shortcuts")},
        {QStringLiteral("modal.commandPalette"), QStringLiteral("Command Palette")},
        {QStringLiteral("modal.quickOpen"), QStringLiteral("Quick Open")},
    };
    return labels;
}

} // namespace

// ---- platforms, scopes, contexts --------------------------------------------

QString shortcutPlatformName(ShortcutPlatform platform)
{
    // Every value other than macos is written as "windows", so the stored form has exactly two
    // names.
    return platform == ShortcutPlatform::macos ? QStringLiteral("macos") : QStringLiteral("windows");
}

ShortcutPlatform shortcutPlatformFromName(const QString &name)
{
    // The match is exact and case-sensitive: "macOS", "MACOS" and "" all read as windows.
    return name == QLatin1String("macos") ? ShortcutPlatform::macos : ShortcutPlatform::windows;
}

QString shortcutPlatformLabel(ShortcutPlatform platform)
{
    // The Ctrl-based windows keymap is what this build shows as "Linux".
    return platform == ShortcutPlatform::macos ? QStringLiteral("macOS") : QStringLiteral("Linux");
}

namespace {

// One row per scope, holding its stored name, its visible label and the prefix its context ids
// start with.
struct ScopeNames {
    ShortcutScope scope;
    const char *name;
    const char *label;
    // Empty for global, which takes no context id.
    const char *contextPrefix;
};

// In enum order, so a scope indexes its row.
constexpr ScopeNames kScopeNames[] = {
    {ShortcutScope::global, "global", "Global", ""},
    {ShortcutScope::activeWorkspace, "activeWorkspace", "Workspace", "workspace."},
    {ShortcutScope::focusedPanel, "focusedPanel", "Focused Panel", "panel."},
    {ShortcutScope::modal, "modal", "Modal", "modal."},
};

const ScopeNames &namesOf(ShortcutScope scope)
{
    // The enum's numeric value is the row index, so kScopeNames must follow the enum order. An
    // out-of-range value falls back to the global row instead of reading past the array.
    const auto i = std::size_t(scope);
    return i < std::size(kScopeNames) ? kScopeNames[i] : kScopeNames[0];
}

} // namespace

QString shortcutScopeName(ShortcutScope scope)
{
    return QString::fromLatin1(namesOf(scope).name);
}

ShortcutScope shortcutScopeFromName(const QString &name)
{
    // The match is exact and case-sensitive against the stored names; an unknown or empty name
    // gives global.
    for (const ScopeNames &row : kScopeNames)
        if (name == QLatin1String(row.name))
            return row.scope;
    return ShortcutScope::global;
}

QString shortcutScopeLabel(ShortcutScope scope)
{
    return QString::fromLatin1(namesOf(scope).label);
}

QString shortcutScopeContextPrefix(ShortcutScope scope)
{
    return QString::fromLatin1(namesOf(scope).contextPrefix);
}

int shortcutScopePrecedence(ShortcutScope scope)
{
    // Taken from the enum's numeric value, so reordering ShortcutScope changes both precedence and
    // the kScopeNames row lookup: the first scope gives 1, the fourth gives 4.
    return int(scope) + 1;
}

QString commandContextLabel(const std::optional<QString> &contextId)
{
    if (!contextId)
        return QStringLiteral("Global");
    // value() with the id as its default returns unknown ids unchanged, e.g. "panel.custom" stays
    // "panel.custom".
    return contextLabels().value(*contextId, *contextId);
}

// ---- keystrokes -------------------------------------------------------------

QString keyIdForQtKey(int qtKey)
{
    // The named table is checked before the ranges, so shifted characters and modifier keys take
    // their shared ids. Key_Exclam gives "1" instead of reaching the Latin-1 branch as "!".
    if (const auto it = namedQtKeys().constFind(qtKey); it != namedQtKeys().constEnd())
        return *it;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return QString(QChar(u'a' + (qtKey - Qt::Key_A)));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return QString(QChar(u'0' + (qtKey - Qt::Key_0)));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return QStringLiteral("f%1").arg(qtKey - Qt::Key_F1 + 1);
    // Other printable keys of the Latin-1 range are named by their character.
    if (qtKey > 0x20 && qtKey <= 0xff && QChar(qtKey).isPrint())
        return QString(QChar(qtKey)).toLower();
    // isSupportedKeystroke rejects this id, so keys outside every range cannot become bindings.
    return QStringLiteral("unknown");
}

ShortcutKeystroke keystrokeFromKeyEvent(const QKeyEvent &event)
{
    // X11 leaves a modifier key's own flag out of its press; it is held all the same.
    const Qt::KeyboardModifiers m = event.modifiers();
    const int key = event.key();
    // Pressing Ctrl by itself gives key id "control" with control set; that serialises as
    // "ctrl+control", and isModifierOnlyKeystroke recognises it.
    return {keyIdForQtKey(key), m.testFlag(Qt::ControlModifier) || key == Qt::Key_Control,
            m.testFlag(Qt::AltModifier) || key == Qt::Key_Alt || key == Qt::Key_AltGr,
            m.testFlag(Qt::ShiftModifier) || key == Qt::Key_Shift,
            m.testFlag(Qt::MetaModifier) || key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R};
}

ShortcutKeystroke normalizedKeystroke(const ShortcutKeystroke &keystroke)
{
    // Only the key id is normalised; the modifier flags are copied unchanged. " ArrowUp " becomes
    // "arrowup".
    ShortcutKeystroke out = keystroke;
    out.keyId = keystroke.keyId.trimmed().toLower();
    return out;
}

QString serializedKeystroke(const ShortcutKeystroke &k)
{
    // The modifiers always appear in the order ctrl, alt, shift, meta, whatever the order of the
    // presses, so equal keystrokes give equal strings, which bindingIdentityKey relies on.
    QStringList parts;
    if (k.control)
        parts << QStringLiteral("ctrl");
    if (k.alt)
        parts << QStringLiteral("alt");
    if (k.shift)
        parts << QStringLiteral("shift");
    if (k.meta)
        parts << QStringLiteral("meta");
    parts << k.keyId;
    return parts.join(u'+');
}

ShortcutKeystroke keystrokeFromSerialized(const QString &text)
{
    ShortcutKeystroke k;
    // split always returns at least one part, so takeLast is valid even for empty text; "" gives
    // an empty key id, which isSupportedKeystroke rejects.
    QStringList parts = text.split(u'+');
    k.keyId = parts.takeLast();
    // Unrecognised modifier words are ignored, and the key id is not lower-cased here: "ctrl+K"
    // keeps "K".
    for (const QString &p : parts) {
        if (p == QLatin1String("ctrl"))
            k.control = true;
        else if (p == QLatin1String("alt"))
            k.alt = true;
        else if (p == QLatin1String("shift"))
            k.shift = true;
        else if (p == QLatin1String("meta"))
            k.meta = true;
    }
    return k;
}

bool isSupportedKeystroke(const ShortcutKeystroke &keystroke)
{
    // "unknown" is the id that keyIdForQtKey gives to keys it cannot name.
    return !keystroke.keyId.isEmpty() && keystroke.keyId != QLatin1String("unknown");
}

bool isModifierKeyId(const QString &keyId)
{
    static const QStringList modifiers{
        QStringLiteral("shift"),     QStringLiteral("shift left"),   QStringLiteral("shift right"),
        QStringLiteral("control"),   QStringLiteral("control left"), QStringLiteral("control right"),
        QStringLiteral("meta"),      QStringLiteral("meta left"),    QStringLiteral("meta right"),
        QStringLiteral("alt"),       QStringLiteral("alt left"),     QStringLiteral("alt right"),
        QStringLiteral("alt graph"),
    };
    // The comparison is exact and case-sensitive, so pass an id that has been normalised first.
    return modifiers.contains(keyId);
}

bool isModifierOnlyKeystroke(const ShortcutKeystroke &keystroke)
{
    // Only the key id is checked; the flags are ignored, so Ctrl pressed alone counts even though
    // control is also set.
    return isModifierKeyId(keystroke.keyId);
}

bool hasModifier(const ShortcutKeystroke &k)
{
    // Shift counts here like the other three modifiers.
    return k.control || k.alt || k.shift || k.meta;
}

QString keyLabel(const QString &keyId, ShortcutPlatform platform)
{
    // macOS uses its symbol table; every other platform uses the Ctrl keymap table.
    const auto &table = platform == ShortcutPlatform::macos ? macKeyLabels() : ctrlKeymapLabels();
    if (const auto it = table.constFind(keyId); it != table.constEnd())
        return *it;
    // A single character is upper-cased: "k" gives "K". Punctuation such as "-" or "/" has no
    // upper case and is returned unchanged.
    if (keyId.size() == 1)
        return keyId.toUpper();
    static const QRegularExpression functionKey(QStringLiteral("^f\\d+$"));
    // "f11" gives "F11"; "fx" does not match the pattern and reaches the splitting step as "Fx".
    if (functionKey.match(keyId).hasMatch())
        return keyId.toUpper();
    static const QRegularExpression separators(QStringLiteral("[_\\s-]+"));
    // The id is split on underscores, whitespace and hyphens, each piece's first letter is
    // capitalised, and the pieces are joined with spaces: "alt graph" gives "Alt Graph".
    // SkipEmptyParts guarantees that piece[0] exists.
    QStringList pieces = keyId.split(separators, Qt::SkipEmptyParts);
    for (QString &piece : pieces)
        piece[0] = piece[0].toUpper();
    return pieces.join(u' ');
}

QString keystrokeDisplayLabel(const ShortcutKeystroke &k, ShortcutPlatform platform)
{
    const QString key = keyLabel(k.keyId, platform);
    // On macOS the symbols follow the serialised order with no separator: control+shift+k gives
    // "⌃⇧K".
    if (platform == ShortcutPlatform::macos) {
        QString out;
        if (k.control)
            out += QStringLiteral("⌃");
        if (k.alt)
            out += QStringLiteral("⌥");
        if (k.shift)
            out += QStringLiteral("⇧");
        if (k.meta)
            out += QStringLiteral("⌘");
        return out + key;
    }
    // meta is shown as Super, so meta+arrowup gives "Super+Up", with "Up" taken from the Ctrl
    // keymap table.
    QStringList parts;
    if (k.control)
        parts << QStringLiteral("Ctrl");
    if (k.alt)
        parts << QStringLiteral("Alt");
    if (k.shift)
        parts << QStringLiteral("Shift");
    if (k.meta)
        parts << QStringLiteral("Super");
    parts << key;
    return parts.join(u'+');
}

OJson keystrokeToJson(const ShortcutKeystroke &k)
{
    // All five keys are written, including false flags. The key id is written as held; normalising
    // is left to the reader.
    OJson j = OJson::object();
    j["keyId"] = k.keyId;
    j["control"] = k.control;
    j["alt"] = k.alt;
    j["shift"] = k.shift;
    j["meta"] = k.meta;
    return j;
}

ShortcutKeystroke keystrokeFromJson(const OJson &json)
{
    // The reader trims and lower-cases the key id, and missing flags read as false. A missing
    // keyId gives an empty id, which isSupportedKeystroke rejects.
    return {text(json, "keyId").trimmed().toLower(), flag(json, "control"), flag(json, "alt"), flag(json, "shift"),
            flag(json, "meta")};
}

// ---- bindings ---------------------------------------------------------------

QString bindingIdentityKey(const ShortcutBinding &b)
{
    // The keystroke is normalised and the context trimmed first, so case or spacing differences
    // cannot make equal bindings look distinct. macos, meta+k, modal and "modal.quickOpen" give
    // "macos:meta+k:modal:modal.quickOpen".
    return QStringList{shortcutPlatformName(b.platform), serializedKeystroke(normalizedKeystroke(b.keystroke)),
                       shortcutScopeName(b.scope), b.contextId.value_or(QString()).trimmed()}
        .join(u':');
}

ShortcutBinding bindingNormalizedForPlatform(const ShortcutBinding &binding, ShortcutPlatform platform)
{
    // The scope is copied unchanged; only the platform, keystroke and context id are rewritten.
    ShortcutBinding out = binding;
    out.platform = platform;
    out.keystroke = normalizedKeystroke(binding.keystroke);
    if (out.contextId) {
        out.contextId = out.contextId->trimmed();
        // A whitespace-only context becomes none, which matches the empty last field that
        // bindingIdentityKey gives to both cases.
        if (out.contextId->isEmpty())
            out.contextId.reset();
    }
    return out;
}

QString bindingScopeLabel(const ShortcutBinding &binding)
{
    // A global binding's context id, if any, is not shown.
    if (binding.scope == ShortcutScope::global)
        return QStringLiteral("Global");
    // A non-global binding without a context id shows "Global" as its context, e.g. "Workspace ·
    // Global".
    return shortcutScopeLabel(binding.scope) + QStringLiteral(" · ") + commandContextLabel(binding.contextId);
}

OJson bindingToJson(const ShortcutBinding &b)
{
    OJson j = OJson::object();
    j["platform"] = shortcutPlatformName(b.platform);
    j["keystroke"] = keystrokeToJson(b.keystroke);
    j["scope"] = shortcutScopeName(b.scope);
    j["contextId"] = optionalText(b.contextId);
    return j;
}

ShortcutBinding bindingFromJson(const OJson &json)
{
    ShortcutBinding b;
    // An unknown or missing platform gives windows, and a missing scope gives global. The
    // contextId is kept untrimmed; bindingNormalizedForPlatform trims it.
    b.platform = shortcutPlatformFromName(text(json, "platform"));
    // A missing or non-object keystroke is read from the shared empty object, which gives an empty
    // key id and no modifiers.
    b.keystroke = keystrokeFromJson(objectOrEmpty(json, "keystroke"));
    b.scope = shortcutScopeFromName(text(json, "scope"));
    b.contextId = optText(json, "contextId");
    return b;
}

// ---- override sets ----------------------------------------------------------

OJson KeyboardShortcutOverrideEntry::toJson() const
{
    OJson j = OJson::object();
    j["commandId"] = commandId;
    j["platform"] = shortcutPlatformName(platform);
    OJson list = OJson::array();
    for (const ShortcutBinding &b : bindings)
        list.push_back(bindingToJson(b));
    j["bindings"] = std::move(list);
    return j;
}

KeyboardShortcutOverrideEntry KeyboardShortcutOverrideEntry::fromJson(const OJson &json)
{
    KeyboardShortcutOverrideEntry e;
    // A missing commandId gives an empty string; nothing here checks that the id names a real
    // command.
    e.commandId = text(json, "commandId");
    e.platform = shortcutPlatformFromName(text(json, "platform"));
    // Written out by hand because objectList needs a static T::fromJson, which ShortcutBinding
    // lacks. The rules match objectList: a non-array reads as none, and non-object elements are
    // skipped.
    if (json.is_object())
        if (const auto it = json.find("bindings"); it != json.end() && it->is_array())
            for (const OJson &b : *it)
                if (b.is_object())
                    e.bindings.append(bindingFromJson(b));
    return e;
}

std::optional<KeyboardShortcutOverrideEntry> KeyboardShortcutOverrides::entryFor(const QString &commandId,
                                                                                 ShortcutPlatform platform) const
{
    // A linear scan that returns the first match. A set read from JSON is not de-duplicated, so
    // later entries for the same pair stay hidden here.
    for (const auto &e : entries)
        if (e.commandId == commandId && e.platform == platform)
            return e;
    return std::nullopt;
}

KeyboardShortcutOverrides KeyboardShortcutOverrides::upsert(const KeyboardShortcutOverrideEntry &entry) const
{
    KeyboardShortcutOverrides out;
    // Every entry of the same command and platform is dropped, not just the first, so upsert also
    // clears duplicates left by the reader.
    for (const auto &e : entries)
        if (!(e.commandId == entry.commandId && e.platform == entry.platform))
            out.entries.append(e);
    out.entries.append(entry);
    // Platforms are compared by their enum value. stable_sort keeps the read order of any
    // remaining duplicate pairs from other commands.
    std::stable_sort(out.entries.begin(), out.entries.end(), [](const auto &a, const auto &b) {
        if (a.commandId != b.commandId)
            return a.commandId < b.commandId;
        return int(a.platform) < int(b.platform);
    });
    return out;
}

KeyboardShortcutOverrides KeyboardShortcutOverrides::remove(const QString &commandId, ShortcutPlatform platform) const
{
    KeyboardShortcutOverrides out;
    // Every matching entry is removed, and the order is left as it was without re-sorting.
    for (const auto &e : entries)
        if (!(e.commandId == commandId && e.platform == platform))
            out.entries.append(e);
    return out;
}

OJson KeyboardShortcutOverrides::toJson() const
{
    OJson list = OJson::array();
    for (const auto &e : entries)
        list.push_back(e.toJson());
    OJson j = OJson::object();
    j["entries"] = std::move(list);
    return j;
}

KeyboardShortcutOverrides KeyboardShortcutOverrides::fromJson(const OJson &json)
{
    // A missing or non-array "entries" value reads as an empty set; otherwise the stored order is
    // kept as read.
    return {objectList<KeyboardShortcutOverrideEntry>(json, "entries")};
}

KeyboardShortcutOverrides mergeOverrides(const KeyboardShortcutOverrides &base, const KeyboardShortcutOverrides &over)
{
    KeyboardShortcutOverrides out = base;
    // Each upsert re-sorts the whole set, so the result is sorted even when base was not. An entry
    // of over replaces base's entry for the same pair, and a later duplicate in over wins over an
    // earlier one.
    for (const auto &e : over.entries)
        out = out.upsert(e);
    return out;
}

// ---- presets ----------------------------------------------------------------

OJson ShortcutPreset::toJson() const
{
    OJson j = OJson::object();
    j["id"] = id;
    j["name"] = name;
    j["baseOverrides"] = baseOverrides.toJson();
    j["isShipped"] = isShipped;
    return j;
}

ShortcutPreset ShortcutPreset::fromJson(const OJson &json)
{
    ShortcutPreset p;
    // The id and name are trimmed. isShipped is read as stored, although upsertUserPreset later
    // forces it to false.
    p.id = text(json, "id").trimmed();
    p.name = text(json, "name").trimmed();
    p.baseOverrides = KeyboardShortcutOverrides::fromJson(objectOrEmpty(json, "baseOverrides"));
    p.isShipped = flag(json, "isShipped");
    return p;
}

namespace {

// One global binding per platform for each command: (id, Linux keys, macOS keys).
KeyboardShortcutOverrides presetKeys(std::initializer_list<std::tuple<const char *, const char *, const char *>> rows)
{
    KeyboardShortcutOverrides set;
    // Each row adds one entry per platform, holding a single global binding with no context. The
    // keys are parsed by keystrokeFromSerialized, so rows must use its lower-case "+" form.
    for (const auto &[id, ctrlKeys, macKeys] : rows) {
        const QString command = QString::fromLatin1(id);
        set = set.upsert({command,
                          ShortcutPlatform::windows,
                          {{ShortcutPlatform::windows, keystrokeFromSerialized(QString::fromLatin1(ctrlKeys)),
                            ShortcutScope::global, std::nullopt}}});
        set = set.upsert({command,
                          ShortcutPlatform::macos,
                          {{ShortcutPlatform::macos, keystrokeFromSerialized(QString::fromLatin1(macKeys)),
                            ShortcutScope::global, std::nullopt}}});
    }
    return set;
}

} // namespace

const QList<ShortcutPreset> &shippedShortcutPresets()
{
    // Built once on first use. The default preset's empty base set means it applies no overrides,
    // and isShippedPresetId scans this list in order.
    static const QList<ShortcutPreset> presets{
        {kDefaultPresetId, QStringLiteral("Tavix Default"), {}, true},
        {kOperatorCompactPresetId, QStringLiteral("Operator Compact"),
         presetKeys({{"commandPalette.show", "ctrl+p", "meta+p"},
                     {"quickOpen.show", "ctrl+o", "meta+o"},
                     {"presentation.previousSlide", "j", "j"},
                     {"presentation.nextSlide", "k", "k"},
                     {"presentation.goLive", "ctrl+l", "meta+l"},
                     {"presentation.clearLive", "ctrl+shift+l", "shift+meta+l"},
                     {"presentation.toggleLogo", "ctrl+shift+b", "shift+meta+b"}}),
         true},
        {kLaptopFriendlyPresetId, QStringLiteral("Laptop Friendly"),
         presetKeys({{"workspace.next", "ctrl+tab", "ctrl+tab"},
                     {"workspace.previous", "ctrl+shift+tab", "ctrl+shift+tab"},
                     {"window.toggleFullScreen", "ctrl+shift+f", "shift+meta+f"},
                     {"presentation.goLive", "ctrl+alt+enter", "alt+meta+enter"},
                     {"presentation.clearLive", "ctrl+alt+backspace", "alt+meta+backspace"}}),
         true},
    };
    return presets;
}

bool isShippedPresetId(const QString &id)
{
    // The id is compared exactly, without trimming; a user preset with the same id does not make
    // this true.
    for (const auto &p : shippedShortcutPresets())
        if (p.id == id)
            return true;
    return false;
}

OJson ShortcutPresetOverridesEntry::toJson() const
{
    OJson j = OJson::object();
    j["presetId"] = presetId;
    j["overrides"] = overrides.toJson();
    return j;
}

ShortcutPresetOverridesEntry ShortcutPresetOverridesEntry::fromJson(const OJson &json)
{
    // The presetId is trimmed to match setPresetOverrides, and a missing overrides object reads as
    // an empty set.
    return {text(json, "presetId").trimmed(), KeyboardShortcutOverrides::fromJson(objectOrEmpty(json, "overrides"))};
}

std::optional<ShortcutPreset> ShortcutPresetStore::userPresetById(const QString &id) const
{
    // Returns the first preset with this id; upsertUserPreset keeps ids unique, but a store read
    // from JSON may not.
    for (const auto &p : userPresets)
        if (p.id == id)
            return p;
    return std::nullopt;
}

std::optional<ShortcutPresetOverridesEntry> ShortcutPresetStore::overridesEntryForPreset(const QString &id) const
{
    for (const auto &e : presetOverrides)
        if (e.presetId == id)
            return e;
    return std::nullopt;
}

ShortcutPresetStore ShortcutPresetStore::upsertUserPreset(const ShortcutPreset &preset) const
{
    // The store is copied so that schemaVersion, activePresetId and presetOverrides carry over;
    // only userPresets is rebuilt.
    ShortcutPresetStore out = *this;
    out.userPresets.clear();
    for (const auto &p : userPresets)
        if (p.id != preset.id)
            out.userPresets.append(p);
    ShortcutPreset stored = preset;
    // Forced to false whatever the caller passes, so only shippedShortcutPresets holds shipped
    // presets.
    stored.isShipped = false;
    out.userPresets.append(stored);
    // Names are compared with QString's case-sensitive operator<. Among equal names, the new
    // preset comes after the ones kept.
    std::stable_sort(out.userPresets.begin(), out.userPresets.end(),
                     [](const auto &a, const auto &b) { return a.name < b.name; });
    return out;
}

ShortcutPresetStore ShortcutPresetStore::removeUserPreset(const QString &id) const
{
    ShortcutPresetStore out = *this;
    // Every preset and overrides entry with this id is removed; activePresetId is left as it is.
    out.userPresets.removeIf([&](const ShortcutPreset &p) { return p.id == id; });
    out.presetOverrides.removeIf([&](const ShortcutPresetOverridesEntry &e) { return e.presetId == id; });
    return out;
}

ShortcutPresetStore ShortcutPresetStore::setPresetOverrides(const QString &presetId,
                                                            const KeyboardShortcutOverrides &overrides) const
{
    // Trimmed so that " preset.x " and "preset.x" share one entry.
    const QString id = presetId.trimmed();
    if (id.isEmpty())
        return *this;
    ShortcutPresetStore out = *this;
    out.presetOverrides.removeIf([&](const ShortcutPresetOverridesEntry &e) { return e.presetId == id; });
    // An empty set removes the entry instead of storing an empty one, so setting no overrides
    // clears them.
    if (!overrides.isEmpty())
        out.presetOverrides.append({id, overrides});
    std::stable_sort(out.presetOverrides.begin(), out.presetOverrides.end(),
                     [](const auto &a, const auto &b) { return a.presetId < b.presetId; });
    return out;
}

OJson ShortcutPresetStore::toJson() const
{
    OJson j = OJson::object();
    j["schemaVersion"] = schemaVersion;
    j["activePresetId"] = activePresetId;
    OJson presets = OJson::array();
    for (const auto &p : userPresets)
        presets.push_back(p.toJson());
    j["userPresets"] = std::move(presets);
    OJson changes = OJson::array();
    for (const auto &e : presetOverrides)
        changes.push_back(e.toJson());
    j["presetOverrides"] = std::move(changes);
    return j;
}

ShortcutPresetStore ShortcutPresetStore::fromJson(const OJson &json)
{
    ShortcutPresetStore s;
    // A fractional version is truncated, so 2.9 gives 2. A missing version keeps the default 1,
    // and a non-number throws.
    if (const auto version = number(json, "schemaVersion"))
        s.schemaVersion = int(*version);
    const QString active = text(json, "activePresetId").trimmed();
    // A blank or whitespace-only id falls back to the default preset; it is not checked against
    // the stored presets.
    s.activePresetId = active.isEmpty() ? kDefaultPresetId : active;
    // Both lists are taken in stored order and not re-sorted here, so they are sorted only if they
    // were written by the methods above.
    s.userPresets = objectList<ShortcutPreset>(json, "userPresets");
    s.presetOverrides = objectList<ShortcutPresetOverridesEntry>(json, "presetOverrides");
    return s;
}

} // namespace tavix::commands
