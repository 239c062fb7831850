#pragma once

// The JSON conventions of every file the system writes: compact, keys sorted at every depth,
// "/" written as "\/", dates as ISO-8601 UTC without fractions, upper-case UUIDs, padded Base64,
// absent optionals left out. Non-finite numbers make encoding fail. Reading is strict on types.

#include "Json/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace kbl::json {

// ---- Writing -------------------------------------------------------------------------------

// The compact text of a document, or nothing when a number in it is not finite.
std::optional<QByteArray> encode(const QJsonObject &object);
std::optional<QByteArray> encode(const QJsonArray &array);

// "2025-03-05T12:00:00Z". An invalid date is written as a non-finite number, so that encoding the
// document that holds it fails instead of storing a wrong date.
QJsonValue date(const QDateTime &value);
QString dateString(const QDateTime &value);
QJsonValue uuid(const QUuid &value);
QJsonValue bytes(const QByteArray &value);

// Sets `key` only when the optional holds a value.
template <class T, class F>
void setOptional(QJsonObject &object, const QString &key, const std::optional<T> &value, F &&toJson)
{
    if (value)
        object.insert(key, std::invoke(std::forward<F>(toJson), *value));
}

// ---- Reading -------------------------------------------------------------------------------

// Parses a whole document; anything but one well-formed object or array is an error.
Expected<QJsonValue> parse(const QByteArray &text);

// Value readers: each checks the exact JSON type. `path` is used in the error only.
Expected<QString> toString(const QJsonValue &value, const QString &path);
Expected<bool> toBool(const QJsonValue &value, const QString &path);
Expected<double> toDouble(const QJsonValue &value, const QString &path);   // finite numbers only
Expected<qint64> toInteger(const QJsonValue &value, const QString &path);  // whole numbers in range
Expected<QDateTime> toDate(const QJsonValue &value, const QString &path);  // exactly "…T…Z", UTC
Expected<QUuid> toUuid(const QJsonValue &value, const QString &path);      // 8-4-4-4-12 hex digits
Expected<QByteArray> toBytes(const QJsonValue &value, const QString &path); // padded standard Base64

DecodingError typeMismatch(const QString &path, const QString &expected);
DecodingError dataCorrupted(const QString &path, const QString &description);

// Reads the fields of one object. The first failure is kept and every later read returns a
// default value, so a record can be built in one expression and checked once with `finish`:
//     ObjectReader r(value, path);
//     Size s{r.integer(u"width"), r.integer(u"height")};
//     return r.finish(std::move(s));
class ObjectReader {
public:
    ObjectReader(const QJsonValue &value, QString path);

    const QJsonObject &object() const { return m_object; }
    const QString &path() const { return m_path; }
    QString pathOf(QStringView key) const;

    // Present and not null.
    bool has(QStringView key) const;
    // Present at all, null included.
    bool contains(QStringView key) const { return m_object.contains(key); }

    QString string(QStringView key);
    bool boolean(QStringView key);
    double number(QStringView key);
    qint64 integer(QStringView key);
    QDateTime date(QStringView key);
    QUuid uuid(QStringView key);
    QByteArray bytes(QStringView key);

    std::optional<QString> optionalString(QStringView key) { return optional(key, &json::toString); }
    std::optional<bool> optionalBool(QStringView key) { return optional(key, &json::toBool); }
    std::optional<double> optionalNumber(QStringView key) { return optional(key, &json::toDouble); }
    std::optional<qint64> optionalInteger(QStringView key) { return optional(key, &json::toInteger); }
    std::optional<QDateTime> optionalDate(QStringView key) { return optional(key, &json::toDate); }
    std::optional<QByteArray> optionalBytes(QStringView key) { return optional(key, &json::toBytes); }

    // A required field read with `decode(value, path) -> Expected<T>`.
    template <class F>
    auto required(QStringView key, F &&decode) -> std::decay_t<decltype(*decode(QJsonValue(), QString()))>
    {
        using T = std::decay_t<decltype(*decode(QJsonValue(), QString()))>;
        if (m_error)
            return T{};
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined()) {
            fail({DecodingError::Kind::keyNotFound, QStringLiteral("No value associated with key."), pathOf(key)});
            return T{};
        }
        if (v.isNull()) {
            fail({DecodingError::Kind::valueNotFound, QStringLiteral("Expected a value but found null."), pathOf(key)});
            return T{};
        }
        return take(decode(v, pathOf(key)));
    }

    // An optional field: missing or null is none; any other value must decode.
    template <class F>
    auto optional(QStringView key, F &&decode) -> std::optional<std::decay_t<decltype(*decode(QJsonValue(), QString()))>>
    {
        if (m_error || !has(key))
            return std::nullopt;
        auto result = decode(m_object.value(key), pathOf(key));
        if (!result) {
            fail(result.error());
            return std::nullopt;
        }
        return std::move(*result);
    }

    // A required array whose elements are read with `decode(value, path)`.
    template <class F>
    auto array(QStringView key, F &&decode) -> QList<std::decay_t<decltype(*decode(QJsonValue(), QString()))>>
    {
        using T = std::decay_t<decltype(*decode(QJsonValue(), QString()))>;
        QList<T> out;
        const QJsonValue v = required(key, [](const QJsonValue &value, const QString &path) -> Expected<QJsonValue> {
            if (!value.isArray())
                return typeMismatch(path, QStringLiteral("an array"));
            return value;
        });
        if (m_error)
            return out;
        const QJsonArray items = v.toArray();
        out.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            auto element = decode(items.at(i), pathOf(key) + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'));
            if (!element) {
                fail(element.error());
                return {};
            }
            out.append(std::move(*element));
        }
        return out;
    }

    // For an enumeration with payloads: exactly one of its two case keys must be present (null
    // counts as present). Otherwise the reader fails with a type mismatch.
    bool hasOneCaseOf(QStringView first, QStringView second);

    void fail(DecodingError error);
    bool failed() const { return m_error.has_value(); }
    const std::optional<DecodingError> &error() const { return m_error; }

    template <class T>
    Expected<T> finish(T value) const
    {
        if (m_error)
            return *m_error;
        return Expected<T>(std::move(value));
    }

private:
    template <class T>
    T take(Expected<T> result)
    {
        if (!result) {
            fail(result.error());
            return T{};
        }
        return std::move(*result);
    }

    QJsonObject m_object;
    QString m_path;
    std::optional<DecodingError> m_error;
};

} // namespace kbl::json
