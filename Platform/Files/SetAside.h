#pragma once

// Keeping a file that did not read out of the way of the next write, without losing an earlier one.

#include <QString>

namespace kbl {

// Renames `path` to the first free name of "<path>.unreadable", "<path>.unreadable-2", … and
// answers whether it moved. Never replaces an existing file.
bool setAsideUnreadable(const QString &path);

} // namespace kbl
