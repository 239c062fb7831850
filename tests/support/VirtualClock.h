#pragma once

// Virtual time for engine and model tests: sleeps and timers fire in order when the test
// advances the clock; queued Qt calls are drained between them.

#include "Engine/EngineClock.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <map>

namespace kbl::testing {

class VirtualClock final : public EngineClock {
public:
    double now() const override { return m_now; }
    QDateTime wallNow() const override { return m_wallStart.addMSecs(qint64(m_now * 1000.0)); }

    void schedule(double seconds, std::function<void()> fn) override
    {
        m_events.emplace(std::make_pair(m_now + std::max(0.0, seconds), m_sequence++), std::move(fn));
    }

    bool waitUntil(const std::function<bool()> &done, double seconds) override
    {
        const double end = m_now + seconds;
        drain();
        while (!done() && !m_events.empty() && m_events.begin()->first.first <= end)
            runNext();
        if (!done())
            m_now = std::max(m_now, end);
        return done();
    }

    // Moves time forward by `seconds`, running everything that falls due on the way.
    void advance(double seconds)
    {
        const double end = m_now + seconds;
        drain();
        while (!m_events.empty() && m_events.begin()->first.first <= end)
            runNext();
        m_now = end;
        drain();
    }

    // Runs what is due now (timers of zero delay and queued calls) without moving time.
    void settle() { advance(0); }

    // Advances in small steps until `pred` holds; false when `limit` seconds pass first.
    bool advanceUntil(const std::function<bool()> &pred, double limit, double step = 0.1)
    {
        for (double t = 0; t <= limit; t += step) {
            if (pred())
                return true;
            advance(step);
        }
        return pred();
    }

    std::size_t pendingEvents() const { return m_events.size(); }

private:
    void runNext()
    {
        auto node = m_events.extract(m_events.begin());
        m_now = std::max(m_now, node.key().first);
        node.mapped()();
        drain();
    }

    static void drain()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    double m_now = 10'000;
    QDateTime m_wallStart{QDate(2025, 3, 5), QTime(12, 0), QTimeZone::utc()};
    std::map<std::pair<double, quint64>, std::function<void()>> m_events;
    quint64 m_sequence = 0;
};

} // namespace kbl::testing
