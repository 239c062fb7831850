/*
 * Passes packets between threads under one mutex and one condition variable, which both sides wait
 * on, so each change wakes all waiters to test their own condition again. close() lets pop() drain
 * the rest, while abort() makes it return null at once.
 */
#include "Encode/PacketQueue.h"

namespace kbl::encode {

PacketQueue::PacketQueue(std::size_t maxPackets, std::size_t maxBytes)
    : m_maxPackets(maxPackets > 0 ? maxPackets : 1), m_maxBytes(maxBytes)
{
}

bool PacketQueue::push(av::PacketPtr packet)
{
    const std::size_t size = packet && packet->size > 0 ? static_cast<std::size_t>(packet->size) : 0;
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] {
        // With a limit of 100 bytes and 80 queued, a packet of 30 waits; an empty queue takes even
        // one of 500, which could otherwise never pass.
        const bool full = !m_packets.empty() && (m_packets.size() >= m_maxPackets || m_bytes + size > m_maxBytes);
        return m_closed || m_aborted || !full;
    });
    if (m_closed || m_aborted)
        return false;
    m_packets.push_back(std::move(packet));
    m_bytes += size;
    m_changed.notify_all();
    return true;
}

av::PacketPtr PacketQueue::pop()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_aborted || m_closed || !m_packets.empty(); });
    if (m_aborted || m_packets.empty())
        return nullptr;
    av::PacketPtr packet = std::move(m_packets.front());
    m_packets.pop_front();
    m_bytes -= packet && packet->size > 0 ? static_cast<std::size_t>(packet->size) : 0;
    m_changed.notify_all();
    return packet;
}

void PacketQueue::close()
{
    std::lock_guard lock(m_lock);
    m_closed = true;
    m_changed.notify_all();
}

void PacketQueue::abort()
{
    // Declared outside the inner block so that the packets are freed after the lock is released.
    std::deque<av::PacketPtr> dropped;
    {
        std::lock_guard lock(m_lock);
        m_aborted = true;
        dropped.swap(m_packets);
        m_bytes = 0;
        m_changed.notify_all();
    }
}

} // namespace kbl::encode
