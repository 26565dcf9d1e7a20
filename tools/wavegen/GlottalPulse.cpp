/*
 * Builds the spectrum of one period of a glottal pulse from its shape. The shape gives the peak,
 * closure and return timings. A Newton solve finds the return-phase decay rate, and a bisection
 * then finds the growth rate that makes the net flow over the period zero. One period is sampled
 * at pulsePoints points and transformed with the FFT. The bins are then scaled and rotated so that
 * closure falls at the requested phase.
 */
#include "GlottalPulse.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Enough points per period that aliasing of the pulse's 1/k^2 spectrum stays far below the
// harmonics we keep.
constexpr int pulsePoints = 8192;

struct LfTiming
{
    double tp; // flow peak
    double te; // excitation (glottal closure)
    double ta; // effective return-phase time constant
};

LfTiming timingFromShape(const GlottalShape& shape)
{
    LfTiming t;
    // Times are fractions of one period; for example rg = 1 and rk = 0.4 give tp = 0.5 and te =
    // 0.7, leaving 0.3 for the return phase.
    t.tp = 1.0 / (2.0 * shape.rg);
    t.te = t.tp * (1.0 + shape.rk);
    t.ta = shape.ra;
    return t;
}

// Solves eps * ta = 1 - exp(-eps * (1 - te)) for the return-phase decay rate.
double returnPhaseRate(const LfTiming& t)
{
    const double tb = 1.0 - t.te;
    // Newton iteration starting from 1 / ta; it stops early and keeps the last positive estimate
    // if a step would go to zero or below.
    double eps = 1.0 / t.ta;
    for (int i = 0; i < 60; ++i)
    {
        const double e = std::exp(-eps * tb);
        const double f = eps * t.ta - 1.0 + e;
        const double df = t.ta - tb * e;
        const double next = eps - f / df;
        if (!(next > 0.0))
            break;
        if (std::abs(next - eps) < 1e-12 * eps)
        {
            eps = next;
            break;
        }
        eps = next;
    }
    return eps;
}

// Net flow over the period for a given growth rate alpha; the pulse is closed when it is zero.
double netFlow(double alpha, const LfTiming& t, double eps)
{
    const double wg = pi / t.tp;
    const double sinTe = std::sin(wg * t.te);
    // Scales the open phase so the pulse reaches exactly -1 at closure, where exp(alpha te) sin(wg
    // te) is multiplied by e0.
    const double e0 = -1.0 / (std::exp(alpha * t.te) * sinTe);
    const double openArea = e0 * (std::exp(alpha * t.te) * (alpha * sinTe - wg * std::cos(wg * t.te)) + wg) /
                            (alpha * alpha + wg * wg);
    const double tb = 1.0 - t.te;
    const double returnArea =
        -(1.0 / (eps * t.ta)) * ((1.0 - std::exp(-eps * tb)) / eps - tb * std::exp(-eps * tb));
    return openArea + returnArea;
}

double solveGrowthRate(const LfTiming& t, double eps)
{
    // Assumes netFlow changes sign between -20 and 200; 200 halvings keep the half whose ends
    // differ in sign.
    double lo = -20.0, hi = 200.0;
    double flo = netFlow(lo, t, eps);
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        const double fmid = netFlow(mid, t, eps);
        if ((fmid > 0.0) == (flo > 0.0))
        {
            lo = mid;
            flo = fmid;
        }
        else
        {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Bit-reversal reordering; the in-place radix-2 passes below need n to be a power of two, as
    // pulsePoints is.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * pi / (double)len;
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}
} // namespace

std::vector<std::complex<double>> glottalHarmonics(const GlottalShape& shape, int harmonicCount,
                                                   double closurePhase)
{
    const LfTiming t = timingFromShape(shape);
    const double eps = returnPhaseRate(t);
    const double alpha = solveGrowthRate(t, eps);
    const double wg = pi / t.tp;
    const double e0 = -1.0 / (std::exp(alpha * t.te) * std::sin(wg * t.te));
    // Subtracted in the return phase so the flow derivative ends at zero at time 1, joining the
    // next period.
    const double returnEnd = std::exp(-eps * (1.0 - t.te));

    std::vector<std::complex<double>> pulse((size_t)pulsePoints);
    for (int i = 0; i < pulsePoints; ++i)
    {
        const double time = (double)i / pulsePoints;
        double value;
        if (time <= t.te)
            value = e0 * std::exp(alpha * time) * std::sin(wg * time);
        else
            value = -(1.0 / (eps * t.ta)) * (std::exp(-eps * (time - t.te)) - returnEnd);
        pulse[(size_t)i] = value;
    }
    fft(pulse);

    // Entry 0 (the mean) is never set and stays zero, as do harmonics at or above pulsePoints / 2.
    std::vector<std::complex<double>> harmonics((size_t)harmonicCount + 1);
    // Multiplying by exp(-2πik shift) delays the pulse by shift periods; with te = 0.7 and
    // closurePhase = 0, closure moves to phase 0.
    const double shift = closurePhase - t.te;
    for (int k = 1; k <= harmonicCount && k < pulsePoints / 2; ++k)
    {
        const double angle = 2.0 * pi * (double)k * shift;
        // Dividing by pulsePoints turns FFT bins into Fourier-series amplitudes of the period.
        harmonics[(size_t)k] =
            pulse[(size_t)k] / (double)pulsePoints * std::complex<double>(std::cos(angle), -std::sin(angle));
    }
    return harmonics;
}
