// The pick list: orders, filter, selection, the select-all cascade and the list model.

#include "AppModel/StableSort.h"
#include "ModelRig.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <random>

using namespace kbl;
using namespace kbl::testing;

namespace {

// A video whose saving at the defaults is `saving`; longer videos make bigger files.
VideoItem withSaving(const QString &name, double saving, double duration)
{
    // Saving is the share of the file that goes away, so the file size is planned / (1 - saving):
    // a planned 21 MB at a saving of 0.3 gives 30 MB. `saving` must stay below 1, or the division
    // has no usable result. The planned size depends on the duration, so the duration has to be
    // set before the estimate is taken.
    VideoItem v = video(name);
    v.facts.duration = duration;
    const qint64 planned = Estimator::plannedSize(v, ConversionSettings::defaults());
    // Rounding to whole bytes shifts the saving by far less than the 0.0002 that the closest test
    // case relies on.
    v.facts.fileBytes = std::llround(double(planned) / (1.0 - saving));
    return v;
}

// Noon in UTC keeps the dates independent of the time zone of the machine that runs the tests. `d`
// must be a valid day of May.
QDateTime day(int d) { return QDateTime(QDate(2024, 5, d), QTime(12, 0), QTimeZone::utc()); }

QStringList rowKeys(const PickListModel &list)
{
    // Reads the keys through the role interface that a view uses, so a comparison with
    // visibleItems() shows whether the list model has kept up with the app model.
    QStringList out;
    for (int row = 0; row < list.rowCount(); ++row)
        out.append(list.data(list.index(row), PickListModel::KeyRole).toString());
    return out;
}

} // namespace

// Savings that differ by 0.0002 count as equal and the bigger file goes first; a difference of
// 0.001 is already enough to decide. The rig's sort order is left alone, so this also pins biggest
// saving as the default.
TEST(AppModelPickList, BiggestSavingTreatsNearlyEqualSavingsAsEqual)
{
    struct Case {
        double savingA, savingB;
        bool aFirst;
    };
    // a is always the smaller file.
    for (const Case &c : std::vector<Case>{{0.3002, 0.3, false}, {0.301, 0.3, true}, {0.3, 0.6, false}}) {
        ModelRig rig;
        // Four times the duration makes b the bigger file although its saving is slightly lower.
        // In the first case that puts b ahead, in the second a wins on its saving alone, and in
        // the third b wins on both.
        const VideoItem a = withSaving(QStringLiteral("a.mov"), c.savingA, 300);
        const VideoItem b = withSaving(QStringLiteral("b.mov"), c.savingB, 1200);
        // Both preconditions are asserted because the expected orders mean nothing if the
        // constructed sizes miss their savings or a is not the smaller file.
        ASSERT_NEAR(rig.model->saving(a), c.savingA, 1e-6);
        ASSERT_LT(a.facts.fileBytes, b.facts.fileBytes);
        rig.scanNow({a, b});
        EXPECT_EQ(keys(rig.model->visibleItems()), c.aFirst ? keys({a, b}) : keys({b, a})) << c.savingA;
    }
}

// Videos that tie under an order must keep the sequence in which the scan returned them, and
// undated videos go last when sorting by date.
TEST(AppModelPickList, OrdersAreStable)
{
    const VideoItem first = video(QStringLiteral("first.mov"), 300'000'000, VideoOrigin::camera, day(3));
    const VideoItem twin = video(QStringLiteral("twin.mov"), 300'000'000, VideoOrigin::camera, day(3));
    const VideoItem bigger = video(QStringLiteral("bigger.mov"), 900'000'000, VideoOrigin::camera, day(9));
    const VideoItem older = video(QStringLiteral("older.mov"), 400'000'000, VideoOrigin::camera, day(1));
    const VideoItem undated = video(QStringLiteral("undated.mov"), 500'000'000);
    const VideoItem undatedToo = video(QStringLiteral("undated2.mov"), 500'000'000);
    // The members of each tied pair are kept apart or surrounded by others here, so an order that
    // merely leaves the input alone cannot pass.
    const QList<VideoItem> scanned{undated, first, twin, bigger, undatedToo, older};

    // All six share one duration and resolution and so one planned size, which makes the saving
    // grow with the file: at about 20.5 MB planned, 300 MB saves roughly 93 % and 900 MB roughly
    // 98 %. The first two orders therefore agree.
    const std::vector<std::pair<SortOrder::Value, QList<VideoItem>>> cases{
        {SortOrder::BiggestSaving, {bigger, undated, undatedToo, older, first, twin}},
        {SortOrder::BiggestFile, {bigger, undated, undatedToo, older, first, twin}},
        {SortOrder::Oldest, {older, first, twin, bigger, undated, undatedToo}},
    };
    for (const auto &[order, expected] : cases) {
        ModelRig rig;
        rig.scanNow(scanned);
        rig.model->setSort(order);
        // Checked on the app model and again on the list model, since a view reads the second.
        EXPECT_EQ(keys(rig.model->visibleItems()), keys(expected)) << order;
        EXPECT_EQ(rowKeys(*rig.model->pickList()), keys(expected)) << order;
    }
}

// Compares stableSort() with the standard stable sort, then feeds it a comparison that contradicts
// itself. The standard algorithms have undefined behaviour for such a comparison, so they can't be
// used as the reference in that half.
TEST(AppModelPickList, TheStableSortIsSafeForAnyComparison)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Covers empty and single-element input, sizes around 16 and just past 32, and larger lists.
    for (int n : {0, 1, 2, 15, 16, 17, 33, 100, 1000}) {
        QList<std::pair<int, int>> items; // (key with many ties, original position)
        for (int i = 0; i < n; ++i)
            items.append({int(random() % 5), i});

        QList<std::pair<int, int>> ours = items;
        auto expected = items;
        const auto byKey = [](const auto &a, const auto &b) { return a.first < b.first; };
        stableSort(ours, byKey);
        std::stable_sort(expected.begin(), expected.end(), byKey);
        // Pairs compare by key and position, so two tied elements that changed places make the
        // lists differ even though their keys are in order.
        EXPECT_EQ(ours, expected) << n;

        // Answers that are no order at all still give a permutation, and the sort ends.
        QList<std::pair<int, int>> noisy = items;
        stableSort(noisy, [&random](const auto &, const auto &) { return random() % 2 == 0; });
        // Positions are unique, so sorting by them restores the input exactly if no element was
        // lost or doubled.
        std::sort(noisy.begin(), noisy.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        EXPECT_EQ(noisy, items) << n;
    }
}

// Being nearly equal does not carry over: v0 and v1 differ by 0.0004 and count as equal, v1 and v2
// do too, but v0 and v2 differ by 0.0008 and do not. The sort must still keep each video exactly
// once.
TEST(AppModelPickList, AChainOfNearlyEqualSavingsStillSortsEveryVideo)
{
    ModelRig rig;
    QList<VideoItem> chain;
    // 7 and 40 share no factor, so (i * 7) % 40 takes each value from 0 to 39 once. The durations
    // run from 300 to 495 s without repeats, in an order unlike that of the savings.
    for (int i = 0; i < 40; ++i) // each within 0.0005 of the next, not of the ones further on
        chain.append(withSaving(QStringLiteral("v%1.mov").arg(i), 0.3 + 0.0004 * i, 300 + 5 * ((i * 7) % 40)));
    rig.scanNow(chain);
    EXPECT_EQ(keySet(rig.model->visibleItems()), keySet(chain));
    // A set alone would hide a video listed twice; the size check catches it.
    EXPECT_EQ(rig.model->visibleItems().size(), chain.size());
}

// Selection and filter are independent: selectedItems() includes hidden videos and follows the
// current sort order, while select-all touches visible rows only.
TEST(AppModelPickList, TheFilterHidesRowsButNotTheSelection)
{
    ModelRig rig;
    const VideoItem cam = video(QStringLiteral("cam.mov"), 300'000'000, VideoOrigin::camera);
    const VideoItem chat = video(QStringLiteral("chat.mp4"), 500'000'000, VideoOrigin::whatsapp);
    const VideoItem chatBig = video(QStringLiteral("chat2.mp4"), 900'000'000, VideoOrigin::whatsapp);
    // All three are above the default limit of 200 MB, so the scan itself selects them.
    rig.scanNow({cam, chat, chatBig});
    rig.model->setFilter(VideoOrigin(VideoOrigin::camera));
    EXPECT_EQ(keys(rig.model->visibleItems()), keys({cam}));
    EXPECT_EQ(keys(rig.model->selectedItems()), keys({chatBig, chat, cam}));
    // None of them has a date, so sorting by oldest falls back to the scan order.
    rig.model->setSort(SortOrder::Oldest);
    EXPECT_EQ(keys(rig.model->selectedItems()), keys({cam, chat, chatBig}));

    // Select-all over the visible rows only: everything visible is picked, so it deselects those.
    EXPECT_TRUE(rig.model->allVisibleSelected());
    rig.model->toggleSelectAll();
    EXPECT_EQ(rig.model->selection(), keySet({chat, chatBig}));
    EXPECT_FALSE(rig.model->allVisibleSelected());
    rig.model->toggleSelectAll();
    EXPECT_EQ(rig.model->selection(), keySet({cam, chat, chatBig}));
}

// Each select-all starts the cascade and schedules its own reset 0.9 s later. The resets are
// independent, so the earliest one ends the cascade even if a later select-all has restarted it.
TEST(AppModelPickList, SelectAllCascadesFor900Milliseconds)
{
    ModelRig rig; // nothing found: select-all on an empty list
    QSignalSpy haptics(rig.model.get(), &AppModel::selectionHaptic);
    QSignalSpy selection(rig.model.get(), &AppModel::selectionChanged);
    // An empty list does not count as fully selected.
    EXPECT_FALSE(rig.model->allVisibleSelected());
    rig.model->toggleSelectAll();
    EXPECT_TRUE(rig.model->cascading());
    EXPECT_EQ(haptics.count(), 1);
    // The haptic plays although there was nothing to select, but an unchanged selection is not
    // announced.
    EXPECT_EQ(selection.count(), 0);

    rig.clock.advance(0.5);
    rig.model->toggleSelectAll(); // its own reset comes 0.9 s later; the first one is not cancelled
    // The clock stands at 0.89 s, just before the first reset at 0.9 s. The next step goes to 0.91
    // s, past it but well before the second reset at 1.4 s.
    rig.clock.advance(0.39);
    EXPECT_TRUE(rig.model->cascading());
    rig.clock.advance(0.02);
    EXPECT_FALSE(rig.model->cascading());
    // This passes 1.4 s, so the second reset has run as well and must leave the cascade off.
    rig.clock.advance(1);
    EXPECT_FALSE(rig.model->cascading());
    EXPECT_EQ(haptics.count(), 2);
}

TEST(AppModelPickList, TheCascadeResetOutlivesNoModel)
{
    ModelRig rig;
    rig.model->toggleSelectAll();
    // The clock belongs to the rig and still holds the pending reset when the model is destroyed.
    // No expectation follows: what matters is that the callback can run without a model.
    rig.model.reset();
    rig.clock.advance(1); // the reset finds no model and does nothing
}

// toggle() announces each pick with a haptic. setRun() stays silent and emits a selection change
// only when the selection really differs.
TEST(AppModelPickList, TogglePlaysAHapticAndARunDoesNot)
{
    ModelRig rig;
    const VideoItem a = video(QStringLiteral("a.mov"), 300'000'000);
    const VideoItem b = video(QStringLiteral("b.mov"), 400'000'000);
    rig.scanNow({a, b});
    // The spies are attached after the scan so that its default selection isn't counted.
    QSignalSpy haptics(rig.model.get(), &AppModel::selectionHaptic);
    QSignalSpy selection(rig.model.get(), &AppModel::selectionChanged);

    rig.model->setRun({a, b}, true); // both already picked
    EXPECT_EQ(selection.count(), 0);
    rig.model->setRun({}, false);
    EXPECT_EQ(selection.count(), 0);
    rig.model->setRun({a, b}, false);
    EXPECT_TRUE(rig.model->selection().isEmpty());
    EXPECT_EQ(haptics.count(), 0);

    rig.model->toggle(a);
    EXPECT_EQ(rig.model->selection(), keySet({a}));
    rig.model->toggle(a);
    EXPECT_TRUE(rig.model->selection().isEmpty());
    EXPECT_EQ(haptics.count(), 2);
}

// originsPresent() leaves out `other` and uses a fixed order, not the one in which the scan met
// the origins. The title counts the videos that pass the filter and words the origin accordingly.
TEST(AppModelPickList, OriginsAndTitles)
{
    ModelRig rig;
    const VideoItem other = video(QStringLiteral("o.mov"), 300'000'000, VideoOrigin::other);
    rig.scanNow({other});
    EXPECT_TRUE(rig.model->originsPresent().isEmpty());
    EXPECT_EQ(rig.model->pickTitle(), QStringLiteral("1 video"));

    const VideoItem download = video(QStringLiteral("d.mp4"), 300'000'000, VideoOrigin::downloads);
    const VideoItem screen = video(QStringLiteral("s.mov"), 300'000'000, VideoOrigin::screenRecording);
    const VideoItem cam = video(QStringLiteral("c.mov"), 300'000'000, VideoOrigin::camera);
    rig.scanNow({download, other, screen, cam});
    EXPECT_EQ(rig.model->originsPresent(),
              (QList<VideoOrigin>{VideoOrigin::camera, VideoOrigin::screenRecording, VideoOrigin::downloads}));
    EXPECT_EQ(rig.model->originsPresentRawValues(),
              QStringList({QStringLiteral("camera"), QStringLiteral("screenRecording"), QStringLiteral("downloads")}));

    const std::vector<std::pair<std::optional<VideoOrigin>, const char *>> titles{
        {std::nullopt, "4 videos"},
        {VideoOrigin(VideoOrigin::downloads), "1 video in Downloads"},
        {VideoOrigin(VideoOrigin::camera), "1 camera video"},
        {VideoOrigin(VideoOrigin::whatsapp), "0 WhatsApp videos"},
    };
    // A filter that matches nothing, as with WhatsApp here, stays in force and gives a count of 0.
    for (const auto &[filter, title] : titles) {
        rig.model->setFilter(filter);
        EXPECT_EQ(rig.model->pickTitle(), QString::fromUtf8(title));
    }
    rig.scanNow({});
    rig.model->setFilter(std::nullopt);
    EXPECT_EQ(rig.model->pickTitle(), QStringLiteral("0 videos"));
}

// A video with a recorded sample counts with the sampled size, one without with the planned size.
TEST(AppModelPickList, SelectedFreeableSumsTheSelectedEstimates)
{
    ModelRig rig;
    const VideoItem a = video(QStringLiteral("a.mov"), 300'000'000);
    const VideoItem b = video(QStringLiteral("b.mov"), 400'000'000);
    rig.scanNow({a, b});
    // The sample puts b at 50 MB, so it frees 400 - 50 = 350 MB. For a the estimate of about 20.5
    // MB stands, which frees roughly 279.5 MB.
    rig.model->recordSamples({{Quality::looksTheSame, 50'000'000}}, b);
    EXPECT_EQ(rig.model->selectedFreeable(),
              300'000'000 - Estimator::plannedSize(a, ConversionSettings::defaults()) + 350'000'000);
    rig.model->toggle(a);
    EXPECT_EQ(rig.model->selectedFreeable(), 350'000'000);
}

// Rescans, sorting and filtering must reach the list as row changes. A model reset or layout
// change would make a view give up the state it keeps for its rows, so neither signal may appear.
TEST(AppModelPickList, TheListModelFollowsInPlace)
{
    ModelRig rig;
    PickListModel &list = *rig.model->pickList();
    // Checks the model's signals and indexes for consistency on each change and aborts on the
    // first violation.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&list, &QAbstractItemModel::layoutChanged);

    const VideoItem a = video(QStringLiteral("a.mov"), 300'000'000, VideoOrigin::camera, day(5));
    const VideoItem b = video(QStringLiteral("b.mov"), 500'000'000, VideoOrigin::whatsapp, day(2));
    const VideoItem c = video(QStringLiteral("c.mov"), 700'000'000, VideoOrigin::camera, day(9));
    const VideoItem d = video(QStringLiteral("d.mov"), 900'000'000, VideoOrigin::camera);
    // Compares each row's roles with what the app model answers for the same video, so a row that
    // moved but kept stale data is caught.
    const auto check = [&] {
        EXPECT_EQ(rowKeys(list), keys(rig.model->visibleItems()));
        for (int row = 0; row < list.rowCount(); ++row) {
            const QModelIndex at = list.index(row);
            const VideoItem &v = list.videoAt(row);
            EXPECT_EQ(list.data(at, PickListModel::SelectedRole).toBool(), rig.model->selection().contains(v.ref.key()));
            EXPECT_EQ(list.data(at, PickListModel::EstimateRole).toLongLong(), rig.model->estimate(v));
            EXPECT_EQ(list.data(at, PickListModel::HasSampleRole).toBool(), rig.model->hasSample(v));
            EXPECT_EQ(list.data(at, PickListModel::VideoRole).value<VideoValue>().item(), v);
        }
    };

    rig.scanNow({a, b, c});
    check();
    // The rows go from c, b, a by saving to b, a, c by date; the camera filter then leaves a, c.
    rig.model->setSort(SortOrder::Oldest);
    check();
    rig.model->setFilter(VideoOrigin(VideoOrigin::camera));
    check();
    rig.scanNow({d, c, a, b}); // d comes, order changes
    check();
    rig.model->setFilter(std::nullopt);
    rig.model->setSort(SortOrder::BiggestFile);
    check();
    // A sample changes only b's estimate and sample flag; sorting by file size keeps its row where
    // it is.
    rig.model->recordSamples({{Quality::looksTheSame, 1'000}}, b);
    check();
    rig.scanNow({b});
    check();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);

    // Picking one row changes that row's flag and nothing else.
    rig.scanNow({a, b, c});
    // Attached after the rescan, whose own insertions would otherwise be counted.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
    rig.model->toggle(b);
    ASSERT_EQ(changed.count(), 1);
    // By file size the rows are c, b, a, so this is row 1. The change must start and end there and
    // name the selected role alone.
    const int row = int(rowKeys(list).indexOf(b.ref.key()));
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), row);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), row);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{PickListModel::SelectedRole});
    EXPECT_EQ(inserted.count() + removed.count() + moved.count(), 0);
    check();
}
