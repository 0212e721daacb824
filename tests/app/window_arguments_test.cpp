/*
 * Checks how a --window-args JSON object, given as the next argument or after an equals sign,
 * picks the window. Only the external-output and projector-output types open an Output window
 * carrying their role. Every other case, whether malformed or missing, falls back to Main with an
 * empty role.
 */
#include "app/window_arguments.h"

#include <gtest/gtest.h>

using namespace tavix::app;

TEST(WindowArguments, OnlyOutputTypesStartAnOutputWindow)
{
    const struct {
        QStringList argv;
        WindowKind kind;
        QString role;
    } cases[] = {
        {{"tavix"}, WindowKind::Main, ""},
        {{"tavix", "--window-args", R"({"type":"external-output","role":"audience"})"}, WindowKind::Output, "audience"},
        {{"tavix", R"(--window-args={"type":"projector-output","role":"stage"})"}, WindowKind::Output, "stage"},
        {{"tavix", "--window-args", R"({"type":"main"})"}, WindowKind::Main, ""},
        {{"tavix", "--window-args", "not json"}, WindowKind::Main, ""},
        {{"tavix", "--window-args", R"(["external-output"])"}, WindowKind::Main, ""},
        {{"tavix", "--window-args", R"({"type":7})"}, WindowKind::Main, ""},
        {{"tavix", "--window-args"}, WindowKind::Main, ""},
    };
    for (const auto &c : cases) {
        // Puts the whole argument list in any failure message, so the failing case can be told
        // apart.
        SCOPED_TRACE(c.argv.join(' ').toStdString());
        const auto args = WindowArguments::fromCommandLine(c.argv);
        EXPECT_EQ(args.kind, c.kind);
        EXPECT_EQ(args.role, c.role);
    }
}
