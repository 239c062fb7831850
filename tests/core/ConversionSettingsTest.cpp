/*
 * Checks the choice values of the settings, their JSON form and their equality. The choice types
 * supply the raw strings that toJsonData writes and fromJsonData reads, so the tables in the first
 * test also pin the stored format. Decoding is tried on hand-written text, then on the encoder's
 * own output, where each combination must come back equal.
 */
#include "Json/Json.h"
#include "Models/ConversionSettings.h"

#include <gtest/gtest.h>

using namespace kbl;

namespace {

// Turns a failed decode into std::nullopt, so a table can hold successes and failures in one
// column; the content of the error is not tested. The text must end in a null byte, as QByteArray
// finds its length that way.
std::optional<ConversionSettings> decode(const char *text)
{
    auto r = ConversionSettings::fromJsonData(QByteArray(text));
    if (!r)
        return std::nullopt;
    return *r;
}

ConversionSettings withSpeed(SpeedMode::Value speed)
{
    ConversionSettings s = ConversionSettings::defaults();
    s.speed = speed;
    return s;
}

} // namespace

TEST(ConversionSettings, ChoiceTables)
{
    EXPECT_EQ(Quality::allCases, (std::array{Quality::looksTheSame, Quality::smaller, Quality::smallest}));
    // Raw strings match by exact case: "smaller" is read back, while "Smaller", the title, is
    // refused further down. Renaming one would make settings already stored with it fail to
    // decode.
    const struct { Quality::Value q; const char *raw, *title; double bits; } qualities[] = {
        {Quality::looksTheSame, "looksTheSame", "Looks the same", 0.085},
        {Quality::smaller, "smaller", "Smaller", 0.06},
        {Quality::smallest, "smallest", "Smallest", 0.042}};
    for (const auto &c : qualities) {
        EXPECT_EQ(Quality(c.q).rawValue(), QString::fromLatin1(c.raw));
        EXPECT_EQ(Quality(c.q).id(), QString::fromLatin1(c.raw));
        EXPECT_EQ(Quality(c.q).title(), QString::fromLatin1(c.title));
        EXPECT_EQ(Quality(c.q).bitsPerPixel(), c.bits);
        EXPECT_EQ(Quality::fromRawValue(QString::fromLatin1(c.raw)), Quality(c.q));
    }
    const struct { SpeedMode::Value s; const char *raw, *title, *detail; double rest; bool charging; } speeds[] = {
        {SpeedMode::fast, "fast", "Fast", "Full speed", 0, false},
        {SpeedMode::balanced, "balanced", "Balanced", "Steady, with short rests", 15, false},
        {SpeedMode::gentle, "gentle", "Gentle", "Slow and cool, only while charging", 0, true}};
    for (const auto &c : speeds) {
        EXPECT_EQ(SpeedMode(c.s).rawValue(), QString::fromLatin1(c.raw));
        EXPECT_EQ(SpeedMode(c.s).title(), QString::fromLatin1(c.title));
        EXPECT_EQ(SpeedMode(c.s).detail(), QString::fromLatin1(c.detail));
        EXPECT_EQ(SpeedMode(c.s).restBetweenVideos(), c.rest);
        // onlyWhileCharging() follows from the speed and is not among the five keys that
        // toJsonData writes.
        EXPECT_EQ(withSpeed(c.s).onlyWhileCharging(), c.charging);
    }
    EXPECT_EQ(SpeedMode::gentleWorkSeconds, 60);
    EXPECT_EQ(SpeedMode::gentleRestSeconds, 120);
    const struct { HeatLevel::Value h; const char *raw, *title; } heats[] = {
        {HeatLevel::early, "early", "Early"}, {HeatLevel::normal, "normal", "Normal"}, {HeatLevel::late, "late", "Late"}};
    for (const auto &c : heats) {
        EXPECT_EQ(HeatLevel(c.h).rawValue(), QString::fromLatin1(c.raw));
        EXPECT_EQ(HeatLevel(c.h).title(), QString::fromLatin1(c.title));
    }
    EXPECT_EQ(OriginalsChoice(OriginalsChoice::deleteAfterCheck).rawValue(), QStringLiteral("deleteAfterCheck"));
    EXPECT_EQ(OriginalsChoice::fromRawValue(u"Trash"), std::nullopt);
    EXPECT_EQ(Quality::fromRawValue(u"Smaller"), std::nullopt);
}

TEST(ConversionSettings, DecodingIsLenientWithTheLegacyKey)
{
    const ConversionSettings d = ConversionSettings::defaults();
    // A missing or null key takes its default, and an unknown key such as "x" is ignored. The
    // legacy onlyWhileCharging counts only when speed is missing or null: true gives gentle, false
    // or null gives fast. So "yes" does no harm beside "balanced", but fails the decode beside a
    // null speed. One unknown value or wrong type rejects the whole text; the other fields are not
    // salvaged.
    const struct { const char *json; std::optional<ConversionSettings> expected; } cases[] = {
        {"{}", d},
        {R"({"onlyWhileCharging":true})", withSpeed(SpeedMode::gentle)},
        {R"({"onlyWhileCharging":false})", withSpeed(SpeedMode::fast)},
        {R"({"onlyWhileCharging":null})", withSpeed(SpeedMode::fast)},
        {R"({"speed":"fast","onlyWhileCharging":true})", withSpeed(SpeedMode::fast)},
        {R"({"speed":"balanced","onlyWhileCharging":"yes"})", withSpeed(SpeedMode::balanced)},
        {R"({"speed":null,"onlyWhileCharging":true})", withSpeed(SpeedMode::gentle)},
        {R"({"speed":null,"onlyWhileCharging":"yes"})", std::nullopt},
        {R"({"quality":null,"shrink4K":null,"heat":null,"originals":null})", d},
        {R"({"quality":"smallest","shrink4K":true,"speed":"gentle","heat":"late","originals":"deleteAfterCheck","x":1})",
         ConversionSettings{Quality::smallest, true, SpeedMode::gentle, HeatLevel::late, OriginalsChoice::deleteAfterCheck}},
        {R"({"speed":"turbo"})", std::nullopt},
        {R"({"quality":"Smaller"})", std::nullopt},
        {R"({"quality":1})", std::nullopt},
        {R"({"shrink4K":1})", std::nullopt},
        {R"({"shrink4K":"true"})", std::nullopt},
        {R"({"heat":"warm"})", std::nullopt},
        {R"({"originals":"keep"})", std::nullopt},
        {R"([])", std::nullopt},
        {R"("fast")", std::nullopt},
        {R"({"quality":"smaller")", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decode(c.json), c.expected) << c.json;
}

TEST(ConversionSettings, EncodesFiveKeysAndRoundTripsEveryCombination)
{
    const ConversionSettings gentle{Quality::smaller, false, SpeedMode::gentle, HeatLevel::early, OriginalsChoice::trash};
    // The comparison is byte for byte: keys sorted by name, no spaces, and no legacy key.
    EXPECT_EQ(gentle.toJsonData(),
              QByteArray(R"({"heat":"early","originals":"trash","quality":"smaller","shrink4K":false,"speed":"gentle"})"));

    for (auto q : Quality::allCases)
        for (bool shrink : {false, true})
            for (auto s : SpeedMode::allCases)
                for (auto h : HeatLevel::allCases)
                    for (auto o : OriginalsChoice::allCases) {
                        const ConversionSettings settings{q, shrink, s, h, o};
                        // The QByteArray from toJsonData() is a temporary that lives until the end
                        // of this full expression, so the pointer stays valid while decode reads
                        // it.
                        EXPECT_EQ(decode(settings.toJsonData().constData()), settings);
                    }
}

TEST(ConversionSettings, EqualityAndHashCoverEveryField)
{
    const ConversionSettings base = ConversionSettings::defaults();
    // Each variant differs from base in one field, so a field left out of operator== or qHash
    // shows up by itself. A new field needs its own variant here.
    ConversionSettings variants[5] = {base, base, base, base, base};
    variants[0].quality = Quality::smallest;
    variants[1].shrink4K = true;
    variants[2].speed = SpeedMode::balanced;
    variants[3].heat = HeatLevel::late;
    variants[4].originals = OriginalsChoice::deleteAfterCheck;
    for (const auto &v : variants) {
        EXPECT_NE(v, base);
        // Unequal values may share a hash in general; these five are required not to.
        EXPECT_NE(qHash(v), qHash(base));
    }
    // Equal values built separately must hash alike, or lookups in a QHash would miss them.
    EXPECT_EQ(qHash(base), qHash(ConversionSettings::defaults()));
}
