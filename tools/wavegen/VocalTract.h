#pragma once

#include <array>
#include <complex>

// The vocal tract as five formant resonators in cascade, and the vowel path the wavelet records
// follow: record index 0 sings "u", then "o", "a", "e" and the last record "i".

constexpr int formantCount = 5;

struct Formant
{
    double frequency; // Hz
    double bandwidth; // Hz
};

using FormantSet = std::array<Formant, formantCount>;

// The five anchor vowels of one singer, in path order u, o, a, e, i, and the spacing of the tract's
// higher resonances above the fifth formant (the speed of sound over twice the tract length). Those
// resonances are what keeps the spectrum from collapsing above the fifth formant.
struct SingerFormants
{
    std::array<FormantSet, 5> vowels;
    double upperSpacingHz;
};

extern const SingerFormants maleFormants;
extern const SingerFormants femaleFormants;

// Position 0 to 1 along the path u - o - a - e - i. Between two anchors the formants move on a
// smoothstep in log frequency, so each anchor vowel holds steady for a few records.
FormantSet vowelAt(const SingerFormants& singer, double position);

// A singer at a high pitch opens the jaw so the first formant stays above the fundamental; the
// formants above keep their order and some distance.
FormantSet tuneToPitch(FormantSet formants, double fundamentalHz);

// Complex response of the resonator cascade (unity gain at 0 Hz) at a frequency: the five formants,
// then the higher resonances of a tube of the singer's length, and the rise of the radiation at the
// mouth above the plain differentiator that the glottal flow derivative already carries.
std::complex<double> tractResponse(const FormantSet& formants, double upperSpacingHz, double frequencyHz);
