#pragma once

// The named animations every animated change uses, and the reduce-motion rule.
//
// A MotionAnimation is a spring (response and damping fraction) or a Bézier timing curve with a
// duration. Both become a QEasingCurve over a duration, so QML animations take them directly:
//
//   Behavior on x {
//       NumberAnimation {
//           readonly property motionAnimation motion: Motion.pick(Motion.felt, Theme.reduceMotion)
//           duration: motion.milliseconds
//           easing: motion.easing
//       }
//   }
//
// A spring starts at rest and follows x(t) = 1 − e^(−ζωt)(cos ω_d t + ζω/ω_d · sin ω_d t) with
// ω = 2π / response, ζ the damping fraction and ω_d = ω √(1 − ζ²) (ζ ≥ 1: critically damped);
// its duration is the time it takes to settle within 1/1000 of the distance, and its easing
// curve is the spring itself over that duration.

#include <QEasingCurve>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kbl {

class MotionAnimation {
    Q_GADGET
    QML_VALUE_TYPE(motionAnimation)
    Q_PROPERTY(bool isSpring READ isSpring FINAL)
    Q_PROPERTY(qreal response READ response FINAL)
    Q_PROPERTY(qreal dampingFraction READ dampingFraction FINAL)
    Q_PROPERTY(qreal duration READ duration FINAL)
    Q_PROPERTY(int milliseconds READ milliseconds FINAL)
    Q_PROPERTY(QEasingCurve easing READ easing FINAL)
public:
    enum class Curve { EaseIn, EaseOut, EaseInOut };

    MotionAnimation() = default; // the fade
    static MotionAnimation spring(qreal response, qreal dampingFraction);
    static MotionAnimation curve(Curve curve, qreal duration);

    bool isSpring() const { return m_spring; }
    qreal response() const { return m_response; }               // springs only
    qreal dampingFraction() const { return m_damping; }         // springs only
    Curve curveKind() const { return m_curve; }                 // curves only
    qreal duration() const { return m_duration; }               // seconds
    int milliseconds() const;
    QEasingCurve easing() const;

    // The animated fraction after `seconds` (0 before the start, 1 from the end on).
    Q_INVOKABLE qreal valueAt(qreal seconds) const;

    friend bool operator==(const MotionAnimation &a, const MotionAnimation &b)
    {
        return a.m_spring == b.m_spring && a.m_response == b.m_response && a.m_damping == b.m_damping
               && a.m_curve == b.m_curve && a.m_duration == b.m_duration;
    }

private:
    bool m_spring = false;
    qreal m_response = 0;
    qreal m_damping = 0;
    Curve m_curve = Curve::EaseInOut;
    qreal m_duration = 0.15;
};

namespace Motion {
// Built once on first use, shared for the life of the process.
const MotionAnimation &felt();   // spring 0.45 s, damping 0.82
const MotionAnimation &press();  // spring 0.25 s, damping 0.7
const MotionAnimation &stitch(); // ease-out 0.55 s
const MotionAnimation &roll();   // spring 0.35 s, damping 0.9
const MotionAnimation &countUp(); // ease-out 0.7 s
const MotionAnimation &fade();   // ease-in-out 0.15 s
// fade() while reduce motion is on, else the animation itself.
MotionAnimation pick(const MotionAnimation &animation, bool reduce);
} // namespace Motion

// Motion in QML: Motion.felt, Motion.pick(Motion.roll, Theme.reduceMotion), Motion.spring(0.9, 0.72).
class MotionNames : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
    Q_PROPERTY(kbl::MotionAnimation felt READ felt CONSTANT FINAL)
    Q_PROPERTY(kbl::MotionAnimation press READ press CONSTANT FINAL)
    Q_PROPERTY(kbl::MotionAnimation stitch READ stitch CONSTANT FINAL)
    Q_PROPERTY(kbl::MotionAnimation roll READ roll CONSTANT FINAL)
    Q_PROPERTY(kbl::MotionAnimation countUp READ countUp CONSTANT FINAL)
    Q_PROPERTY(kbl::MotionAnimation fade READ fade CONSTANT FINAL)
public:
    using QObject::QObject;

    MotionAnimation felt() const { return Motion::felt(); }
    MotionAnimation press() const { return Motion::press(); }
    MotionAnimation stitch() const { return Motion::stitch(); }
    MotionAnimation roll() const { return Motion::roll(); }
    MotionAnimation countUp() const { return Motion::countUp(); }
    MotionAnimation fade() const { return Motion::fade(); }

    Q_INVOKABLE kbl::MotionAnimation pick(const kbl::MotionAnimation &animation, bool reduce) const
    {
        return Motion::pick(animation, reduce);
    }
    // Other springs and timing curves some pictures use.
    Q_INVOKABLE kbl::MotionAnimation spring(qreal response, qreal dampingFraction) const
    {
        return MotionAnimation::spring(response, dampingFraction);
    }
    Q_INVOKABLE kbl::MotionAnimation easeIn(qreal duration) const
    {
        return MotionAnimation::curve(MotionAnimation::Curve::EaseIn, duration);
    }
    Q_INVOKABLE kbl::MotionAnimation easeOut(qreal duration) const
    {
        return MotionAnimation::curve(MotionAnimation::Curve::EaseOut, duration);
    }
    Q_INVOKABLE kbl::MotionAnimation easeInOut(qreal duration) const
    {
        return MotionAnimation::curve(MotionAnimation::Curve::EaseInOut, duration);
    }
};

} // namespace kbl
