#pragma once

// The setter of a field that notifies only when its value changes:
//
//   void Navigation::setRoute(Route route) { assign(this, m_route, route, &Navigation::routeChanged); }

#include <QObject>
#include <utility>

namespace kbl {

// Stores `value` in `field` and emits `changed` on `owner` when they differ; answers whether they did.
template <class Owner, class T, class U>
bool assign(Owner *owner, T &field, U &&value, void (Owner::*changed)())
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    Q_EMIT(owner->*changed)();
    return true;
}

} // namespace kbl
