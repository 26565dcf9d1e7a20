#pragma once

#include "dsp/voice/LfoShapeSet.h"
#include "dsp/voice/VoiceParameters.h"
#include "dsp/voice/WaveSound.h"
#include "dsp/voice/WaveSynth.h"
#include "dsp/voice/WaveVoice.h"
#include "dsp/voice/WaveletBank.h"
#include "dsp/voice/WaveletStepMap.h"
#include "processor/ParameterTable.h"
#include "tests/dsp/voice/LfoCurves.h"
#include "tests/dsp/voice/WaveletTestData.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// A tiny synthetic wavelet set in memory, the tables the loader would hand
// to the voices, a parameter snapshot at the table defaults, and a
// synthesiser that owns the voices.
class VoiceTestRig
{
public:
    static constexpr int stepCount = 2;
    static constexpr int layerCount = 3;
    static constexpr int recordsPerFile = 10;
    static constexpr float topStepFrequency = 440.0f;    // note 69
    static constexpr float bottomStepFrequency = 220.0f; // note 57

    // Each record's samples, given step, layer, record and sample count.
    using RecordFill = std::function<std::vector<int16_t>(int step, int layer, int record, int samples)>;

    // recordFrequencyFactor: each record's own frequency over its step's.
    explicit VoiceTestRig(RecordFill fill = sineRecords, float recordFrequencyFactor = 1.0f)
    {
        parameters = defaultParameters();
        stepFrequencies.fill(0.0f);
        stepFrequencies[0] = topStepFrequency;
        stepFrequencies[1] = bottomStepFrequency;

        for (int l = 0; l < layerCount; ++l)
            for (int s = 0; s < stepCount; ++s)
            {
                WaveletFileBuilder file;
                for (int r = 0; r < recordsPerFile; ++r)
                {
                    const int n = 90 + 7 * r + 3 * s + l;
                    const float frequency = stepFrequencies[static_cast<size_t>(s)] * recordFrequencyFactor;
                    file.addRecord(static_cast<float>(n) - 0.5f, frequency, frequency, fill(s, l, r, n));
                }
                WaveletBank bank;
                const bool parsed = file.parseInto(bank);
                jassert(parsed);
                juce::ignoreUnused(parsed);
                copies.push_back(bank.makeScaledCopy(1.0f));
                const int slot = s + WaveVoice::slotStride * l;
                recordTables[static_cast<size_t>(slot)] = copies.back().records.get();
                recordCounts[static_cast<size_t>(slot)] = copies.back().recordCount;
            }

        // Linear from step 1 at 220 Hz to step 0 at 440 Hz.
        stepMap = std::make_unique<WaveletStepMap>();
        for (int i = 0; i < WaveletStepMap::size; ++i)
        {
            const auto f = static_cast<float>(i);
            stepMap->entries[static_cast<size_t>(i)] =
                f >= topStepFrequency ? 0.0f
                : f <= bottomStepFrequency
                    ? 1.0f
                    : 1.0f - (f - bottomStepFrequency) / (topStepFrequency - bottomStepFrequency);
        }
        stepMapPointer = stepMap.get();

        synth.addSound(new WaveSound());
        synth.setLegatoEnabled(false);
    }

    static std::vector<int16_t> sineRecords(int, int, int, int samples)
    {
        std::vector<int16_t> out(static_cast<size_t>(samples));
        for (int i = 0; i < samples; ++i)
            out[static_cast<size_t>(i)] = static_cast<int16_t>(
                std::lround(16000.0 * std::sin(6.283185307179586 * (i + 1) / (samples - 0.5))));
        return out;
    }

    // A constant per record that names its step, layer and record.
    static int16_t constantFor(int step, int layer, int record)
    {
        return static_cast<int16_t>(2000 + 1000 * record + 300 * step + 100 * layer);
    }

    static std::vector<int16_t> constantRecords(int step, int layer, int record, int samples)
    {
        return std::vector<int16_t>(static_cast<size_t>(samples), constantFor(step, layer, record));
    }

    // The plain defaults of the host parameters, as the processor's snapshot
    // holds them before the first block.
    static std::array<float, VoiceParameters::numParameters> defaultParameters()
    {
        std::array<float, VoiceParameters::numParameters> values{};
        for (int i = 0; i < VoiceParameters::numParameters; ++i)
        {
            const ParameterSpec& row = parameterTable[static_cast<size_t>(i)];
            values[static_cast<size_t>(i)] = plainValueFromNormalised(i, (row.defaultValue - row.minValue) /
                                                                             (row.maxValue - row.minValue));
        }
        return values;
    }

    float& parameter(int index) { return parameters[static_cast<size_t>(index)]; }

    // Attacks and decay of 10 ms into full sustain: a note holds almost at once.
    void setQuickHeldEnvelope()
    {
        namespace P = VoiceParameters;
        for (const int attack : {P::gainAttack, P::pitchAttack, P::vowelAttack, P::dynamicsAttack})
            parameter(attack) = 0.01f;
        parameter(P::gainDecay) = 0.01f;
        parameter(P::gainSustain) = 1.0f;
    }

    // A sine for every LFO, the table rebuilt with the last.
    void setSineLfos()
    {
        for (int curve = 0; curve < LfoShapeSet::numCurves; ++curve)
            shapes.setCurve(LfoCurves::sine, curve, curve == LfoShapeSet::numCurves - 1);
    }

    // Creates, binds and adds a voice (the loader's sequence).
    WaveVoice* addVoice()
    {
        auto* voice = new WaveVoice(synth);
        const bool bound =
            voice->setWaveletData(&stepMapPointer, recordTables.data(), recordCounts.data(),
                                  stepFrequencies.data(), parameters.data(), stepCount, layerCount, shapes);
        jassert(bound);
        juce::ignoreUnused(bound);
        synth.addVoice(voice);
        return voice;
    }

    // One block: the LFO hand-over point, then the synthesiser.
    void render(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int count)
    {
        shapes.beginBlock();
        synth.renderNextBlock(buffer, midi, start, count);
    }

    WaveSynth synth;
    LfoShapeSet shapes;
    std::array<float, VoiceParameters::numParameters> parameters{};
    std::vector<ScaledWaveletCopy> copies;
    std::array<const WaveletRecord*, WaveVoice::maxSteps * WaveVoice::maxLayers> recordTables{};
    std::array<int, WaveVoice::maxSteps * WaveVoice::maxLayers> recordCounts{};
    std::array<float, WaveVoice::maxSteps> stepFrequencies{};
    std::unique_ptr<WaveletStepMap> stepMap;
    const WaveletStepMap* stepMapPointer = nullptr;
};
