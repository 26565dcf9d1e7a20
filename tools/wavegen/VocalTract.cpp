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

// A baritone: between the classic bass and tenor singing formants, with the singer's formant
// cluster of F3 to F5 around 2.5 to 3.3 kHz.
const SingerFormants maleFormants{{{
                                      f(330, 50, 650, 70, 2400, 110, 2800, 130, 3300, 150),  // u
                                      f(420, 55, 780, 80, 2500, 110, 2750, 130, 3100, 150),  // o
                                      f(630, 80, 1070, 90, 2450, 120, 2750, 130, 3200, 150), // a
                                      f(400, 60, 1700, 90, 2500, 110, 3000, 130, 3450, 150), // e
                                      f(280, 50, 1900, 100, 2650, 110, 3150, 130, 3550, 150) // i
                                  }},
                                  1000.0};

// A mezzo-soprano: between the classic alto and soprano singing formants.
const SingerFormants femaleFormants{{{
                                        f(340, 55, 700, 65, 2650, 150, 3700, 180, 4950, 200),   // u
                                        f(460, 70, 820, 80, 2800, 120, 3650, 150, 4950, 200),   // o
                                        f(800, 90, 1150, 100, 2850, 130, 3700, 150, 4950, 200), // a
                                        f(420, 70, 1900, 100, 2800, 130, 3500, 160, 4950, 200), // e
                                        f(300, 55, 2250, 100, 2950, 120, 3800, 150, 4950, 200)  // i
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
