#pragma once

// A bounded hand-over of packets from the demuxing thread to one lane. The producer blocks while
// the queue is full; nothing is ever dropped unless the queue is aborted.

#include "Media/FFmpeg.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace kbl::encode {

class PacketQueue {
public:
    // At least one packet is always accepted, whatever its size.
    PacketQueue(std::size_t maxPackets, std::size_t maxBytes);
    PacketQueue(const PacketQueue &) = delete;
    PacketQueue &operator=(const PacketQueue &) = delete;

    // Blocks while full. False once the queue is closed or aborted (the packet is freed).
    bool push(av::PacketPtr packet);
    // Blocks while empty. Null once the queue is closed and drained, or aborted.
    av::PacketPtr pop();

    // No more packets will come; what is queued is still handed out.
    void close();
    // Stops both sides at once and frees what is queued.
    void abort();

private:
    const std::size_t m_maxPackets;
    const std::size_t m_maxBytes;

    // m_lock guards everything below.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<av::PacketPtr> m_packets;
    std::size_t m_bytes = 0;
    bool m_closed = false;
    bool m_aborted = false;
};

} // namespace kbl::encode
