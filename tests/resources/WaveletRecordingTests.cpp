#include "tests/support/TestDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Record
{
    float length = 0.0f;
    float frequency = 0.0f;
    float smoothedFrequency = 0.0f;
    std::vector<int16_t> samples;
};

struct WaveletFile
{
    bool valid = false; // every record within the file, the last one ending exactly at its end
    std::vector<Record> records;
};

WaveletFile readWaveletFile(const juce::File& file)
{
    WaveletFile result;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return result;
    const auto* data = static_cast<const char*>(bytes.getData());
    const size_t size = bytes.getSize();
    size_t offset = 0;
    while (offset + 32 <= size)
    {
        Record record;
        int32_t count;
        std::memcpy(&record.length, data + offset + 4, 4);
        std::memcpy(&record.frequency, data + offset + 8, 4);
        std::memcpy(&record.smoothedFrequency, data + offset + 12, 4);
        std::memcpy(&count, data + offset + 24, 4);
        if (count < 1 || offset + 32 + 2 * (size_t)count > size)
            return result;
        record.samples.resize((size_t)count);
        std::memcpy(record.samples.data(), data + offset + 32, 2 * (size_t)count);
        result.records.push_back(std::move(record));
        offset += 32 + 2 * (size_t)count;
    }
    result.valid = offset == size;
    return result;
}

juce::File waveletFolder()
{
    return TestDataFolder::getGeneratedDataFolder().getChildFile("appdata").getChildFile("Wavelets");
}

WaveletFile load(const std::string& name)
{
    return readWaveletFile(waveletFolder().getChildFile(name));
}

std::string fileName(const char* singer, int layer, int number)
{
    return std::string(singer) + "_d" + std::to_string(layer + 1) + "_" + std::to_string(number) + ".wlt";
}

struct SetLayout
{
    const char* name;
    std::vector<std::pair<const char*, int>> steps; // singer and file number, highest step first
};

std::vector<SetLayout> setLayouts()
{
    SetLayout mixed{"Mixed", {}}, male{"Male", {}}, female{"Female", {}};
    for (int n = 12; n >= 4; --n)
        mixed.steps.push_back({"ilvane", n});
    for (int n = 11; n >= 1; --n)
        mixed.steps.push_back({"kov", n});
    for (int n = 13; n >= 1; --n)
        male.steps.push_back({"kov", n});
    for (int n = 12; n >= 1; --n)
        female.steps.push_back({"ilvane", n});
    return {mixed, male, female};
}

// The step frequency the loader derives: the mean smoothed frequency without the first and last four.
double stepFrequency(const WaveletFile& file)
{
    const int count = (int)file.records.size();
    double sum = 0.0;
    for (int i = 4; i <= count - 5; ++i)
        sum += file.records[(size_t)i].smoothedFrequency;
    return sum / (count - 8);
}

// A record read the way a voice reads it: at phase p, between the sample before p x length and the one at it.
double readAt(const Record& record, double phase)
{
    const double position = phase * record.length;
    const int n = (int)position;
    const double r = position - n;
    const int count = (int)record.samples.size();
    return (1.0 - r) * record.samples[(size_t)((n - 1 + count) % count)] / 32767.0 +
           r * record.samples[(size_t)n] / 32767.0;
}

constexpr int renderPoints = 2048;

std::vector<double> render(const Record& record)
{
    std::vector<double> period(renderPoints);
    for (int i = 0; i < renderPoints; ++i)
        period[(size_t)i] = readAt(record, (double)i / renderPoints);
    return period;
}

// Amplitudes of harmonics 1 .. count of one rendered period.
std::vector<double> harmonicAmplitudes(const Record& record, int count)
{
    const std::vector<double> period = render(record);
    std::vector<double> amplitudes((size_t)count + 1, 0.0);
    for (int k = 1; k <= count; ++k)
    {
        std::complex<double> sum;
        for (int i = 0; i < renderPoints; ++i)
            sum += period[(size_t)i] *
                   std::polar(1.0, -2.0 * juce::MathConstants<double>::pi * k * i / renderPoints);
        amplitudes[(size_t)k] = 2.0 * std::abs(sum) / renderPoints;
    }
    return amplitudes;
}

// The frequency of the strongest harmonic between two frequencies, and its level.
struct Peak
{
    double frequency = 0.0;
    double amplitude = 0.0;
};

Peak strongestHarmonic(const Record& record, const std::vector<double>& amplitudes, double low, double high)
{
    Peak peak;
    for (size_t k = 1; k < amplitudes.size(); ++k)
    {
        const double f = record.frequency * (double)k;
        if (f >= low && f <= high && amplitudes[k] > peak.amplitude)
            peak = {f, amplitudes[k]};
    }
    return peak;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

double rms(const std::vector<double>& x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return std::sqrt(sum / (double)x.size());
}

// Share of the energy of harmonics above a frequency.
double energyAbove(const Record& record, const std::vector<double>& amplitudes, double frequency)
{
    double above = 0.0, total = 0.0;
    for (size_t k = 1; k < amplitudes.size(); ++k)
    {
        const double e = amplitudes[k] * amplitudes[k];
        total += e;
        if (record.frequency * (double)k > frequency)
            above += e;
    }
    return above / total;
}

constexpr int recordsPerVowelPath = 64;
constexpr int vowelA = 32; // a half-way along u - o - a - e - i
constexpr int vowelI = 63;
} // namespace

TEST(WaveletRecordings, EverySetFindsAllItsFilesAndEveryRecordIsValid)
{
    int files = 0;
    for (const char* singer : {"kov", "ilvane"})
    {
        const int count = std::string(singer) == "kov" ? 13 : 12;
        for (int layer = 0; layer < 3; ++layer)
        {
            for (int number = 1; number <= count; ++number)
            {
                const std::string name = fileName(singer, layer, number);
                const WaveletFile file = load(name);
                ASSERT_TRUE(file.valid) << name;
                EXPECT_GE(file.records.size(), 9u) << name;
                // One recording rate per file, with enough samples per period for the voice's linear
                // interpolation.
                const float recordingRate = file.records[0].frequency * file.records[0].length;
                for (const Record& r : file.records)
                {
                    ASSERT_GE(r.samples.size(), 1u);
                    EXPECT_LE(r.length, (float)r.samples.size()) << name;
                    EXPECT_GE(r.smoothedFrequency, 1.0f) << name;
                    EXPECT_LE(r.smoothedFrequency, 19999.0f) << name;
                    EXPECT_EQ(r.length, (float)r.samples.size()) << name << ": whole periods loop evenly";
                    EXPECT_NEAR(r.frequency * r.length, recordingRate, 0.01f * recordingRate) << name;
                    EXPECT_GE(r.length, 150.0f) << name;
                }
                ++files;
            }
        }
    }
    EXPECT_EQ(files, 75);
    EXPECT_EQ(waveletFolder().getNumberOfChildFiles(juce::File::findFiles, "*.wlt"), 75);
}

TEST(WaveletRecordings, StepFrequenciesFallStrictlyInEverySetAcrossEveryLayer)
{
    for (const SetLayout& set : setLayouts())
    {
        for (int layer = 0; layer < 3; ++layer)
        {
            double previous = 20000.0;
            for (size_t step = 0; step < set.steps.size(); ++step)
            {
                const std::string name = fileName(set.steps[step].first, layer, set.steps[step].second);
                const double frequency = stepFrequency(load(name));
                EXPECT_LT(frequency, previous) << set.name << " step " << step << " " << name;
                EXPECT_GT(frequency, 1.0) << name;
                previous = frequency;
            }
        }
    }
}

TEST(WaveletRecordings, VowelsHaveTheirFormantsInPlace)
{
    // Strongest harmonic near the first formant, and for "i" the second formant standing well above
    // the valley between the two.
    const struct
    {
        const char* file;
        double aFirstLow, aFirstHigh; // "a": open, a high first formant
        double iFirstHigh;            // "i": closed, a low first formant
        double iSecondLow, iSecondHigh, valleyLow, valleyHigh;
    } voices[] = {
        {"kov_d2_4.wlt", 500.0, 800.0, 400.0, 2000.0, 2600.0, 900.0, 1400.0},
        {"ilvane_d2_2.wlt", 650.0, 1000.0, 600.0, 2500.0, 3100.0, 1000.0, 1700.0},
    };
    for (const auto& voice : voices)
    {
        const WaveletFile file = load(voice.file);
        ASSERT_EQ(file.records.size(), (size_t)recordsPerVowelPath) << voice.file;

        const Record& a = file.records[vowelA];
        const std::vector<double> aSpectrum = harmonicAmplitudes(a, (int)(3000.0 / a.frequency));
        const Peak aFirst = strongestHarmonic(a, aSpectrum, 150.0, 1400.0);
        EXPECT_GE(aFirst.frequency, voice.aFirstLow) << voice.file;
        EXPECT_LE(aFirst.frequency, voice.aFirstHigh) << voice.file;

        const Record& i = file.records[vowelI];
        const std::vector<double> iSpectrum = harmonicAmplitudes(i, (int)(3000.0 / i.frequency));
        const Peak iFirst = strongestHarmonic(i, iSpectrum, 150.0, 1400.0);
        EXPECT_LE(iFirst.frequency, voice.iFirstHigh) << voice.file;
        const Peak iSecond = strongestHarmonic(i, iSpectrum, voice.iSecondLow, voice.iSecondHigh);
        const Peak valley = strongestHarmonic(i, iSpectrum, voice.valleyLow, voice.valleyHigh);
        EXPECT_GT(20.0 * std::log10(iSecond.amplitude / valley.amplitude), 10.0) << voice.file;
    }
}

// The spectral envelope of one vowel, sampled at the harmonics of the same record in several files (several
// pitches) and merged by frequency. The files differ in level, so each file's offset is fitted to make the
// merged levels change least from point to point. Levels are in nepers, lifted by 3 dB an octave to take
// out the fall of the voice source.
struct EnvelopePoint
{
    double hz, level;
    size_t file;
};

std::vector<EnvelopePoint> mergedEnvelope(const std::vector<const Record*>& records, double highestHz)
{
    std::vector<EnvelopePoint> points;
    for (size_t file = 0; file < records.size(); ++file)
    {
        const Record& record = *records[file];
        const std::vector<double> amplitudes =
            harmonicAmplitudes(record, (int)(highestHz / record.frequency));
        for (size_t k = 1; k < amplitudes.size(); ++k)
        {
            const double hz = record.frequency * (double)k;
            points.push_back({hz, std::log(amplitudes[k] * std::sqrt(hz)), file});
        }
    }
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.hz < b.hz; });

    // Least squares over the offsets of files 1 .. n-1 (file 0 keeps its level).
    const size_t n = records.size() - 1;
    std::vector<std::vector<double>> normal(n, std::vector<double>(n + 1, 0.0));
    for (size_t i = 1; i < points.size(); ++i)
    {
        std::vector<double> row(n, 0.0);
        if (points[i].file > 0)
            row[points[i].file - 1] += 1.0;
        if (points[i - 1].file > 0)
            row[points[i - 1].file - 1] -= 1.0;
        const double residual = points[i - 1].level - points[i].level;
        for (size_t r = 0; r < n; ++r)
        {
            for (size_t c = 0; c < n; ++c)
                normal[r][c] += row[r] * row[c];
            normal[r][n] += row[r] * residual;
        }
    }
    for (size_t pivot = 0; pivot < n; ++pivot)
        for (size_t r = 0; r < n; ++r)
            if (r != pivot)
            {
                const double factor = normal[r][pivot] / normal[pivot][pivot];
                for (size_t c = pivot; c <= n; ++c)
                    normal[r][c] -= factor * normal[pivot][c];
            }
    for (EnvelopePoint& point : points)
        if (point.file > 0)
            point.level += normal[point.file - 1][n] / normal[point.file - 1][point.file - 1];
    return points;
}

// The centre of the strongest resonance between two frequencies: the highest envelope point there,
// refined by a parabola through it and its two neighbours.
double formantFrequency(const std::vector<EnvelopePoint>& envelope, double low, double high)
{
    size_t best = 0;
    for (size_t i = 1; i + 1 < envelope.size(); ++i)
        if (envelope[i].hz >= low && envelope[i].hz <= high &&
            (best == 0 || envelope[i].level > envelope[best].level))
            best = i;
    if (best == 0)
        return 0.0;
    const double x0 = envelope[best - 1].hz, x1 = envelope[best].hz, x2 = envelope[best + 1].hz;
    const double y0 = envelope[best - 1].level, y1 = envelope[best].level, y2 = envelope[best + 1].level;
    const double d01 = (y1 - y0) / (x1 - x0), d12 = (y2 - y1) / (x2 - x1);
    const double curvature = (d12 - d01) / (x2 - x0);
    if (curvature >= 0.0)
        return x1;
    const double vertex = 0.5 * (x0 + x1) - d01 / (2.0 * curvature);
    return std::clamp(vertex, x0, x2);
}

TEST(WaveletRecordings, VowelPathPassesTheAverageFormantsOfEachSinger)
{
    // Averages for adult men and women: u "who'd", o "hoed", a "hod", e "head", i "heed". Measured on
    // each singer's three lowest steps, whose harmonics together sample the vowel's envelope closely.
    struct Vowel
    {
        const char* name;
        size_t record;
        double f1, f2;
    };
    const struct
    {
        const char* singer;
        std::vector<Vowel> vowels;
    } singers[] = {
        {"kov",
         {{"u", 0, 300, 870},
          {"o", 16, 500, 910},
          {"a", 32, 730, 1090},
          {"e", 47, 530, 1840},
          {"i", 63, 270, 2290}}},
        {"ilvane",
         {{"u", 0, 370, 950},
          {"o", 16, 555, 1035},
          {"a", 32, 850, 1220},
          {"e", 47, 610, 2330},
          {"i", 63, 310, 2790}}},
    };
    for (const auto& singer : singers)
    {
        std::vector<WaveletFile> files;
        for (int number = 1; number <= 3; ++number)
        {
            files.push_back(load(fileName(singer.singer, 1, number)));
            ASSERT_EQ(files.back().records.size(), (size_t)recordsPerVowelPath) << singer.singer;
        }
        for (const Vowel& vowel : singer.vowels)
        {
            std::vector<const Record*> records;
            for (const WaveletFile& file : files)
                records.push_back(&file.records[vowel.record]);
            const std::vector<EnvelopePoint> envelope = mergedEnvelope(records, 4000.0);
            const double f1 = formantFrequency(envelope, 0.75 * vowel.f1, 1.25 * vowel.f1);
            const double f2 = formantFrequency(envelope, 0.88 * vowel.f2, 1.12 * vowel.f2);
            std::printf("[ figures  ] %s %s: F1 %.0f Hz (%.0f), F2 %.0f Hz (%.0f)\n", singer.singer,
                        vowel.name, f1, vowel.f1, f2, vowel.f2);
            EXPECT_NEAR(f1, vowel.f1, 0.1 * vowel.f1) << singer.singer << " " << vowel.name;
            EXPECT_NEAR(f2, vowel.f2, 0.1 * vowel.f2) << singer.singer << " " << vowel.name;
        }
    }
}

TEST(WaveletRecordings, LouderLayersAreBrighterNotOnlyLouder)
{
    for (const char* singer : {"kov", "ilvane"})
    {
        double previousLevel = 0.0, previousBrightness = 0.0;
        for (int layer = 0; layer < 3; ++layer)
        {
            const WaveletFile file = load(fileName(singer, layer, 5));
            const Record& record = file.records[vowelA];
            const std::vector<double> spectrum = harmonicAmplitudes(record, (int)(8000.0 / record.frequency));
            const double level = rms(render(record));
            const double brightness = energyAbove(record, spectrum, 1500.0);
            EXPECT_GT(level, previousLevel * 1.4) << singer << " layer " << layer;
            EXPECT_GT(brightness, previousBrightness * 1.5) << singer << " layer " << layer;
            previousLevel = level;
            previousBrightness = brightness;
        }
    }
}

TEST(WaveletRecordings, PeriodsAlignAtGlottalClosureSoBlendsReinforce)
{
    // A voice blends neighbouring records, layers and pitch steps read at one phase. Aligned at the
    // glottal closure, with one phase per harmonic, they add up: no blend leaves a pair in opposition,
    // not even across a step where a harmonic passes a formant. Between the front vowels, where the second
    // formant moves furthest, and below the top step, which keeps only the harmonics the highest notes
    // can carry, neighbours still reinforce, if less closely.
    for (const char* singer : {"kov", "ilvane"})
    {
        const int lastFile = std::string(singer) == "kov" ? 13 : 12;
        double stepSum = 0.0, stepLowest = 1.0;
        int stepCount = 0;
        for (int number = 1; number < lastFile; ++number)
        {
            const WaveletFile here = load(fileName(singer, 1, number));
            const WaveletFile above = load(fileName(singer, 1, number + 1));
            const WaveletFile soft = load(fileName(singer, 0, number));
            const WaveletFile loud = load(fileName(singer, 2, number));
            for (size_t r = 1; r < here.records.size(); r += 3)
            {
                const std::vector<double> period = render(here.records[r]);
                EXPECT_GT(correlation(period, render(here.records[r - 1])), 0.85)
                    << singer << number << " " << r;
                EXPECT_GT(correlation(period, render(soft.records[r])), 0.5) << singer << number << " " << r;
                EXPECT_GT(correlation(period, render(loud.records[r])), 0.5) << singer << number << " " << r;

                const double neighbour = correlation(period, render(above.records[r]));
                stepLowest = std::min(stepLowest, neighbour);
                stepSum += neighbour;
                ++stepCount;
            }
        }
        EXPECT_GT(stepLowest, 0.2) << singer;
        EXPECT_GT(stepSum / stepCount, 0.7) << singer;
    }
}

TEST(WaveletRecordings, RecordsLoopWithoutAStep)
{
    // A voice reads position length - 0 as the blend of the last two samples and then starts again with
    // the last sample alone; the step between the two is a fraction of the record's own largest step.
    for (const char* name : {"kov_d1_1.wlt", "kov_d3_9.wlt", "ilvane_d2_6.wlt", "ilvane_d3_12.wlt"})
    {
        for (const Record& record : load(name).records)
        {
            const auto& s = record.samples;
            const size_t n = s.size();
            double largestStep = 0.0;
            for (size_t i = 0; i < n; ++i)
                largestStep = std::max(largestStep, std::abs((double)s[i] - (double)s[(i + n - 1) % n]));

            const double beforeEnd =
                s[n - 2] + ((double)record.length - (double)(n - 1)) * (s[n - 1] - s[n - 2]);
            const double atStart = s[n - 1];
            EXPECT_LE(std::abs(atStart - beforeEnd), 0.3 * largestStep) << name;
        }
    }
}

TEST(WaveletRecordings, PitchWandersLikeAVoice)
{
    for (const char* name : {"kov_d2_3.wlt", "ilvane_d2_9.wlt"})
    {
        const WaveletFile file = load(name);
        const double step = stepFrequency(file);
        double sumSquares = 0.0;
        for (const Record& r : file.records)
        {
            const double deviation = r.frequency / step - 1.0;
            EXPECT_LT(std::abs(deviation), 0.02) << name;
            sumSquares += deviation * deviation;
        }
        const double spread = std::sqrt(sumSquares / (double)file.records.size());
        EXPECT_GT(spread, 0.0005) << name;
        EXPECT_LT(spread, 0.01) << name;
    }
}

TEST(TestDataFolder, LaysOutACompleteDataFolderAndRemovesIt)
{
    juce::File root;
    {
        TestDataFolder folder;
        ASSERT_TRUE(folder.isComplete());
        root = folder.getRoot();
        EXPECT_EQ(folder.getWaveletFolder().getNumberOfChildFiles(juce::File::findFiles, "*.wlt"), 75);
        EXPECT_TRUE(folder.getFactoryPresetFolder()
                        .getChildFile("01_General")
                        .getChildFile("01_Mixed Voices.tovipreset")
                        .existsAsFile());
        EXPECT_TRUE(folder.getUserPresetFolder().isDirectory());
        EXPECT_EQ(folder.getUserPresetFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    }
    EXPECT_FALSE(root.exists());

    TestDataFolder withoutWavelets(TestDataFolder::Contents{false, true, true});
    EXPECT_TRUE(withoutWavelets.isComplete());
    EXPECT_FALSE(withoutWavelets.getRoot().getChildFile("appdata").exists());
    EXPECT_TRUE(withoutWavelets.getFactoryPresetFolder().isDirectory());
}
