#pragma once

// Why a running batch stands still. Worked out afresh on every evaluation; never stored.

#include <QString>
#include <variant>

namespace kbl {

class PauseReason {
public:
    struct User {
        bool operator==(const User &) const = default;
    };
    struct Warm {
        bool operator==(const Warm &) const = default;
    };
    struct LowBattery {
        bool operator==(const LowBattery &) const = default;
    };
    struct WaitingForCharger {
        bool operator==(const WaitingForCharger &) const = default;
    };
    // Clearing this many finished originals would make room for the next video.
    struct NeedsClearing {
        qsizetype count = 0;
        bool operator==(const NeedsClearing &) const = default;
    };
    struct NoSpace {
        bool operator==(const NoSpace &) const = default;
    };
    // Imposed from outside the batch.
    struct System {
        bool operator==(const System &) const = default;
    };
    struct Resting {
        bool operator==(const Resting &) const = default;
    };
    using Case = std::variant<User, Warm, LowBattery, WaitingForCharger, NeedsClearing, NoSpace, System, Resting>;

    static PauseReason user() { return PauseReason(User{}); }
    static PauseReason warm() { return PauseReason(Warm{}); }
    static PauseReason lowBattery() { return PauseReason(LowBattery{}); }
    static PauseReason waitingForCharger() { return PauseReason(WaitingForCharger{}); }
    static PauseReason needsClearing(qsizetype count) { return PauseReason(NeedsClearing{count}); }
    static PauseReason noSpace() { return PauseReason(NoSpace{}); }
    static PauseReason system() { return PauseReason(System{}); }
    static PauseReason resting() { return PauseReason(Resting{}); }

    const Case &value() const { return m_case; }
    template <class T>
    const T *as() const { return std::get_if<T>(&m_case); }
    bool isNeedsClearing() const { return as<NeedsClearing>() != nullptr; }

    // The line shown for the reason; `device` is the word for the machine ("Mac", "phone").
    QString title(const QString &device) const;

    bool operator==(const PauseReason &) const = default;

private:
    explicit PauseReason(Case c) : m_case(c) {}
    Case m_case;
};

} // namespace kbl
