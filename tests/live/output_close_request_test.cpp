/*
 * Checks how an output window's close request is read: when a reply obliges the window to close
 * itself, how role and window id come out of an "output.requestClose" call, and whether a request
 * comes from the registered window. Each test runs a table of cases traced by name.
 */
#include "live/output_close_request.h"

#include "live_test_util.h"

#include <gtest/gtest.h>

namespace tavix::live {
namespace {

TEST(OutputCloseRequestTest, OnlyBooleanTrueKeepsTheWindowOpen)
{
    // Only a JSON boolean true under "closed" keeps the window open; the string "true", the number
    // 1, false, a missing key, null and an array all mean it must close itself.
    const struct {
        const char *name;
        OJson reply;
        bool mustClose;
    } cases[] = {
        {"closed true", OJson{{"closed", true}}, false},  {"closed as text", OJson{{"closed", "true"}}, true},
        {"closed false", OJson{{"closed", false}}, true}, {"closed 1", OJson{{"closed", 1}}, true},
        {"no closed key", OJson::object(), true},         {"null reply", OJson(nullptr), true},
        {"list reply", OJson::array({true}), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outputMustCloseItself(c.reply), c.mustClose);
    }
}

TEST(OutputCloseRequestTest, ReadsRoleAndWindowIdOfTheCloseCallOnly)
{
    using R = ManagedOutputRole;
    // The role must be exactly the string "audience" or "stage" and the arguments an object; a
    // window id counts only as a string, so a numeric 3 gives no id, and any other method yields
    // nothing.
    const struct {
        const char *name;
        QString method;
        OJson arguments;
        std::optional<OutputCloseRequest> expected;
    } cases[] = {
        {"audience with id", "output.requestClose", OJson{{"role", "audience"}, {"windowId", "3"}},
         OutputCloseRequest{R::audience, QString("3")}},
        {"stage without id", "output.requestClose", OJson{{"role", "stage"}},
         OutputCloseRequest{R::stage, std::nullopt}},
        {"numeric id is no id", "output.requestClose", OJson{{"role", "stage"}, {"windowId", 3}},
         OutputCloseRequest{R::stage, std::nullopt}},
        {"role name is case-sensitive", "output.requestClose", OJson{{"role", "Stage"}, {"windowId", "3"}},
         std::nullopt},
        {"unknown role", "output.requestClose", OJson{{"role", "ndi"}}, std::nullopt},
        {"role not text", "output.requestClose", OJson{{"role", 1}}, std::nullopt},
        {"arguments not a map", "output.requestClose", OJson::array({"audience"}), std::nullopt},
        {"other method", "projector.close", OJson{{"role", "audience"}, {"windowId", "3"}}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outputCloseRequest(c.method, c.arguments), c.expected);
    }
}

TEST(OutputCloseRequestTest, AcceptsOnlyTheRegisteredWindow)
{
    // A request is accepted only when both ids are present and equal; a missing id on either side
    // refuses it.
    const struct {
        std::optional<QString> registered;
        std::optional<QString> requesting;
        bool accepted;
    } cases[] = {
        {std::nullopt, QString("3"), false}, {QString("3"), std::nullopt, false}, {std::nullopt, std::nullopt, false},
        {QString("3"), QString("4"), false}, {QString("3"), QString("3"), true},
    };
    for (const auto &c : cases) {
        // A missing id shows as "-" in the trace.
        SCOPED_TRACE(c.registered.value_or("-").toStdString() + "/" + c.requesting.value_or("-").toStdString());
        EXPECT_EQ(outputCloseRequestIsFor(c.registered, c.requesting), c.accepted);
    }
}

} // namespace
} // namespace tavix::live
