/*
 * Writes the bytes to a temporary file that commit() renames over the target, so a failed write
 * leaves the old contents in place.
 */
#include "Automation/AtomicFile.h"

#include <QSaveFile>

namespace kbl::automation {

bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace kbl::automation
