#pragma once

#include <complex>
#include <vector>

// The shape of a Liljencrants-Fant glottal pulse as the three usual ratios (period = 1): a larger
// speed quotient rg and a shorter return phase ra make a pressed, bright voice; a long return phase a
// soft, dark one (the return phase sets where the source spectrum turns from -6 to -12 dB/octave).
struct GlottalShape
{
    double rg; // period / (2 x time to the flow peak)
    double rk; // (closure - flow peak) / flow peak
    double ra; // effective return-phase time, as a fraction of the period
};

// One period of the glottal flow derivative as its complex Fourier series (index k = harmonic k),
// scaled so that the excitation peak at glottal closure has magnitude 1 and shifted so that closure
// falls at `closurePhase` of the period.
std::vector<std::complex<double>> glottalHarmonics(const GlottalShape& shape, int harmonicCount,
                                                   double closurePhase);
