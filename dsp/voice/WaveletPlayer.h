#pragma once

#include "dsp/core/Float4.h"
#include "dsp/voice/WaveletRecord.h"

#include <algorithm>
#include <cstdint>

// Playback state of one pitch step and dynamics layer of a voice. Only the
// two master players of a voice (pitch step 0, dynamics layers 0 and 1) step
// through periods and cross-fade between records; every other player only
// lends its record list, read at the master's phase with the master's record
// indices scaled to its own record count.
struct WaveletPlayer
{
    // Where one sample of a master player is read: both records of the fade
    // at the same phase, blended by the cross-fade position.
    struct ReadPosition
    {
        float phase;     // 0 <= phase < 1
        float fade;      // cross-fade position x, 0 (outRecord) to 1 (inRecord)
        float outWeight; // a = outRecord / recordCount
        float inWeight;  // b = inRecord / recordCount
    };

    int32_t periodsLeft = 0;
    int32_t fadeLength = 0;
    float rate = 0.0f;
    const WaveletRecord* records = nullptr;
    int32_t recordCount = 0;
    float stepFrequency = 0.0f;
    float lastIncrement = 0.0f;
    int32_t outRecord = 0;
    int32_t inRecord = 1;
    int32_t targetRecord = 1;
    float phase = 0.0f;
    bool inPeriod = false;

    void bind(const WaveletRecord* newRecords, int32_t newRecordCount, float newStepFrequency) noexcept
    {
        records = newRecords;
        recordCount = newRecordCount;
        stepFrequency = newStepFrequency;
        lastIncrement = 0.0f;
        periodsLeft = 0;
        inPeriod = false;
    }

    void prepare(float newRate) noexcept
    {
        rate = newRate;
        inPeriod = false;
        lastIncrement = 0.0f;
        periodsLeft = 0;
        phase = 0.0f;
        outRecord = 0 < recordCount - 1 ? 0 : recordCount - 2;
        inRecord = targetRecord = outRecord + 1;
    }

    // Re-aims a master player at a new note; the period flag and fade length
    // carry over from the previous note.
    void aimAtNote(int32_t newOutRecord) noexcept
    {
        outRecord = newOutRecord;
        inRecord = targetRecord = outRecord + 1;
        periodsLeft = 0;
        phase = 0.0f;
        lastIncrement = 0.0f;
    }

    // The record whose index is vowelPosition scaled to the record count,
    // kept where a fade can still move one record up from it.
    int32_t noteStartRecord(float vowelPosition) const noexcept
    {
        const float scaled = static_cast<float>(recordCount) * vowelPosition;
        const int32_t lastStart = recordCount - 2;
        if (!(scaled < static_cast<float>(lastStart + 1)))
            return lastStart;
        return std::max(0, static_cast<int32_t>(scaled));
    }

    // One sample of period stepping and cross-fading (master players only).
    // speed and keep come from "Voice Fluctuation"; ratio is the played
    // frequency over the step frequency.
    ReadPosition step(float speed, float keep, float ratio) noexcept
    {
        if (!inPeriod)
        {
            --periodsLeft;
            inPeriod = true;
            if (periodsLeft < 0)
            {
                const int32_t oldIn = inRecord;
                outRecord = oldIn;
                inRecord = targetRecord;
                const float periods = 1.0f / std::max(0.01f, speed) * (records[oldIn].length * lastIncrement);
                fadeLength = periodsLeft = periodsToInt(periods);
            }
            phase = phase - 1.0f;
            if (phase < 0.0f)
                phase = 0.0f;
        }

        const float fade =
            (static_cast<float>(fadeLength - periodsLeft) + phase) / static_cast<float>(fadeLength + 1);
        const float incOut = (keep * stepFrequency + (1.0f - keep) * records[outRecord].frequency) / rate *
                             ratio * (1.0f - fade);
        const float incIn =
            (keep * stepFrequency + (1.0f - keep) * records[inRecord].frequency) / rate * ratio * fade;
        const float increment = incOut + incIn;
        lastIncrement = increment;

        phase = phase + increment;
        float readPhase = phase;
        if (phase >= 1.0f)
        {
            inPeriod = false;
            readPhase = 0.0f;
        }

        const auto count = static_cast<float>(recordCount);
        return {readPhase, fade, static_cast<float>(outRecord) / count, static_cast<float>(inRecord) / count};
    }

    // The player's own record at a master's relative record position
    // (index / master count), never past the end of the list.
    const WaveletRecord& recordAt(float relativePosition) const noexcept
    {
        const float scaled = static_cast<float>(recordCount) * relativePosition;
        const int32_t index =
            scaled > 0.0f ? static_cast<int32_t>(std::min(scaled, static_cast<float>(recordCount - 1))) : 0;
        return records[index];
    }

    // A record's value at phase p: linear between the sample before the
    // read position (wrapping to the end) and the sample at it. The read
    // never leaves the record, whatever the phase.
    static float readRecord(const WaveletRecord& record, float p) noexcept
    {
        return readRecords(record, record, record, record, p).lane0();
    }

    // Four records read at the same phase, one per lane.
    static Float4 readRecords(const WaveletRecord& r0, const WaveletRecord& r1, const WaveletRecord& r2,
                              const WaveletRecord& r3, float p) noexcept
    {
        constexpr float sampleScale = 32767.0f;
        const WaveletRecord* records[4] = {&r0, &r1, &r2, &r3};
        const Float4 length(r0.length, r1.length, r2.length, r3.length);
        const Float4 position = max4(Float4(p) * length, Float4::zero()); // NaN reads at 0
        const Float4 whole = trunc4(position);
        Float4 r = position - whole;

        alignas(16) float index[4];
        whole.store(index);
        int32_t n[4];
        bool clamped = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            n[lane] = static_cast<int32_t>(index[lane]);
            // A phase of 1 or more reads the last sample; one too large for the conversion comes
            // back negative.
            if (n[lane] >= records[lane]->sampleCount || n[lane] < 0)
            {
                n[lane] = records[lane]->sampleCount - 1;
                clamped = true;
            }
        }
        if (clamped)
        {
            alignas(16) float positions[4], fractions[4];
            position.store(positions);
            for (int lane = 0; lane < 4; ++lane)
                fractions[lane] = std::min(positions[lane] - static_cast<float>(n[lane]), 1.0f);
            r = Float4::load(fractions);
        }

        // Each lane's pair: the sample before the read position (wrapping to
        // the end) in the low half, the sample at it in the high half.
        alignas(16) int32_t pairs[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const WaveletRecord& record = *records[lane];
            const int32_t at = n[lane];
            const int32_t before = at > 0 ? at - 1 : record.sampleCount - 1;
            pairs[lane] = static_cast<int32_t>(
                static_cast<uint32_t>(static_cast<uint16_t>(record.samples[before])) |
                (static_cast<uint32_t>(static_cast<uint16_t>(record.samples[at])) << 16));
        }

#if TOVI_FLOAT4_SSE2
        const __m128i packed = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs));
        const Float4 beforeValues(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(packed, 16), 16)));
        const Float4 atValues(_mm_cvtepi32_ps(_mm_srai_epi32(packed, 16)));
#else
        alignas(16) float beforeLanes[4], atLanes[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto bits = static_cast<uint32_t>(pairs[lane]);
            beforeLanes[lane] = static_cast<float>(static_cast<int16_t>(bits & 0xFFFFu));
            atLanes[lane] = static_cast<float>(static_cast<int16_t>(bits >> 16));
        }
        const Float4 beforeValues = Float4::load(beforeLanes);
        const Float4 atValues = Float4::load(atLanes);
#endif
        return (1.0f - r) * beforeValues / sampleScale + r * atValues / sampleScale;
    }

    // A fade length in whole periods; NaN or absurd products count as none
    // or as the longest fade instead of overflowing the conversion.
    static int32_t periodsToInt(float periods) noexcept
    {
        constexpr float longestFade = 1.0e6f;
        if (!(periods > 0.0f))
            return 0;
        return static_cast<int32_t>(std::min(periods, longestFade));
    }
};
