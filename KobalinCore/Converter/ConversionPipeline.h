#pragma once

// The blocking half of HEVCConverter: the pause/cancel state its lanes share, and the run itself.

#include "Converter/HEVCConverter.h"
#include "Encode/PacketQueue.h"
#include "Media/MediaFile.h"
#include "WorkFolders/FileOperations.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace kbl::converter {

class ConversionControl {
public:
    void setPaused(bool paused);
    bool isPaused() const;
    // Once reading has started, also stops it: the demuxer's I/O gives up and every queue closes.
    void cancel();
    bool isCancelled() const;

    // Seen by the source's I/O and its interrupt callback.
    const media::CancelFlag &interrupt() const { return m_interrupt; }

    // Reading starts with these queues; false (nothing registered) when already cancelled.
    bool startReading(std::vector<std::shared_ptr<encode::PacketQueue>> queues);
    // Ends reading for every lane: on cancel, or when one lane has failed.
    void stopReading();
    bool isStopping() const { return m_stopping.load(); }

    // The pause gate of a lane: waits while paused and not cancelled. False when cancelled;
    // `waitedSeconds` is the time spent here.
    bool passGate(double &waitedSeconds);
    // Sleeps for up to `seconds`; a cancel wakes it.
    void sleep(double seconds);

private:
    // m_lock guards m_paused, m_cancelled and m_queues; every change is broadcast on m_changed.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_paused = false;
    bool m_cancelled = false;
    std::vector<std::shared_ptr<encode::PacketQueue>> m_queues;

    media::CancelFlag m_interrupt = media::makeCancelFlag();
    std::atomic<bool> m_stopping{false};
};

// Steps 1 to 30 of a conversion, on the calling thread (which demuxes); lanes get threads of
// their own. The new file is created through `files`.
ConversionResult convert(const ConversionJob &job, ConversionControl &control, const HEVCConverter::Progress &progress,
                         files::FileOperations &files);

} // namespace kbl::converter
