#pragma once

// One snapshot of the machine: how hot it is, how full the battery is, whether it is on the charger.

#include <array>
#include <optional>

namespace kbl {

struct DeviceConditions {
    // Ordered by raw value: `thermal > Thermal::nominal` is "warmer than nominal".
    class Thermal {
    public:
        enum Value { nominal = 0, fair = 1, serious = 2, critical = 3 };
        static constexpr std::array<Value, 4> allCases{nominal, fair, serious, critical};

        constexpr Thermal(Value v = nominal) : m_value(v) {}
        constexpr operator Value() const { return m_value; }
        constexpr int rawValue() const { return m_value; }

        // Nothing outside 0...3.
        static constexpr std::optional<Thermal> fromRaw(int raw)
        {
            if (raw < nominal || raw > critical)
                return std::nullopt;
            return Thermal(Value(raw));
        }

    private:
        Value m_value;
    };

    Thermal thermal;
    std::optional<double> batteryLevel; // fraction of full; absent without a usable battery; not clamped
    bool isPluggedIn = true;            // also true on a machine without a battery

    bool operator==(const DeviceConditions &) const = default;
};

} // namespace kbl
