/*
 * Each addRecord or addSinePeriod call appends one record after the ones before it, so tests can
 * build multi-record files, copy a builder, and truncate or pad its bytes to make broken input.
 * Header fields are written raw in the machine's own byte order. parseInto hands the bank a
 * private heap copy of the bytes, so the builder stays usable after parsing.
 */
#pragma once

#include "dsp/voice/WaveletBank.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Builds ".wlt"-form bytes in memory for tests: records of 32-byte headers
// followed by int16 samples.
struct WaveletFileBuilder
{
    std::vector<uint8_t> bytes;

    void addRecord(float length, float frequency, float smoothedFrequency,
                   const std::vector<int16_t>& samples)
    {
        const size_t start = bytes.size();
        // The resize zero-fills the whole record, so header bytes never written (0 to 3, 16 to 23
        // and 28 to 31) read as zero.
        bytes.resize(start + 32 + 2 * samples.size(), 0);
        auto put32 = [&](size_t offset, const void* value)
        { std::memcpy(bytes.data() + start + offset, value, 4); };
        const auto count = static_cast<int32_t>(samples.size());
        put32(4, &length);
        put32(8, &frequency);
        put32(12, &smoothedFrequency);
        put32(24, &count);
        // An empty vector's data() may be null, and memcpy needs valid pointers even for zero
        // bytes.
        if (!samples.empty())
            std::memcpy(bytes.data() + start + 32, samples.data(), 2 * samples.size());
    }

    // One sine-like period of n samples at the given peak, starting at phase.
    void addSinePeriod(int n, float frequency, float peak, float phaseOffset = 0.0f)
    {
        std::vector<int16_t> samples(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            samples[static_cast<size_t>(i)] = static_cast<int16_t>(
                std::lround(peak * std::sin(6.283185307179586 * (static_cast<double>(i) / n) + phaseOffset)));
        // The length equals the sample count, so one period spans exactly the n samples.
        addRecord(static_cast<float>(n), frequency, frequency, samples);
    }

    bool parseInto(WaveletBank& bank) const
    {
        // The buffer is allocated even for an empty file, so parse always receives a non-null
        // pointer; only the memcpy is skipped.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
        if (!bytes.empty())
            std::memcpy(copy.get(), bytes.data(), bytes.size());
        return bank.parse(std::move(copy), bytes.size());
    }
};
