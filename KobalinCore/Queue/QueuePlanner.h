#pragma once

// Chooses what the engine does next from the items and each item's free space.

#include "Library/MediaLibrary.h"
#include "Queue/QueueFile.h"

#include <QSet>
#include <functional>
#include <optional>
#include <variant>

namespace kbl {

class NextStep {
public:
    struct Convert {
        qsizetype index = 0;
        bool operator==(const Convert &) const = default;
    };
    struct NeedsClearing {
        qsizetype count = 0;
        bool operator==(const NeedsClearing &) const = default;
    };
    struct NoSpace {
        bool operator==(const NoSpace &) const = default;
    };
    struct Finished {
        bool operator==(const Finished &) const = default;
    };
    using Case = std::variant<Convert, NeedsClearing, NoSpace, Finished>;

    static NextStep convert(qsizetype index) { return NextStep(Convert{index}); }
    static NextStep needsClearing(qsizetype count) { return NextStep(NeedsClearing{count}); }
    static NextStep noSpace() { return NextStep(NoSpace{}); }
    static NextStep finished() { return NextStep(Finished{}); }

    const Case &value() const { return m_case; }
    template <class T>
    const T *as() const { return std::get_if<T>(&m_case); }

    bool operator==(const NextStep &) const = default;

private:
    explicit NextStep(Case c) : m_case(c) {}
    Case m_case;
};

class QueuePlanner {
public:
    QueuePlanner() = delete;

    using FreeSpace = std::function<qint64(const QueueItem &)>;
    using VolumeOf = std::function<std::optional<VolumeID>(const QueueItem &)>;

    // Asks `freeSpace` at most once per waiting item, in queue order, stopping at the first that fits.
    // When none fits, clearing is offered only if it would free space where a waiting item needs
    // it: `neededOn` tells the volume of a waiting item's free space, `freedOn` the volume that
    // clearing a done item's original frees space on (none: nowhere). Each is asked at most once
    // per item.
    static NextStep next(const QList<QueueItem> &items, const FreeSpace &freeSpace, const VolumeOf &neededOn,
                         const VolumeOf &freedOn);
};

} // namespace kbl
