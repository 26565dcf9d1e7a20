/*
 * Loads each room's impulse response from the built-in resources into one RoomConvolutions object,
 * then checks three things: the loudness of a fixed harmonic tone stays within 0.5 dB of its 44.1
 * kHz level at higher rates, the response length scales with the rate, and a rejected response
 * leaves the send unchanged. Every test calls prepare before process.
 */
#include "processor/RoomConvolutions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "resources/Resources.h"

namespace
{
// Entry i is loaded as room i, so the order of names sets which resource each room index gets.
const char* const roomResources[RoomConvolutions::numRooms] = {
    "home_office_wav", "bright_room_wav", "large_room_wav", "studio_wav", "small_booth_wav"};

void loadEveryRoom(RoomConvolutions& rooms)
{
    for (int room = 0; room < RoomConvolutions::numRooms; ++room)
    {
        int size = 0;
        // The lookup sets size; a null pointer fails the expectation before loadResponse runs,
        // because && stops there.
        const char* data = Resources::getNamedResource(roomResources[room], size);
        EXPECT_TRUE(data != nullptr && rooms.loadResponse(room, data, (size_t)size)) << roomResources[room];
    }
}

// The room's output energy in dB for one second of a sung-like tone: 220 Hz with falling harmonics
// up to 5 kHz, the same sound at every rate.
double roomEnergyDecibels(RoomConvolutions& rooms, int room, double rate)
{
    // Each call re-prepares the same object at a new rate, and one second of signal is rendered,
    // so length equals the rate.
    rooms.prepare(rate);
    const int length = (int)rate;
    std::vector<float> left((size_t)length), right((size_t)length);
    for (int i = 0; i < length; ++i)
    {
        double x = 0.0;
        // Harmonics 1 to 22 are summed, since 22 × 220 = 4840 ≤ 5000 and 23 × 220 = 5060 is not;
        // harmonic h has amplitude 1/h.
        for (int harmonic = 1; harmonic * 220 <= 5000; ++harmonic)
            x += std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * harmonic * i / rate) / harmonic;
        left[(size_t)i] = right[(size_t)i] = (float)(0.1 * x);
    }
    // Processed in place in 512-sample chunks; at 44100 Hz that is 86 full chunks and a last one
    // of 68 samples.
    for (int start = 0; start < length; start += 512)
        rooms.process(room, left.data() + start, right.data() + start, std::min(512, length - start));

    double energy = 0.0;
    for (int i = length / 2; i < length; ++i) // past the response's build-up
        energy += (double)left[(size_t)i] * left[(size_t)i] + (double)right[(size_t)i] * right[(size_t)i];
    // Mean power per sample over the second half, both channels summed, in dB; at 44100 Hz the
    // divisor is 22050.
    return 10.0 * std::log10(energy / (double)(length - length / 2));
}

TEST(RoomConvolutions, EveryRoomSoundsEquallyLoudAtEveryRate)
{
    RoomConvolutions rooms;
    loadEveryRoom(rooms);
    for (int room = 0; room < RoomConvolutions::numRooms; ++room)
    {
        const double reference = roomEnergyDecibels(rooms, room, 44100.0);
        for (double rate : {48000.0, 96000.0, 192000.0})
            EXPECT_NEAR(roomEnergyDecibels(rooms, room, rate), reference, 0.5)
                << roomResources[room] << " at " << rate << " Hz";
    }
}

TEST(RoomConvolutions, ResponseLengthFollowsTheRate)
{
    RoomConvolutions rooms;
    loadEveryRoom(rooms);
    rooms.prepare(44100.0);
    EXPECT_EQ(rooms.getResponseLength(2), 20384); // "Spacey" as recorded
    rooms.prepare(88200.0);
    EXPECT_EQ(rooms.getResponseLength(2), 2 * 20384);
}

TEST(RoomConvolutions, UnreadableResponsePassesTheSendThrough)
{
    RoomConvolutions rooms;
    const char notAWave[] = "RIFF\x04\x00\x00\x00WAVE";
    // A few bytes that loadResponse rejects; room 0 then has no response, and process must return
    // the samples as they were.
    EXPECT_FALSE(rooms.loadResponse(0, notAWave, sizeof(notAWave)));
    rooms.prepare(48000.0);
    float left[2] = {0.5f, -0.25f}, right[2] = {0.125f, 1.0f};
    rooms.process(0, left, right, 2);
    EXPECT_EQ(left[0], 0.5f);
    EXPECT_EQ(right[1], 1.0f);
}
} // namespace
