/*
 * Keeps pause and cancel as flags and passes each change to the attached conversion under the same
 * lock, so a change made while one is being attached is either handed over by attach or forwarded
 * afterwards.
 */
#include "Engine/ItemProcessor.h"

namespace kbl {

void ProcessControl::attach(std::shared_ptr<Interruptible> conversion)
{
    std::lock_guard lock(m_lock);
    // Null detaches the conversion; both flags stay.
    m_conversion = std::move(conversion);
    if (!m_conversion)
        return;
    m_conversion->setPaused(m_paused);
    if (m_cancelled)
        m_conversion->cancel();
}

void ProcessControl::setPaused(bool paused)
{
    std::lock_guard lock(m_lock);
    m_paused = paused;
    if (m_conversion)
        m_conversion->setPaused(paused);
}

void ProcessControl::cancel()
{
    std::lock_guard lock(m_lock);
    m_cancelled = true;
    if (m_conversion)
        m_conversion->cancel();
}

bool ProcessControl::isPaused() const
{
    std::lock_guard lock(m_lock);
    return m_paused;
}

bool ProcessControl::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

} // namespace kbl
