/*
 * Describes animations as damped springs or Bézier curves and evaluates their progress from 0 to
 * 1. spring() and curve() replace unusable parameters and fix the duration; easing() then offers
 * the motion as a QEasingCurve, and valueAt() gives its value at a time. Springs handed to Qt
 * share a fixed table of parameter slots guarded by a mutex.
 */
#include "FeltViews/Motion.h"

#include <QMutex>
#include <QPointF>

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <numbers>

namespace kbl {

namespace {

// A spring counts as settled when it is within a thousandth of its target.
constexpr qreal settleTolerance = 1e-3;

qreal springAt(qreal response, qreal damping, qreal t)
{
    const qreal omega = 2 * std::numbers::pi / response;
    // Damping above 1 is treated as critical, which keeps the square root below real and b from
    // reaching zero.
    const qreal zeta = std::min(damping, qreal(1));
    if (zeta >= 1)
        return 1 - (1 + omega * t) * std::exp(-omega * t);
    const qreal a = zeta * omega;
    const qreal b = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-a * t) * (std::cos(b * t) + a / b * std::sin(b * t));
}

// QEasingCurve takes a plain function for a custom curve, so each distinct spring gets one of
// a fixed set of functions, bound to its parameters on first use. (Qt 6.4's Bézier splines of
// more than one piece write past their buffers, so a spline cannot stand in.)
struct SpringSlot {
    qreal response = 0, damping = 0, duration = 0;
};
constexpr int springSlotCount = 32;
// A slot is written once, under the mutex, before its function is handed out, and is never changed
// or freed. That is why springSlotValue() can read it without the lock.
std::array<SpringSlot, springSlotCount> springSlots;
int springSlotsUsed = 0;
QMutex springSlotsMutex;

template <int I>
qreal springSlotValue(qreal progress)
{
    const SpringSlot &s = springSlots[I];
    // Progress is stretched back to seconds. The end is exactly 1, closing the last thousandth
    // that the formula leaves open.
    return progress >= 1 ? 1 : progress <= 0 ? 0 : springAt(s.response, s.damping, progress * s.duration);
}

template <int... I>
constexpr std::array<QEasingCurve::EasingFunction, sizeof...(I)> springFunctions(std::integer_sequence<int, I...>)
{
    // Function i reads slot i, so one index serves both arrays.
    return {&springSlotValue<I>...};
}

QEasingCurve::EasingFunction springFunction(qreal response, qreal damping, qreal duration)
{
    static constexpr auto functions = springFunctions(std::make_integer_sequence<int, springSlotCount>{});
    QMutexLocker lock(&springSlotsMutex);
    for (int i = 0; i < springSlotsUsed; ++i) {
        // The duration is not compared, because spring() derives it from these two values.
        if (springSlots[i].response == response && springSlots[i].damping == damping)
            return functions[i];
    }
    if (springSlotsUsed == springSlotCount)
        return nullptr;
    springSlots[springSlotsUsed] = {response, damping, duration};
    return functions[springSlotsUsed++];
}

QEasingCurve bezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A cubic segment must end at (1, 1) for the easing to finish at its target.
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

} // namespace

MotionAnimation MotionAnimation::spring(qreal response, qreal dampingFraction)
{
    MotionAnimation a;
    a.m_spring = true;
    // The fallbacks keep ω finite and the decay positive, so the duration can be computed.
    a.m_response = std::isfinite(response) && response > 0 ? response : 0.5;
    a.m_damping = std::isfinite(dampingFraction) && dampingFraction > 0 ? dampingFraction : 1;
    const qreal omega = 2 * std::numbers::pi / a.m_response;
    const qreal zeta = std::min(a.m_damping, qreal(1));
    // The envelope e^(−ζωt) / √(1 − ζ²) bounds the distance left; for ζ = 1, (1 + ωt) e^(−ωt).
    qreal settle;
    if (zeta < 1) {
        // Solves the envelope for the tolerance. For response 0.45 and damping 0.82, ω ≈ 13.96 and
        // √(1 − ζ²) ≈ 0.572, so ln(1747) / 11.45 ≈ 0.652 s, which becomes 653 ms after rounding
        // up.
        settle = std::log(1 / (settleTolerance * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
    } else {
        settle = 0;
        // This case has no elementary solution for the time, so it is searched in millisecond
        // steps and capped at about 60 s. Response 0.5 settles after about 0.735 s.
        while (settle < 60 && (1 + omega * settle) * std::exp(-omega * settle) > settleTolerance)
            settle += 0.001;
    }
    // Rounded up so that whole milliseconds never cut the motion short of the tolerance.
    a.m_duration = std::ceil(settle * 1000) / 1000;
    return a;
}

MotionAnimation MotionAnimation::curve(Curve curve, qreal duration)
{
    MotionAnimation a;
    a.m_curve = curve;
    // With duration 0, valueAt() returns 1 for any positive finite time and never reaches its
    // division.
    a.m_duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    return a;
}

int MotionAnimation::milliseconds() const
{
    // Rounds because a product such as 0.653 · 1000 may fall just below the whole number, and
    // truncation would lose a millisecond.
    return int(std::lround(m_duration * 1000));
}


QEasingCurve MotionAnimation::easing() const
{
    if (!m_spring) {
        switch (m_curve) {
        case Curve::EaseIn:
            return bezier({0.42, 0}, {1, 1});
        case Curve::EaseOut:
            return bezier({0, 0}, {0.58, 1});
        case Curve::EaseInOut:
            return bezier({0.42, 0}, {0.58, 1});
        }
    }
    QEasingCurve curve(QEasingCurve::OutCubic); // past the last free spring function
    if (const QEasingCurve::EasingFunction function = springFunction(m_response, m_damping, m_duration))
        curve.setCustomType(function);
    return curve;
}

qreal MotionAnimation::valueAt(qreal seconds) const
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    if (seconds >= m_duration)
        return 1;
    // Computed directly, so sampling a spring takes no slot and stays exact even when the table is
    // full.
    if (m_spring)
        return springAt(m_response, m_damping, seconds);
    return easing().valueForProgress(seconds / m_duration);
}

namespace Motion {

const MotionAnimation &felt()
{
    static const MotionAnimation a = MotionAnimation::spring(0.45, 0.82);
    return a;
}

const MotionAnimation &press()
{
    // Settles in 412 ms, against 653 ms for felt().
    static const MotionAnimation a = MotionAnimation::spring(0.25, 0.7);
    return a;
}

const MotionAnimation &stitch()
{
    static const MotionAnimation a = MotionAnimation::curve(MotionAnimation::Curve::EaseOut, 0.55);
    return a;
}

const MotionAnimation &roll()
{
    static const MotionAnimation a = MotionAnimation::spring(0.35, 0.9);
    return a;
}

const MotionAnimation &countUp()
{
    static const MotionAnimation a = MotionAnimation::curve(MotionAnimation::Curve::EaseOut, 0.7);
    return a;
}

const MotionAnimation &fade()
{
    static const MotionAnimation a = MotionAnimation::curve(MotionAnimation::Curve::EaseInOut, 0.15);
    return a;
}

MotionAnimation pick(const MotionAnimation &animation, bool reduce)
{
    // Reduced motion replaces any animation, spring or curve, with the 0.15 s fade, duration
    // included.
    return reduce ? fade() : animation;
}

} // namespace Motion
} // namespace kbl
