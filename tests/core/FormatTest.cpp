#include "Formatting/Format.h"
#include "Formatting/Numbers.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>

#include <gmock/gmock.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <ostream>

// Every expectation here is a fixed text: CTest runs this file under en_GB and again under de_DE
// (whose C library writes "1,5"), so both runs passing shows the results do not follow the locale.

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kbl {
void PrintTo(const Format::Split &split, std::ostream *out)
{
    *out << "{\"" << split.number.toStdString() << "\", \"" << split.unit.toStdString() << "\"}";
}
} // namespace kbl

namespace {

using kbl::Format;
using kbl::fixed;
using kbl::parsedNumber;

constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double dblMax = std::numeric_limits<double>::max();

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

QDateTime local(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

TEST(FormatEnvironment, TheRunsLocaleIsInEffect)
{
    // Without this both runs could silently test the caller's locale.
    const char *wanted = std::getenv("LC_ALL");
    ASSERT_TRUE(wanted != nullptr && *wanted != '\0') << "LC_ALL not set: CTest pins the locale";
    const char *actual = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(actual, nullptr);
    EXPECT_STREQ(actual, wanted) << "locale not installed?";
    if (QByteArray(wanted).startsWith("de_DE")) {
        EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    }
}

// ---- Sizes ---------------------------------------------------------------------------------

TEST(FormatBytes, SplitsIntoNumberAndUnit)
{
    struct Case
    {
        qint64 bytes;
        const char *number;
        const char *unit;
    };
    const Case cases[] = {
        {0, "0", "MB"},
        {1, "1", "KB"}, // never 0 KB
        {499, "1", "KB"},
        {1'500, "2", "KB"},
        {2'500, "2", "KB"},       // exact half to even
        {998'500, "998", "KB"},   // exact half to even
        {999'999, "1000", "KB"},  // KB/MB border
        {1'000'000, "1", "MB"},
        {2'500'000, "2", "MB"},   // exact half to even
        {3'500'000, "4", "MB"},
        {999'499'999, "999", "MB"}, // MB/GB border
        {999'500'000, "1.0", "GB"}, // 999.5 MB rounds away to 1000
        {1'000'000'000, "1.0", "GB"},
        {1'234'567'890, "1.2", "GB"},
        {1'250'000'000, "1.2", "GB"}, // exact half to even
        {1'350'000'000, "1.4", "GB"}, // 1.35 is a little above the half in binary
        {12'345'678'901, "12.3", "GB"},
        {int64Max, "9223372036.9", "GB"},
        {-1, "0", "MB"},
        {-5'000'000'000, "0", "MB"},
        {int64Min, "0", "MB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        const Format::Split expected{u8(c.number), u8(c.unit)};
        EXPECT_EQ(Format::bytesSplit(c.bytes), expected);
        EXPECT_EQ(Format::heroSplit(c.bytes), expected);
        EXPECT_EQ(Format::bytes(c.bytes), expected.number + u' ' + expected.unit);
    }
}

TEST(FormatBytes, SplitTextAndEquality)
{
    EXPECT_EQ(Format::bytesSplit(1'234'567'890).text(), u8("1.2 GB"));

    const Format::Split split{u8("1.2"), u8("GB")};
    EXPECT_TRUE(split == (Format::Split{u8("1.2"), u8("GB")}));
    EXPECT_FALSE(split == (Format::Split{u8("1.2"), u8("MB")}));
    EXPECT_FALSE(split == (Format::Split{u8("1.3"), u8("GB")}));
}

// The split's number reads back as the value it shows, with a full stop in every locale; a
// comma (as the German C library would write it) does not read as a number.
TEST(ParsedNumber, ReadsWhatFixedWritesWhateverTheLocale)
{
    struct Case
    {
        const char *text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1.2", 1.2},   {"950", 950.0}, {"0", 0.0},          {"-3.5", -3.5},     {"1000.0", 1000.0},
        {"1,2", {}},    {"", {}},       {"1.2 GB", {}},      {" 1", {}},         {"abc", {}},
        {"inf", {}},    {"nan", {}},    {"1e3", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsedNumber(u8(c.text)), c.value);
    }
    for (const qint64 bytes : {qint64(0), qint64(999'500'000), qint64(1'234'567'890), qint64(350'000'000)}) {
        const Format::Split split = Format::bytesSplit(bytes);
        ASSERT_TRUE(parsedNumber(split.number).has_value()) << split.number.toStdString();
        EXPECT_EQ(fixed(*parsedNumber(split.number), split.number.contains(QLatin1Char('.')) ? 1 : 0), split.number);
    }
}

TEST(FormatLimit, WholeUnitsUnlessAFractionOfAGigabyte)
{
    struct Case
    {
        qint64 bytes;
        const char *label;
    };
    const Case cases[] = {
        {50'000'000, "50 MB"},
        {200'000'000, "200 MB"},
        {999'999'999, "999 MB"}, // truncated, never "1 GB" nor a decimal
        {1'999'999, "1 MB"},
        {999'999, "0 MB"},
        {0, "0 MB"},
        {-1'500'000, "-1 MB"},   // truncated toward zero
        {int64Min, "-9223372036854 MB"},
        {1'000'000'000, "1 GB"},
        {1'500'000'000, "1.5 GB"},
        {2'000'000'000, "2 GB"},
        {1'250'000'000, "1.2 GB"}, // exact half to even
        {1'050'000'000, "1.1 GB"},
        {1'000'000'000'000'000'000, "1000000000 GB"},
        {int64Max, "9223372036.9 GB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Format::limit(c.bytes), u8(c.label));
    }
}

// ---- Durations -----------------------------------------------------------------------------

TEST(FormatMinutes, RoundsToMinutesAndHours)
{
    struct Case
    {
        double seconds;
        const char *text;
    };
    const Case cases[] = {
        {0, "1 min"}, // never 0 min
        {29.9, "1 min"},
        {89, "1 min"},
        {90, "2 min"},  // exact half away from zero
        {150, "3 min"}, // exact half away from zero (to even would be 2)
        {3540, "59 min"},
        {3569, "59 min"},
        {3570, "1 h"}, // 59.5 min: never 60 min
        {5400, "1 h 30 min"},
        {7200, "2 h"},
        {7230, "2 h 1 min"},
        {86'400, "24 h"},
        {-100, "1 min"},
        {nan, "1 min"},
        {-inf, "1 min"},
        {inf, "153722867280912930 h 7 min"}, // clamped to the largest int64 of minutes
        {dblMax, "153722867280912930 h 7 min"},
        {-dblMax, "1 min"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Format::minutes(c.seconds), u8(c.text));
    }
}

TEST(FormatClock, MinutesAndSecondsThenHours)
{
    struct Case
    {
        double seconds;
        const char *text;
    };
    const Case cases[] = {
        {0, "0:00"},
        {0.4, "0:00"},
        {2.5, "0:03"}, // exact half away from zero
        {59.4, "0:59"},
        {59.5, "1:00"},
        {65, "1:05"},
        {600, "10:00"},
        {3599.4, "59:59"},
        {3599.5, "1:00:00"}, // the hour form is chosen after rounding
        {3600, "1:00:00"},
        {3725, "1:02:05"},
        {36'000, "10:00:00"},
        {360'000, "100:00:00"},
        {-0.4, "0:00"},
        {-0.6, "0:00"},
        {-3725, "0:00"},
        {nan, "0:00"},
        {-inf, "0:00"},
        {inf, "2562047788015215:30:07"}, // clamped to the largest int64 of seconds
        {-dblMax, "0:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Format::clock(c.seconds), u8(c.text));
    }
}

// ---- Percent -------------------------------------------------------------------------------

TEST(FormatSavingPercent, MinusSignThenRoundedPercent)
{
    struct Case
    {
        double fraction;
        const char *text;
    };
    const Case cases[] = {
        {0.42, "\u221242%"},
        {0.666, "\u221267%"},
        {0.125, "\u221213%"}, // exact half away from zero
        {0.004, "\u22120%"},
        {0, "\u22120%"},
        {1, "\u2212100%"},
        {nan, "\u22120%"},
        {inf, "\u22129223372036854775807%"},
        {dblMax, "\u22129223372036854775807%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(Format::savingPercent(c.fraction), u8(c.text));
    }
    for (double odd : {-0.5, -inf, -dblMax}) {
        SCOPED_TRACE(odd);
        const QString text = Format::savingPercent(odd);
        EXPECT_EQ(text.front(), QChar(0x2212));
        EXPECT_EQ(text.back(), u'%');
    }
}

// ---- Times and dates -----------------------------------------------------------------------

// CTest runs under en_GB and de_DE, and ClockTimeCLocale below under C: all three show "HH:mm".
TEST(FormatClockTime, ShortTimeOfTheLocaleInTheLocalZone)
{
    ASSERT_THAT(QLocale::system().name(),
                testing::AnyOf(QStringLiteral("en_GB"), QStringLiteral("de_DE"), QStringLiteral("C")))
        << "expectations are for the locales CTest sets";
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));

    struct Case
    {
        QDateTime date;
        const char *text;
    };
    const Case cases[] = {
        {local(2025, 3, 5, 14, 5, 37), "14:05"}, // no seconds
        {utc(2025, 3, 5, 13, 5, 59), "14:05"},   // winter time, UTC+1
        {utc(2025, 7, 1, 12, 5, 0), "14:05"},    // summer time, UTC+2
        {local(2025, 3, 5, 9, 7), "09:07"},
        {utc(2024, 12, 31, 23, 30), "00:30"},
        {QDateTime(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Format::clockTime(c.date), u8(c.text));
    }

    for (qint64 ms : {int64Min, int64Max, qint64(0)}) {
        SCOPED_TRACE(ms);
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(ms);
        const QString text = Format::clockTime(date);
        if (date.isValid()) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(text).hasMatch())
                << text.toStdString();
        } else {
            EXPECT_EQ(text, QString());
        }
    }
}

TEST(FormatClockTime, CLocaleHasNoSeconds)
{
    // Qt's C locale writes "14:05:37" in its short format; run the test above under it.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FormatClockTime.ShortTimeOfTheLocaleInTheLocalZone")});
    ASSERT_TRUE(child.waitForFinished(30'000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_THAT(output.toStdString(), testing::HasSubstr("[  PASSED  ] 1 test"));
}

TEST(FormatShortDate, DayAndBritishMonthWithYearOnlyWhenNotThisYear)
{
    const QDateTime now = local(2025, 6, 15);
    struct Case
    {
        QDateTime date;
        QDateTime now;
        const char *text;
    };
    const Case cases[] = {
        {local(2025, 3, 5), now, "5 Mar"},
        {local(2024, 3, 5), now, "5 Mar 2024"},
        {local(2024, 12, 31, 23, 30), now, "31 Dec 2024"},
        {local(2026, 3, 5), now, "5 Mar 2026"}, // a later year has the year too
        {local(2025, 1, 1, 0, 0), now, "1 Jan"},
        {local(2025, 12, 31, 23, 59, 59), now, "31 Dec"},
        // The day and the year are those of the local zone (Europe/Berlin).
        {utc(2024, 12, 31, 23, 30), now, "1 Jan"},
        {utc(2025, 12, 31, 23, 30), now, "1 Jan 2026"},
        {local(2026, 1, 1, 10, 0), utc(2025, 12, 31, 23, 30), "1 Jan"},
        {local(2025, 3, 5), utc(2025, 12, 31, 23, 30), "5 Mar 2025"},
        {local(999, 3, 5), now, "5 Mar 0999"}, // four-digit year
        {local(12345, 3, 5), now, "5 Mar 12345"},
        {local(2025, 3, 5), QDateTime(), "5 Mar 2025"},
        {QDateTime(), now, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " now "
                     + c.now.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Format::shortDate(c.date, c.now), u8(c.text));
    }
}

TEST(FormatShortDate, EveryMonthHasTheThreeLetterAbbreviation)
{
    const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime now = local(2025, 6, 15);
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        const QString name = u8(months[month - 1]);
        EXPECT_EQ(Format::shortDate(local(2025, month, 5), now), QStringLiteral("5 ") + name);
        EXPECT_EQ(Format::shortDate(local(2024, month, 28), now),
                  QStringLiteral("28 ") + name + QStringLiteral(" 2024"));
    }
}

TEST(FormatShortDate, ExtremeDates)
{
    const QRegularExpression shape(QStringLiteral("^\\d{1,2} [A-Z][a-z]{2} -?\\d{4,}$"));
    const QDateTime now = local(2025, 6, 15);
    for (qint64 ms : {int64Min, int64Max, int64Min / 2, int64Max / 2}) {
        SCOPED_TRACE(ms);
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(ms);
        const QString text = Format::shortDate(date, now);
        if (date.isValid()) {
            EXPECT_TRUE(shape.match(text).hasMatch()) << text.toStdString();
        } else {
            EXPECT_EQ(text, QString());
        }
        // As "now", an extreme date only decides whether the year is shown.
        EXPECT_EQ(Format::shortDate(local(2025, 3, 5), date), u8("5 Mar 2025"));
    }
}

} // namespace
