#include "Files/SetAside.h"

#include <QFile>
#include <QFileInfo>

namespace kbl {

bool setAsideUnreadable(const QString &path)
{
    // QFile::rename never replaces an existing file: count up until a name is free.
    for (int n = 1; n < 1000; ++n) {
        const QString aside = path + (n == 1 ? QStringLiteral(".unreadable") : QStringLiteral(".unreadable-%1").arg(n));
        if (!QFileInfo::exists(aside) && QFile::rename(path, aside))
            return true;
    }
    return false;
}

} // namespace kbl
