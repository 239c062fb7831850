#pragma once

// Identifiers of assets and albums: upper-case UUIDs with hyphens. Only identifiers of this form
// ever become part of a path.

#include <QRegularExpression>
#include <QString>
#include <QUuid>

namespace kbl::photos::detail {

inline QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

inline bool isIdentifier(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return form.match(text).hasMatch();
}

} // namespace kbl::photos::detail
