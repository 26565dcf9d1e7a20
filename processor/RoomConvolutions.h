#pragma once

#include <array>

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/core/PartitionedConvolver.h"

// The rooms: embedded stereo impulse responses, each with its own convolver.
//
// A response is scaled once at its own rate (to a fixed energy), then resampled to the host rate
// with a gain of recorded rate / host rate, so a room sounds equally loud at every rate.
//
// Threads: loadResponse and prepare allocate and run on the message thread or at activation,
// never while process runs; process runs on the audio thread and neither allocates nor waits.
class RoomConvolutions
{
public:
    static constexpr int numRooms = 5;

    // Decodes a WAV file's bytes (one or two channels) and normalises it. False when it cannot be
    // read; that room then passes its input through.
    bool loadResponse(int room, const void* wavData, size_t size);

    // Builds every room's convolver for the rate (again only when the rate changed) and clears the
    // signal state.
    void prepare(double sampleRate);

    void reset() noexcept;

    // Convolves a stereo block in place with the room's response; no audio reaches the others.
    void process(int room, float* left, float* right, int numSamples) noexcept;

    bool isPrepared() const noexcept { return preparedRate > 0.0; }
    int getResponseLength(int room) const noexcept;

private:
    void buildConvolver(int room, double sampleRate);

    struct Room
    {
        juce::AudioBuffer<float> response; // normalised, at its recorded rate
        double recordedRate = 0.0;
        PartitionedConvolver convolver;
    };

    std::array<Room, numRooms> rooms;
    double preparedRate = 0.0;
};
