/*
 * Keeps typed settings in a map and, for the file-backed store, mirrors that map to one JSON
 * object per suite. The file is read once, during construction; after that, reads are answered
 * from the map under the mutex, and a change updates the map and rewrites the whole file before
 * the lock is released. encoded() and decoded() are the two ends of the stored format and must
 * change together. The typed getters go through the virtual value(), so they behave alike for both
 * stores. An unreadable file only raises a flag at load; it is moved aside by the first write that
 * follows.
 */
#include "Settings/SettingsStore.h"

#include "Files/SetAside.h"
#include "Files/StateFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cmath>

namespace kbl::settings {

namespace {

constexpr QFileDevice::Permissions privateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Every value is stored as a one-member object naming its type: JSON alone cannot tell 30.0 from
// 30, nor data from text.
constexpr auto boolTag = QLatin1StringView("bool");
// The tags are part of the stored format: after renaming one, decoded() refuses the entries
// already saved under the old name.
constexpr auto integerTag = QLatin1StringView("integer");
constexpr auto doubleTag = QLatin1StringView("double");
constexpr auto stringTag = QLatin1StringView("string");
constexpr auto dataTag = QLatin1StringView("data");

// JSON has no form for NaN or infinity, so such a double could not be read back. Values of the
// other types pass.
bool storable(const Value &value)
{
    const double *number = std::get_if<double>(&value);
    return !number || std::isfinite(*number);
}

// The integer 30 becomes {"integer":30} and the double 30.0 becomes an object under "double". A
// type added to Value needs an overload here and a branch in decoded(). Bytes go through Base64
// because a JSON string holds text only.
QJsonObject encoded(const Value &value)
{
    struct Visitor {
        QJsonObject operator()(bool b) const { return {{boolTag, b}}; }
        QJsonObject operator()(qint64 n) const { return {{integerTag, n}}; }
        QJsonObject operator()(double d) const { return {{doubleTag, d}}; }
        QJsonObject operator()(const QString &s) const { return {{stringTag, s}}; }
        QJsonObject operator()(const QByteArray &d) const
        {
            return {{dataTag, QString::fromLatin1(d.toBase64())}};
        }
    };
    return std::visit(Visitor{}, value);
}

std::optional<Value> decoded(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QString tag = object.begin().key();
    const QJsonValue v = object.begin().value();
    if (tag == boolTag && v.isBool())
        return Value(v.toBool());
    // isDouble() is true for any JSON number, so the variant's type is what tells whole numbers
    // apart: 30 passes, while 30.5 or a number beyond 64 bits arrives as a double and is refused.
    if (tag == integerTag && v.toVariant().typeId() == QMetaType::LongLong)
        return Value(qint64(v.toInteger()));
    // Accepts a number written without a fraction too; the tag alone makes 30 come back as the
    // double 30.0.
    if (tag == doubleTag && v.isDouble())
        return Value(v.toDouble());
    if (tag == stringTag && v.isString())
        return Value(v.toString());
    if (tag == dataTag && v.isString()) {
        const QByteArray text = v.toString().toLatin1();
        // toBase64() pads to a multiple of four characters, but the decoder tolerates missing
        // padding. One byte takes four characters, so a text cut to two is refused here.
        if (text.size() % 4 != 0)
            return std::nullopt;
        auto bytes = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return std::nullopt;
        return Value(*bytes);
    }
    return std::nullopt;
}

// Converts nothing: a stored integer 30 asked for as a double gives none, the same answer as for a
// missing key.
template <class T>
std::optional<T> typed(const std::optional<Value> &value)
{
    if (!value)
        return std::nullopt;
    if (const T *v = std::get_if<T>(&*value))
        return *v;
    return std::nullopt;
}

} // namespace

// ---- SettingsStore -----------------------------------------------------------------------------

std::optional<bool> SettingsStore::boolean(const QString &key) const { return typed<bool>(value(key)); }
std::optional<qint64> SettingsStore::integer(const QString &key) const { return typed<qint64>(value(key)); }
std::optional<double> SettingsStore::number(const QString &key) const { return typed<double>(value(key)); }
std::optional<QString> SettingsStore::string(const QString &key) const { return typed<QString>(value(key)); }
std::optional<QByteArray> SettingsStore::data(const QString &key) const { return typed<QByteArray>(value(key)); }

// ---- MemorySettings ----------------------------------------------------------------------------

std::optional<Value> MemorySettings::value(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

void MemorySettings::setValue(const QString &key, const Value &value)
{
    if (!storable(value))
        return;
    QMutexLocker locker(&m_lock);
    m_values.insert(key, value);
    ++m_writes;
}

// Counts as a write even when the key was absent, unlike FileSettings::remove(), which then leaves
// the file alone.
void MemorySettings::remove(const QString &key)
{
    QMutexLocker locker(&m_lock);
    m_values.remove(key);
    ++m_writes;
}

int MemorySettings::writes() const
{
    QMutexLocker locker(&m_lock);
    return m_writes;
}

// ---- FileSettings ------------------------------------------------------------------------------

QString FileSettings::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kobalin");
}

FileSettings::FileSettings(const QString &suite, const QString &directory)
    : m_directory(directory)
    , m_path(directory + QLatin1Char('/') + suite + QStringLiteral(".json"))
{
    load();
}

void FileSettings::load()
{
    QMutexLocker locker(&m_lock);
    QFile file(m_path);
    if (!file.exists())
        return;
    QJsonParseError error{};
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    // Reached when the file cannot be opened, does not parse, or holds something other than an
    // object at the top. A single entry that decoded() refuses is merely skipped below and does
    // not set the flag.
    if (!document.isObject()) {
        m_setAside = true;
        return;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (auto v = decoded(it.value()))
            m_values.insert(it.key(), *v);
}

std::optional<Value> FileSettings::value(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

void FileSettings::setValue(const QString &key, const Value &value)
{
    if (!storable(value))
        return;
    QMutexLocker locker(&m_lock);
    m_values.insert(key, value);
    write();
}

void FileSettings::remove(const QString &key)
{
    QMutexLocker locker(&m_lock);
    if (m_values.remove(key))
        write();
}

// Must not lock m_lock itself: the mutex is not recursive and the callers hold it. On an early
// return the change stays in memory, and the next write tries again with the whole map.
void FileSettings::write()
{
    QDir dir(m_directory);
    if (!dir.exists()) {
        if (!QDir().mkpath(m_directory))
            return;
        QFile::setPermissions(m_directory, privateFolder);
    }
    if (m_setAside) {
        if (!setAsideUnreadable(m_path))
            return; // keep the unreadable file rather than write over it
        // Cleared only after the move succeeded, so a failed attempt is repeated at the next
        // write.
        m_setAside = false;
    }
    QJsonObject object;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        object.insert(it.key(), encoded(it.value()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    files::writePrivateFile(m_path, bytes);
}

// Each call builds a separate store with its own copy of the suite; a change made through one does
// not show in another already open.
std::unique_ptr<SettingsStore> openUserDefaults(bool demonstration)
{
    const QString suite = QString::fromUtf16(demonstration ? FileSettings::demoSuite : FileSettings::standardSuite);
    return std::make_unique<FileSettings>(suite);
}

} // namespace kbl::settings
