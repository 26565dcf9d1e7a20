#pragma once

#include "dsp/core/Float4.h"
#include "dsp/voice/WaveletRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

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

    // What step() derives from the fade's two records, the rate and keep; it changes only at a period
    // start or a new note, so it is kept while keep stays the same (NaN: derive again).
    float derivedKeep = std::numeric_limits<float>::quiet_NaN();
    float outBaseIncrement = 0.0f;
    float inBaseIncrement = 0.0f;
    float outWeight = 0.0f;
    float inWeight = 0.0f;

    void bind(const WaveletRecord* newRecords, int32_t newRecordCount, float newStepFrequency) noexcept
    {
        records = newRecords;
        recordCount = newRecordCount;
        stepFrequency = newStepFrequency;
        lastIncrement = 0.0f;
        periodsLeft = 0;
        inPeriod = false;
        forgetDerived();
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
        forgetDerived();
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
        forgetDerived();
    }

    void forgetDerived() noexcept { derivedKeep = std::numeric_limits<float>::quiet_NaN(); }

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
                forgetDerived();
            }
            phase = phase - 1.0f;
            if (phase < 0.0f)
                phase = 0.0f;
        }

        const float fade =
            (static_cast<float>(fadeLength - periodsLeft) + phase) / static_cast<float>(fadeLength + 1);
        if (!(keep == derivedKeep))
        {
            derivedKeep = keep;
            outBaseIncrement = (keep * stepFrequency + (1.0f - keep) * records[outRecord].frequency) / rate;
            inBaseIncrement = (keep * stepFrequency + (1.0f - keep) * records[inRecord].frequency) / rate;
            const auto count = static_cast<float>(recordCount);
            outWeight = static_cast<float>(outRecord) / count;
            inWeight = static_cast<float>(inRecord) / count;
        }
        const float incOut = outBaseIncrement * ratio * (1.0f - fade);
        const float incIn = inBaseIncrement * ratio * fade;
        const float increment = incOut + incIn;
        lastIncrement = increment;

        phase = phase + increment;
        float readPhase = phase;
        if (phase >= 1.0f)
        {
            inPeriod = false;
            readPhase = 0.0f;
        }

        return {readPhase, fade, outWeight, inWeight};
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

    // What a four-lane read needs of four records, gathered once while the same records are read.
    struct RecordQuad
    {
        Float4 length;
        int32_t sampleCount[4];
        const int16_t* samples[4];

        static RecordQuad of(const WaveletRecord& r0, const WaveletRecord& r1, const WaveletRecord& r2,
                             const WaveletRecord& r3) noexcept
        {
            return {Float4(r0.length, r1.length, r2.length, r3.length),
                    {r0.sampleCount, r1.sampleCount, r2.sampleCount, r3.sampleCount},
                    {r0.samples, r1.samples, r2.samples, r3.samples}};
        }
    };

    // Four records read at the same phase, one per lane.
    static Float4 readRecords(const WaveletRecord& r0, const WaveletRecord& r1, const WaveletRecord& r2,
                              const WaveletRecord& r3, float p) noexcept
    {
        return readRecords(RecordQuad::of(r0, r1, r2, r3), p);
    }

    static Float4 readRecords(const RecordQuad& quad, float p) noexcept
    {
        return readRecords(quad, Float4(p));
    }

    // The same with the phase given in all four lanes.
    static Float4 readRecords(const RecordQuad& quad, const Float4& phase) noexcept
    {
        constexpr float sampleScale = 32767.0f;
        const Float4 position = max4(phase * quad.length, Float4::zero()); // NaN reads at 0
        const Float4 whole = trunc4(position);
        Float4 r = position - whole;

#if TOVI_FLOAT4_SSE2
        // The index work of the portable version below, four lanes at once.
        const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(quad.sampleCount));
        const __m128i lastIndex = _mm_sub_epi32(counts, _mm_set1_epi32(1));
        // The same conversion as whole's: whole is the position's whole-number part, exact as a float.
        const __m128i whole32 = _mm_cvttps_epi32(position.v);
        // A phase of 1 or more reads the last sample; one too large for the conversion comes back
        // negative.
        const __m128i nonNegative = _mm_cmpgt_epi32(whole32, _mm_set1_epi32(-1));
        const __m128i inside = _mm_and_si128(_mm_cmpgt_epi32(counts, whole32), nonNegative);
        __m128i at = whole32;
        if (_mm_movemask_epi8(inside) != 0xFFFF)
        {
            at = _mm_or_si128(_mm_and_si128(inside, whole32), _mm_andnot_si128(inside, lastIndex));
            r = min4(position - Float4(_mm_cvtepi32_ps(at)), Float4(1.0f));
        }
        // The sample before the read position wraps to the end.
        const __m128i pastStart = _mm_cmpgt_epi32(at, _mm_setzero_si128());
        const int16_t* const* samples = quad.samples;
        __m128i beforeSamples, atSamples;
        if (_mm_movemask_epi8(pastStart) == 0xFFFF)
        {
            // No lane wraps: each lane's two samples lie side by side, read as one 32-bit word
            // (little-endian: the earlier sample in the low half) and split with sign extension.
            alignas(16) int32_t beforeIndex[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(beforeIndex), _mm_sub_epi32(at, _mm_set1_epi32(1)));
            int32_t pairs[4];
            for (int lane = 0; lane < 4; ++lane)
                std::memcpy(&pairs[lane], samples[lane] + beforeIndex[lane], sizeof(int32_t));
            const __m128i pair = _mm_setr_epi32(pairs[0], pairs[1], pairs[2], pairs[3]);
            beforeSamples = _mm_srai_epi32(_mm_slli_epi32(pair, 16), 16);
            atSamples = _mm_srai_epi32(pair, 16);
        }
        else
        {
            const __m128i before =
                _mm_or_si128(_mm_and_si128(pastStart, _mm_sub_epi32(at, _mm_set1_epi32(1))),
                             _mm_andnot_si128(pastStart, lastIndex));
            alignas(16) int32_t atIndex[4], beforeIndex[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(atIndex), at);
            _mm_store_si128(reinterpret_cast<__m128i*>(beforeIndex), before);
            beforeSamples = _mm_setr_epi32(samples[0][beforeIndex[0]], samples[1][beforeIndex[1]],
                                           samples[2][beforeIndex[2]], samples[3][beforeIndex[3]]);
            atSamples = _mm_setr_epi32(samples[0][atIndex[0]], samples[1][atIndex[1]], samples[2][atIndex[2]],
                                       samples[3][atIndex[3]]);
        }
        const Float4 beforeValues(_mm_cvtepi32_ps(beforeSamples));
        const Float4 atValues(_mm_cvtepi32_ps(atSamples));
#else
        alignas(16) float index[4];
        whole.store(index);
        int32_t n[4];
        bool clamped = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            n[lane] = static_cast<int32_t>(index[lane]);
            // A phase of 1 or more reads the last sample; one too large for the conversion comes
            // back negative.
            if (n[lane] >= quad.sampleCount[lane] || n[lane] < 0)
            {
                n[lane] = quad.sampleCount[lane] - 1;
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

        // Each lane: the sample before the read position (wrapping to the end) and the sample at it.
        alignas(16) float beforeLanes[4], atLanes[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const int16_t* samples = quad.samples[lane];
            const int32_t at = n[lane];
            const int32_t before = at > 0 ? at - 1 : quad.sampleCount[lane] - 1;
            beforeLanes[lane] = static_cast<float>(samples[before]);
            atLanes[lane] = static_cast<float>(samples[at]);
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
