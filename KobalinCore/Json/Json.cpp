/*
 * Writes and reads JSON under one set of conventions. For writing, encode checks the numbers in a
 * tree and then produces its bytes; for reading, parse turns bytes into a value and the
 * single-value readers turn that into a typed result or a DecodingError. ObjectReader links these
 * readers to keys: its field methods hand one to required, which extends the path with the key and
 * records a failure in the reader. Errors travel as return values, and the caller learns of a
 * failed field from finish or failed.
 */
#include "Json/Json.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace kbl::json {

namespace {

// Searches the tree depth first and stops at the first NaN or infinity. QJsonDocument would write
// such a number as null, so the loss would go unnoticed without this check.
bool allFinite(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &v : array)
            if (!allFinite(v))
                return false;
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (!allFinite(it.value()))
                return false;
        return true;
    }
    // Strings, booleans and null hold no number that could fail.
    default:
        return true;
    }
}

std::optional<QByteArray> encodeDocument(const QJsonValue &root, const QJsonDocument &document)
{
    if (!allFinite(root))
        return std::nullopt;
    // Keys need no sorting here, because QJsonObject keeps them in order.
    QByteArray text = document.toJson(QJsonDocument::Compact);
    // In compact output a '/' can only stand inside a string.
    text.replace('/', "\\/");
    return text;
}

} // namespace

std::optional<QByteArray> encode(const QJsonObject &object)
{
    // The same content goes in twice: as a value for the number check and as a document for the
    // text.
    return encodeDocument(object, QJsonDocument(object));
}

std::optional<QByteArray> encode(const QJsonArray &array)
{
    return encodeDocument(array, QJsonDocument(array));
}

QString dateString(const QDateTime &value)
{
    // The written form has four-digit years: earlier and later dates are held at its ends, so that
    // what is written always reads back.
    static const QDateTime first(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    // The conversion to UTC gives the text its final "Z", which toDate insists on. A date in the
    // year 12000 is written as "9999-12-31T23:59:59Z". Qt::ISODate leaves out fractions of a
    // second.
    return std::clamp(value.toUTC(), first, last).toString(Qt::ISODate);
}

QJsonValue date(const QDateTime &value)
{
    if (!value.isValid())
        return QJsonValue(std::nan(""));
    return dateString(value);
}

QJsonValue uuid(const QUuid &value)
{
    // QUuid writes lower-case digits, hence toUpper(); toUuid accepts either case.
    return value.toString(QUuid::WithoutBraces).toUpper();
}

QJsonValue bytes(const QByteArray &value)
{
    // The default options give the standard alphabet with "=" padding, the form that toBytes
    // requires.
    return QString::fromLatin1(value.toBase64());
}

Expected<QJsonValue> parse(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // The error path is empty because the failure concerns the whole text, not one field.
    if (error.error != QJsonParseError::NoError || document.isNull())
        return dataCorrupted(QString(), QStringLiteral("The given data was not valid JSON."));
    if (document.isObject())
        return QJsonValue(document.object());
    return QJsonValue(document.array());
}

DecodingError typeMismatch(const QString &path, const QString &expected)
{
    return {DecodingError::Kind::typeMismatch, QStringLiteral("Expected to decode %1.").arg(expected), path};
}

DecodingError dataCorrupted(const QString &path, const QString &description)
{
    return {DecodingError::Kind::dataCorrupted, description, path};
}

// This reader and those below share a rule: a wrong JSON type gives typeMismatch, while the right
// type with unusable content gives dataCorrupted.
Expected<QString> toString(const QJsonValue &value, const QString &path)
{
    if (!value.isString())
        return typeMismatch(path, QStringLiteral("a string"));
    return value.toString();
}

Expected<bool> toBool(const QJsonValue &value, const QString &path)
{
    if (!value.isBool())
        return typeMismatch(path, QStringLiteral("a boolean"));
    return value.toBool();
}

Expected<double> toDouble(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        return typeMismatch(path, QStringLiteral("a number"));
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return dataCorrupted(path, QStringLiteral("The number does not fit in a double."));
    return d;
}

Expected<qint64> toInteger(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        return typeMismatch(path, QStringLiteral("a whole number"));
    // Qt returns the default for fractions and out-of-range values: two defaults tell them apart.
    const qint64 a = value.toInteger(0);
    // 2.5 gives 0 and then 1, so it is refused. 7 gives 7 twice, and a real 0 gives 0 twice.
    const qint64 b = value.toInteger(1);
    if (a != b)
        return dataCorrupted(path, QStringLiteral("The number is not a whole number that fits in 64 bits."));
    return a;
}

Expected<QDateTime> toDate(const QJsonValue &value, const QString &path)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!value.isString())
        return typeMismatch(path, QStringLiteral("a date string"));
    const QString text = value.toString();
    if (!form.match(text).hasMatch())
        return dataCorrupted(path, QStringLiteral("Expected date string to be ISO8601-formatted."));
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks only the shape. "2025-02-30T00:00:00Z" matches it but names no real day,
    // so Qt returns an invalid date.
    if (!parsed.isValid())
        return dataCorrupted(path, QStringLiteral("Expected date string to be ISO8601-formatted."));
    return parsed.toUTC();
}

Expected<QUuid> toUuid(const QJsonValue &value, const QString &path)
{
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!value.isString())
        return typeMismatch(path, QStringLiteral("a UUID string"));
    const QString text = value.toString();
    // fromString reports bad text only by returning the null UUID, which is also what an all-zero
    // UUID gives. The pattern has to tell the two apart beforehand.
    if (!form.match(text).hasMatch())
        return dataCorrupted(path, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    return QUuid::fromString(text);
}

Expected<QByteArray> toBytes(const QJsonValue &value, const QString &path)
{
    if (!value.isString())
        return typeMismatch(path, QStringLiteral("a Base64 string"));
    const QByteArray text = value.toString().toLatin1();
    // Qt's decoder accepts missing padding, so the length test enforces it: "QQ==" passes and "QQ"
    // is refused.
    if (value.toString().size() != text.size() || text.size() % 4 != 0)
        return dataCorrupted(path, QStringLiteral("Encountered Data is not valid Base64."));
    // Without the abort flag, characters outside the alphabet would be skipped and the rest
    // decoded.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return dataCorrupted(path, QStringLiteral("Encountered Data is not valid Base64."));
    return *decoded;
}

ObjectReader::ObjectReader(const QJsonValue &value, QString path)
    : m_path(std::move(path))
{
    // For a non-object m_object stays empty, but the recorded failure makes later field reads
    // return defaults. The caller therefore sees the type mismatch and not a missing key.
    if (value.isObject())
        m_object = value.toObject();
    else
        fail(typeMismatch(m_path, QStringLiteral("an object")));
}

QString ObjectReader::pathOf(QStringView key) const
{
    // At the top level the key stands alone, as in "width" and not ".width". Below that it is
    // joined on: "items[2]" gives "items[2].width".
    if (m_path.isEmpty())
        return key.toString();
    return m_path + QLatin1Char('.') + key.toString();
}

bool ObjectReader::has(QStringView key) const
{
    // value() returns undefined for a missing key, so a missing key and a null look alike here;
    // contains() tells them apart.
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

// These wrappers differ only in the reader they pass. required returns a default if a failure is
// already recorded, then rejects a missing key, then a null, and only then calls the reader.
QString ObjectReader::string(QStringView key) { return required(key, &json::toString); }
bool ObjectReader::boolean(QStringView key) { return required(key, &json::toBool); }
double ObjectReader::number(QStringView key) { return required(key, &json::toDouble); }
qint64 ObjectReader::integer(QStringView key) { return required(key, &json::toInteger); }
QDateTime ObjectReader::date(QStringView key) { return required(key, &json::toDate); }
QUuid ObjectReader::uuid(QStringView key) { return required(key, &json::toUuid); }
QByteArray ObjectReader::bytes(QStringView key) { return required(key, &json::toBytes); }

bool ObjectReader::hasOneCaseOf(QStringView first, QStringView second)
{
    // After an earlier failure the answer is false without a look at the keys, so false alone does
    // not mean that the keys were wrong.
    if (m_error)
        return false;
    // Equal answers cover both bad cases, neither key and both keys. After a true result,
    // contains(first) tells which case is there.
    if (contains(first) == contains(second)) {
        // The path is that of the object, since no single key is at fault.
        fail({DecodingError::Kind::typeMismatch, QStringLiteral("Invalid number of keys found, expected one."), m_path});
        return false;
    }
    return true;
}

void ObjectReader::fail(DecodingError error)
{
    if (!m_error)
        m_error = std::move(error);
}

} // namespace kbl::json
