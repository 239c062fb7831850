/*
 * Builds the user-facing sentence fragment for the held case, quoting the stored message only when
 * unreadable.
 */
#include "Probe/ProbeError.h"

namespace kbl {

QString ProbeError::errorDescription() const
{
    if (const auto *u = std::get_if<Unreadable>(&m_case))
        return QStringLiteral("it can't be opened (") + u->message + QLatin1Char(')');
    return QStringLiteral("it has no picture track");
}

} // namespace kbl
