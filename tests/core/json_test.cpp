/*
 * Checks the JSON helpers against one shared document, doc(), that holds a value of every kind.
 * The lenient readers treat a wrong type or a missing object as absent. The strict reader reports
 * a wrong type through a failure function chosen by the caller, and kStrictJson throws its own
 * runtime_error. A plain nlohmann::json copy of the document must read the same as OJson.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

using namespace tavix::core;

namespace {

// One document with a value of every kind under a key named after it.
const OJson &doc()
{
    // Parsed once and kept static. "big" is 2^64 − 1, which does not fit in a 64-bit signed
    // integer.
    static const OJson d = OJson::parse(R"({
        "text": "Grace", "blank": "  ", "int": 7, "negative": -3, "fraction": 12.9, "whole": 1920.0,
        "small": 0.1, "huge": 1e300, "big": 18446744073709551615, "yes": true, "no": false, "null": null,
        "list": ["a", 1, "b", null], "object": {"a": 1}
    })");
    return d;
}

TEST(JsonReaders, LenientReadersTreatAWrongTypeAsAbsent)
{
    struct Case {
        const char *key;
        QString text;
        std::optional<QString> string;
        std::optional<double> number;
        std::optional<std::int64_t> integer;
        bool isTrue;
        bool notFalse;
    };
    // The integer reader truncates toward zero (12.9 gives 12, 0.1 gives 0), and 1e300 is out of
    // range, so it is absent. Strings are never numbers, jsonText renders any non-null value as
    // text, and only an explicit false makes jsonNotFalse false.
    const Case cases[] = {
        {"text", "Grace", QString("Grace"), {}, {}, false, true},
        {"int", "7", {}, 7.0, 7, false, true},
        {"negative", "-3", {}, -3.0, -3, false, true},
        {"fraction", "12.9", {}, 12.9, 12, false, true},
        {"whole", "1920.0", {}, 1920.0, 1920, false, true},
        {"small", "0.1", {}, 0.1, 0, false, true},
        {"huge", "1e+300", {}, 1e300, {}, false, true},
        {"yes", "true", {}, {}, {}, true, true},
        {"no", "false", {}, {}, {}, false, false},
        {"null", "", {}, {}, {}, false, true},
        {"absent", "", {}, {}, {}, false, true},
        {"list", R"(["a",1,"b",null])", {}, {}, {}, false, true},
        {"object", R"({"a":1})", {}, {}, {}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(jsonText(doc(), c.key), c.text);
        EXPECT_EQ(jsonString(doc(), c.key), c.string);
        EXPECT_EQ(jsonNumber(doc(), c.key), c.number);
        EXPECT_EQ(jsonInteger(jsonField(doc(), c.key)), c.integer);
        EXPECT_EQ(jsonIsTrue(doc(), c.key), c.isTrue);
        EXPECT_EQ(jsonNotFalse(doc(), c.key), c.notFalse);
    }
}

TEST(JsonReaders, FieldsOfSomethingThatIsNotAnObjectAreAbsent)
{
    const OJson notObjects[] = {OJson(nullptr), OJson(3), OJson("x"), OJson::array({1})};
    for (const OJson &j : notObjects) {
        SCOPED_TRACE(j.dump());
        EXPECT_EQ(jsonField(j, "a"), nullptr);
        EXPECT_TRUE(jsonNotFalse(j, "a"));
        EXPECT_FALSE(jsonIsTrue(j, "a"));
    }
    const OJson *none = nullptr;
    // A null pointer gives no field.
    EXPECT_EQ(jsonField(none, "a"), nullptr);
    // A null value is there for jsonField, absent for jsonPresent.
    EXPECT_NE(jsonField(doc(), "null"), nullptr);
    // jsonPresent treats a JSON null as absent, while jsonField still returns it.
    EXPECT_EQ(jsonPresent(doc(), "null"), nullptr);
    EXPECT_EQ(jsonOptionalText(jsonField(doc(), "null")), std::nullopt);
    // jsonStrings keeps only the string items, so ["a",1,"b",null] gives a and b. A field that is
    // not a list gives an empty list.
    EXPECT_EQ(jsonStrings(doc(), "list"), (QStringList{"a", "b"}));
    EXPECT_TRUE(jsonStrings(doc(), "text").isEmpty());
}

// The failure function the strict reader calls with the key and a phrase such as "text" or "a
// number". It throws invalid_argument with the text "<key> wants <phrase>".
[[noreturn]] void failWith(std::string_view key, const char *expected)
{
    throw std::invalid_argument(std::string(key) + " wants " + expected);
}

// Returns the message of the invalid_argument thrown by read, or an empty string when nothing is
// thrown.
std::string failureOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const std::invalid_argument &e) {
        return e.what();
    }
    return {};
}

TEST(JsonReaders, StrictReadersFailThroughTheFormatsOwnError)
{
    const StrictJsonReader strict(&failWith);
    // Absent and null give the fallback; the expected type is read.
    for (const char *key : {"absent", "null"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(strict.text(doc(), key, "fb"), "fb");
        EXPECT_EQ(strict.number(doc(), key, 2.5), 2.5);
        EXPECT_EQ(strict.integer(doc(), key, 9), 9);
        EXPECT_EQ(strict.boolean(doc(), key, true), true);
    }
    // The strict text reader does not trim, so the two spaces come back unchanged.
    EXPECT_EQ(strict.text(doc(), "blank"), QString("  "));
    EXPECT_EQ(strict.boolean(doc(), "no"), false);

    struct IntegerCase {
        const char *key;
        std::int64_t value;
    };
    // The strict integer reader truncates fractions and clamps values that are too large: 1e300
    // and 2^64 − 1 both give the int64 maximum. smallInteger clamps the same way to the int
    // maximum.
    const IntegerCase integers[] = {
        {"int", 7},
        {"negative", -3},
        {"fraction", 12},
        {"huge", std::numeric_limits<std::int64_t>::max()},
        {"big", std::numeric_limits<std::int64_t>::max()},
    };
    for (const IntegerCase &c : integers) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(strict.integer(doc(), c.key), c.value);
    }
    EXPECT_EQ(strict.smallInteger(doc(), "big", 0), std::numeric_limits<int>::max());

    EXPECT_EQ(failureOf([&] { strict.text(doc(), "int"); }), "int wants text");
    EXPECT_EQ(failureOf([&] { strict.number(doc(), "text"); }), "text wants a number");
    // An integer read of a boolean fails with the same "a number" phrase that the number reader
    // uses.
    EXPECT_EQ(failureOf([&] { strict.integer(doc(), "yes"); }), "yes wants a number");
    EXPECT_EQ(failureOf([&] { strict.boolean(doc(), "int"); }), "int wants a boolean");

    // The plain failure, for documents without an error type of their own.
    try {
        // kStrictJson has no failure function of its own, so it throws runtime_error with the
        // quoted key in its message.
        kStrictJson.text(doc(), "int");
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "\"int\" is not a text");
    }
}

TEST(JsonReaders, BothJsonTypesReadAlike)
{
    // The copy made through dump is a plain nlohmann::json, so the same readers must accept both
    // JSON types.
    const nlohmann::json plain = nlohmann::json::parse(doc().dump());
    for (const char *key : {"text", "int", "fraction", "yes", "null", "list"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(jsonText(plain, key), jsonText(doc(), key));
        EXPECT_EQ(kStrictJson.integer(plain, "int", 0), 7);
    }
}

} // namespace
