#pragma once
// Design of polyphase IIR half-band filters: two parallel chains of first-order
// all-pass sections (in z^-2) whose average is an elliptic half-band low-pass.
// Coefficients alternate between the chains: 0, 2, 4, ... on the first, 1, 3, ... on the second.
#include <vector>

namespace ModellingDSP
{
namespace KorvaneDSP
{
namespace HalfBandDesign
{
// All-pass coefficients for a number of coefficients and a transition bandwidth
// (relative to the high sampling rate, 0 < tbw < 0.5): pass band up to (0.25 - tbw/2) fs,
// stop band from (0.25 + tbw/2) fs.
std::vector<double> coefficients (int numCoefficients, double transitionBandwidth);

// Stop-band attenuation in dB reached by that design.
double attenuationDb (int numCoefficients, double transitionBandwidth);

// Smallest number of coefficients reaching an attenuation (dB) for a transition bandwidth.
int coefficientsFor (double attenuationDb, double transitionBandwidth);
} // namespace HalfBandDesign
} // namespace KorvaneDSP
} // namespace ModellingDSP
