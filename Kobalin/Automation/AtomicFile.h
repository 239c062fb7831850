#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>
#include <unistd.h>

namespace kbl::automation {

// Replaces the file at `path` with `bytes` in one step: a new private file (mode 0600) made in the
// same folder, then renamed over the name, so that a link there is replaced, never written
// through. Refuses to replace anything but a regular file of `owner` or a link; false on failure.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, uid_t owner = ::geteuid());

} // namespace kbl::automation
