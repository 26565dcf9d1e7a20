#pragma once

#include "dsp/voice/WaveletRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// A slot's compact, gain-scaled wavelet data: the record headers and one
// contiguous sample block in record order that they point into. Both are
// released together when the owner drops the copy.
struct ScaledWaveletCopy
{
    std::unique_ptr<WaveletRecord[]> records;
    std::unique_ptr<int16_t[]> samples;
    int32_t recordCount = 0;
    int64_t sampleCount = 0;
};

// One parsed wavelet file. The loader fills it (parse), takes the scaled copy
// (which drops the file bytes) and then releases it.
class WaveletBank
{
public:
    static constexpr int recordHeaderBytes = 32;

    WaveletBank() = default;

    // Takes the whole file and builds the record headers, their sample
    // pointers pointing into the file bytes. A file whose records run past its
    // end, or hold no samples, or claim a length that is not finite or exceeds
    // their sample count, is refused (false, nothing kept).
    bool parse(std::unique_ptr<uint8_t[]> fileBytes, size_t fileSize);

    // Copies every header and every sample times gain (converted toward zero,
    // saturated to the int16 range) into one new sample block, then frees
    // the file bytes. The bank's headers stay until release().
    ScaledWaveletCopy makeScaledCopy(float gain);

    void release() noexcept;

    int32_t getRecordCount() const noexcept { return recordCount; }
    const WaveletRecord* getRecords() const noexcept { return records.get(); }

    static int16_t scaleSample(int16_t sample, float gain) noexcept;

private:
    std::unique_ptr<uint8_t[]> fileBuffer;
    int32_t recordCount = 0;
    std::unique_ptr<WaveletRecord[]> records;
};
