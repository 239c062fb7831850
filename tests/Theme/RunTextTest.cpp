/*
 * Checks how a text item picks its colour and fonts, measures, wraps, elides, scales and paints.
 * Most tests set properties and read the resulting layout back; where the position or colour of
 * the ink matters, the item is painted into an image and its pixels are examined. Expected widths
 * are mostly taken from another item or from font metrics, and limits are fractions of the natural
 * width, so few absolute sizes are written down.
 */
#include "Theme/RunText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace kbl;

namespace {

// The item painted on white, unclipped and at least as wide as its text, to see where its ink lands.
QImage render(RunText &item)
{
    // The larger of the two widths plus 20 leaves room for ink that runs over: an item 120 wide
    // whose text needs 300 gets 320 columns. An image only as wide as the item would crop the very
    // overflow the tests look for.
    const int width = qCeil(std::max(item.width(), item.implicitWidth())) + 20;
    QImage image(width, qCeil(item.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

// Columns in [from, to) holding at least one dark pixel.
int inkedColumns(const QImage &image, int from, int to)
{
    int count = 0;
    // The upper bound is clamped to the image, and a range that starts beyond it counts 0.
    for (int x = from; x < std::min(to, image.width()); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Faint edge pixels of 160 and above pass as background. The first dark pixel settles
            // the column, so tall letters count no more than low ones.
            if (qGray(image.pixel(x, y)) < 160) {
                ++count;
                break;
            }
        }
    }
    return count;
}

} // namespace

TEST(RunText, ColourPrecedence)
{
    struct Row {
        std::optional<QColor> color;
        bool muted;
        QColor expected;
    };
    const AppTheme minimal(ThemeKind::Minimal, Appearance::Dark);
    const Row rows[] = {
        {QColor(Qt::red), true, QColor(Qt::red)}, // a given colour wins over muted
        {QColor(Qt::red), false, QColor(Qt::red)},
        {{}, true, minimal.muted()},
        {{}, false, minimal.ink()},
    };
    for (const Row &r : rows) {
        // A new item per row, so a colour set for one row cannot linger in the next.
        RunText item;
        item.setTheme(minimal);
        item.setMuted(r.muted);
        // Without a colour the setter is not called at all; the item below covers a colour that
        // was set and then taken back.
        if (r.color)
            item.setColor(*r.color);
        EXPECT_EQ(item.resolvedColor(), r.expected);
    }
    RunText reset;
    reset.setColor(Qt::red);
    reset.resetColor();
    // This item was given no theme, so the default one supplies the ink.
    EXPECT_EQ(reset.resolvedColor(), AppTheme().ink());
}

TEST(RunText, PlainUsesTheWordFontThroughout)
{
    RunText item;
    item.setText(QStringLiteral("Saved 2.4 GB"));
    item.setWeight(ThemeWeight::Semibold);
    item.setPlain(true);
    const StyledText plain = item.styledText();
    // Stops here on a wrong count, since the lines below index the first run.
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].font.face, u"Rubik-SemiBold");
    // No size was set, so this is also the default size.
    EXPECT_DOUBLE_EQ(plain[0].font.size, 15);
    EXPECT_FALSE(plain[0].font.tabularDigits);

    // Turning plain off splits the same text again, into the words and "2.4 GB": the setting must
    // not alter the stored text.
    item.setPlain(false);
    EXPECT_EQ(item.styledText().size(), 2);
}

TEST(RunText, ImplicitWidthIsTheSumOfTheRunsInTheirFonts)
{
    RunText item;
    item.setText(QStringLiteral("Saved 2.4 GB"));
    item.setSize(15);
    item.setWeight(ThemeWeight::Semibold);
    const AppTheme minimal;
    // The space before the number belongs to the word run and is measured in the word font; in the
    // mono font it would have another width.
    const qreal words = QFontMetricsF(minimal.font(15, ThemeWeight::Semibold)).horizontalAdvance(QStringLiteral("Saved "));
    const qreal numbers = QFontMetricsF(minimal.mono(15, ThemeWeight::Semibold)).horizontalAdvance(QStringLiteral("2.4 GB"));
    EXPECT_NEAR(item.implicitWidth(), words + numbers, 1.0);
    EXPECT_GT(item.implicitHeight(), 10);
    EXPECT_EQ(item.lineCount(), 1);
    EXPECT_FALSE(item.truncated());
}

TEST(RunText, WrapsElidesAndShrinks)
{
    const QString text = QStringLiteral("Kobalin found 12 big videos in 3 folders");
    RunText wide;
    wide.setText(text);
    // Both measures come from an item without a width. The items below get fractions of them, so
    // the test holds whatever the font's real widths are.
    const qreal natural = wide.implicitWidth();
    const qreal oneLine = wide.implicitHeight();

    RunText wrapped;
    wrapped.setText(text);
    wrapped.setWidth(natural / 2);
    // Breaking between words leaves gaps at the line ends, so half the natural width may need a
    // third line.
    EXPECT_GE(wrapped.lineCount(), 2);
    // The tolerance is one unit per line, as rounding can add up with each of them.
    EXPECT_NEAR(wrapped.implicitHeight(), oneLine * wrapped.lineCount(), wrapped.lineCount());
    EXPECT_FALSE(wrapped.truncated());

    RunText elided;
    elided.setText(text);
    elided.setMaximumLineCount(1);
    elided.setWidth(natural / 2);
    elided.setHeight(oneLine);
    EXPECT_EQ(elided.lineCount(), 1);
    EXPECT_TRUE(elided.truncated());
    // The ink stays inside the width and reaches most of it.
    const QImage image = render(elided);
    // The + 1 skips the column in which the width ends: for a half width of 150.5 the search
    // starts at 151, and ink in column 150 is still allowed.
    EXPECT_EQ(inkedColumns(image, int(natural / 2) + 1, image.width()), 0);
    // The last fifth of the kept width must hold ink; otherwise an item that drew nothing would
    // pass the check above.
    EXPECT_GT(inkedColumns(image, int(natural * 0.4), int(natural / 2)), 0);

    RunText shrunk;
    shrunk.setText(text);
    shrunk.setWrapMode(RunText::NoWrap);
    // Fitting needs a scale of about 0.7, which is above this minimum, so the text shrinks and
    // nothing is cut. The bounds 0.6 and 0.75 below leave room around that value.
    shrunk.setMinimumScaleFactor(0.5);
    shrunk.setWidth(natural * 0.7);
    shrunk.setHeight(oneLine);
    EXPECT_FALSE(shrunk.truncated());
    EXPECT_LT(shrunk.fontScale(), 0.75);
    EXPECT_GT(shrunk.fontScale(), 0.6);

    RunText tooSmall;
    tooSmall.setText(text);
    tooSmall.setWrapMode(RunText::NoWrap);
    // Here fitting would need about 0.5. The scale stops at the minimum of 0.9 and the rest of the
    // text is cut.
    tooSmall.setMinimumScaleFactor(0.9);
    tooSmall.setWidth(natural * 0.5);
    tooSmall.setHeight(oneLine);
    EXPECT_DOUBLE_EQ(tooSmall.fontScale(), 0.9);
    EXPECT_TRUE(tooSmall.truncated());
}

TEST(RunText, EveryElideModeStaysInsideTheWidth)
{
    const QString text = QStringLiteral("holiday-2023-beach-final.mov");
    for (auto mode : {RunText::ElideRight, RunText::ElideLeft, RunText::ElideMiddle}) {
        RunText item;
        item.setText(text);
        item.setWrapMode(RunText::NoWrap);
        item.setElide(mode);
        const qreal natural = item.implicitWidth();
        item.setWidth(natural * 0.6);
        item.setHeight(item.implicitHeight());
        EXPECT_TRUE(item.truncated()) << mode;
        const QImage image = render(item);
        // Ink in the kept width only.
        EXPECT_EQ(inkedColumns(image, int(natural * 0.6) + 1, image.width()), 0) << mode;
        // At least half of the kept width must be inked: with a natural width of 200, more than 60
        // of the first 120 columns. This catches a mode that drops far more text than it needs to.
        EXPECT_GT(inkedColumns(image, 0, int(natural * 0.6)), int(natural * 0.3)) << mode;
    }
    RunText none;
    none.setText(text);
    none.setWrapMode(RunText::NoWrap);
    none.setElide(RunText::ElideNone);
    none.setWidth(none.implicitWidth() * 0.6);
    // Truncated reports that the text does not fit, even when no ellipsis is asked for.
    EXPECT_TRUE(none.truncated());
    EXPECT_EQ(none.lineCount(), 1);
}

// An item keeps its unwrapped measure while only its size changes: after any run of changes it must
// lay out exactly as an item given the same values at once.
TEST(RunText, LaysOutAsAFreshItemAfterEachChange)
{
    struct Values {
        QString text = QStringLiteral("Kobalin found 12 big videos in 3 folders");
        qreal size = 15;
        qreal tracking = 0;
        int lines = INT_MAX;
        qreal width = 0;
        qreal height = 0;
        void apply(RunText &item) const
        {
            item.setText(text);
            item.setSize(size);
            item.setTracking(tracking);
            item.setMaximumLineCount(lines);
            item.setWidth(width);
            item.setHeight(height);
        }
    };
    // Each step changes the values left by the one before. By "one line, low" the item has the
    // second text, size 22 and tracking 1.5 as well as the new limits. Steps that change only the
    // width stand between steps that change the text or the font, so a measure kept too long shows
    // up.
    const struct Step {
        const char *name;
        std::function<void(Values &)> change;
    } steps[] = {
        {"narrowed", [](Values &v) { v.width = 120; }},
        {"new text", [](Values &v) { v.text = QStringLiteral("Saved 2.4 GB of 9.1 GB on this computer"); }},
        {"widened", [](Values &v) { v.width = 400; }},
        {"larger", [](Values &v) { v.size = 22; }},
        {"tracked", [](Values &v) { v.tracking = 1.5; }},
        {"one line, low", [](Values &v) { v.lines = 1; v.width = 90; v.height = 20; }},
        {"unlimited again", [](Values &v) { v.lines = INT_MAX; v.width = 0; v.height = 0; }},
    };
    RunText changed;
    Values values;
    values.apply(changed);
    for (const Step &step : steps) {
        step.change(values);
        values.apply(changed);
        // Built from the same values but without a past, so any difference comes from state that
        // the changed item has kept.
        RunText fresh;
        values.apply(fresh);
        // Compared exactly, without a tolerance: the same values must lead to the same
        // calculation.
        EXPECT_EQ(changed.implicitWidth(), fresh.implicitWidth()) << step.name;
        EXPECT_EQ(changed.implicitHeight(), fresh.implicitHeight()) << step.name;
        EXPECT_EQ(changed.lineCount(), fresh.lineCount()) << step.name;
        EXPECT_EQ(changed.truncated(), fresh.truncated()) << step.name;
        // The pictures also show where lines and runs land, which the numbers above do not tell.
        EXPECT_EQ(render(changed), render(fresh)) << step.name;
    }
}

TEST(RunText, EmptyTextHasNoSize)
{
    RunText item;
    item.setText(QString());
    EXPECT_EQ(item.implicitWidth(), 0);
    EXPECT_EQ(item.implicitHeight(), 0);
    // No lines at all, rather than one empty line with the height of the font.
    EXPECT_EQ(item.lineCount(), 0);
}

TEST(RunText, TrackingSpacesEveryCharacterAndSurvivesEliding)
{
    const QString text = QStringLiteral("Pick videos");
    RunText normal;
    normal.setText(text);
    RunText tight;
    tight.setText(text);
    tight.setTracking(-0.2);
    // The text has 11 characters, so tracking of -0.2 makes it about 2.2 narrower.
    EXPECT_NEAR(normal.implicitWidth() - tight.implicitWidth(), 0.2 * text.size(), 1.0);

    RunText wide;
    wide.setText(text);
    wide.setTracking(3);
    wide.setWrapMode(RunText::NoWrap);
    // Wide enough for the text without tracking, but 3 more per character adds about 33, so it has
    // to be cut. If the eliding measured without tracking, the text would seem to fit and its ink
    // would run past the edge.
    wide.setWidth(normal.implicitWidth());
    wide.setHeight(normal.implicitHeight());
    EXPECT_TRUE(wide.truncated());
    const QImage image = render(wide);
    EXPECT_EQ(inkedColumns(image, int(normal.implicitWidth()) + 1, image.width()), 0);
}

// A name with line breaks and tabs in it, in a text held to a number of lines, is laid out as if
// they were spaces: one line where the name fits one, nothing cut; without a line limit the
// breaks are kept.
TEST(RunText, LineLimitedTextsShowBreaksAndTabsAsSpaces)
{
    struct Row {
        const char *name;
        QString text;
        QString shown;
    };
    const Row rows[] = {
        {"line feed", QStringLiteral("Beach day\nwith Oma.mov"), QStringLiteral("Beach day with Oma.mov")},
        {"carriage return and line feed", QStringLiteral("Beach\r\nday.mov"), QStringLiteral("Beach day.mov")},
        {"carriage return", QStringLiteral("Beach\rday.mov"), QStringLiteral("Beach day.mov")},
        {"tab", QStringLiteral("Beach\tday 2.mov"), QStringLiteral("Beach day 2.mov")},
        {"two breaks", QStringLiteral("a\n\nb"), QStringLiteral("a  b")},
        {"separators", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029) + QStringLiteral("c")
                           + QChar(0x0085) + QStringLiteral("d\ve\ff"),
         QStringLiteral("a b c d e f")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The conversion is checked by itself first, then through the item. A carriage return with
        // its line feed becomes one space, while two line feeds become two.
        EXPECT_EQ(lineLimitedText(row.text), row.shown);
        // A limit of 2 would have room for a break, yet the text must stay on one line: having a
        // limit is what matters, not its size.
        for (const int lines : {1, 2}) {
            RunText limited;
            limited.setText(row.text);
            limited.setMaximumLineCount(lines);
            // Needs no limit, as its text already has spaces; it gives the width that the limited
            // item must match.
            RunText spaced;
            spaced.setText(row.shown);
            EXPECT_EQ(limited.lineCount(), 1) << lines;
            EXPECT_FALSE(limited.truncated()) << lines;
            EXPECT_DOUBLE_EQ(limited.implicitWidth(), spaced.implicitWidth()) << lines;
            QString drawn;
            // A text with a number in it can be split into several runs, so they are joined again
            // before comparing.
            for (const QVariant &run : limited.runs())
                drawn += run.toMap().value(QStringLiteral("text")).toString();
            EXPECT_EQ(drawn, row.shown) << lines;
        }
    }
    RunText free;
    free.setText(QStringLiteral("Beach day\nwith Oma.mov"));
    EXPECT_EQ(free.lineCount(), 2);
}

// Emoji in a name fall back to the system's colour emoji font in both looks, words and number
// runs alike, and are drawn in colour rather than as empty boxes in the ink.
TEST(RunText, EmojiAreDrawnInColour)
{
    for (const ThemeKind kind : {ThemeKind::Minimal, ThemeKind::Funky}) {
        for (const bool plain : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(kind) << (plain ? " plain" : " styled"));
            RunText item;
            item.setTheme(AppTheme(kind, Appearance::Light));
            item.setPlain(plain);
            item.setSize(16);
            item.setText(QStringLiteral("Beach 2 \U0001F30A\U0001F3D6\uFE0F.mov"));
            // Full natural size, so that no emoji is lost to eliding.
            item.setWidth(item.implicitWidth());
            item.setHeight(item.implicitHeight());
            const QImage image = render(item);
            int coloured = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Counts pixels by the distance between their strongest and weakest channel. A
                    // dark brown of (74, 47, 36) has 38 and is not counted, a blue of (30, 120,
                    // 200) has 170 and is. Blending with the white background only makes the
                    // distance smaller, so soft letter edges do not count either.
                    coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 90;
                }
            }
            EXPECT_GT(coloured, 40);
        }
    }
}
