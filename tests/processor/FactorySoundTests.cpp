#include <gtest/gtest.h>

#include "processor/ParameterTable.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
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
// on the loudest and brightest layer, the worst case for aliasing.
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
    for (int bin = 1; bin < size / 2; ++bin)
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
    // Up to note 72 nothing folds back. Above it a floor remains that the data can only lower: a voice
    // reads the first sample of each period at phase 0 rather than where the phase has moved to, an
    // error that grows about 9 dB an octave. The limits hold the recordings at that floor.
    struct Limit
    {
        int note;
        double lowSinger, highSinger; // dB against the fundamental
    };
    const Limit limits[] = {{36, -60, -60}, {48, -60, -60}, {60, -60, -60}, {72, -60, -60}, {81, -54, -60},
                            {88, -46, -51}, {93, -41, -48}, {96, -38, -46}, {100, -33, -44}};
    const struct
    {
        const char* name;
        int set;
        bool high;
    } singers[] = {{"low singer", 1, false}, {"high singer", 2, true}};
    for (double rate : {44100.0, 48000.0})
        for (const auto& singer : singers)
        {
            ProcessorRig rig({}, rate, 512);
            ASSERT_TRUE(rig.data.isComplete());
            rig.processor->loadWaveletSet(singer.set);
            makeStill(*rig.processor);
            double worstUpTo72 = -200.0, worstUpTo100 = -200.0;
            for (const Limit& limit : limits)
            {
                const Events events{{0, juce::MidiMessage::noteOn(1, limit.note, (juce::uint8)110)}};
                const auto audio = rig.render(1.0, events);
                const double noteHz = 440.0 * std::pow(2.0, (limit.note - 69) / 12.0);
                const double level = worstNonHarmonicLevel(audio, (int)(0.2 * rate), rate, noteHz);
                rig.render(0.3, {{0, juce::MidiMessage::allNotesOff(1)}});
                EXPECT_LT(level, singer.high ? limit.highSinger : limit.lowSinger)
                    << singer.name << " at " << rate << " Hz, note " << limit.note;
                (limit.note <= 72 ? worstUpTo72 : worstUpTo100) =
                    std::max(limit.note <= 72 ? worstUpTo72 : worstUpTo100, level);
            }
            std::printf("[ figures  ] %s at %.0f Hz: worst non-harmonic line %.1f dB up to note 72, %.1f dB "
                        "up to note 100\n",
                        singer.name, rate, worstUpTo72, std::max(worstUpTo72, worstUpTo100));
        }
}
