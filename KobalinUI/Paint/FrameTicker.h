#pragma once

// An animation without end that calls back on every animation frame, for drawings that work
// out each frame from the time. It runs on the animation clock (a stepped test driver moves it
// too); currentTime() is the milliseconds since start().

#include <QAbstractAnimation>

#include <functional>
#include <utility>

namespace kbl::Paint {

class FrameTicker : public QAbstractAnimation {
public:
    FrameTicker(QObject *parent, std::function<void()> frame) : QAbstractAnimation(parent), m_frame(std::move(frame)) {}
    int duration() const override { return -1; }
    bool isRunning() const { return state() == Running; }

protected:
    void updateCurrentTime(int) override { m_frame(); }

private:
    std::function<void()> m_frame;
};

} // namespace kbl::Paint
