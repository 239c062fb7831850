#pragma once

#include <QByteArray>
#include <QString>

namespace kbl::automation {

// Replaces the file at `path` with `bytes` in one step (a private file, mode 0600); false on failure.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace kbl::automation
