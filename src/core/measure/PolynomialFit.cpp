/*
 * Fits a polynomial by least squares and estimates each coefficient's standard error.
 * fitPolynomial sums the normal equations in times counted from their mean, solves them with
 * inverse(), and converts the result to powers of t. The inverse is used twice: for the
 * coefficients and, scaled by the scatter of the points, for their errors. valueAt evaluates the
 * finished fit.
 */
#include "core/measure/PolynomialFit.h"

#include <cmath>
#include <set>
#include <stdexcept>

namespace strobilo {

// Works from the highest power down (Horner's scheme): coefficients 1, 2, 3 at t = 2 give 3, then
// 8, then 17. Without coefficients the value is 0.
double PolynomialFit::valueAt(double t) const
{
    double value = 0;
    for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c)
        value = value * t + *c;
    return value;
}

namespace {

using Matrix = std::vector<std::vector<double>>;

// The inverse of a small symmetric positive definite matrix by Gauss-Jordan
// elimination with pivoting; nothing when it is singular.
std::optional<Matrix> inverse(Matrix a)
{
    // Each row operation is applied to both matrices; when a has become the identity, inv holds
    // the inverse.
    const std::size_t n = a.size();
    Matrix inv(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        inv[i][i] = 1.0;
    for (std::size_t col = 0; col < n; ++col) {
        // Taking the largest remaining entry as pivot limits rounding errors. Only a column of
        // exact zeros counts as singular.
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col]))
                pivot = r;
        if (a[pivot][col] == 0.0)
            return std::nullopt;
        std::swap(a[col], a[pivot]);
        std::swap(inv[col], inv[pivot]);
        // Copied first, because the loop overwrites a[col][col] while later entries still need the
        // old value; the same goes for f below.
        const double p = a[col][col];
        for (std::size_t k = 0; k < n; ++k) {
            a[col][k] /= p;
            inv[col][k] /= p;
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col)
                continue;
            const double f = a[r][col];
            for (std::size_t k = 0; k < n; ++k) {
                a[r][k] -= f * a[col][k];
                inv[r][k] -= f * inv[col][k];
            }
        }
    }
    return inv;
}

}  // namespace

std::optional<PolynomialFit> fitPolynomial(const std::vector<double> &t, const std::vector<double> &values, int degree)
{
    if (t.size() != values.size() || degree < 0)
        throw std::invalid_argument("fitPolynomial: one value per time and a degree of 0 or more");
    // A parabola has three terms, so it needs four points at three different times. The extra
    // point keeps the divisor of the variance above zero, and with fewer different times the
    // normal matrix would be singular.
    const std::size_t terms = std::size_t(degree) + 1;
    if (t.size() < terms + 1 || std::set<double>(t.begin(), t.end()).size() < terms)
        return std::nullopt;

    // Times counted from their mean keep the normal equations well
    // conditioned; the coefficients are taken back to t = 0 at the end.
    double mean = 0;
    for (double x : t)
        mean += x;
    mean /= double(t.size());
    Matrix normal(terms, std::vector<double>(terms, 0.0));
    std::vector<double> right(terms, 0.0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::vector<double> powers(terms, 1.0);
        for (std::size_t k = 1; k < terms; ++k)
            powers[k] = powers[k - 1] * (t[i] - mean);
        for (std::size_t r = 0; r < terms; ++r) {
            right[r] += powers[r] * values[i];
            for (std::size_t c = 0; c < terms; ++c)
                normal[r][c] += powers[r] * powers[c];
        }
    }
    const std::optional<Matrix> inv = inverse(normal);
    if (!inv)
        return std::nullopt;
    std::vector<double> centred(terms, 0.0);
    for (std::size_t r = 0; r < terms; ++r)
        for (std::size_t c = 0; c < terms; ++c)
            centred[r] += (*inv)[r][c] * right[c];

    // Back to powers of t: p(t) = sum centred[k] (t - mean)^k. The matrix of
    // binomial terms also carries the covariance over.
    Matrix shift(terms, std::vector<double>(terms, 0.0));  // shift[j][k]: t^j in (t - mean)^k
    // Column k holds the expansion of (t - mean)^k. With a mean of 3, k = 2 gives 9, -6 and 1, for
    // 9 - 6t + t^2.
    for (std::size_t k = 0; k < terms; ++k) {
        double binomial = 1.0;
        for (std::size_t j = 0; j <= k; ++j) {
            shift[j][k] = binomial * std::pow(-mean, double(k - j));
            // Steps from "k over j" to "k over j + 1"; for k = 2 the values run 1, 2, 1.
            binomial = binomial * double(k - j) / double(j + 1);
        }
    }
    // The residuals are taken from the centred form, which avoids the rounding of large powers of
    // t.
    double squares = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        double fitted = 0, power = 1;
        for (std::size_t k = 0; k < terms; ++k, power *= t[i] - mean)
            fitted += centred[k] * power;
        squares += (values[i] - fitted) * (values[i] - fitted);
    }
    // Divided by the points left over after one per coefficient: ten points on a parabola divide
    // by 7.
    const double variance = squares / double(t.size() - terms);

    PolynomialFit fit;
    fit.points = int(t.size());
    fit.coefficients.assign(terms, 0.0);
    fit.standardErrors.assign(terms, 0.0);
    for (std::size_t j = 0; j < terms; ++j) {
        double varianceJ = 0;
        for (std::size_t k = 0; k < terms; ++k) {
            fit.coefficients[j] += shift[j][k] * centred[k];
            // Sums the diagonal entry j of shift * inv * shift^T, which includes the covariances
            // between the centred coefficients.
            for (std::size_t l = 0; l < terms; ++l)
                varianceJ += shift[j][k] * (*inv)[k][l] * shift[j][l];
        }
        // Rounding could leave a tiny negative number, whose root would be NaN.
        fit.standardErrors[j] = std::sqrt(std::max(0.0, variance * varianceJ));
    }
    return fit;
}

}  // namespace strobilo
