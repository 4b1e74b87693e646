/*
 * Works out positions from time by closed formulas for the bouncing and the rolling ball and by
 * numerical integration for the pendulum. No call leaves anything behind, so times may be asked
 * for in any order.
 */
#include "Motion.h"

#include <cmath>

namespace strobilo::samples {

double BouncingBall::heightAt(double t) const
{
    const double g = standardGravity;
    double tau = t - releaseTime;
    if (tau <= 0)
        return startHeight;
    // The centre falls only to one radius above the floor: 1.75 m by default, about 0.597 s.
    const double firstFall = std::sqrt(2 * (startHeight - radius) / g);
    if (tau < firstFall)
        return startHeight - g * tau * tau / 2;
    tau -= firstFall;
    double speed = g * firstFall;
    // Once the hops are shorter than a millisecond the ball lies still.
    for (speed *= restitution; 2 * speed / g > 1e-3; speed *= restitution) {
        const double flight = 2 * speed / g;
        if (tau < flight)
            return radius + speed * tau - g * tau * tau / 2;
        tau -= flight;
    }
    return radius;
}

double Pendulum::angleAt(double t) const
{
    constexpr double step = 1e-4;
    const double k = standardGravity / length;
    const auto accelerationOf = [k](double angle) { return -k * std::sin(angle); };
    double angle = startAngle, speed = 0;
    for (double done = 0; done < t;) {
        // The last step is cut to end exactly at t. Each call integrates again from the release,
        // 10000 steps per second of motion; t <= 0 gives the start angle.
        const double h = std::min(step, t - done);
        const double a1 = speed, b1 = accelerationOf(angle);
        const double a2 = speed + h / 2 * b1, b2 = accelerationOf(angle + h / 2 * a1);
        const double a3 = speed + h / 2 * b2, b3 = accelerationOf(angle + h / 2 * a2);
        const double a4 = speed + h * b3, b4 = accelerationOf(angle + h * a3);
        angle += h / 6 * (a1 + 2 * a2 + 2 * a3 + a4);
        speed += h / 6 * (b1 + 2 * b2 + 2 * b3 + b4);
        done += h;
    }
    return angle;
}

double RollingBall::acceleration() const
{
    // A solid sphere's moment of inertia (2/5) m r^2 takes 2/7 of the pull.
    return 5.0 / 7.0 * standardGravity * std::sin(slopeAngle);
}

double RollingBall::distanceAt(double t) const
{
    const double tau = t - releaseTime;
    if (tau <= 0)
        return 0;
    const double a = acceleration();
    // By default the slope takes about 1.81 s; afterwards the speed reached there stays constant.
    // A slope angle of zero would divide by zero.
    const double slopeTime = std::sqrt(2 * slopeLength / a);
    if (tau < slopeTime)
        return a * tau * tau / 2;
    return slopeLength + a * slopeTime * (tau - slopeTime);
}

}  // namespace strobilo::samples
