// The screen and its sheets on their own: a sheet shows only once what it shows is in place.

#include "AppModel/Navigation.h"
#include "ModelRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

// The slots read the navigation back at the moment of each signal, so what they capture is what a
// listener would find then. If openSheet() or openCompare() announced itself before storing its
// contents, the captured values would still be the old ones and the comparisons would fail.
TEST(Navigation, ASheetShowsOnlyOnceItsContentsAreInPlace)
{
    Navigation navigation(Navigation::Route::Home);
    const VideoItem a = video(QStringLiteral("a.mov")), b = video(QStringLiteral("b.mov"));
    ConversionSettings settings = ConversionSettings::defaults();
    settings.quality = Quality::smaller;

    QList<VideoItem> sheetSeen;
    std::optional<ConversionSettings> settingsSeen;
    QObject::connect(&navigation, &Navigation::showSheetChanged, [&] {
        sheetSeen = navigation.sheetItems();
        settingsSeen = navigation.sheetSettings();
    });
    std::optional<VideoItem> comparedSeen;
    // Starts as the opposite of what openCompare() is given, so it can turn true only if the slot
    // ran with the flag already stored.
    bool fromSheetSeen = false;
    QObject::connect(&navigation, &Navigation::showCompareChanged, [&] {
        comparedSeen = navigation.compareItem();
        fromSheetSeen = navigation.compareFromSheet();
    });

    navigation.openSheet({a, b}, settings);
    EXPECT_EQ(keys(sheetSeen), keys({a, b}));
    EXPECT_EQ(settingsSeen, settings);
    navigation.openCompare(b, true);
    EXPECT_EQ(comparedSeen, b);
    EXPECT_TRUE(fromSheetSeen);

    // Opened again as it is, nothing is announced.
    QSignalSpy items(&navigation, &Navigation::sheetItemsChanged);
    // Both spies are made after the first opening, so they count the second one alone.
    QSignalSpy shown(&navigation, &Navigation::showSheetChanged);
    navigation.openSheet({a, b}, settings);
    EXPECT_EQ(items.count() + shown.count(), 0);
    EXPECT_EQ(navigation.route(), Navigation::Route::Home);
}
