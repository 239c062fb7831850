#pragma once

// The names of the desktop portal on the session bus.

#include <QString>

namespace kbl::desktop::portal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace kbl::desktop::portal
