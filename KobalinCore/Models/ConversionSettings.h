#pragma once

// The choices a batch runs with, and their stored form.

#include "Json/Expected.h"
#include "Models/RawEnum.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <array>

namespace kbl {

// Target size of the new files.
class Quality : public RawEnum<Quality> {
public:
    enum Value { looksTheSame, smaller, smallest };
    static constexpr std::array<Value, 3> allCases{looksTheSame, smaller, smallest};
    static constexpr std::array<const char16_t *, 3> rawValues{u"looksTheSame", u"smaller", u"smallest"};

    constexpr Quality(Value v = looksTheSame) : RawEnum(v) {}
    constexpr operator Value() const { return Value(index()); }

    QString title() const;
    // Bits the size model spends per pixel per frame.
    double bitsPerPixel() const;
};

// How hard the batch runs.
class SpeedMode : public RawEnum<SpeedMode> {
public:
    enum Value { fast, balanced, gentle };
    static constexpr std::array<Value, 3> allCases{fast, balanced, gentle};
    static constexpr std::array<const char16_t *, 3> rawValues{u"fast", u"balanced", u"gentle"};

    // At gentle speed: this many seconds of work, then a rest of this many seconds.
    static constexpr double gentleWorkSeconds = 60;
    static constexpr double gentleRestSeconds = 120;

    constexpr SpeedMode(Value v = fast) : RawEnum(v) {}
    constexpr operator Value() const { return Value(index()); }

    QString title() const;
    QString detail() const;
    // Pause after each video, in seconds.
    double restBetweenVideos() const { return Value(*this) == balanced ? 15.0 : 0.0; }
};

// How early the device's warmth pauses a batch.
class HeatLevel : public RawEnum<HeatLevel> {
public:
    enum Value { early, normal, late };
    static constexpr std::array<Value, 3> allCases{early, normal, late};
    static constexpr std::array<const char16_t *, 3> rawValues{u"early", u"normal", u"late"};

    constexpr HeatLevel(Value v = normal) : RawEnum(v) {}
    constexpr operator Value() const { return Value(index()); }

    QString title() const;
};

// What happens to an original once its new copy has passed the check.
class OriginalsChoice : public RawEnum<OriginalsChoice> {
public:
    enum Value { trash, deleteAfterCheck };
    static constexpr std::array<Value, 2> allCases{trash, deleteAfterCheck};
    static constexpr std::array<const char16_t *, 2> rawValues{u"trash", u"deleteAfterCheck"};

    constexpr OriginalsChoice(Value v = trash) : RawEnum(v) {}
    constexpr operator Value() const { return Value(index()); }
};

struct ConversionSettings {
    Quality quality;
    bool shrink4K = false; // reduce videos whose short side is above 1080 to a short side of 1080
    SpeedMode speed;
    HeatLevel heat;
    OriginalsChoice originals;

    bool onlyWhileCharging() const { return speed == SpeedMode::gentle; }

    // looksTheSame, no shrinking, fast, normal, trash: what the app uses without stored defaults.
    static ConversionSettings defaults();

    bool operator==(const ConversionSettings &) const = default;

    QJsonValue toJson() const;
    // Lenient: every key is optional, the legacy "onlyWhileCharging" stands in for a missing speed.
    static Expected<ConversionSettings> fromJson(const QJsonValue &value, const QString &path = {});

    // The stored "defaults" value: compact JSON text as bytes.
    QByteArray toJsonData() const;
    static Expected<ConversionSettings> fromJsonData(const QByteArray &data);
};

size_t qHash(const ConversionSettings &settings, size_t seed = 0);
inline size_t qHash(Quality quality, size_t seed = 0) { return ::qHash(quality.index(), seed); }

} // namespace kbl
