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
constexpr int recordsPerFile = 64;
constexpr int layerCount = 3;
constexpr double semitonesPerStep = 2.5;
constexpr double closurePhase = 0.1;

// Band limits, in the frequencies a record's harmonics reach when it plays: they fade out between
// these two, below the Nyquist frequency of a 44.1 kHz output. A step plays up to the pitch of the
// step above it, and a little higher with vibrato and detune; the top step plays every note above its
// own, up to the highest note the instrument is voiced for.
constexpr double playedTaperStartHz = 16500.0;
constexpr double playedBandLimitHz = 20000.0;
constexpr double pitchMovementMargin = 1.03;
constexpr double highestVoicedNoteHz = 2793.83; // F7, note 101

// Samples per period. A voice reads a record by linear interpolation, whose images of a harmonic k
// stand about (k / samples per period)^2 below it; they fold back between the harmonics. Records
// take at least four times the samples of a 44.1 kHz recording, and never fewer than
// `minimumSamplesPerPeriod`. The top step's records take exactly that minimum: their length sets the
// voice's cross-fade time between records, which is then the same for both singers.
constexpr double oversampledRate = 4.0 * 44100.0;
constexpr double minimumSamplesPerPeriod = 160.0;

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

struct StepPlan
{
    double stepHz;
    double highestPlayRatio; // the highest pitch the step plays, over its own
    double recordingRate;    // samples per second of the step's records
};

StepPlan planStep(const Singer& singer, int fileNumber)
{
    StepPlan plan;
    plan.stepHz = singer.lowestStepHz * std::pow(2.0, (fileNumber - 1) * semitonesPerStep / 12.0);
    const bool topStep = fileNumber == singer.stepCount;
    const double highestPlayedHz =
        topStep ? highestVoicedNoteHz : plan.stepHz * std::pow(2.0, semitonesPerStep / 12.0);
    plan.highestPlayRatio = pitchMovementMargin * highestPlayedHz / plan.stepHz;
    plan.recordingRate = topStep ? minimumSamplesPerPeriod * plan.stepHz
                                 : std::max(oversampledRate, minimumSamplesPerPeriod * plan.stepHz);
    return plan;
}

// The amplitude of each harmonic of one record: the glottal pulse through the vowel's formants, the
// harmonics faded out below the band limit of the highest pitch the record plays at.
std::vector<double> harmonicMagnitudes(const std::vector<std::complex<double>>& glottal, const Singer& singer,
                                       int layer, double vowelPosition, double fundamentalHz,
                                       double highestPlayRatio)
{
    FormantSet formants = vowelAt(*singer.formants, vowelPosition);
    for (auto& formant : formants)
        formant.bandwidth *= layerVoicings[(size_t)layer].bandwidthScale;
    formants = tuneToPitch(formants, fundamentalHz);

    const double bandLimitHz = playedBandLimitHz / highestPlayRatio;
    const double bandTaperStartHz = playedTaperStartHz / highestPlayRatio;
    std::vector<double> magnitudes(glottal.size(), 0.0);
    for (size_t k = 1; k < glottal.size(); ++k)
    {
        const double harmonicHz = fundamentalHz * (double)k;
        if (harmonicHz >= bandLimitHz)
            break;
        double taper = 1.0;
        if (harmonicHz > bandTaperStartHz)
            taper =
                0.5 + 0.5 * std::cos(pi * (harmonicHz - bandTaperStartHz) / (bandLimitHz - bandTaperStartHz));
        magnitudes[k] = 2.0 * taper * std::abs(glottal[k]) *
                        std::abs(tractResponse(formants, singer.formants->upperSpacingHz, harmonicHz));
    }
    return magnitudes;
}

// One period as ceil(length) samples. A voice reads a record over [0, length) and blends, at position
// p, the sample before p with the one at p, so at the start of each period it blends the last sample
// with the first. The last sample is therefore taken one sample before the period's end (length - 1)
// rather than at its own index: the loop then closes to within a quarter of one sample's step.
std::vector<double> synthesisePeriod(const std::vector<double>& magnitudes, const std::vector<double>& phases,
                                     double length)
{
    const int sampleCount = (int)std::ceil(length);
    std::vector<double> samples((size_t)sampleCount, 0.0);
    for (size_t k = 1; k < magnitudes.size(); ++k)
    {
        if (magnitudes[k] == 0.0)
            continue;
        const std::complex<double> harmonic = std::polar(magnitudes[k], phases[k]);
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

// A voice reads the first sample of each period at phase 0, not where the phase has already moved to
// (up to one phase increment further on): the faster the period, the larger the error, and it falls
// between the harmonics. It is smallest where the waveform is flat at the period start, so all shared
// phases are turned by one time shift that starts the top steps' periods where they change least.
double flattestPeriodStart(const std::array<std::vector<std::complex<double>>, layerCount>& glottalByLayer,
                           const std::vector<double>& phases)
{
    constexpr double highestIncrement = pitchMovementMargin * highestVoicedNoteHz / 44100.0;
    constexpr int offsets = 16;
    std::vector<std::vector<double>> spectra;
    for (const Singer& singer : singers)
    {
        const StepPlan plan = planStep(singer, singer.stepCount);
        for (int layer = 0; layer < layerCount; ++layer)
            for (double position : {0.0, 0.25, 0.5, 0.75, 1.0})
                spectra.push_back(harmonicMagnitudes(glottalByLayer[(size_t)layer], singer, layer, position,
                                                     plan.stepHz, plan.highestPlayRatio));
    }

    double bestShift = 0.0, bestCost = HUGE_VAL;
    for (int candidate = 0; candidate < 500; ++candidate)
    {
        const double shift = candidate / 500.0;
        double cost = 0.0;
        for (const std::vector<double>& magnitudes : spectra)
        {
            double energy = 0.0;
            for (size_t k = 1; k < magnitudes.size(); ++k)
                energy += 0.5 * magnitudes[k] * magnitudes[k];
            for (int j = 1; j <= offsets; ++j)
            {
                const double offset = highestIncrement * j / offsets;
                double error = 0.0;
                for (size_t k = 1; k < magnitudes.size(); ++k)
                {
                    const double phase = phases[k] + 2.0 * pi * (double)k * shift;
                    error +=
                        magnitudes[k] * (std::cos(phase) - std::cos(phase + 2.0 * pi * (double)k * offset));
                }
                cost += error * error / energy;
            }
        }
        if (cost < bestCost)
            bestCost = cost, bestShift = shift;
    }
    return bestShift;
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
    const StepPlan plan = planStep(singer, fileNumber);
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
        record.frequency = plan.stepHz * (1.0 + jitter);
        // A whole number of samples per period: the voice then reads an evenly sampled loop, where a
        // fractional length would leave a small step at every period's end.
        record.length = std::round(plan.recordingRate / record.frequency);

        record.samples =
            synthesisePeriod(harmonicMagnitudes(glottal, singer, layer, (double)r / (recordsPerFile - 1),
                                                record.frequency, plan.highestPlayRatio),
                             phases, record.length);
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
    const int harmonicLimit = (int)(playedBandLimitHz / maleLowestHz) + 1;
    for (int layer = 0; layer < layerCount; ++layer)
        glottalByLayer[(size_t)layer] =
            glottalHarmonics(layerVoicings[(size_t)layer].glottis, harmonicLimit, closurePhase);
    std::vector<double> phases = sharedHarmonicPhases(glottalByLayer[1]);
    const double shift = flattestPeriodStart(glottalByLayer, phases);
    for (size_t k = 1; k < phases.size(); ++k)
        phases[k] += 2.0 * pi * (double)k * shift;
    std::printf("tovi_wavegen: periods start %.3f of a period after the glottal closure's reference\n",
                shift);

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
