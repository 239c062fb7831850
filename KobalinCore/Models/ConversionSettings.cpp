/*
 * Supplies the display texts and bit rates behind the conversion choices, and turns a whole set of
 * choices into JSON bytes and back. Texts and rates come from small tables indexed by the enum's
 * position. Saving goes through toJson and then toJsonData; loading goes through fromJsonData,
 * which parses, and then fromJson, which puts a default in place of an absent key.
 */
#include "Models/ConversionSettings.h"

#include "Json/Json.h"

#include <QJsonObject>

namespace kbl {

QString Quality::title() const
{
    // Slots follow the order of Quality::Value, so a case added or moved there needs the same
    // change here and in bitsPerPixel.
    static constexpr std::array<const char16_t *, 3> titles{u"Looks the same", u"Smaller", u"Smallest"};
    return QString::fromUtf16(titles[index()]);
}

double Quality::bitsPerPixel() const
{
    // At looksTheSame a 1920 x 1080 video at 30 fps comes to 1920 * 1080 * 30 * 0.085, about 5.3
    // million bits per second.
    static constexpr std::array<double, 3> bits{0.085, 0.06, 0.042};
    return bits[index()];
}

QString SpeedMode::title() const
{
    static constexpr std::array<const char16_t *, 3> titles{u"Fast", u"Balanced", u"Gentle"};
    return QString::fromUtf16(titles[index()]);
}

QString SpeedMode::detail() const
{
    static constexpr std::array<const char16_t *, 3> details{u"Full speed", u"Steady, with short rests",
                                                             u"Slow and cool, only while charging"};
    return QString::fromUtf16(details[index()]);
}

QString HeatLevel::title() const
{
    static constexpr std::array<const char16_t *, 3> titles{u"Early", u"Normal", u"Late"};
    return QString::fromUtf16(titles[index()]);
}

ConversionSettings ConversionSettings::defaults()
{
    // Filled by position, in the order the struct declares its fields. fromJson spells out the
    // same five values as its fallbacks, so change both together.
    return {Quality::looksTheSame, false, SpeedMode::fast, HeatLevel::normal, OriginalsChoice::trash};
}

QJsonValue ConversionSettings::toJson() const
{
    return QJsonObject{
        {QStringLiteral("quality"), quality.toJson()},
        {QStringLiteral("shrink4K"), shrink4K},
        {QStringLiteral("speed"), speed.toJson()},
        {QStringLiteral("heat"), heat.toJson()},
        {QStringLiteral("originals"), originals.toJson()},
    };
}

Expected<ConversionSettings> ConversionSettings::fromJson(const QJsonValue &value, const QString &path)
{
    json::ObjectReader r(value, path);
    ConversionSettings s = defaults();
    s.quality = r.optional(u"quality", &Quality::fromJson).value_or(Quality::looksTheSame);
    s.shrink4K = r.optionalBool(u"shrink4K").value_or(false);
    s.originals = r.optional(u"originals", &OriginalsChoice::fromJson).value_or(OriginalsChoice::trash);
    s.heat = r.optional(u"heat", &HeatLevel::fromJson).value_or(HeatLevel::normal);
    // A stored speed wins over the legacy flag: {"onlyWhileCharging": true} alone gives gentle,
    // but with "speed": "balanced" beside it the result is balanced. toJson writes only the new
    // key.
    if (r.has(u"speed"))
        s.speed = r.optional(u"speed", &SpeedMode::fromJson).value_or(SpeedMode::fast);
    else
        s.speed = r.optionalBool(u"onlyWhileCharging").value_or(false) ? SpeedMode::gentle : SpeedMode::fast;
    return r.finish(s);
}

QByteArray ConversionSettings::toJsonData() const
{
    // Only strings and booleans: encoding cannot fail.
    return json::encode(toJson().toObject()).value_or(QByteArray());
}

Expected<ConversionSettings> ConversionSettings::fromJsonData(const QByteArray &data)
{
    auto parsed = json::parse(data);
    if (!parsed)
        return parsed.error();
    return fromJson(*parsed);
}

size_t qHash(const ConversionSettings &s, size_t seed)
{
    return qHashMulti(seed, s.quality.index(), s.shrink4K, s.speed.index(), s.heat.index(), s.originals.index());
}

} // namespace kbl
