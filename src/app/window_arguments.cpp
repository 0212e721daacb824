/*
 * Decides from the process arguments which program this run starts. fromCommandLine finds the
 * `--window-args` value, in either its two-argument or its `=` form, and hands that text to
 * fromJsonText. fromJsonText keeps the raw text and turns only a JSON object with a known output
 * "type" into an Output window with its optional "role". Every other case leaves the default Main
 * kind.
 */
#include "app/window_arguments.h"

#include "core/json.h"

namespace tavix::app {

WindowArguments WindowArguments::fromCommandLine(const QStringList &arguments)
{
    // The first `--window-args` that carries a value wins; later occurrences are never looked at.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // The separate form takes the next argument whatever it looks like, even another flag; a
        // trailing `--window-args` with nothing after it is skipped and the loop runs to the end.
        if (a == QLatin1String("--window-args") && i + 1 < arguments.size())
            return fromJsonText(arguments.at(i + 1));
        // Example: `--window-args={"type":"projector-output","role":"stage"}` passes the text
        // after the 14-character prefix, which yields kind Output and role "stage".
        if (a.startsWith(QLatin1String("--window-args=")))
            return fromJsonText(a.mid(QStringLiteral("--window-args=").size()));
    }
    return {};
}

WindowArguments WindowArguments::fromJsonText(const QString &text)
{
    WindowArguments args;
    // rawJson is kept even when parsing fails or the type is unknown, so a Main result can still
    // carry the text it was given.
    args.rawJson = text;
    const auto json = core::parseJson(text.toUtf8());
    // Unparsable text, arrays and scalars all return a Main window with no role.
    if (!json || !json->is_object())
        return args;
    const auto type = json->find("type");
    if (type == json->end() || !type->is_string())
        return args;
    const std::string t = type->get<std::string>();
    // Only these two type strings switch to Output; any other string, including a differently
    // cased one, stays Main.
    if (t != "external-output" && t != "projector-output")
        return args;
    args.kind = WindowKind::Output;
    const auto role = json->find("role");
    // A missing or non-string role leaves `role` empty while the kind is still Output.
    if (role != json->end() && role->is_string())
        args.role = core::qs(*role);
    return args;
}

} // namespace tavix::app
