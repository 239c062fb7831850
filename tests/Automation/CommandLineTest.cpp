#include "Automation/CommandLine.h"

#include <gtest/gtest.h>

namespace kbl::automation {
namespace {

TEST(CommandLine, SplitsTheVerbAtTheFirstSpaceAndKeepsTheArgumentAsWritten)
{
    struct Case {
        const char *line;
        const char *verb;
        const char *argument;
    };
    const Case cases[] = {
        {"dump", "dump", ""},
        {"route done", "route", "done"},
        {"   route done", "route", "done"},        // spaces before the verb are skipped
        {"route  done", "route", " done"},         // further spaces belong to the argument
        {"route done  ", "route", "done  "},       // nothing is trimmed at the end
        {"route ", "route", ""},
        {"snap /tmp/a b.png", "snap", "/tmp/a b.png"},
        {"Route done", "Route", "done"},           // case is kept for the exact comparison
        {"route\tdone", "route\tdone", ""},        // only spaces separate
        {"route done\r", "route", "done\r"},
        {"   ", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLine parsed = CommandLine::parse(QString::fromUtf8(c.line));
        EXPECT_EQ(parsed.verb, QString::fromUtf8(c.verb));
        EXPECT_EQ(parsed.argument, QString::fromUtf8(c.argument));
    }
}

TEST(CommandLine, LimitIsAWholeNumberOfMegabytesThatFitsInSixtyFourBitsOfBytes)
{
    struct Case {
        const char *text;
        std::optional<qint64> bytes;
    };
    const Case cases[] = {
        {"500", 500'000'000},
        {"+7", 7'000'000},
        {"-3", -3'000'000},
        {"0", 0},
        {"9223372036854", 9'223'372'036'854'000'000},   // the largest that fits
        {"-9223372036854", -9'223'372'036'854'000'000},
        {"9223372036855", std::nullopt},                 // its bytes overflow
        {"99999999999999999999", std::nullopt},         // the megabytes themselves overflow
        {"0.5", std::nullopt},
        {"1e3", std::nullopt},
        {"500 ", std::nullopt},
        {" 500", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"5OO", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(limitBytesFromMegabytes(QString::fromUtf8(c.text)), c.bytes);
    }
}

TEST(CommandLine, SizeTakesExactlyTwoNumbersBetweenTheXsWithinTheWindowRange)
{
    struct Case {
        const char *text;
        std::optional<QSizeF> size;
    };
    const Case cases[] = {
        {"1080x760", QSizeF(1080, 760)},
        {"x1080xx760x", QSizeF(1080, 760)},      // empty pieces are dropped
        {"1080.5x+760", QSizeF(1080.5, 760)},
        {"1e3x7e2", QSizeF(1000, 700)},
        {"abcx1080x760", QSizeF(1080, 760)},     // only the pieces that read as numbers count
        {"1x10000", QSizeF(1, 10000)},
        {"1080", std::nullopt},
        {"1080x760x3", std::nullopt},
        {"1080 x 760", std::nullopt},            // spaces make a piece unreadable
        {"1080x760 ", std::nullopt},
        {"0x760", std::nullopt},
        {"1080x10001", std::nullopt},
        {"-1080x760", std::nullopt},
        {"+-1080x760", std::nullopt},
        {"infx760", std::nullopt},
        {"nanx760", std::nullopt},
        {"1e400x760", std::nullopt},
        {"1e400x1080x760", std::nullopt},        // three numbers, one of them too large to hold
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(contentSizeFrom(QString::fromUtf8(c.text)), c.size);
    }
}

} // namespace
} // namespace kbl::automation
