/*
 * Tests general helpers through tables of input and expected output. The helpers compare a release
 * version with the running one, build UTC calendar keys, pick the sentence shown for an error, and
 * join values into a performance signature.
 */
#include "core/errors.h"
#include "core/utils.h"

#include <gtest/gtest.h>

using namespace tavix::core;

namespace {

// Keeps the offset written in the text, so cases can give local times whose UTC date differs from
// the written one.
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

TEST(IsNewerVersion, ComparesPartsAsNumbers)
{
    // The rows imply a running version of 1.0.4, since an equal version is not newer. Only exactly
    // three dot-separated numbers count: a v prefix, a suffix, two parts or a leading space is
    // never newer. Leading zeros are read as a number, and a part too large for an int still
    // compares as greater.
    const struct {
        std::optional<QString> candidate;
        bool newer;
    } cases[] = {
        {"1.0.5", true},       {"1.1.0", true},   {"2.0.0", true},
        {"1.0.10", true},      {"1.0.4", false},  {"1.0.3", false},
        {"0.9.9", false},      {"v1.0.5", false}, {"1.1", false},
        {"1.0.5-beta", false}, {" 1.0.5", false}, {std::nullopt, false},
        {"", false},           {"01.0.5", true},  {"99999999999999999999.0.0", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.candidate.value_or("<absent>").toStdString());
        EXPECT_EQ(isNewerVersion(c.candidate), c.newer);
    }
}

TEST(CalendarKeys, UseTheUtcDate)
{
    // ISO weeks: 1 January 2021 belongs to 2020's week 53, and 31 December 2024 to 2025's week 1.
    EXPECT_EQ(isoWeekKey(at("2021-01-01T12:00:00Z")), "2020-W53");
    EXPECT_EQ(isoWeekKey(at("2021-01-04T00:00:00Z")), "2021-W01");
    EXPECT_EQ(isoWeekKey(at("2024-12-31T10:00:00Z")), "2025-W01");
    EXPECT_EQ(isoWeekKey(at("2026-12-14T23:59:59Z")), "2026-W51");
    // The offset is applied first: 23:30 at -02:00 is 01:30 UTC on 1 April.
    EXPECT_EQ(monthKey(at("2024-03-31T23:30:00-02:00")), "2024-04");
    EXPECT_EQ(utcDayKey(at("2025-07-09T01:00:00+03:00")), "2025-07-08");
    // Years below 1000 are written without zero padding.
    EXPECT_EQ(utcDayKey(at("0999-02-03T00:00:00Z")), "999-02-03");
}

TEST(ErrorInWords, PicksTheSentenceFromEachKind)
{
    const QString fallback = "That didn't finish. Try again in a moment.";
    // A FileSystemError gives its system reason, or its message when the reason is blank. A
    // runtime_error loses a leading "Exception: " and falls back when nothing is left. A thrown
    // int or a null pointer gives the fallback.
    auto words = [&](auto error) { return errorInWords(std::make_exception_ptr(error), fallback); };
    EXPECT_EQ(words(FileSystemError("Cannot open x", "/x", "No such file or directory")), "No such file or directory");
    EXPECT_EQ(words(FileSystemError("Cannot open x", "/x", "  ")), "Cannot open x");
    EXPECT_EQ(words(StateError("Not ready yet")), "Not ready yet");
    EXPECT_EQ(words(std::runtime_error("Exception: Disk full")), "Disk full");
    EXPECT_EQ(words(std::runtime_error("Exception")), fallback);
    EXPECT_EQ(words(std::runtime_error("   ")), fallback);
    EXPECT_EQ(words(UserFacingError("That name is taken.")), "That name is taken.");
    EXPECT_EQ(words(42), fallback);
    EXPECT_EQ(errorInWords(nullptr, fallback), fallback);
}

TEST(PerfSignature, ChangesWithAnyValue)
{
    // Values are joined with the code-1 character as separator, so "ab"+"c" and "a"+"bc" differ. A
    // null value becomes empty text, a double keeps its .0, and a list is written as JSON.
    EXPECT_EQ(composePerfSignature({}), "");
    EXPECT_EQ(composePerfSignature({QVariant(), QString("a")}), QString(QChar(1)) + "a");
    EXPECT_EQ(composePerfSignature({1, 1.0, true, QVariantList{1, "x"}}),
              QString("1") + QChar(1) + "1.0" + QChar(1) + "true" + QChar(1) + "[1,\"x\"]");
    EXPECT_NE(composePerfSignature({QString("ab"), QString("c")}), composePerfSignature({QString("a"), QString("bc")}));

    const QVariantMap map{{"k", 3}, {"n", QVariant()}};
    // Empty text covers a null value, a missing key and a null map alike.
    EXPECT_EQ(readSignatureField(&map, "k"), "3");
    EXPECT_EQ(readSignatureField(&map, "n"), "");
    EXPECT_EQ(readSignatureField(&map, "missing"), "");
    EXPECT_EQ(readSignatureField(nullptr, "k"), "");
}

} // namespace
