// The pick list's choices on their own, over lists handed in: the filter narrows what is shown
// and what select-all reaches, never what is picked.

#include "AppModel/PickState.h"
#include "ModelRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

const VideoItem cam = video(QStringLiteral("cam.mov"), 300'000'000, VideoOrigin::camera);
const VideoItem camBig = video(QStringLiteral("camBig.mov"), 900'000'000, VideoOrigin::camera);
const VideoItem chat = video(QStringLiteral("chat.mp4"), 500'000'000, VideoOrigin::whatsapp);

} // namespace

TEST(PickState, SelectAllReachesTheVisibleOnlyAndThePickedListIgnoresTheFilter)
{
    VirtualClock clock;
    PickState pick(&clock);
    const QList<VideoItem> worth{cam, chat, camBig};
    const Estimator estimator;
    pick.toggle(chat.ref.key());
    pick.setFilter(VideoOrigin(VideoOrigin::camera));

    const QList<VideoItem> visible = pick.visible(worth, estimator);
    EXPECT_EQ(keys(visible), keys({camBig, cam})); // the camera's, biggest saving first
    EXPECT_FALSE(pick.allSelected(visible));
    pick.toggleAll(visible);
    EXPECT_EQ(pick.selection(), keySet(worth));
    EXPECT_EQ(keys(pick.selected(worth, estimator)), keys({camBig, chat, cam}));
    EXPECT_EQ(pick.title(visible.size()), VideoOrigin(VideoOrigin::camera).header(2));

    pick.toggleAll(visible); // all shown are picked: unpicks them, and only them
    EXPECT_EQ(pick.selection(), keySet({chat}));
    EXPECT_EQ(keys(pick.selected(worth, estimator)), keys({chat}));
    EXPECT_FALSE(pick.allSelected({}));
}

TEST(PickState, ARunIsOneChangeAndTheCascadeEndsOnItsOwn)
{
    VirtualClock clock;
    PickState pick(&clock);
    QSignalSpy selection(&pick, &PickState::selectionChanged);
    pick.setRun(keys({cam, chat, camBig}), true);
    EXPECT_EQ(selection.count(), 1);
    pick.setRun(keys({cam, chat}), false);
    EXPECT_EQ(selection.count(), 2);
    EXPECT_EQ(pick.selection(), keySet({camBig}));
    pick.setRun(keys({cam}), false); // nothing to change
    EXPECT_EQ(selection.count(), 2);

    QSignalSpy cascading(&pick, &PickState::cascadingChanged);
    pick.toggleAll({cam});
    EXPECT_TRUE(pick.cascading());
    clock.advance(PickState::cascadeSeconds - 0.01);
    EXPECT_TRUE(pick.cascading());
    clock.advance(0.02);
    EXPECT_FALSE(pick.cascading());
    EXPECT_EQ(cascading.count(), 2);
}
