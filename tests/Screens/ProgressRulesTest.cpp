// The rules of the converting and done screens, as tables over queue items.

#include "Formatting/Format.h"
#include "Screens/ProgressScreens.h"

#include <QTimeZone>
#include <gmock/gmock.h>
#include <cmath>
#include <limits>

using namespace kbl;
using namespace kbl::progress;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Being inline, it can be defined alike in several test files that are linked into one program.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// A fixed day in UTC keeps results free of the machine's clock and time zone. The minute must be 0
// to 59, or QTime is invalid.
QDateTime at(int minute) { return QDateTime(QDate(2026, 3, 1), QTime(10, minute), QTimeZone::utc()); }

// The tables fill this by position, so moving or inserting a field changes the meaning of every
// row. Trailing fields may be left out: {"w", ItemState::waiting} is an unfinished 100 MB file
// expected to become 40 MB.
struct Item {
    const char *id;
    ItemState::Value state = ItemState::waiting;
    // Empty leaves finishedAt unset, even for a finished state; the ordering tests use this for
    // untimed items.
    std::optional<int> finishedMinute;
    // Has an effect only for done and cleared items, where it sets the output size.
    qint64 saved = 0;
    bool alreadyCompact = false;
    bool photos = false;
    qint64 source = 100'000'000;
    qint64 est = 40'000'000;
};

QueueItem make(const Item &spec)
{
    QueueItem item;
    item.id = QString::fromLatin1(spec.id);
    // The title repeats the id, so a test can check texts that name a video by choosing its id, as
    // with "Beach".
    item.title = item.id;
    item.sourceRef = spec.photos ? SourceRef::photos(item.id) : SourceRef::file(QStringLiteral("/v/") + item.id);
    item.state = spec.state;
    item.sourceBytes = spec.source;
    item.estBytes = spec.est;
    if (spec.finishedMinute)
        item.finishedAt = at(*spec.finishedMinute);
    // A source of 1,000,000,000 with 300,000,000 saved gives an output of 700,000,000. In other
    // states the output size isn't set.
    if (spec.state == ItemState::done || spec.state == ItemState::cleared)
        item.outputBytes = spec.source - spec.saved;
    item.alreadyCompact = spec.alreadyCompact;
    // Kept covers two outcomes: a failed check, which carries a reason, and a video that was
    // already compact, which doesn't.
    if (spec.state == ItemState::kept && !spec.alreadyCompact)
        item.reason = QStringLiteral("the new file wasn't HEVC");
    return item;
}

QList<QueueItem> batch(std::initializer_list<Item> specs)
{
    QList<QueueItem> items;
    for (const Item &spec : specs)
        items.append(make(spec));
    return items;
}

// The ordering rules return positions in the queue rather than items. This turns them into ids for
// readable comparisons; each position must lie within the list.
QStringList ids(const QList<QueueItem> &items, const QList<qsizetype> &order)
{
    QStringList out;
    for (qsizetype i : order)
        out.append(items.at(i).id);
    return out;
}

} // namespace

// Title and effect are separate rules. Under a pause made by the machine the button still says
// Pause and still acts, so a user can add a pause of their own. When finished or idle it says
// Pause too but does nothing, so the title alone doesn't show whether a press counts.
TEST(ConvertingRules, TheBarActionResumesOnlyAUserPauseAndActsOnlyOnAnActiveBatch)
{
    struct Case {
        const char *name;
        EnginePhase phase;
        const char *title;
        bool resumes;
        bool acts;
    };
    const Case cases[] = {
        {"running", EnginePhase::running(), "Pause", false, true},
        {"paused by the user", EnginePhase::paused(PauseReason::user()), "Resume", true, true},
        {"warm", EnginePhase::paused(PauseReason::warm()), "Pause", false, true},
        {"waiting for room", EnginePhase::paused(PauseReason::needsClearing(2)), "Pause", false, true},
        {"resting", EnginePhase::paused(PauseReason::resting()), "Pause", false, true},
        {"finished", EnginePhase::finished(), "Pause", false, false},
        {"idle", EnginePhase::idle(), "Pause", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(barChoice(c.phase), (BarChoice{QString::fromLatin1(c.title), c.resumes})) << c.name;
        EXPECT_EQ(barActs(c.phase), c.acts) << c.name;
    }
}

TEST(ConvertingRules, FinishTextWaitsForAMinuteOfWorkAndAnEstimate)
{
    const QDateTime now = at(0);
    // The expected time goes through the same formatter as the code, so the test doesn't depend on
    // how a clock time is written.
    const QString inTenMinutes = QStringLiteral("done by about ") + Format::clockTime(now.addSecs(600));
    const QString working = QStringLiteral("working out the time");
    struct Case {
        const char *name;
        EnginePhase phase;
        double active;
        std::optional<double> left;
        QString text;
    };
    // The limit is inclusive: 59.9 seconds of work is too little, 60 is enough. An estimate that
    // is missing or not a number gives the waiting text. Both kinds of pause give no text at all,
    // however good the estimate, while a finished phase is treated like a running one.
    const Case cases[] = {
        {"running, under a minute", EnginePhase::running(), 59.9, 600, working},
        {"running, exactly a minute", EnginePhase::running(), 60, 600, inTenMinutes},
        {"running, no estimate", EnginePhase::running(), 3600, std::nullopt, working},
        {"running, estimate not a number", EnginePhase::running(), 3600, std::nan(""), working},
        {"paused by the user", EnginePhase::paused(PauseReason::user()), 3600, 600, QString()},
        {"paused warm", EnginePhase::paused(PauseReason::warm()), 3600, 600, QString()},
        {"finished while shown", EnginePhase::finished(), 3600, 600, inTenMinutes},
        {"idle", EnginePhase::idle(), 0, std::nullopt, working},
    };
    for (const Case &c : cases)
        EXPECT_EQ(finishText(c.phase, c.active, c.left, now), c.text) << c.name;
}

TEST(ConvertingRules, FillShareIsTheSavedPartOfWhatTheBatchShouldFree)
{
    struct Case {
        const char *name;
        QList<QueueItem> items;
        qint64 saved;
        double share;
    };
    // The share is the saved bytes divided by the sum of source minus estimate over the items,
    // whatever their state. Half way: (100 - 40) + (100 - 40) = 120, and 60 / 120 = 0.5. Beyond
    // the plan: 60 + 0 = 60, and 90 / 60 = 1.5. When the sum is 0 the share is 0, which avoids a
    // division by zero.
    const Case cases[] = {
        {"nothing expected to shrink", batch({{"a", ItemState::waiting, {}, 0, false, false, 100, 100}}), 50, 0},
        {"no items", {}, 0, 0},
        {"half way",
         batch({{"a", ItemState::done, 1, 60, false, false, 100, 40}, {"b", ItemState::waiting, {}, 0, false, false, 100, 40}}),
         60, 0.5},
        // Items that would grow count nothing; the share is not held to 1.
        {"beyond the plan",
         batch({{"a", ItemState::done, 1, 90, false, false, 100, 40}, {"b", ItemState::waiting, {}, 0, false, false, 100, 300}}),
         90, 1.5},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(fillShare(c.items, c.saved), c.share) << c.name;
}

// Both functions sort by finishing time and return where the kept items land in that order, not
// their queue positions. They differ in whether unfinished items take up places: e and f have no
// time and sort early, which moves b from 1 to 3 and c from 3 to 5.
TEST(ConvertingRules, GapsFollowTheFinishingOrderOfKeptItems)
{
    // Queue order differs from finishing order; d has no finishing time and counts as earliest.
    const QList<QueueItem> items = batch({
        {"a", ItemState::done, 3},
        {"b", ItemState::kept, 1},
        {"c", ItemState::kept, 5},
        {"d", ItemState::kept, {}},
        {"e", ItemState::converting, {}},
        {"f", ItemState::waiting, {}},
    });
    // Finished only: d(kept), b(kept), a, c(kept).
    EXPECT_THAT(finishingGaps(items), ElementsAre(0, 1, 3));
    // Every item: d, e, f (no time, queue order), b, a, c.
    EXPECT_THAT(batchGaps(items), ElementsAre(0, 3, 5));
    // The kept, done, kept example.
    EXPECT_THAT(batchGaps(batch({{"x", ItemState::kept, 1}, {"y", ItemState::done, 2}, {"z", ItemState::kept, 3}})),
                ElementsAre(0, 2));
}

TEST(ConvertingRules, RecentFinishedAreLatestFirstWithUntimedOnesLast)
{
    const QList<QueueItem> items = batch({
        {"a", ItemState::done, 3},
        {"b", ItemState::kept, {}},
        {"c", ItemState::cleared, 9},
        {"d", ItemState::waiting, {}},
        {"e", ItemState::done, 3},
        {"f", ItemState::converting, {}},
    });
    // The item c at minute 9 leads; a and e share minute 3 and keep their queue order; b is
    // finished but untimed, so it goes last. The waiting and converting items are left out.
    EXPECT_EQ(ids(items, recentFinished(items)), (QStringList{"c", "a", "e", "b"}));
    EXPECT_THAT(recentFinished(batch({{"w", ItemState::waiting}})), IsEmpty());
}

// The 10-row cases fix how many rows fit: 2 in the narrow layout, as 10 - 2 = 8, and 8 in the wide
// one, as 10 - 8 = 2. A part that counts 0 is dropped along with the separator, and the line is
// empty when both are 0.
TEST(ConvertingRules, TheMoreLineCountsFinishedRowsNotShownAndWaitingOnes)
{
    struct Case {
        qsizetype finished;
        bool wide;
        qsizetype waiting;
        const char *line;
    };
    const Case cases[] = {
        {10, false, 0, "+ 8 more done"},
        {10, true, 0, "+ 2 more done"},
        {2, false, 3, "3 waiting"},
        {5, false, 2, "+ 3 more done \u00B7 2 waiting"},
        {8, true, 0, ""},
        {0, true, 5, "5 waiting"},
    };
    for (const Case &c : cases) {
        // Without the minimum, a batch with fewer finished videos than rows would pass a negative
        // count: 0 finished in the wide layout would give -8.
        const qsizetype shown = std::min(c.finished, recentShown(c.wide));
        EXPECT_EQ(moreLine(c.finished - shown, c.waiting), QString::fromUtf8(c.line))
            << c.finished << (c.wide ? " wide" : " narrow") << " waiting " << c.waiting;
    }
}

TEST(ConvertingRules, PercentAndPositionTexts)
{
    // Halves round up, not to the nearest even number: 12.5 becomes 13 and 0.5 becomes 1, while
    // 0.4 becomes 0. A value that isn't finite shows as 0%.
    const std::pair<double, const char *> percents[] = {
        {0.125, "13%"}, {0.004, "0%"}, {0.005, "1%"}, {1, "100%"}, {0, "0%"},
        {std::nan(""), "0%"}, {std::numeric_limits<double>::infinity(), "0%"},
    };
    for (const auto &[progress, text] : percents)
        EXPECT_EQ(percentText(progress), QString::fromLatin1(text)) << progress;
    // The position is printed as given, so a caller with a zero-based index must add 1 first.
    EXPECT_EQ(positionText(3, 12), QStringLiteral("3 of 12"));
    EXPECT_EQ(positionText(0, 0), QStringLiteral("0 of 0"));
}

TEST(DoneRules, TheListPutsFailedFirstThenTheBiggestSavings)
{
    // A (failed), B (done, 300 MB), C (already compact), D (cleared, 900 MB), E (failed).
    const QList<QueueItem> items = batch({
        {"A", ItemState::kept, 1},
        {"B", ItemState::done, 2, 300'000'000, false, false, 1'000'000'000},
        {"C", ItemState::kept, 3, 0, true},
        {"D", ItemState::cleared, 4, 900'000'000, false, false, 1'000'000'000},
        {"E", ItemState::kept, 5},
    });
    // A and E failed and come first in queue order, without regard to savings. The rest go by
    // bytes saved: D with 900 MB, B with 300 MB, C with none.
    EXPECT_EQ(ids(items, listOrder(items)), (QStringList{"A", "E", "D", "B", "C"}));

    // Equal savings keep queue order; an already-compact item ties with a 0-byte saving.
    const QList<QueueItem> ties = batch({
        {"P", ItemState::kept, 1, 0, true},
        {"Q", ItemState::done, 2, 0},
        {"R", ItemState::done, 3, 500},
        {"S", ItemState::done, 4, 500},
    });
    // P is kept but already compact, so it isn't moved to the front like a failed video; it
    // competes on its saving of 0.
    EXPECT_EQ(ids(ties, listOrder(ties)), (QStringList{"R", "S", "P", "Q"}));
}

TEST(DoneRules, SummaryAndNoticeTexts)
{
    EXPECT_EQ(summaryLine(0, 0), QStringLiteral("0 videos converted in 1 min"));
    EXPECT_EQ(summaryLine(1, 30), QStringLiteral("1 video converted in 1 min"));
    EXPECT_EQ(summaryLine(3, 3 * 3600 + 120), QStringLiteral("3 videos converted in 3 h 2 min"));

    // A single failed video is named; from two on the message gives just the number, so it doesn't
    // grow with the list.
    QList<QueueItem> failed = batch({{"Beach", ItemState::kept, 1}});
    EXPECT_EQ(keptTitle(1), QStringLiteral("1 kept as it was."));
    EXPECT_EQ(keptMessage(failed), QStringLiteral("Beach didn't pass the check. The original is untouched."));
    failed = batch({{"Beach", ItemState::kept, 1}, {"Hike", ItemState::kept, 2}, {"Party", ItemState::kept, 3}});
    EXPECT_EQ(keptTitle(3), QStringLiteral("3 kept as it was."));
    EXPECT_EQ(keptMessage(failed), QStringLiteral("3 videos didn't pass the check. The originals are untouched."));
    EXPECT_EQ(keptTitle(0), QString());
    EXPECT_EQ(keptMessage({}), QString());

    EXPECT_EQ(compactLine(1), QStringLiteral("1 turned out already compact. Left as it was."));
    EXPECT_EQ(compactLine(2), QStringLiteral("2 turned out already compact. Left as they were."));
    EXPECT_EQ(compactLine(0), QString());

    // The rule adds the closing full stop, so the reason must come without one. No error gives an
    // empty line.
    EXPECT_EQ(clearErrorLine(QStringLiteral("the disk is full")),
              QStringLiteral("The originals weren't cleared: the disk is full."));
    EXPECT_EQ(clearErrorLine(std::nullopt), QString());
}

// The first match wins. Originals still waiting come before everything else, then a cleared
// photo-library item, and only then does the user's choice for files decide between Trash and
// deleted. With nothing cleared and nothing waiting there is no guidance.
TEST(DoneRules, GuidanceFollowsWhatBecameOfTheOriginals)
{
    struct Case {
        const char *name;
        QList<QueueItem> items;
        // Passed in beside the items, not counted from them, so each row must keep the two in
        // agreement.
        qsizetype uncleared;
        OriginalsChoice originals;
        Guidance guidance;
    };
    // The first row also holds a cleared photo, which alone would give recentlyDeleted; the one
    // uncleared original outranks it. The third row shows the photo library outranking
    // deleteAfterCheck.
    const Case cases[] = {
        {"originals waiting", batch({{"a", ItemState::done, 1, 10}, {"b", ItemState::cleared, 2, 10, false, true}}), 1,
         OriginalsChoice::trash, Guidance::clear},
        {"photo library cleared", batch({{"a", ItemState::cleared, 1, 10, false, true}}), 0, OriginalsChoice::trash,
         Guidance::recentlyDeleted},
        {"both sources cleared",
         batch({{"a", ItemState::cleared, 1, 10}, {"b", ItemState::cleared, 2, 10, false, true}}), 0,
         OriginalsChoice::deleteAfterCheck, Guidance::recentlyDeleted},
        {"files to the Trash", batch({{"a", ItemState::cleared, 1, 10}}), 0, OriginalsChoice::trash, Guidance::trash},
        {"files deleted", batch({{"a", ItemState::cleared, 1, 10}}), 0, OriginalsChoice::deleteAfterCheck,
         Guidance::deleted},
        {"everything kept", batch({{"a", ItemState::kept, 1}, {"b", ItemState::kept, 2, 0, true}}), 0,
         OriginalsChoice::trash, Guidance::none},
        {"no batch", {}, 0, OriginalsChoice::trash, Guidance::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(guidance(c.items, c.uncleared, c.originals), c.guidance) << c.name;
}

TEST(DoneRules, ClearTextsNameTheCountAndTheSpaceItGivesBack)
{
    // Only the word for the video changes with the count here; "the originals" stays plural even
    // for 1. The button below does change its noun. Sizes use decimal units, so 1,234,000,000
    // bytes reads as 1.2 GB.
    EXPECT_EQ(clearGuidanceText(1),
              QStringLiteral("1 new video passed the check. Clear the originals to get the space back."));
    EXPECT_EQ(clearGuidanceText(2),
              QStringLiteral("2 new videos passed the check. Clear the originals to get the space back."));
    EXPECT_EQ(clearButtonTitle(1, 1'234'000'000), QStringLiteral("Clear 1 original \u00B7 1.2 GB"));
    EXPECT_EQ(clearButtonTitle(2, 5'000'000), QStringLiteral("Clear 2 originals \u00B7 5 MB"));
}

TEST(WhyRules, TheExplanationNamesTheFailedCheck)
{
    // Ends in a space because the second sentence is joined straight on.
    const QString start = QStringLiteral("We check every new video before touching the original: it must play, be the same "
                                         "length, keep its sound and really be smaller. ");
    EXPECT_EQ(whyExplanation(QStringLiteral("its sound went missing")),
              start + QStringLiteral("This one didn't pass (its sound went missing), so we kept the original exactly as it was."));
    // Without a stored reason the brackets hold "the check", so the sentence still reads whole.
    EXPECT_EQ(whyExplanation(std::nullopt),
              start + QStringLiteral("This one didn't pass (the check), so we kept the original exactly as it was."));
}
