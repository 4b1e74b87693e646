// The demonstration films are meant for measuring: a newcomer who reads g,
// a period or an acceleration off a strip image must get the textbook value.

#include "samples/Motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace strobilo::samples;

namespace {

constexpr double g = standardGravity;

// Complete elliptic integral of the first kind by the arithmetic-geometric mean.
double ellipticK(double k)
{
    double a = 1, b = std::sqrt(1 - k * k);
    for (int i = 0; i < 10; ++i) {
        const double next = (a + b) / 2;
        b = std::sqrt(a * b);
        a = next;
    }
    return std::numbers::pi / (2 * a);
}

TEST(SamplePhysics, BallFallsFreelyThenBouncesLowerEachTime)
{
    const BouncingBall ball;
    EXPECT_DOUBLE_EQ(ball.heightAt(0), ball.startHeight);
    EXPECT_DOUBLE_EQ(ball.heightAt(ball.releaseTime), ball.startHeight);
    for (const double tau : {0.1, 0.3, 0.5})
        EXPECT_NEAR(ball.heightAt(ball.releaseTime + tau), ball.startHeight - g * tau * tau / 2, 1e-12);

    // The first impact, then the top of the first bounce: the rebound speed is
    // restitution times the impact speed, so the bounce reaches restitution^2
    // of the drop.
    const double drop = ball.startHeight - ball.radius;
    const double impact = ball.releaseTime + std::sqrt(2 * drop / g);
    EXPECT_NEAR(ball.heightAt(impact), ball.radius, 1e-9);
    const double reboundSpeed = ball.restitution * std::sqrt(2 * g * drop);
    const double apex = impact + reboundSpeed / g;
    EXPECT_NEAR(ball.heightAt(apex), ball.radius + ball.restitution * ball.restitution * drop, 1e-9);
    EXPECT_GT(ball.heightAt(apex), ball.heightAt(apex - 0.01));
    EXPECT_GT(ball.heightAt(apex), ball.heightAt(apex + 0.01));

    EXPECT_DOUBLE_EQ(ball.heightAt(60), ball.radius);
}

TEST(SamplePhysics, PendulumKeepsTheExactLargeAnglePeriod)
{
    const Pendulum pendulum;
    // T = 4 sqrt(l / g) K(sin(theta0 / 2)); about 1.7 % longer than the
    // small-angle 2 pi sqrt(l / g) at 30 degrees.
    const double period = 4 * std::sqrt(pendulum.length / g) * ellipticK(std::sin(pendulum.startAngle / 2));
    const double smallAnglePeriod = 2 * std::numbers::pi * std::sqrt(pendulum.length / g);
    ASSERT_GT(period / smallAnglePeriod, 1.015);

    EXPECT_NEAR(pendulum.angleAt(0), pendulum.startAngle, 1e-12);
    EXPECT_NEAR(pendulum.angleAt(period / 4), 0, 1e-6);
    EXPECT_NEAR(pendulum.angleAt(period / 2), -pendulum.startAngle, 1e-6);
    EXPECT_NEAR(pendulum.angleAt(2 * period), pendulum.startAngle, 1e-6);
    // Energy is kept: the swing never goes beyond its start angle.
    for (double t = 0; t < 4.4; t += 0.2)
        EXPECT_LE(std::abs(pendulum.angleAt(t)), pendulum.startAngle + 1e-9) << t;
}

TEST(SamplePhysics, RollingBallSpeedsUpAtFiveSeventhsOfGravityAlongTheSlope)
{
    const RollingBall ball;
    const double a = 5.0 / 7.0 * g * std::sin(ball.slopeAngle);
    EXPECT_NEAR(ball.acceleration(), a, 1e-12);
    EXPECT_DOUBLE_EQ(ball.distanceAt(ball.releaseTime - 0.1), 0);
    EXPECT_NEAR(ball.distanceAt(ball.releaseTime + 1), a / 2, 1e-12);

    // At the foot of the slope it runs on level ground at the speed it reached.
    const double foot = ball.releaseTime + std::sqrt(2 * ball.slopeLength / a);
    EXPECT_NEAR(ball.distanceAt(foot), ball.slopeLength, 1e-9);
    const double footSpeed = a * (foot - ball.releaseTime);
    EXPECT_NEAR(ball.distanceAt(foot + 0.2) - ball.distanceAt(foot + 0.1), footSpeed * 0.1, 1e-9);
}

}  // namespace
