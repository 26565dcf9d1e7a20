#include "VocalTract.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

constexpr FormantSet f(double f1, double b1, double f2, double b2, double f3, double b3, double f4, double b4,
                       double f5, double b5)
{
    return FormantSet{{{f1, b1}, {f2, b2}, {f3, b3}, {f4, b4}, {f5, b5}}};
}
} // namespace

// First three formants at the averages measured for adult men and women (Peterson and Barney:
// "who'd", "hod", "head", "heed"; Hillenbrand et al. for "hoed", which the former lack); the fourth
// and fifth keep a singer's cluster above them.
const SingerFormants maleFormants{{{
                                      f(300, 50, 870, 70, 2240, 110, 2800, 130, 3300, 150),  // u
                                      f(500, 55, 910, 80, 2450, 110, 2800, 130, 3200, 150),  // o
                                      f(730, 80, 1090, 90, 2440, 120, 2800, 130, 3250, 150), // a
                                      f(530, 60, 1840, 90, 2480, 110, 3000, 130, 3450, 150), // e
                                      f(270, 50, 2290, 100, 3010, 110, 3350, 130, 3700, 150) // i
                                  }},
                                  1000.0};

const SingerFormants femaleFormants{{{
                                        f(370, 55, 950, 65, 2670, 150, 3700, 180, 4950, 200),   // u
                                        f(555, 70, 1035, 80, 2830, 120, 3650, 150, 4950, 200),  // o
                                        f(850, 90, 1220, 100, 2810, 130, 3700, 150, 4950, 200), // a
                                        f(610, 70, 2330, 100, 2990, 130, 3700, 160, 4950, 200), // e
                                        f(325, 55, 2790, 100, 3310, 120, 3900, 150, 4950, 200)  // i
                                    }},
                                    1180.0};

FormantSet vowelAt(const SingerFormants& singer, double position)
{
    const double scaled = std::clamp(position, 0.0, 1.0) * 4.0;
    const int low = std::min(3, (int)scaled);
    const double t = scaled - (double)low;
    const double s = t * t * (3.0 - 2.0 * t);

    const FormantSet& a = singer.vowels[(size_t)low];
    const FormantSet& b = singer.vowels[(size_t)low + 1];
    FormantSet result{};
    for (size_t i = 0; i < (size_t)formantCount; ++i)
    {
        result[i].frequency = std::exp((1.0 - s) * std::log(a[i].frequency) + s * std::log(b[i].frequency));
        result[i].bandwidth = (1.0 - s) * a[i].bandwidth + s * b[i].bandwidth;
    }
    return result;
}

FormantSet tuneToPitch(FormantSet formants, double fundamentalHz)
{
    constexpr double firstFormantAboveFundamental = 1.1;
    constexpr double minimumSpacingHz = 250.0;
    formants[0].frequency = std::max(formants[0].frequency, firstFormantAboveFundamental * fundamentalHz);
    for (size_t i = 1; i < (size_t)formantCount; ++i)
        formants[i].frequency = std::max(formants[i].frequency, formants[i - 1].frequency + minimumSpacingHz);
    return formants;
}

namespace
{
// A two-pole resonance with unity gain at 0 Hz.
std::complex<double> resonance(const Formant& formant, double frequencyHz)
{
    const double sigma = pi * formant.bandwidth;
    const double omega = 2.0 * pi * formant.frequency;
    const std::complex<double> s(0.0, 2.0 * pi * frequencyHz);
    const std::complex<double> d = s + sigma;
    return (sigma * sigma + omega * omega) / (d * d + omega * omega);
}

// Higher resonances up to far above the audio band, where their effect below has died away.
constexpr double upperResonanceLimitHz = 60000.0;
constexpr double upperBandwidthRatio = 0.04;

// Without it an all-pole cascade leaves the band above 4 kHz some 20 dB darker than sung vowels.
constexpr double radiationCornerHz = 2500.0;
constexpr double radiationFlatAboveHz = 8000.0;

double radiationLift(double frequencyHz)
{
    const double ratio = std::min(frequencyHz, radiationFlatAboveHz) / radiationCornerHz;
    return 1.0 + ratio * ratio;
}
} // namespace

std::complex<double> tractResponse(const FormantSet& formants, double upperSpacingHz, double frequencyHz)
{
    std::complex<double> response(1.0, 0.0);
    for (const Formant& formant : formants)
        response *= resonance(formant, frequencyHz);
    for (double f = formants.back().frequency + upperSpacingHz; f < upperResonanceLimitHz;
         f += upperSpacingHz)
        response *= resonance({f, upperBandwidthRatio * f}, frequencyHz);
    return response * radiationLift(frequencyHz);
}
