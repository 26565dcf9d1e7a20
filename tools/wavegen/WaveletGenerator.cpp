// Writes the instrument's wavelet recordings: two singers (the lower "kov", the higher "ilvane"),
// three dynamics layers each, one file per pitch step, every file a sequence of single-period
// records that walk the vowel path u - o - a - e - i. Each record is one period of a
// Liljencrants-Fant glottal pulse through the singer's formant resonators, built from its harmonics
// so that it loops seamlessly. All records share one phase per harmonic, with the glottal closure
// at the same phase of the period, so the voices' blends of records, layers and steps never cancel.
//
// Usage: tovi_wavegen <output folder>

#include "../common/SeededRandom.h"
#include "GlottalPulse.h"
#include "VocalTract.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double recordingRate = 44100.0;
constexpr int recordsPerFile = 64;
constexpr int layerCount = 3;
constexpr double semitonesPerStep = 2.5;
constexpr double closurePhase = 0.1;

// Harmonics fade out between these frequencies: playback reads a step up to one step above its
// own pitch, which must stay below the output's Nyquist frequency.
constexpr double bandTaperStartHz = 15000.0;
constexpr double bandLimitHz = 17500.0;

// Soft and dark to loud and bright: the pulse shape sets the spectral tilt, the level follows.
struct LayerVoicing
{
    GlottalShape glottis;
    double bandwidthScale;
    double level;
};
constexpr std::array<LayerVoicing, layerCount> layerVoicings{{
    {{0.9, 0.42, 0.06}, 1.2, 0.32},
    {{1.1, 0.34, 0.025}, 1.0, 0.56},
    {{1.25, 0.28, 0.008}, 0.9, 1.0},
}};

// RMS of a loud record after the loader's per-step gain.
constexpr double loudRecordRms = 0.1;
constexpr double peakCeiling = 0.9;

struct Singer
{
    const char* stem;
    double lowestStepHz;
    int stepCount;
    const SingerFormants* formants;
    // The loader's per-step gain for this singer's own set, lowest file first; recordings are made
    // louder where it is small so that every step plays at a similar level.
    std::array<double, 13> loaderGainByFile;
    uint64_t seed;
};

const double maleLowestHz = 73.416; // D2

const Singer singers[] = {
    {"kov",
     maleLowestHz,
     13,
     &maleFormants,
     {2.7, 2.5, 2.2, 2.0, 1.5, 1.2, 1.0, 0.95, 0.9, 0.85, 0.8, 0.7, 0.6},
     0x6b6f76u},
    // ilvane's lowest file sits eight steps above kov's, so in the mixed set her fourth file lies one
    // step above kov's eleventh and the steps keep falling across the joint.
    {"ilvane",
     std::pow(2.0, 8.0 * semitonesPerStep / 12.0) * maleLowestHz,
     12,
     &femaleFormants,
     {2.5, 2.2, 1.9, 1.6, 1.3, 1.1, 1.0, 0.9, 0.8, 0.7, 0.6, 0.5}, // twelve files
     0x696c76u},
};

using Random = SeededRandom;

struct Record
{
    double length;
    double frequency;
    double smoothedFrequency;
    std::vector<double> samples;
};

// One period as ceil(length) samples. A voice reads a record over [0, length) and blends, at position
// p, the sample before p with the one at p, so at the start of each period it blends the last sample
// with the first. The last sample is therefore taken one sample before the period's end (length - 1)
// rather than at its own index: the loop then closes to within a quarter of one sample's step.
// Every record of every file takes one phase per harmonic: that of the middle layer's glottal pulse,
// closing at `closurePhase`, through a neutral vowel's tract at a middle pitch. That gives each
// period the shape of a voice (an excitation at closure, then decaying ringing), while records differ
// only in how strong each harmonic is. A voice reads and blends neighbouring records, layers and pitch
// steps at one phase; with the formants' own phases (which turn by half a cycle across each formant)
// a harmonic that passes a formant between two steps would meet its neighbour in opposition.
constexpr double phaseReferencePitchHz = 130.0;
constexpr FormantSet neutralVowel{{{500, 60}, {1500, 90}, {2500, 120}, {3500, 150}, {4500, 200}}};
constexpr double neutralUpperSpacingHz = 1000.0;

std::vector<double> sharedHarmonicPhases(const std::vector<std::complex<double>>& middleLayerPulse)
{
    std::vector<double> phases(middleLayerPulse.size(), 0.0);
    for (size_t k = 1; k < phases.size(); ++k)
        phases[k] = std::arg(middleLayerPulse[k] * tractResponse(neutralVowel, neutralUpperSpacingHz,
                                                                 phaseReferencePitchHz * (double)k));
    return phases;
}

// One period as ceil(length) samples. A voice reads a record over [0, length) and blends, at position
// p, the sample before p with the one at p, so at the start of each period it blends the last sample
// with the first. The last sample is therefore taken one sample before the period's end (length - 1)
// rather than at its own index: the loop then closes to within a quarter of one sample's step.
std::vector<double> synthesisePeriod(const std::vector<std::complex<double>>& glottal,
                                     const std::vector<double>& phases, const SingerFormants& singer,
                                     const FormantSet& formants, double fundamentalHz, double length)
{
    const int sampleCount = (int)std::ceil(length);
    std::vector<double> samples((size_t)sampleCount, 0.0);
    for (size_t k = 1; k < glottal.size(); ++k)
    {
        const double harmonicHz = fundamentalHz * (double)k;
        if (harmonicHz >= bandLimitHz)
            break;
        double taper = 1.0;
        if (harmonicHz > bandTaperStartHz)
            taper =
                0.5 + 0.5 * std::cos(pi * (harmonicHz - bandTaperStartHz) / (bandLimitHz - bandTaperStartHz));

        const double magnitude = 2.0 * taper * std::abs(glottal[k]) *
                                 std::abs(tractResponse(formants, singer.upperSpacingHz, harmonicHz));
        const std::complex<double> harmonic = std::polar(magnitude, phases[k]);
        const double radiansPerSample = 2.0 * pi * (double)k / length;
        const std::complex<double> step = std::polar(1.0, radiansPerSample);
        std::complex<double> phasor = harmonic;
        for (int n = 0; n < sampleCount - 1; ++n)
        {
            samples[(size_t)n] += phasor.real();
            phasor *= step;
        }
        samples[(size_t)sampleCount - 1] +=
            (harmonic * std::polar(1.0, radiansPerSample * (length - 1.0))).real();
    }
    return samples;
}

double rms(const std::vector<double>& samples, double length)
{
    double sum = 0.0;
    const int whole = std::max(1, (int)length);
    for (int i = 0; i < whole; ++i)
        sum += samples[(size_t)i] * samples[(size_t)i];
    return std::sqrt(sum / whole);
}

std::vector<Record> makeFile(const Singer& singer, int fileNumber, int layer,
                             const std::vector<std::complex<double>>& glottal,
                             const std::vector<double>& phases)
{
    const double stepHz = singer.lowestStepHz * std::pow(2.0, (fileNumber - 1) * semitonesPerStep / 12.0);
    Random random{singer.seed * 1000003u + (uint64_t)fileNumber * 131u + (uint64_t)layer};

    // Jitter: a slow wander of a few tenths of a percent plus a little period-to-period roughness.
    // Shimmer: a wander of the level of about a quarter of a decibel.
    const std::vector<double> drift = random.wander(recordsPerFile, 0.0035, 0.8);
    const std::vector<double> shimmer = random.wander(recordsPerFile, 0.03, 0.7);

    std::vector<Record> records((size_t)recordsPerFile);
    std::vector<double> rawLevels((size_t)recordsPerFile);
    for (int r = 0; r < recordsPerFile; ++r)
    {
        Record& record = records[(size_t)r];
        const double jitter = drift[(size_t)r] + 0.001 * random.nextUniform();
        record.frequency = stepHz * (1.0 + jitter);
        record.length = recordingRate / record.frequency;

        FormantSet formants = vowelAt(*singer.formants, (double)r / (recordsPerFile - 1));
        for (auto& formant : formants)
            formant.bandwidth *= layerVoicings[(size_t)layer].bandwidthScale;
        formants = tuneToPitch(formants, record.frequency);

        record.samples =
            synthesisePeriod(glottal, phases, *singer.formants, formants, record.frequency, record.length);
        rawLevels[(size_t)r] = rms(record.samples, record.length);
    }

    // Open vowels are naturally louder than closed ones; keep half of that difference (in decibels).
    double logMean = 0.0;
    for (double level : rawLevels)
        logMean += std::log(level);
    logMean /= recordsPerFile;

    const double target =
        loudRecordRms * layerVoicings[(size_t)layer].level / singer.loaderGainByFile[(size_t)fileNumber - 1];
    for (int r = 0; r < recordsPerFile; ++r)
    {
        const double natural = std::exp(0.5 * (std::log(rawLevels[(size_t)r]) - logMean));
        const double scale = target * natural * (1.0 + shimmer[(size_t)r]) / rawLevels[(size_t)r];
        for (double& s : records[(size_t)r].samples)
            s *= scale;
    }

    // A few bright, high records have a large crest factor; the whole file then comes down a little
    // rather than clip.
    double peak = 0.0;
    for (const Record& record : records)
        for (double s : record.samples)
            peak = std::max(peak, std::abs(s));
    if (peak > peakCeiling)
        for (Record& record : records)
            for (double& s : record.samples)
                s *= peakCeiling / peak;

    constexpr int smoothingRadius = 3;
    for (int r = 0; r < recordsPerFile; ++r)
    {
        double sum = 0.0;
        int count = 0;
        for (int i = std::max(0, r - smoothingRadius); i <= std::min(recordsPerFile - 1, r + smoothingRadius);
             ++i)
        {
            sum += records[(size_t)i].frequency;
            ++count;
        }
        records[(size_t)r].smoothedFrequency = sum / count;
    }
    return records;
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

void putF32(std::vector<uint8_t>& out, double v)
{
    const float f = (float)v;
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}

// Returns the largest magnitude written, in full scale.
double writeFile(const std::filesystem::path& path, const std::vector<Record>& records, bool& ok)
{
    std::vector<uint8_t> bytes;
    double peak = 0.0;
    for (const Record& record : records)
    {
        putU32(bytes, 0);
        putF32(bytes, record.length);
        putF32(bytes, record.frequency);
        putF32(bytes, record.smoothedFrequency);
        putU32(bytes, 0);
        putU32(bytes, 0);
        putU32(bytes, (uint32_t)record.samples.size());
        putU32(bytes, 0);
        for (double s : record.samples)
        {
            peak = std::max(peak, std::abs(s));
            const long q = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
            const uint16_t u = (uint16_t)(int16_t)q;
            bytes.push_back((uint8_t)(u & 0xff));
            bytes.push_back((uint8_t)(u >> 8));
        }
    }
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr)
        ok = (std::fclose(file) == 0) && ok;
    return peak;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    std::array<std::vector<std::complex<double>>, layerCount> glottalByLayer;
    const int harmonicLimit = (int)(bandLimitHz / maleLowestHz) + 1;
    for (int layer = 0; layer < layerCount; ++layer)
        glottalByLayer[(size_t)layer] =
            glottalHarmonics(layerVoicings[(size_t)layer].glottis, harmonicLimit, closurePhase);
    const std::vector<double> phases = sharedHarmonicPhases(glottalByLayer[1]);

    double loudestPeak = 0.0;
    for (const Singer& singer : singers)
    {
        for (int layer = 0; layer < layerCount; ++layer)
        {
            for (int fileNumber = 1; fileNumber <= singer.stepCount; ++fileNumber)
            {
                const auto records =
                    makeFile(singer, fileNumber, layer, glottalByLayer[(size_t)layer], phases);
                const std::string name = std::string(singer.stem) + "_d" + std::to_string(layer + 1) + "_" +
                                         std::to_string(fileNumber) + ".wlt";
                bool ok = false;
                const double peak = writeFile(folder / name, records, ok);
                if (!ok)
                {
                    std::fprintf(stderr, "tovi_wavegen: cannot write %s\n", (folder / name).string().c_str());
                    return 1;
                }
                if (peak >= 1.0)
                {
                    std::fprintf(stderr, "tovi_wavegen: %s clips (peak %.3f)\n", name.c_str(), peak);
                    return 1;
                }
                loudestPeak = std::max(loudestPeak, peak);
            }
        }
    }
    std::printf("tovi_wavegen: wrote the wavelet files (loudest peak %.3f of full scale)\n", loudestPeak);
    return 0;
}
