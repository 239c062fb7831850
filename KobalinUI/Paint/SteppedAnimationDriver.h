#pragma once

// An animation driver whose clock moves only when told, so animations can be checked or drawn
// at exact times; every step advances all running animations. One clock serves the whole
// program (a test, the gallery): take it with instance() before the animations start.
//
// Qt's animation timer starts a fresh time base whenever animations start after a quiet spell,
// reading the driver's elapsed time on top of it, so the clock counts from the driver's latest
// start and stands still while the driver is stopped.

#include <QAnimationDriver>
#include <QCoreApplication>

#include <algorithm>

namespace kbl::Paint {

class SteppedAnimationDriver : public QAnimationDriver {
public:
    // Made on first use; the application owns it, so it goes before Qt's animation timer does.
    static SteppedAnimationDriver &instance()
    {
        static auto *driver = new SteppedAnimationDriver(QCoreApplication::instance());
        return *driver;
    }

    // Moves the clock on by `ms`, in frames of at most 16 ms. Qt starts animation timers through
    // the event queue, so posted events are handled before every frame.
    void step(qint64 ms)
    {
        while (ms > 0) {
            QCoreApplication::processEvents();
            const qint64 frame = std::min<qint64>(ms, 16);
            ms -= frame;
            if (!isRunning())
                continue;
            m_elapsed += frame;
            advance();
        }
        QCoreApplication::processEvents();
    }

    qint64 elapsed() const override { return m_elapsed; }

protected:
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    explicit SteppedAnimationDriver(QObject *owner) : QAnimationDriver(owner) { install(); }

    qint64 m_elapsed = 0;
};

} // namespace kbl::Paint
