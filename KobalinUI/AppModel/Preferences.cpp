/*
 * Loads three choices from the settings store at construction and writes each back when its setter
 * runs. The constructor fills the fields directly, without signals or writes, while the setters
 * update the field and notify before they store.
 */
#include "AppModel/Preferences.h"

#include "AppModel/Assign.h"

#include <cmath>

namespace kbl {

namespace {

const QString limitKey = QStringLiteral("limitBytes");
const QString themeKey = QStringLiteral("theme");
const QString defaultsKey = QStringLiteral("defaults");

// A stored number that converts exactly to a 64-bit integer.
std::optional<qint64> exactInteger(const std::optional<settings::Value> &value)
{
    if (!value)
        return std::nullopt;
    if (const qint64 *n = std::get_if<qint64>(&*value))
        return *n;
    if (const double *d = std::get_if<double>(&*value)) {
        constexpr double limit = 9223372036854775808.0; // 2^63
        // Casting a double outside the range is undefined, so it is checked first. 200000000.0
        // passes, 2.5 fails the trunc test, and 2^63 itself is excluded because the largest qint64
        // is one less.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -limit && *d < limit)
            return qint64(*d);
    }
    return std::nullopt;
}

} // namespace

Preferences::Preferences(settings::SettingsStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    m_limitBytes = exactInteger(m_store->value(limitKey)).value_or(defaultLimit);
    // Any text other than "funky", or none, gives Minimal.
    m_theme = m_store->string(themeKey) == QStringLiteral("funky") ? ThemeKind::Funky : ThemeKind::Minimal;
    // Data that is missing or does not decode leaves m_defaults at its initial value.
    if (const auto data = m_store->data(defaultsKey))
        if (auto decoded = ConversionSettings::fromJsonData(*data))
            m_defaults = *decoded;
}

void Preferences::setTheme(ThemeKind theme)
{
    assign(this, m_theme, theme, &Preferences::themeChanged);
    m_store->setValue(themeKey, rawValue(theme));
}

void Preferences::setLimitBytes(qint64 limit)
{
    assign(this, m_limitBytes, limit, &Preferences::limitBytesChanged);
    m_store->setValue(limitKey, qint64(limit));
}

void Preferences::setDefaults(const ConversionSettings &defaults)
{
    assign(this, m_defaults, defaults, &Preferences::defaultsChanged);
    const QByteArray data = m_defaults.toJsonData();
    // In that case the store keeps the previously saved defaults.
    if (!data.isEmpty()) // an encoding failure stores nothing
        m_store->setValue(defaultsKey, data);
}

} // namespace kbl
