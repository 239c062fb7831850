#pragma once

// The per-video pipeline behind the engine, and the channel that carries pause and cancel into it.

#include "Library/MediaLibrary.h"
#include "Models/ConversionSettings.h"
#include "Queue/QueueFile.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>

namespace kbl {

class ProcessResult {
public:
    struct Done {
        OutputRef output;
        qint64 outputBytes = 0;
        qint64 sourceBytes = 0;
        double seconds = 0;
        std::optional<QDateTime> sourceModified; // the original's, when its own file was read
        bool operator==(const Done &) const = default;
    };
    struct Kept {
        QString reason;
        bool alreadyCompact = false;
        double seconds = 0;
        bool operator==(const Kept &) const = default;
    };
    struct Interrupted {
        bool operator==(const Interrupted &) const = default;
    };
    // The volume ran out of room for the new file: nothing was kept, and the item can be done
    // again once there is room.
    struct OutOfSpace {
        bool operator==(const OutOfSpace &) const = default;
    };
    using Case = std::variant<Done, Kept, Interrupted, OutOfSpace>;

    static ProcessResult done(OutputRef output, qint64 outputBytes, qint64 sourceBytes, double seconds,
                              std::optional<QDateTime> sourceModified = std::nullopt)
    {
        return ProcessResult(Done{std::move(output), outputBytes, sourceBytes, seconds, std::move(sourceModified)});
    }
    static ProcessResult kept(QString reason, bool alreadyCompact, double seconds)
    {
        return ProcessResult(Kept{std::move(reason), alreadyCompact, seconds});
    }
    static ProcessResult interrupted() { return ProcessResult(Interrupted{}); }
    static ProcessResult outOfSpace() { return ProcessResult(OutOfSpace{}); }

    const Case &value() const { return m_case; }
    template <class T>
    const T *as() const { return std::get_if<T>(&m_case); }

    bool operator==(const ProcessResult &) const = default;

private:
    explicit ProcessResult(Case c) : m_case(std::move(c)) {}
    Case m_case;
};

// What a running conversion offers to whoever pauses or stops it. It must never call back into
// the control that holds it.
class Interruptible {
public:
    virtual ~Interruptible() = default;
    virtual void setPaused(bool paused) = 0;
    virtual void cancel() = 0;
};

// Shared between the engine's main thread and a running item. Lock order: this control's lock,
// then the attached conversion's own.
class ProcessControl final {
public:
    // Hands the current flags over: a conversion attached to a paused control starts paused, one
    // attached to a cancelled control stops at once.
    void attach(std::shared_ptr<Interruptible> conversion);
    void setPaused(bool paused);
    void cancel();
    bool isPaused() const;
    bool isCancelled() const;

private:
    mutable std::mutex m_lock;
    bool m_paused = false;                       // guarded by m_lock
    bool m_cancelled = false;                    // guarded by m_lock
    std::shared_ptr<Interruptible> m_conversion; // guarded by m_lock
};

using ProgressFunction = std::function<void(double)>; // callable from any thread

class ItemProcessor {
public:
    virtual ~ItemProcessor() = default;
    // One item at a time; never fails: every failure is a kept, interrupted or out-of-space
    // result. The library and the processor itself must live until the returned task has ended.
    virtual QCoro::Task<ProcessResult> process(QueueItem item, ConversionSettings settings, MediaLibrary *library,
                                               std::shared_ptr<ProcessControl> control, ProgressFunction progress) = 0;
};

} // namespace kbl
