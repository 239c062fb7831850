/*
 * Reads sysfs attributes and lists its folders, with an empty optional for whatever cannot be had.
 * Nothing is cached, so each call sees the current state.
 */
#include "Power/Sysfs.h"

#include <QDir>
#include <QFile>

namespace kbl::sysfs {

QString root()
{
    const QString fromEnvironment = qEnvironmentVariable("KBL_SYSFS_ROOT");
    return fromEnvironment.isEmpty() ? QStringLiteral("/sys") : fromEnvironment;
}

std::optional<QByteArray> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Attributes are small; a driver that fails the read (EIO, ENODATA) leaves an error behind.
    const QByteArray text = file.read(4096).trimmed();
    // An empty attribute is treated like an unreadable one, so callers have a single case to
    // handle.
    if (file.error() != QFileDevice::NoError || text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> readInteger(const QString &path)
{
    const auto text = readText(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // The whole text must be a base 10 number: "85" gives 85, while "85%" and "0x10" give nothing.
    const qint64 value = text->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QStringList> entries(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    // The filter follows links, so links to device folders are listed too.
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<QStringList> attributes(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    return dir.entryList(QDir::Files, QDir::Name);
}

} // namespace kbl::sysfs
