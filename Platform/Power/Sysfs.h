#pragma once

// Reading the kernel's sysfs attributes. The root is "/sys" unless KBL_SYSFS_ROOT names another
// folder (tests build small trees of their own).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kbl::sysfs {

// $KBL_SYSFS_ROOT when set and not empty, else "/sys".
QString root();

// An attribute's text without surrounding white space; nothing when it cannot be read or is empty.
std::optional<QByteArray> readText(const QString &path);
// A decimal attribute; nothing when unreadable or not a whole number.
std::optional<qint64> readInteger(const QString &path);

// The entries of a class folder (links to the devices), sorted by name; nothing when the folder
// does not exist.
std::optional<QStringList> entries(const QString &folder);
// The attribute files of a device folder, sorted by name; nothing when the folder does not exist.
std::optional<QStringList> attributes(const QString &folder);

} // namespace kbl::sysfs
