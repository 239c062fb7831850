/*
 * Checks how a text is cut into number and word runs, and how a theme turns such runs into styled
 * text. The splitter's output is compared with hand-written runs and then joined again to prove
 * that no character is lost or changed. The ThemeText tests work one level higher, on
 * AppTheme::text: Minimal sets numbers in a monospaced face at a reduced size, while Funky keeps
 * the text in one run and switches on tabular digits.
 */
#include "Theme/AppTheme.h"
#include "Theme/NumberRuns.h"

#include <gtest/gtest.h>

using namespace kbl;
using TextRun = NumberRuns::Run;

namespace {

TextRun num(const char16_t *text) { return {QString::fromUtf16(text), true}; }
TextRun words(const char16_t *text) { return {QString::fromUtf16(text), false}; }

// Makes failures readable by marking number runs with a hash: "5 sec" prints as #[5][ sec].
std::string show(const QList<TextRun> &runs)
{
    std::string out;
    for (const TextRun &run : runs)
        out += (run.isNumber ? "#[" : "[") + run.text.toStdString() + "]";
    return out;
}

} // namespace

TEST(NumberRuns, SplitsTheExamples)
{
    struct Row {
        const char16_t *text;
        QList<TextRun> runs;
    };
    // A number run takes in a leading sign, the digits with their separators, and a known unit
    // after at most one blank. The sign counts even straight after a letter, as in "x-2", and a
    // full stop after the digits stays with them, as in "12:30.". A unit must end where the word
    // ends, so "8 GBs" yields just "8".
    const Row rows[] = {
        {u"5 sec", {num(u"5"), words(u" sec")}}, // "s" followed by a letter is no unit
        {u"1.2 GB free", {num(u"1.2 GB"), words(u" free")}},
        {u"-5%", {num(u"-5%")}},
        {u"12:30", {num(u"12:30")}},
        {u"4K", {num(u"4K")}},
        {u"1080p", {num(u"1080p")}},
        {u"3 files", {num(u"3"), words(u" files")}},
        {u"2 mins", {num(u"2"), words(u" mins")}},
        {u"10 h", {num(u"10 h")}},
        {u"50 %", {num(u"50"), words(u" %")}}, // no blank before the percent sign
        {u"5 KB/s", {num(u"5 KB"), words(u"/s")}},
        {u"x7", {words(u"x"), num(u"7")}},
        {u"x-2", {words(u"x"), num(u"-2")}},
        {u"at 12:30.", {words(u"at "), num(u"12:30.")}},
        {u"\u22123 MB", {num(u"\u22123 MB")}},
        {u"", {}},
        {u"no digits here", {words(u"no digits here")}},
        {u"+1,024", {num(u"+1,024")}},
        {u"2\u00A0GB", {num(u"2\u00A0GB")}},            // a no-break space counts as a blank
        {u"\u0663 min", {num(u"\u0663 min")}},          // any decimal digit
        {u"30 fps and 2 TB", {num(u"30 fps"), words(u" and "), num(u"2 TB")}},
        {u"5  MB", {num(u"5"), words(u"  MB")}},        // at most one blank before a unit
        {u"8 GBs", {num(u"8"), words(u" GBs")}},
        {u"1 s", {num(u"1 s")}},
        {u"7 k", {num(u"7"), words(u" k")}},            // units are case-sensitive
        {u"\U0001F600 9", {words(u"\U0001F600 "), num(u"9")}}, // UTF-16 offsets around a surrogate pair
    };
    for (const Row &r : rows) {
        const QString text = QString::fromUtf16(r.text);
        const QList<TextRun> runs = NumberRuns::split(text);
        EXPECT_EQ(runs, r.runs) << text.toStdString() << " -> " << show(runs);
        QString joined;
        for (const TextRun &run : runs)
            joined += run.text;
        // Runs must cover the text without gaps or overlaps, blanks included, or the drawn text
        // would differ from the given one.
        EXPECT_EQ(joined, text);
    }
}

TEST(ThemeText, MinimalSetsNumberRunsInTheNumberFont)
{
    const AppTheme minimal(ThemeKind::Minimal);
    const StyledText text = minimal.text(u"Saved 2.4 GB", 15, ThemeWeight::Semibold);
    // Fatal, because the lines below index both runs.
    ASSERT_EQ(text.size(), 2);
    // The blank before the number belongs to the words, the one before the unit to the number.
    EXPECT_EQ(text[0].text, u"Saved ");
    EXPECT_EQ(text[0].font.face, u"Rubik-SemiBold");
    EXPECT_DOUBLE_EQ(text[0].font.size, 15);
    EXPECT_EQ(text[1].text, u"2.4 GB");
    EXPECT_EQ(text[1].font.face, u"JetBrainsMono-SemiBold");
    // 15 * 0.92 = 13.8, the same reduction as in monoSpec.
    EXPECT_DOUBLE_EQ(text[1].font.size, 13.8);
}

TEST(ThemeText, NumberWeightPerWordWeight)
{
    struct Row {
        ThemeWeight weight;
        // When empty, the numbers follow the weight of the words. When set, it wins in both
        // directions: Regular words can carry Heavy numbers, and Heavy words Medium ones.
        std::optional<ThemeWeight> numberWeight;
        const char *numberFace;
    };
    const Row rows[] = {
        {ThemeWeight::Regular, {}, "JetBrainsMono-Medium"},
        {ThemeWeight::Medium, {}, "JetBrainsMono-Medium"},
        {ThemeWeight::Bold, {}, "JetBrainsMono-SemiBold"},
        {ThemeWeight::Regular, ThemeWeight::Heavy, "JetBrainsMono-SemiBold"},
        {ThemeWeight::Heavy, ThemeWeight::Medium, "JetBrainsMono-Medium"},
    };
    for (const Row &r : rows) {
        const StyledText text = AppTheme(ThemeKind::Minimal).text(u"3 files", 17, r.weight, TextStyle::Body, r.numberWeight);
        ASSERT_EQ(text.size(), 2);
        // The text starts with its number, so the number run is at index 0 here.
        EXPECT_EQ(text[0].font.face, QLatin1String(r.numberFace)) << int(r.weight);
    }
}

TEST(ThemeText, FunkyIsOneRunWithMonospacedDigitsAndEmptyIsNothing)
{
    const StyledText funky = AppTheme(ThemeKind::Funky).text(u"Saved 2.4 GB", 15, ThemeWeight::Bold);
    ASSERT_EQ(funky.size(), 1);
    EXPECT_EQ(funky[0].text, u"Saved 2.4 GB");
    EXPECT_EQ(funky[0].font.face, u"Figtree-Bold");
    EXPECT_TRUE(funky[0].font.tabularDigits);
    // The face name stays Figtree-Bold; the flag changes the family that is asked for.
    EXPECT_EQ(funky[0].font.family(), u"Figtree Tabular");

    // Empty text gives an empty list, not a list with one empty run.
    EXPECT_TRUE(AppTheme(ThemeKind::Minimal).text(u"", 15, ThemeWeight::Bold).isEmpty());
    EXPECT_TRUE(AppTheme(ThemeKind::Funky).text(u"", 15, ThemeWeight::Bold).isEmpty());
}
