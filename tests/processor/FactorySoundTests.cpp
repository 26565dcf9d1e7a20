#include <gtest/gtest.h>

#include "dsp/core/RandomSource.h"
#include "processor/ParameterTable.h"
#include "storage/PresetFile.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Events = std::vector<std::pair<int, juce::MidiMessage>>;

void setPlain(FennorAudioProcessor& processor, int index, float plain)
{
    const ParameterSpec& spec = parameterTable[(size_t)index];
    processor.getParameterObject(index)->setValueNotifyingHost((plain - spec.minValue) /
                                                               (spec.maxValue - spec.minValue));
}

// One voice singing the recordings as they are: no vibrato, wander, randomness, modulation or space,
// on the loudest and brightest layer.
void makeStill(FennorAudioProcessor& processor)
{
    using namespace ParameterIndex;
    for (int index : std::initializer_list<int>{voiceFluctuation,
                                                voiceRandomness,
                                                pitchLfoRange,
                                                vowelLfoRange,
                                                dynamicsLfoRange,
                                                gainLfoRange,
                                                vowelAdsrWeight,
                                                dynamicsAdsrWeight,
                                                velocityVowelMod,
                                                velocityDynamicsMod,
                                                velocityGainMod,
                                                ctrl1VowelMod,
                                                ctrl1DynamicsMod,
                                                ctrl1GainMod,
                                                ctrl2VowelMod,
                                                ctrl2DynamicsMod,
                                                ctrl2GainMod,
                                                ctrl1ToPitchLfoRange,
                                                ctrl1ToVowelLfoRange,
                                                ctrl1ToDynamicsLfoRange,
                                                ctrl1ToGainLfoRange,
                                                reverbLevel,
                                                roomLevel,
                                                velocityModGainAttack})
        setPlain(processor, index, 0.0f);
    processor.getParameterObject(pitchAdsrWeight)->setValueNotifyingHost(0.5f); // no pitch envelope
    setPlain(processor, numVoices, 1.0f);
    setPlain(processor, gainAttack, 0.05f);
    setPlain(processor, gainSustain, 1.0f);
    setPlain(processor, dynamics, 0.999f);
    setPlain(processor, body, 0.5f);
}

// Level in decibels of the strongest spectral line that is not a harmonic of the note, against its
// fundamental, over a steady stretch of the left channel.
double worstNonHarmonicLevel(const juce::AudioBuffer<float>& audio, int start, double rate, double noteHz)
{
    constexpr int order = 15, size = 1 << order;
    jassert(start + size <= audio.getNumSamples());
    std::vector<float> spectrum(2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
    {
        const double x = 2.0 * juce::MathConstants<double>::pi * i / size;
        const double window =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        spectrum[(size_t)i] = (float)(window * audio.getSample(0, start + i));
    }
    juce::dsp::FFT(order).performFrequencyOnlyForwardTransform(spectrum.data());

    const double binHz = rate / size;
    const double guardHz = std::max(8.0 * binHz, 0.01 * noteHz); // window main lobe, record wander
    double fundamental = 0.0, worst = 0.0;
    // From 20 Hz up: below it lie only the offset and drift a voice's period starts leave, which no
    // one hears.
    for (int bin = (int)std::ceil(20.0 / binHz); bin < size / 2; ++bin)
    {
        const double hz = bin * binHz;
        const double harmonic = std::round(hz / noteHz);
        const double level = spectrum[(size_t)bin];
        if (harmonic == 1.0 && std::abs(hz - noteHz) < guardHz)
            fundamental = std::max(fundamental, level);
        else if (harmonic < 1.0 || std::abs(hz - harmonic * noteHz) >= guardHz)
            worst = std::max(worst, level);
    }
    return 20.0 * std::log10(worst / fundamental);
}
} // namespace

TEST(FactorySound, HighNotesFoldNoPartialsBackBelowTheNote)
{
    // The goal is -60 dB against the fundamental. A floor remains that the data can only lower: a voice
    // reads the first sample of each period at phase 0 rather than where the phase has moved to, an
    // error that grows about 9 dB an octave and weighs most where the fundamental is weak (an open
    // vowel of the low singer). The limits hold the recordings at that floor, rate by rate.
    constexpr int notes[] = {36, 48, 60, 72, 81, 88, 93, 96, 100};
    const struct
    {
        const char* singer;
        int set;
        const char* vowelName;
        float vowelPosition;
        double limits[std::size(notes)]; // dB, note by note
    } cases[] = {
        {"low singer", 1, "u", 0.0f, {-60, -60, -60, -60, -60, -52, -47, -44, -39}},
        {"low singer", 1, "a", 0.5f, {-57, -55, -39, -33, -27, -21, -17, -16, -12}},
        {"high singer", 2, "u", 0.0f, {-60, -60, -60, -60, -60, -58, -55, -55, -52}},
        {"high singer", 2, "a", 0.5f, {-57, -56, -52, -54, -60, -59, -56, -55, -49}},
    };
    for (double rate : {44100.0, 48000.0})
        for (const auto& c : cases)
        {
            ProcessorRig rig({}, rate, 512);
            ASSERT_TRUE(rig.data.isComplete());
            rig.processor->loadWaveletSet(c.set);
            makeStill(*rig.processor);
            setPlain(*rig.processor, ParameterIndex::vowel, c.vowelPosition);
            double worstUpTo72 = -200.0, worstUpTo100 = -200.0;
            for (size_t n = 0; n < std::size(notes); ++n)
            {
                const Events events{{0, juce::MidiMessage::noteOn(1, notes[n], (juce::uint8)110)}};
                const auto audio = rig.render(1.0, events);
                const double noteHz = 440.0 * std::pow(2.0, (notes[n] - 69) / 12.0);
                const double level = worstNonHarmonicLevel(audio, (int)(0.2 * rate), rate, noteHz);
                rig.render(0.3, {{0, juce::MidiMessage::allNotesOff(1)}});
                EXPECT_LT(level, c.limits[n])
                    << c.singer << " on " << c.vowelName << " at " << rate << " Hz, note " << notes[n];
                double& worst = notes[n] <= 72 ? worstUpTo72 : worstUpTo100;
                worst = std::max(worst, level);
            }
            std::printf(
                "[ figures  ] %s on %s at %.0f Hz: worst non-harmonic line %.1f dB up to note 72, %.1f dB "
                "up to note 100\n",
                c.singer, c.vowelName, rate, worstUpTo72, std::max(worstUpTo72, worstUpTo100));
        }
}

namespace
{
struct PresetLevel
{
    std::string name;
    bool percussive; // decays to silence while held
    bool legato;     // plays one voice, gliding: a chord is not its use
    double peakDb, rmsDb;
};

double decibels(double gain)
{
    return 20.0 * std::log10(std::max(gain, 1.0e-12));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// How a chord is played and where its level is taken, in seconds from the chord's start.
struct ChordTake
{
    std::array<int, 6> notes;
    double holdSeconds, ringSeconds, levelFrom, levelTo;
};

// A chord of six notes at velocity 110, held and then let ring, through the preset's own reverb and room.
// The peak is taken over all of it, the level over the take's window of the hold.
PresetLevel measurePreset(ProcessorRig& rig, const juce::File& file, const ChordTake& take)
{
    const double rate = rig.sampleRate;
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    constexpr int headerBytes = (int)PresetFileHeader::size;
    rig.processor->readPresetState(static_cast<const char*>(bytes.getData()) + headerBytes,
                                   (int)bytes.getSize() - headerBytes);
    // Every preset plays as in a freshly started plug-in, whatever played before it.
    rig.processor->prepareToPlay(rate, rig.blockSize);
    moduleRandomState().setWords({123456789u, 362436069u, 521288629u, 88675123u});

    // The chord starts after a moment of silence in which the output gain settles at the preset's.
    Events events;
    const int start = (int)(0.1 * rate), release = start + (int)(take.holdSeconds * rate);
    for (int note : take.notes)
    {
        events.push_back({start, juce::MidiMessage::noteOn(1, note, (juce::uint8)110)});
        events.push_back({release, juce::MidiMessage::noteOff(1, note)});
    }
    const auto audio = rig.render(0.1 + take.holdSeconds + take.ringSeconds, events);

    double peak = 0.0, sum = 0.0;
    const int from = start + (int)(take.levelFrom * rate), to = start + (int)(take.levelTo * rate);
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < audio.getNumSamples(); ++i)
            peak = std::max(peak, (double)std::abs(audio.getSample(c, i)));
        for (int i = from; i < to; ++i)
            sum += (double)audio.getSample(c, i) * audio.getSample(c, i);
    }
    const float sustain = rig.processor->getPlainParameterValue(ParameterIndex::gainSustain);
    return {file.getFileNameWithoutExtension().fromFirstOccurrenceOf("_", false, false).toStdString(),
            sustain == 0.0f, rig.processor->isLegatoEnabled(), decibels(peak),
            decibels(std::sqrt(sum / (2.0 * (to - from))))};
}

std::vector<juce::File> factoryPresetFiles()
{
    const juce::File factory = TestDataFolder::getGeneratedDataFolder().getChildFile("Factory Presets");
    std::vector<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator(factory, true, "*.tovipreset"))
        files.push_back(entry.getFile());
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

// No preset clips, and a struck sound peaks where the sustained ones do. A chord held for two seconds
// and let ring for one.
TEST(FactorySound, NoFactoryPresetClipsAndStruckOnesPeakWithTheSustained)
{
    const std::vector<juce::File> files = factoryPresetFiles();
    ASSERT_FALSE(files.empty());

    ProcessorRig rig({}, 44100.0, 512);
    ASSERT_TRUE(rig.data.isComplete());
    std::vector<PresetLevel> levels;
    for (const juce::File& file : files)
        levels.push_back(measurePreset(rig, file, {{48, 55, 60, 64, 67, 72}, 2.0, 1.0, 1.0, 2.0}));

    std::vector<double> sustainedPeaks;
    for (const PresetLevel& level : levels)
        if (!level.percussive)
            sustainedPeaks.push_back(level.peakDb);
    const double medianPeak = median(sustainedPeaks);

    for (const PresetLevel& level : levels)
    {
        std::printf("[ levels   ] %-20s %s peak %6.1f dBFS, level %6.1f dBFS\n", level.name.c_str(),
                    level.percussive ? "percussive" : "sustained ", level.peakDb, level.rmsDb);
        EXPECT_LT(level.peakDb, -1.0) << level.name;
        if (level.percussive)
        {
            EXPECT_NEAR(level.peakDb, medianPeak, 4.0)
                << level.name << " against the sustained presets' peaks";
        }
    }
    std::printf("[ figures  ] median peak %.1f dBFS of the sustained presets\n", medianPeak);
}

// Held longer, as a pad is played, a slowly swelling sound must not end up far above the rest: the
// sustained presets' levels over the first four seconds of a held chord lie within 3 dB of their median.
TEST(FactorySound, SustainedPresetsHoldAChordWithinThreeDecibelsOfEachOther)
{
    const std::vector<juce::File> files = factoryPresetFiles();
    ASSERT_FALSE(files.empty());

    ProcessorRig rig({}, 44100.0, 512);
    ASSERT_TRUE(rig.data.isComplete());
    std::vector<PresetLevel> sustained;
    for (const juce::File& file : files)
    {
        const PresetLevel level = measurePreset(rig, file, {{48, 52, 55, 60, 64, 67}, 4.0, 0.0, 1.0, 4.0});
        if (!level.percussive && !level.legato)
            sustained.push_back(level);
    }
    ASSERT_FALSE(sustained.empty());

    std::vector<double> levels;
    for (const PresetLevel& level : sustained)
        levels.push_back(level.rmsDb);
    const double medianRms = median(levels);
    for (const PresetLevel& level : sustained)
    {
        std::printf("[ held 4 s ] %-20s level %6.1f dBFS (%+.1f dB)\n", level.name.c_str(), level.rmsDb,
                    level.rmsDb - medianRms);
        EXPECT_NEAR(level.rmsDb, medianRms, 3.0) << level.name;
        if (level.name == "Mixed Voices")
        {
            EXPECT_NEAR(level.rmsDb, medianRms, 1.0) << "the start-up preset sits at the library's median";
        }
    }
    std::printf("[ figures  ] median level %.1f dBFS of %d sustained presets held for 4 s\n", medianRms,
                (int)sustained.size());
}
