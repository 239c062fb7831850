/*
 * Checks the small value types that say why work is paused and what state the device is in.
 * Reasons are built through named factories, turned into titles and compared. Thermal states are
 * tested for order and for conversion from raw numbers, and whole sets of conditions for equality.
 */
#include "Conditions/DeviceConditions.h"
#include "Conditions/PauseReason.h"

#include <gtest/gtest.h>

using namespace kbl;

TEST(PauseReason, Titles)
{
    // The device name appears only in the warm title and is inserted as given, so an empty one
    // leaves two spaces. Only a count of 1 takes the singular, 0 takes the plural, and 12345 is
    // written without a thousands separator.
    const struct {
        PauseReason reason;
        const char *device;
        const char16_t *title;
    } cases[] = {
        {PauseReason::user(), "Mac", u"Paused"},
        {PauseReason::warm(), "Mac", u"Paused: Mac is warm"},
        {PauseReason::warm(), "phone", u"Paused: phone is warm"},
        {PauseReason::warm(), "", u"Paused:  is warm"},
        {PauseReason::lowBattery(), "Mac", u"Paused: battery below 20%"},
        {PauseReason::waitingForCharger(), "Mac", u"Waiting for the charger"},
        {PauseReason::needsClearing(0), "Mac", u"Clear 0 originals to make room"},
        {PauseReason::needsClearing(1), "Mac", u"Clear 1 original to make room"},
        {PauseReason::needsClearing(3), "Mac", u"Clear 3 originals to make room"},
        {PauseReason::needsClearing(12345), "Mac", u"Clear 12345 originals to make room"},
        {PauseReason::noSpace(), "Mac", u"Not enough free space"},
        {PauseReason::system(), "Mac", u"Paused"},
        {PauseReason::resting(), "Mac", u"Resting for a moment"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.reason.title(QString::fromUtf8(c.device)), QString::fromUtf16(c.title));
}

TEST(PauseReason, EqualityComparesCaseAndCount)
{
    EXPECT_NE(PauseReason::user(), PauseReason::system()); // same title, different reasons
    EXPECT_NE(PauseReason::needsClearing(2), PauseReason::needsClearing(3));
    EXPECT_EQ(PauseReason::needsClearing(2), PauseReason::needsClearing(2));
    // A count of 0 is still a request to clear and must not turn into the no-space reason.
    EXPECT_NE(PauseReason::needsClearing(0), PauseReason::noSpace());
    EXPECT_TRUE(PauseReason::needsClearing(0).isNeedsClearing());
    EXPECT_FALSE(PauseReason::noSpace().isNeedsClearing());
    // Asking for the wrong alternative would give null, so this must pass before the count is
    // read. Each check uses the pointer within the expression that built the reason, while that
    // temporary still exists.
    ASSERT_NE(PauseReason::needsClearing(4).as<PauseReason::NeedsClearing>(), nullptr);
    EXPECT_EQ(PauseReason::needsClearing(4).as<PauseReason::NeedsClearing>()->count, 4);
}

TEST(DeviceConditions, ThermalOrderAndRawValues)
{
    using T = DeviceConditions::Thermal;
    // The left side is wrapped in T so that the comparison is made on the class and not on the
    // bare enum values.
    EXPECT_TRUE(T(T::nominal) < T::fair && T(T::fair) < T::serious && T(T::serious) < T::critical);
    EXPECT_TRUE(T(T::critical) >= T::serious && !(T(T::fair) >= T::serious));
    for (int raw = 0; raw <= 3; ++raw) {
        // The result is an optional and must hold a value before it is read on the next line.
        ASSERT_TRUE(T::fromRaw(raw));
        EXPECT_EQ(T::fromRaw(raw)->rawValue(), raw);
    }
    EXPECT_EQ(T::fromRaw(2), T(T::serious));
    // Numbers just outside 0 to 3 are refused here, not rounded to the nearest state.
    EXPECT_FALSE(T::fromRaw(4));
    EXPECT_FALSE(T::fromRaw(-1));
}

TEST(DeviceConditions, EqualityFieldByField)
{
    using T = DeviceConditions::Thermal;
    EXPECT_EQ((DeviceConditions{T::fair, std::nullopt, true}), (DeviceConditions{T::fair, std::nullopt, true}));
    // Each unequal pair differs in a single field, so leaving one out of the comparison would fail
    // its own line.
    EXPECT_NE((DeviceConditions{T::fair, std::nullopt, true}), (DeviceConditions{T::fair, 0.5, true}));
    EXPECT_NE((DeviceConditions{T::fair, 0.5, true}), (DeviceConditions{T::fair, 0.5, false}));
    EXPECT_NE((DeviceConditions{T::fair, 0.5, true}), (DeviceConditions{T::serious, 0.5, true}));
}
