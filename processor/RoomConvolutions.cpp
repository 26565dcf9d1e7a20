/*
 * Loads each room's impulse response from WAV bytes, normalises it at its recorded rate, and
 * builds the room's convolver for the host rate. loadResponse may run before or after prepare.
 * Before prepare, the convolver is built by the next prepare; after it, the convolver is rebuilt
 * at once at the prepared rate. process only clamps the room index and hands the block to that
 * room's convolver.
 */
#include "processor/RoomConvolutions.h"

#include <cmath>
#include <numeric>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Every room is scaled to this root of its loudest channel's energy.
constexpr float normalisedRootEnergy = 0.125f;

void normalise(juce::AudioBuffer<float>& buffer)
{
    // Energy is the sum of squares per channel, and the loudest channel sets one gain for all
    // channels, keeping their balance. For example, energy 4 gives a gain of 0.125 / 2 = 0.0625,
    // leaving energy 0.015625, whose root is 0.125.
    float loudest = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* samples = buffer.getReadPointer(c);
        loudest = juce::jmax(loudest, std::accumulate(samples, samples + buffer.getNumSamples(), 0.0f,
                                                      [](float sum, float x) { return sum + x * x; }));
    }
    // A near-silent response is left unscaled rather than raised by a huge gain.
    if (loudest >= 1e-8f)
        buffer.applyGain(normalisedRootEnergy / std::sqrt(loudest));
}

// Band-limited resampling; at the recorded rate the response is used as it is.
juce::AudioBuffer<float> resample(const juce::AudioBuffer<float>& source, double sourceRate,
                                  double targetRate)
{
    if (sourceRate == targetRate)
        return source;

    // The ratio is input samples per output sample. For example, 48000 to 44100 gives about 1.088,
    // and 48000 samples become 44100.
    const double readingRatio = sourceRate / targetRate;
    // MemoryAudioSource takes a non-const buffer and, with false, does not copy it, so this local
    // copy must outlive the resampler.
    juce::AudioBuffer<float> original = source;
    juce::MemoryAudioSource memorySource(original, false);
    juce::ResamplingAudioSource resampler(&memorySource, false, source.getNumChannels());
    const int length = juce::roundToInt(juce::jmax(1.0, source.getNumSamples() / readingRatio));
    resampler.setResamplingRatio(readingRatio);
    resampler.prepareToPlay(length, sourceRate);

    juce::AudioBuffer<float> result(source.getNumChannels(), length);
    // One call renders the whole output, which is why length is also the block size passed to
    // prepareToPlay.
    resampler.getNextAudioBlock({&result, 0, length});
    // A response sampled more densely sums more taps: scale by the rates' ratio to keep its level.
    result.applyGain((float)readingRatio);
    return result;
}
} // namespace

bool RoomConvolutions::loadResponse(int room, const void* wavData, size_t size)
{
    if (room < 0 || room >= numRooms)
        return false;
    Room& target = rooms[(size_t)room];
    // The room is cleared first, so a failure below leaves no earlier response in the buffer.
    target.response.setSize(0, 0);
    target.recordedRate = 0.0;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(new juce::MemoryInputStream(wavData, size, false), true));
    // The length must fit in an int, because AudioBuffer counts samples with int.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0 ||
        reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;

    // A file with more than two channels gives only its first two. A mono file gives one channel,
    // which later feeds both sides.
    const int channels = juce::jlimit(1, 2, (int)reader->numChannels);
    target.response.setSize(channels, (int)reader->lengthInSamples);
    if (!reader->read(target.response.getArrayOfWritePointers(), channels, 0,
                      target.response.getNumSamples()))
    {
        target.response.setSize(0, 0);
        return false;
    }
    normalise(target.response);
    target.recordedRate = reader->sampleRate;
    // Before prepare there is no target rate yet, so prepare builds this room's convolver later.
    if (preparedRate > 0.0)
        buildConvolver(room, preparedRate);
    return true;
}

void RoomConvolutions::prepare(double sampleRate)
{
    // Rebuilding every room is skipped when the rate is unchanged, but the signal state is still
    // cleared.
    if (sampleRate != preparedRate)
    {
        for (int room = 0; room < numRooms; ++room)
            buildConvolver(room, sampleRate);
        preparedRate = sampleRate;
    }
    reset();
}

void RoomConvolutions::buildConvolver(int room, double sampleRate)
{
    Room& target = rooms[(size_t)room];
    if (target.response.getNumSamples() == 0)
    {
        target.convolver.setResponse(nullptr, nullptr, 0);
        return;
    }
    const auto atRate = resample(target.response, target.recordedRate, sampleRate);
    // For a mono response the last channel is channel 0, so the same taps feed left and right.
    target.convolver.setResponse(atRate.getReadPointer(0), atRate.getReadPointer(atRate.getNumChannels() - 1),
                                 atRate.getNumSamples());
}

void RoomConvolutions::reset() noexcept
{
    for (auto& room : rooms)
        room.convolver.reset();
}

void RoomConvolutions::process(int room, float* left, float* right, int numSamples) noexcept
{
    // An out-of-range room is clamped, so -1 uses room 0 and 7 uses room 4.
    rooms[(size_t)juce::jlimit(0, numRooms - 1, room)].convolver.process(left, right, numSamples);
}

int RoomConvolutions::getResponseLength(int room) const noexcept
{
    return rooms[(size_t)juce::jlimit(0, numRooms - 1, room)].convolver.getResponseLength();
}
