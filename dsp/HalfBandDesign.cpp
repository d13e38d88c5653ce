/*
 * Designs all-pass coefficients for elliptic polyphase half-band filters from a coefficient count
 * and a transition bandwidth. It also answers the two inverse questions: the attenuation reached
 * by a count, and the count needed for an attenuation. All three entry points clamp the bandwidth,
 * derive the selectivity k and nome q from it, and work with an odd filter order of twice the
 * count plus one.
 */
#include "dsp/HalfBandDesign.h"
#include <algorithm>
#include <cmath>

namespace ModellingDSP
{
namespace KorvaneDSP
{
namespace HalfBandDesign
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Selectivity factor k and nome q of the elliptic design for a transition bandwidth.
void transitionParameters (double transition, double& k, double& q)
{
    // k = tan²((1 − 2·tbw)·π/4). It is below 1 for any bandwidth above zero, and at tbw 0.25 it is
    // tan²(π/8) ≈ 0.172.
    k = std::tan ((1.0 - transition * 2.0) * pi / 4.0);
    k *= k;
    const double kksqrt = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - kksqrt) / (1.0 + kksqrt);
    const double e2 = e * e;
    const double e4 = e2 * e2;
    // q is a truncated power series in e.
    q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
}

// Series of the Jacobi elliptic functions, summed until the terms vanish.
double numeratorSum (double q, int order, int c)
{
    double sum = 0.0;
    double sign = 1.0;
    // The loop is capped at 100 terms and stops early once a term's magnitude drops to 1e-100 or
    // less. With q below 1 and the exponent growing quadratically, that happens after a few terms.
    for (int i = 0; i < 100; ++i)
    {
        const double term = std::pow (q, (double) (i * (i + 1))) * std::sin ((i * 2 + 1) * c * pi / order) * sign;
        sum += term;
        sign = -sign;
        if (std::abs (term) <= 1.0e-100)
            break;
    }
    return sum;
}

double denominatorSum (double q, int order, int c)
{
    double sum = 0.0;
    // This series starts at i = 1 with a negative sign. The constant 0.5 that completes it is
    // added by the caller.
    double sign = -1.0;
    for (int i = 1; i < 100; ++i)
    {
        const double term = std::pow (q, (double) (i * i)) * std::cos (i * 2 * c * pi / order) * sign;
        sum += term;
        sign = -sign;
        if (std::abs (term) <= 1.0e-100)
            break;
    }
    return sum;
}

double coefficient (int index, double k, double q, int order)
{
    // c runs from 1, so coefficient 0 uses the first root of the series.
    const int c = index + 1;
    const double num = numeratorSum (q, order, c) * std::pow (q, 0.25);
    const double den = denominatorSum (q, order, c) + 0.5;
    const double ww = num / den;
    const double wwsq = ww * ww;
    const double x = std::sqrt ((1.0 - wwsq * k) * (1.0 - wwsq / k)) / (1.0 + wwsq);
    // Maps x to the first-order all-pass coefficient (1 − x)/(1 + x).
    return (1.0 - x) / (1.0 + x);
}

double boundedTransition (double transition)
{
    // The negated comparison also sends NaN to the minimum bandwidth.
    if (! (transition > 1.0e-6))
        return 1.0e-6;
    return std::min (transition, 0.5 - 1.0e-6);
}
} // namespace

std::vector<double> coefficients (int numCoefficients, double transitionBandwidth)
{
    // Counts are clamped to 1..128; 13 coefficients give order 27.
    numCoefficients = std::clamp (numCoefficients, 1, 128);
    double k, q;
    transitionParameters (boundedTransition (transitionBandwidth), k, q);
    const int order = numCoefficients * 2 + 1;

    std::vector<double> result ((size_t) numCoefficients);
    for (int i = 0; i < numCoefficients; ++i)
        result[(size_t) i] = coefficient (i, k, q, order);
    return result;
}

double attenuationDb (int numCoefficients, double transitionBandwidth)
{
    double k, q;
    transitionParameters (boundedTransition (transitionBandwidth), k, q);
    const int order = std::clamp (numCoefficients, 1, 128) * 2 + 1;
    // a = 4·q^(order/2), the stop-band ripple term that the dB value is taken from.
    const double a = 4.0 * std::exp (order * 0.5 * std::log (q));
    return -10.0 * std::log10 (a / (1.0 + a));
}

int coefficientsFor (double attenuation, double transitionBandwidth)
{
    double k, q;
    transitionParameters (boundedTransition (transitionBandwidth), k, q);
    const double p = std::pow (10.0, -attenuation / 10.0);
    const double a = p / (1.0 - p);
    // Solves the attenuation relation for the order and rounds up. The order is then forced odd
    // and at least 3 before halving, so a computed 26 becomes 27 and gives 13 coefficients.
    int order = (int) std::ceil (std::log (a * a / 16.0) / std::log (q));
    if ((order & 1) == 0)
        ++order;
    if (order < 3)
        order = 3;
    return (order - 1) / 2;
}
} // namespace HalfBandDesign
} // namespace KorvaneDSP
} // namespace ModellingDSP
