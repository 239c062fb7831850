/*
 * Turns the loose values QML passes, such as raw texts and variants, into the core's types, and
 * wraps lists of core records for QML. Texts are parsed by the core types' fromRawValue; the
 * results then go to a settings field or to the estimator, which does the arithmetic. What unknown
 * text leads to depends on the method.
 */
#include "AppModel/ModelValues.h"

#include "Formatting/Format.h"

namespace kbl {

QString VideoValue::durationClock() const { return Format::clock(m_item.facts.duration); }

namespace {

// Value's constructor is explicit, hence Value(item). Each variant holds its own wrapper, in the
// order of items, and an empty list gives an empty one.
template <class Value, class Item>
QVariantList wrapped(const QList<Item> &items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const Item &item : items)
        out.append(QVariant::fromValue(Value(item)));
    return out;
}

} // namespace

QVariantList videoValues(const QList<VideoItem> &items) { return wrapped<VideoValue>(items); }

QVariantList queueItemValues(const QList<QueueItem> &items) { return wrapped<QueueItemValue>(items); }

void SettingsValue::setQuality(const QString &raw)
{
    if (auto v = Quality::fromRawValue(raw))
        m_settings.quality = *v;
}

void SettingsValue::setSpeed(const QString &raw)
{
    if (auto v = SpeedMode::fromRawValue(raw))
        m_settings.speed = *v;
}

void SettingsValue::setHeat(const QString &raw)
{
    if (auto v = HeatLevel::fromRawValue(raw))
        m_settings.heat = *v;
}

void SettingsValue::setOriginals(const QString &raw)
{
    if (auto v = OriginalsChoice::fromRawValue(raw))
        m_settings.originals = *v;
}

std::optional<bool> optionalBool(const QVariant &value)
{
    // Checked before toBool, which would turn a missing value into false and so override a default
    // of true.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toBool();
}

namespace {

std::optional<Quality> optionalQuality(const QString &raw)
{
    if (raw.isEmpty())
        return std::nullopt;
    // Unknown text gives none as well, so EstimatesValue::estimate falls back to the default
    // quality, whereas SheetFigures::freeable answers 0 for it.
    return Quality::fromRawValue(raw);
}

} // namespace

qint64 EstimatesValue::estimate(const VideoValue &video, const QString &quality, const QVariant &shrink4K) const
{
    return m_estimator.estimate(video.item(), optionalQuality(quality), optionalBool(shrink4K));
}

double EstimatesValue::saving(const VideoValue &video) const { return m_estimator.saving(video.item()); }

bool EstimatesValue::hasSample(const VideoValue &video) const { return m_estimator.hasSample(video.item()); }

bool EstimatesValue::operator==(const EstimatesValue &other) const { return m_estimator == other.m_estimator; }

// False for an empty list.
bool SheetFigures::hasBigVideos() const { return std::any_of(m_items.cbegin(), m_items.cend(), &isBigVideo); }

qint64 SheetFigures::freeable(const QString &quality, const QVariant &shrink4K) const
{
    const auto q = Quality::fromRawValue(quality);
    if (!q)
        return 0;
    // An explicit false is a choice too and wins over a sheet value of true.
    return m_estimator.freeable(m_items, *q, optionalBool(shrink4K).value_or(m_shrink4K));
}

bool SheetFigures::operator==(const SheetFigures &other) const
{
    return m_estimator == other.m_estimator && m_items == other.m_items && m_shrink4K == other.m_shrink4K;
}

} // namespace kbl
