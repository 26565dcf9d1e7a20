#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/FennorAudioProcessor.h"
#include "tests/support/TestDataFolder.h"

// Counts the missing-files messages a processor would have shown.
struct RecordingNotifier final : MissingFilesNotifier
{
    int count = 0;
    void notifyMissingFiles() override { ++count; }
};

// A processor over its own temporary data folder, prepared and ready to render.
struct ProcessorRig
{
    explicit ProcessorRig(TestDataFolder::Contents contents = {}, double rate = 48000.0, int block = 512)
        : data(contents), sampleRate(rate), blockSize(block)
    {
        processor = std::make_unique<FennorAudioProcessor>(
            FennorAudioProcessor::Environment{data.getRoot(), &notifier});
        processor->setPlayConfigDetails(0, 2, rate, block);
        processor->prepareToPlay(rate, block);
    }

    // Renders `seconds` of audio in blocks of `block` samples; MIDI events are (sample, message).
    juce::AudioBuffer<float>
    render(double seconds, const std::vector<std::pair<int, juce::MidiMessage>>& events, int block = -1)
    {
        if (block <= 0)
            block = blockSize;
        const int total = (int)std::lround(seconds * sampleRate);
        juce::AudioBuffer<float> out(2, total);
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            const int length = std::min(block, total - start);
            buffer.setSize(2, length, false, false, true);
            midi.clear();
            for (const auto& event : events)
                if (event.first >= start && event.first < start + length)
                    midi.addEvent(event.second, event.first - start);
            processor->processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom(c, start, buffer, c, 0, length);
        }
        return out;
    }

    RecordingNotifier notifier;
    TestDataFolder data;
    double sampleRate;
    int blockSize;
    std::unique_ptr<FennorAudioProcessor> processor;
};

// JUCE keeps the float parameter's normalised accessors private; the base class exposes them.
inline float normalisedOf(const juce::AudioProcessorParameter* parameter)
{
    return parameter->getValue();
}

inline float normalisedDefaultOf(const juce::AudioProcessorParameter* parameter)
{
    return parameter->getDefaultValue();
}

inline bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(buffer.getSample(c, i)))
                return false;
    return true;
}

// The RMS of the difference of two stereo renders relative to the RMS of the first; 0 when the first is
// silent.
inline double relativeDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double difference = 0.0, energy = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double d = (double)a.getSample(c, i) - (double)b.getSample(c, i);
            difference += d * d;
            energy += (double)a.getSample(c, i) * a.getSample(c, i);
        }
    return energy > 0.0 ? std::sqrt(difference / energy) : 0.0;
}

// The strongest frequency between lo and hi Hz in a stretch of one channel, by a plain DFT scan
// refined to 0.25 Hz.
inline double dominantFrequency(const juce::AudioBuffer<float>& buffer, int channel, int start, int length,
                                double sampleRate, double lo, double hi)
{
    const float* x = buffer.getReadPointer(channel, start);
    auto power = [&](double f)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / (length - 1));
            const double phase = 2.0 * juce::MathConstants<double>::pi * f * i / sampleRate;
            re += w * x[i] * std::cos(phase);
            im -= w * x[i] * std::sin(phase);
        }
        return re * re + im * im;
    };

    double best = lo, bestPower = -1.0;
    for (double f = lo; f <= hi; f += 2.0)
        if (const double p = power(f); p > bestPower)
            bestPower = p, best = f;
    for (double f = best - 2.0; f <= best + 2.0; f += 0.25)
        if (const double p = power(f); p > bestPower)
            bestPower = p, best = f;
    return best;
}
