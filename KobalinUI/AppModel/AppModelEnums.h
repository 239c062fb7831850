#pragma once

// The app model's enumerations, a type of their own so that naming one never needs the model:
//
//   visible: AppModel.route === AppModelEnums.Route.Pick

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kbl {
namespace AppModelEnums {
Q_NAMESPACE
QML_NAMED_ELEMENT(AppModelEnums)
// Keys are named with their enumeration only: Route.Done and ScanState.Done would clash.
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

// The screen the root view shows; the raw names are the automation channel's words.
enum class Route { Permission, Home, Pick, Converting, Done };
Q_ENUM_NS(Route)
enum class ScanState { Idle, Scanning, Done };
Q_ENUM_NS(ScanState)
// LibraryAccess for QML.
enum class Access { NotDetermined, Full, Limited, Denied };
Q_ENUM_NS(Access)
// The engine's phase, and the reason of a paused one.
enum class Phase { Idle, Running, Paused, Finished };
Q_ENUM_NS(Phase)
enum class Pause { None, User, Warm, LowBattery, WaitingForCharger, NeedsClearing, NoSpace, System, Resting };
Q_ENUM_NS(Pause)

} // namespace AppModelEnums
} // namespace kbl
