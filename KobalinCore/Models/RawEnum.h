#pragma once

// Base for the enumerations whose raw values are their case names. `Derived` provides
// `enum Value`, `static constexpr std::array<Value, N> allCases`, the raw strings in the same
// order as `static constexpr std::array<const char16_t *, N> rawValues`, and
// `constexpr operator Value() const { return Value(index()); }`.

#include "Json/Expected.h"
#include "Json/Json.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace kbl {

template <class Derived>
class RawEnum {
public:
    constexpr explicit RawEnum(int index) : m_value(index) {}
    constexpr int index() const { return m_value; }

    static std::optional<Derived> fromRawValue(QStringView raw)
    {
        for (auto v : Derived::allCases)
            if (raw == QStringView(Derived::rawValues[int(v)]))
                return Derived(v);
        return std::nullopt;
    }
    QString rawValue() const { return QString::fromUtf16(Derived::rawValues[m_value]); }
    QString id() const { return rawValue(); }

    QJsonValue toJson() const { return rawValue(); }
    static Expected<Derived> fromJson(const QJsonValue &value, const QString &path = {})
    {
        auto raw = json::toString(value, path);
        if (!raw)
            return raw.error();
        if (auto v = fromRawValue(*raw))
            return *v;
        return json::dataCorrupted(path, QStringLiteral("Cannot initialize from invalid String value ") + *raw);
    }

private:
    int m_value;
};

} // namespace kbl
