#pragma once

// A scripted processor and libraries for driving the engine in virtual time.

#include "../support/FakeLibrary.h"
#include "../support/VirtualClock.h"
#include "Engine/ConversionEngine.h"

#include <QHash>
#include <QTemporaryDir>
#include <map>

namespace kbl::testing {

// Converts an item in `seconds` of unpaused virtual time, then answers `result` (done by default).
// Pauses through the control hold it still; a cancel makes it answer interrupted.
class ScriptedProcessor final : public ItemProcessor {
public:
    explicit ScriptedProcessor(VirtualClock &clock) : m_clock(clock) {}

    struct Script {
        double seconds = 10;
        std::optional<ProcessResult> result; // none: done with half the source size
    };

    QCoro::Task<ProcessResult> process(QueueItem item, ConversionSettings, MediaLibrary *,
                                       std::shared_ptr<ProcessControl> control, ProgressFunction progress) override
    {
        ++calls;
        started.append(item.id);
        progressFunctions.append(progress);
        const Script script = scripts.value(item.id, Script{defaultSeconds, std::nullopt});
        auto token = TaskToken::make();
        double worked = 0;
        while (worked < script.seconds) {
            if (control->isCancelled() && !ignoresCancel)
                co_return ProcessResult::interrupted();
            co_await TaskToken::sleep(token, m_clock, step);
            if (!control->isPaused()) {
                worked += step;
                progress(std::min(1.0, worked / script.seconds));
            } else {
                ++pausedSteps;
            }
        }
        if (script.result)
            co_return *script.result;
        co_return ProcessResult::done(OutputRef::file(item.id + QStringLiteral(" (HEVC)")), item.sourceBytes / 2,
                                      item.sourceBytes, script.seconds);
    }

    QHash<QString, Script> scripts;
    double defaultSeconds = 10;
    double step = 0.5;
    bool ignoresCancel = false; // like a conversion that is past the point of stopping
    QList<ProgressFunction> progressFunctions;
    int calls = 0;
    int pausedSteps = 0;
    QStringList started;

private:
    VirtualClock &m_clock;
};

// A folder-like library whose clearing answers what the test sets.
class ClearingLibrary final : public FakeLibrary {
public:
    using FakeLibrary::FakeLibrary;

    QCoro::Task<Expected<ClearedOutputs, LibraryError>> clearOriginals(QList<QueueItem> items, OriginalsChoice choice,
                                                                       ClearedItem reported) override
    {
        ++clearCalls;
        lastChoice = choice;
        cleared.append(items);
        const auto clears = [this](const QueueItem &item) { return !refuseIds.contains(item.id); };
        const auto outputOf = [](const QueueItem &item) { return OutputRef::file(item.sourceRef.filePath().value_or(QString())); };
        for (const QueueItem &item : items.mid(0, reportedAtOnce))
            if (clears(item))
                reported(item.id, outputOf(item));
        if (clearDelay > 0 && clock) {
            auto token = TaskToken::make();
            co_await TaskToken::sleep(token, *clock, clearDelay);
        }
        if (clearError)
            co_return *clearError;
        ClearedOutputs out;
        for (const QueueItem &item : items)
            if (clears(item))
                out.insert(item.id, outputOf(item));
        co_return out;
    }

    std::optional<LibraryError> clearError;
    qsizetype reportedAtOnce = 0; // the first items are reported before the delay, as they are cleared
    QStringList refuseIds;
    QList<QueueItem> cleared;
    OriginalsChoice lastChoice = OriginalsChoice::trash;
    int clearCalls = 0;
    double clearDelay = 0;
    VirtualClock *clock = nullptr;
};

inline VideoItem video(const QString &path, double duration = 30, qint64 bytes = 100'000'000)
{
    return VideoItem{SourceRef::file(path), path, path.section(QLatin1Char('/'), -1), std::nullopt,
                     VideoOrigin::other,
                     VideoFacts{1920, 1080, 0, 30, duration, QStringLiteral("avc1"), 2e7, 128000, 1, false, false, bytes},
                     false, false, false};
}

inline ConversionSettings settings(SpeedMode::Value speed = SpeedMode::fast)
{
    ConversionSettings s = ConversionSettings::defaults();
    s.speed = speed;
    return s;
}

// Runs a task to its end in the background, storing its result; lambdas that are coroutines
// must not be used for this, since their captures die with the temporary closure.
template <class T>
QCoro::Task<> collect(QCoro::Task<T> task, std::optional<T> &out)
{
    out = co_await std::move(task);
}

// Everything an engine test needs, wired together.
struct EngineRig {
    QTemporaryDir dir;
    VirtualClock clock;
    ClearingLibrary files{[](const SourceRef &r) { return r.isFile(); }};
    ClearingLibrary photos{[](const SourceRef &r) { return r.isPhotos(); }};
    LibraryRouter router{{&files, &photos}};
    QueueStore store{dir.path()};
    ScriptedProcessor processor{clock};
    DeviceConditions device{DeviceConditions::Thermal::nominal, std::nullopt, true};
    ConversionEngine engine{&router, &store, &processor, [this] { return device; }, &clock};
    QList<bool> runningChanges;
    QList<QueueFile> finished;

    EngineRig()
    {
        files.free = photos.free = 1'000'000'000'000;
        files.clock = photos.clock = &clock;
        engine.onRunningChanged = [this](bool running) { runningChanges.append(running); };
        engine.onFinished = [this](const QueueFile &batch) { finished.append(batch); };
    }

    // Lets every suspended task run to its end while everything it touches is still alive.
    ~EngineRig()
    {
        engine.stopForQuit();
        clock.advance(1000);
    }

    ItemState::Value stateOf(int index) const { return engine.items().at(index).state; }
    // Clears the originals and lets what is due run; for clearings that end without time passing.
    std::optional<qsizetype> clear()
    {
        std::optional<qsizetype> count;
        collect(engine.clearOriginals(), count);
        clock.settle();
        return count;
    }
    std::optional<QueueFile> saved() { return QueueStore(dir.path()).load(); }
};

} // namespace kbl::testing
