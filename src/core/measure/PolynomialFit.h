#pragma once

#include <optional>
#include <vector>

namespace strobilo {

// A least-squares polynomial c0 + c1 t + c2 t^2 ... through points, with
// each coefficient's standard error from the scatter of the points about it.
struct PolynomialFit {
    std::vector<double> coefficients;
    std::vector<double> standardErrors;
    int points = 0;

    double valueAt(double t) const;
};

// Nothing without at least degree + 2 points at degree + 1 different times
// (with fewer the scatter, and so the errors, are unknown).
std::optional<PolynomialFit> fitPolynomial(const std::vector<double> &t, const std::vector<double> &values,
                                           int degree);

}  // namespace strobilo
