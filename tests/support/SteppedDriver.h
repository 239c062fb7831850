#pragma once

// An animation clock that moves only when a test steps it, so Qt's animations (QML ones too)
// are checked at exact times. install() it before the animations start.

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

#include <algorithm>

class SteppedDriver : public QAnimationDriver {
public:
    // While only pauses run, Qt waits them out on a real timer: after this, a ticking animation
    // keeps every pause on this clock. Animations started later begin on the next step.
    void tickThroughPauses()
    {
        m_ticker.setStartValue(0.0);
        m_ticker.setEndValue(1.0);
        m_ticker.setDuration(1000);
        m_ticker.setLoopCount(-1);
        m_ticker.start();
    }

    void step(qint64 ms)
    {
        QCoreApplication::processEvents();
        m_now += ms;
        advance();
    }
    // Steps of at most 10 ms up to ms later.
    void run(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 10)
            step(std::min<qint64>(10, ms - done));
    }
    qint64 now() const { return m_now; }
    qint64 elapsed() const override { return m_now; }

private:
    QVariantAnimation m_ticker;
    qint64 m_now = 0;
};
