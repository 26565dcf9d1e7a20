#pragma once

#include <cstdint>

// One recorded single period: the in-memory form of a ".wlt" record header
// (32 bytes; the file's reserved words keep their places) and its samples.
// Playback reads the record over [0, length) and relies on
// 0 <= length <= sampleCount and sampleCount >= 1; samples read as s / 32767.
struct WaveletRecord
{
    uint32_t reserved0 = 0;
    float length = 0.0f;
    float frequency = 0.0f;
    float smoothedFrequency = 0.0f;
    const int16_t* samples = nullptr; // in the file: 8 reserved bytes
    int32_t sampleCount = 0;
    uint32_t reserved1 = 0;
};

static_assert(sizeof(void*) != 8 || sizeof(WaveletRecord) == 32,
              "record header keeps the file's 32-byte form");
