/*
 * Checks the six embedded room impulse responses, decoding each WAV straight from the resource
 * bytes through a JUCE reader. The first test pins their format and length; the others render them
 * as float buffers and measure acoustic traits. decayTime estimates reverberation time from the
 * energy left in a signal, the filters split it into low and high bands, and spectralBalance
 * compares those bands, so rooms can be ordered by how long and how bright they sound. The last
 * test requires the two channels of each tail to differ.
 */
#include "resources/Resources.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
struct RoomCase
{
    const char* name;
    int bitsPerSample;
    int frames;
};

// Bit depth and frame count for each room, as the WAV headers must report them.
const RoomCase rooms[] = {
    {"home_office_wav", 24, 17064}, {"bright_room_wav", 16, 12352}, {"large_room_wav", 16, 20384},
    {"studio_wav", 16, 10792},      {"small_booth_wav", 24, 12874}, {"booth_wav", 24, 15610},
};

// Returns null when the name is missing; the memory stream reads the resource bytes in place
// without copying them, and the reader is given ownership of that stream.
std::unique_ptr<juce::AudioFormatReader> openRoom(const char* name)
{
    int size = 0;
    const char* data = Resources::getNamedResource(name, size);
    if (data == nullptr)
        return nullptr;
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader>(
        wav.createReaderFor(new juce::MemoryInputStream(data, (size_t)size, false), true));
}

juce::AudioBuffer<float> readRoom(const char* name)
{
    auto reader = openRoom(name);
    // A missing room gives a two-channel buffer with no samples rather than a null, so callers go
    // on to measure an empty buffer.
    juce::AudioBuffer<float> buffer(2, reader != nullptr ? (int)reader->lengthInSamples : 0);
    if (reader != nullptr)
        reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// Two second-order sections in a row: 24 dB per octave.
std::vector<double> filtered(const float* x, int n, const juce::IIRCoefficients& coefficients)
{
    // Two filters, each holding its own state, run in sequence with the same coefficients, so the
    // signal passes through the same biquad twice.
    juce::IIRFilter first, second;
    first.setCoefficients(coefficients);
    second.setCoefficients(coefficients);
    std::vector<double> y((size_t)n);
    for (int i = 0; i < n; ++i)
        y[(size_t)i] = second.processSingleSampleRaw(first.processSingleSampleRaw(x[i]));
    return y;
}

std::vector<double> lowPass(const float* x, int n, double cutoffHz)
{
    // The 44100 Hz rate matches what the format test requires of every room.
    return filtered(x, n, juce::IIRCoefficients::makeLowPass(44100.0, cutoffHz));
}

std::vector<double> highPass(const float* x, int n, double cutoffHz)
{
    return filtered(x, n, juce::IIRCoefficients::makeHighPass(44100.0, cutoffHz));
}

// Seconds for the backward-integrated energy to fall from -5 dB to -20 dB, scaled to a 60 dB decay.
double decayTime(const std::vector<double>& signal)
{
    // remaining[i] holds the energy from sample i to the end; the extra zero at the end lets the
    // loop start from remaining[i + 1] without a special case.
    std::vector<double> remaining(signal.size() + 1, 0.0);
    for (size_t i = signal.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + signal[i] * signal[i];
    const double total = remaining[0];
    size_t start = 0, end = 0;
    // 10^-0.5 is -5 dB and 10^-2 is -20 dB of the total energy; start and end are the first
    // samples where the remaining energy falls to those levels.
    while (start < signal.size() && remaining[start] > total * std::pow(10.0, -0.5))
        ++start;
    end = start;
    while (end < signal.size() && remaining[end] > total * std::pow(10.0, -2.0))
        ++end;
    // The 15 dB span times 4 gives 60 dB: 2205 samples is 0.05 s, giving 0.2 s. A silent signal
    // has a total of 0, so both loops stop at once and the result is 0.
    return (double)(end - start) / 44100.0 * 4.0;
}

std::vector<double> both(const juce::AudioBuffer<float>& buffer)
{
    // Adds left and right sample by sample, so any energy shared by the two channels counts in the
    // combined signal.
    std::vector<double> sum((size_t)buffer.getNumSamples());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum[(size_t)i] = buffer.getSample(0, i) + buffer.getSample(1, i);
    return sum;
}

double spectralBalance(const juce::AudioBuffer<float>& buffer)
{
    // Energy above 3 kHz over energy below 1 kHz, both channels.
    double high = 0.0, low = 0.0;
    for (int c = 0; c < 2; ++c)
    {
        for (double v : highPass(buffer.getReadPointer(c), buffer.getNumSamples(), 3000.0))
            high += v * v;
        for (double v : lowPass(buffer.getReadPointer(c), buffer.getNumSamples(), 1000.0))
            low += v * v;
    }
    return high / low;
}
} // namespace

TEST(RoomImpulseResponses, AreStereoPcmWithTheirDepthAndLength)
{
    for (const RoomCase& room : rooms)
    {
        auto reader = openRoom(room.name);
        ASSERT_NE(reader, nullptr) << room.name;
        EXPECT_EQ(reader->numChannels, 2u) << room.name;
        EXPECT_EQ(reader->sampleRate, 44100.0) << room.name;
        EXPECT_EQ(reader->bitsPerSample, (unsigned int)room.bitsPerSample) << room.name;
        EXPECT_FALSE(reader->usesFloatingPointData) << room.name;
        EXPECT_EQ(reader->lengthInSamples, room.frames) << room.name;
    }
}

// Each room must peak above 0.5 without exceeding 1, end quietly, and lose its highs faster than
// its lows.
TEST(RoomImpulseResponses, DecayExponentiallyWithHighsDyingFirstAndEndInSilence)
{
    for (const RoomCase& room : rooms)
    {
        const juce::AudioBuffer<float> ir = readRoom(room.name);
        const int n = ir.getNumSamples();
        const float peak = ir.getMagnitude(0, n);
        EXPECT_GT(peak, 0.5f) << room.name;
        EXPECT_LE(peak, 1.0f) << room.name;
        // The last 1% of frames (170 of home_office's 17064) must stay below -60 dB relative to
        // the peak.
        EXPECT_LT(ir.getMagnitude(n - n / 100, n / 100), peak * 0.001f) << room.name << " ends in silence";

        const std::vector<double> mono = both(ir);
        // The filters take float input, so the double sum is narrowed back to float.
        std::vector<float> monoFloat(mono.begin(), mono.end());
        const double low = decayTime(lowPass(monoFloat.data(), n, 400.0));
        const double high = decayTime(highPass(monoFloat.data(), n, 5000.0));
        // Above 5 kHz the decay must take less than 80% of the time it takes below 400 Hz.
        EXPECT_LT(high, low * 0.8) << room.name;
    }
}

TEST(RoomImpulseResponses, DecayAndColourFitTheirNames)
{
    const auto decayOf = [](const char* name) { return decayTime(both(readRoom(name))); };
    const double wooden = decayOf("home_office_wav"), bright = decayOf("bright_room_wav"),
                 spacey = decayOf("large_room_wav"), songBooth = decayOf("studio_wav"),
                 closet = decayOf("small_booth_wav");
    // Only the order between rooms and a few bounds on decay time in seconds are fixed; booth_wav
    // is left out of this test.
    EXPECT_GT(spacey, wooden);
    EXPECT_GT(wooden, songBooth);
    EXPECT_GT(bright, songBooth);
    EXPECT_GT(spacey, 0.5);
    EXPECT_LT(songBooth, 0.3);
    EXPECT_LT(closet, 0.35);

    // The bright room's high-to-low energy ratio must be more than twice the home office's.
    EXPECT_GT(spectralBalance(readRoom("bright_room_wav")),
              2.0 * spectralBalance(readRoom("home_office_wav")));
    EXPECT_LT(spectralBalance(readRoom("small_booth_wav")), spectralBalance(readRoom("studio_wav")));
}

TEST(RoomImpulseResponses, TailsAreDecorrelatedBetweenChannels)
{
    for (const RoomCase& room : rooms)
    {
        const juce::AudioBuffer<float> ir = readRoom(room.name);
        double lr = 0.0, ll = 0.0, rr = 0.0;
        // Starts 2205 samples (50 ms) in, so the direct sound, which may be the same in both
        // channels, does not count toward the correlation.
        for (int i = 44100 / 20; i < ir.getNumSamples(); ++i)
        {
            const double l = ir.getSample(0, i), r = ir.getSample(1, i);
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        // The normalised cross-correlation is 1 for identical channels; a tail passes only when
        // its magnitude stays under 0.6.
        EXPECT_LT(std::abs(lr / std::sqrt(ll * rr)), 0.6) << room.name;
    }
}
