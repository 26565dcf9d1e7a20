/*
 * Turns a wavelet file held in memory into record headers, then into the gain-scaled copy that
 * voices play from. parse checks every record in a first pass, and only then allocates and fills
 * the headers, whose sample pointers point into the file bytes it keeps. A file that fails leaves
 * the bank with no records. makeScaledCopy then reads those bytes as little-endian 16-bit samples
 * and writes them, scaled, into one new block. It points the copied headers at that block and
 * frees the file bytes, so it needs a successful parse before it.
 */
#include "dsp/voice/WaveletBank.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>

namespace
{
// Byte offsets inside a record's 32-byte header; the record's 16-bit samples follow the header
// directly.
constexpr int lengthOffset = 4;
constexpr int frequencyOffset = 8;
constexpr int smoothedFrequencyOffset = 12;
constexpr int sampleCountOffset = 24;
constexpr int secondReservedOffset = 28;

float readFloat(const uint8_t* p) noexcept
{
    // The bits are read little-endian and copied into the float, so the file's byte order holds on
    // any host.
    const uint32_t bits = juce::ByteOrder::littleEndianInt(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

int32_t readInt(const uint8_t* p) noexcept
{
    return static_cast<int32_t>(juce::ByteOrder::littleEndianInt(p));
}
} // namespace

bool WaveletBank::parse(std::unique_ptr<uint8_t[]> fileBytes, size_t fileSize)
{
    release();
    fileBuffer.reset();

    if (fileBytes == nullptr && fileSize > 0)
        return false;

    const uint8_t* bytes = fileBytes.get();

    // First pass: count the records and check that each lies inside the file.
    int32_t count = 0;
    // Each record takes 32 + 2 × sampleCount bytes, so a record of 100 samples spans 232 and the
    // next starts 232 bytes on. An empty file yields zero records and true.
    for (size_t offset = 0; offset < fileSize;)
    {
        if (fileSize - offset < static_cast<size_t>(recordHeaderBytes))
            return false;

        const int32_t samplesInRecord = readInt(bytes + offset + sampleCountOffset);
        const float length = readFloat(bytes + offset + lengthOffset);
        if (samplesInRecord < 1 || !std::isfinite(length) || length < 0.0f ||
            length > static_cast<float>(samplesInRecord))
            return false;

        const size_t recordBytes =
            static_cast<size_t>(recordHeaderBytes) + 2u * static_cast<size_t>(samplesInRecord);
        // Because offset < fileSize, the subtraction cannot wrap. count stops before INT32_MAX so
        // that ++count cannot overflow.
        if (fileSize - offset < recordBytes || count == INT32_MAX)
            return false;

        offset += recordBytes;
        ++count;
    }

    records.reset(new WaveletRecord[static_cast<size_t>(count)]);
    size_t offset = 0;
    // These offsets repeat the first pass's exactly, so every header and sample range read here
    // was checked there.
    for (int32_t i = 0; i < count; ++i)
    {
        WaveletRecord& record = records[static_cast<size_t>(i)];
        record.reserved0 = juce::ByteOrder::littleEndianInt(bytes + offset);
        record.length = readFloat(bytes + offset + lengthOffset);
        record.frequency = readFloat(bytes + offset + frequencyOffset);
        record.smoothedFrequency = readFloat(bytes + offset + smoothedFrequencyOffset);
        record.sampleCount = readInt(bytes + offset + sampleCountOffset);
        record.reserved1 = juce::ByteOrder::littleEndianInt(bytes + offset + secondReservedOffset);
        record.samples = reinterpret_cast<const int16_t*>(bytes + offset + recordHeaderBytes);
        offset += static_cast<size_t>(recordHeaderBytes) + 2u * static_cast<size_t>(record.sampleCount);
    }

    recordCount = count;
    fileBuffer = std::move(fileBytes);
    return true;
}

int16_t WaveletBank::scaleSample(int16_t sample, float gain) noexcept
{
    constexpr float lowest = -32768.0f;
    constexpr float highest = 32767.0f;
    const float product = static_cast<float>(sample) * gain;

    // A gain that pushes a sample out of 16 bits saturates instead of wrapping.
    if (std::isnan(product))
        return 0;
    // For example, 20000 × 2 gives 40000, which saturates to 32767, and -3.7 converts toward zero
    // to -3.
    if (product <= lowest)
        return INT16_MIN;
    if (product >= highest)
        return INT16_MAX;
    return static_cast<int16_t>(static_cast<int>(product));
}

ScaledWaveletCopy WaveletBank::makeScaledCopy(float gain)
{
    ScaledWaveletCopy copy;
    copy.recordCount = recordCount;
    copy.records.reset(new WaveletRecord[static_cast<size_t>(recordCount)]);

    int64_t total = 0;
    for (int32_t i = 0; i < recordCount; ++i)
    {
        copy.records[static_cast<size_t>(i)] = records[static_cast<size_t>(i)];
        total += records[static_cast<size_t>(i)].sampleCount;
    }

    copy.sampleCount = total;
    copy.samples.reset(new int16_t[static_cast<size_t>(total)]);

    int64_t offset = 0;
    for (int32_t i = 0; i < recordCount; ++i)
    {
        const WaveletRecord& source = records[static_cast<size_t>(i)];
        int16_t* destination = copy.samples.get() + offset;
        const auto* sourceBytes = reinterpret_cast<const uint8_t*>(source.samples);

        for (int32_t n = 0; n < source.sampleCount; ++n)
        {
            // Each sample is read byte by byte, little-endian, from the file bytes that the source
            // header points into.
            const auto raw = static_cast<int16_t>(juce::ByteOrder::littleEndianShort(sourceBytes + 2 * n));
            destination[n] = scaleSample(raw, gain);
        }

        // The copied header now points into the copy's own block, so the file bytes can go.
        copy.records[static_cast<size_t>(i)].samples = destination;
        offset += source.sampleCount;
    }

    fileBuffer.reset();
    return copy;
}

void WaveletBank::release() noexcept
{
    // Only the headers and count go here; the file bytes are reset by parse or by makeScaledCopy.
    records.reset();
    recordCount = 0;
}
