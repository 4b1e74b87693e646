#pragma once

#include <numbers>

// The motions shown in the sample films, in SI units, time in seconds from
// the start of the film.
namespace strobilo::samples {

inline constexpr double standardGravity = 9.81;  // m/s^2

// A ball dropped from rest that bounces on the floor, losing speed at each
// bounce by the coefficient of restitution. Between bounces it falls freely.
struct BouncingBall {
    double releaseTime = 0.2;
    double startHeight = 1.8;   // of the ball's centre above the floor, m
    double radius = 0.05;       // m
    double restitution = 0.75;

    double heightAt(double t) const;  // of the centre, m
};

// A simple pendulum released from rest, by the full equation of motion
// theta'' = -(g / l) sin theta (no small-angle approximation), integrated
// with the classical Runge-Kutta method in steps of 0.1 ms.
struct Pendulum {
    double length = 1.0;                           // m
    double startAngle = 30.0 * std::numbers::pi / 180;  // rad, from the vertical

    double angleAt(double t) const;  // rad
};

// A solid ball rolling without slipping down a straight slope, then on along
// the level floor: along the slope it speeds up at (5/7) g sin(angle).
struct RollingBall {
    double releaseTime = 0.4;
    double slopeAngle = 10.0 * std::numbers::pi / 180;  // rad
    double slopeLength = 2.0;   // m
    double radius = 0.04;       // m

    double acceleration() const;      // along the slope, m/s^2
    double distanceAt(double t) const;  // travelled along the ground, m
};

}  // namespace strobilo::samples
