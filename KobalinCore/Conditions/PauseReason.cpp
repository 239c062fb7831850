/*
 * Chooses the display line by visiting the variant with one lambda per alternative; with no
 * generic fallback, an alternative lacking a lambda fails to compile.
 */
#include "Conditions/PauseReason.h"

namespace kbl {

namespace {

// Inherits every lambda's call operator so that overload resolution picks the one matching the
// held type.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

QString PauseReason::title(const QString &device) const
{
    return std::visit(
        Overloaded{
            [](const User &) { return QStringLiteral("Paused"); },
            [&device](const Warm &) { return QStringLiteral("Paused: ") + device + QStringLiteral(" is warm"); },
            [](const LowBattery &) { return QStringLiteral("Paused: battery below 20%"); },
            [](const WaitingForCharger &) { return QStringLiteral("Waiting for the charger"); },
            [](const NeedsClearing &c) {
                // Only a count of 1 takes the singular: "Clear 1 original to make room", but
                // "Clear 3 originals" and "Clear 0 originals".
                return QStringLiteral("Clear ") + QString::number(c.count) + QStringLiteral(" original")
                    + (c.count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" to make room");
            },
            [](const NoSpace &) { return QStringLiteral("Not enough free space"); },
            [](const System &) { return QStringLiteral("Paused"); },
            [](const Resting &) { return QStringLiteral("Resting for a moment"); },
        },
        m_case);
}

} // namespace kbl
