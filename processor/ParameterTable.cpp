/*
 * Defines the constant table of host parameters and the functions that turn a row into what the
 * host and DSP see: the plain value for a normalised one, the normalised default, and the
 * identifier text. A macro builds each row, copying the name into the description and leaving the
 * choices empty, so no row here has step names. The identifier texts are built once, on first
 * request, into a static buffer, and the returned pointers point into it for the rest of the
 * program.
 */
#include "processor/ParameterTable.h"

namespace
{
constexpr ParameterKind C = ParameterKind::continuous;
constexpr ParameterKind S = ParameterKind::stepped;

// The macro takes its arguments in the order index, name, kind, min, max, default, unit, which
// differs from the field order of ParameterSpec; it reorders them and repeats the name as the
// description.
#define TOVI_ROW(i, name, kind, lo, hi, def, unit)                                                           \
    ParameterSpec                                                                                            \
    {                                                                                                        \
        i, kind, lo, hi, def, name, unit, name, nullptr                                                      \
    }
} // namespace

// Each row's first argument must equal its position, because parameters are looked up by index and
// the identifier text starts with that number. Every row also needs max above min for
// normalisedDefault to divide.
const std::array<ParameterSpec, numParameters> parameterTable{{
    TOVI_ROW(0, "Vowel", C, 0.0f, 1.0f, 0.1f, "%"),
    TOVI_ROW(1, "Dynamics", C, 0.0f, 0.999f, 0.1f, "%"),
    TOVI_ROW(2, "Voice Fluctuation", C, 0.0f, 1.0f, 0.5f, "%"),
    TOVI_ROW(3, "Pitch LFO Range", C, 0.0f, 0.05f, 0.001f, "%"),
    TOVI_ROW(4, "Pitch LFO Rate", C, 0.1f, 10.0f, 1.0f, "Hz"),
    TOVI_ROW(5, "Vowel LFO Range", C, 0.0f, 0.1f, 0.0f, "%"),
    TOVI_ROW(6, "Vowel LFO Rate", C, 0.1f, 10.0f, 1.0f, "Hz"),
    TOVI_ROW(7, "Dynamics LFO Range", C, 0.0f, 0.5f, 0.0f, "%"),
    TOVI_ROW(8, "Dynamics LFO Rate", C, 0.1f, 10.0f, 1.0f, "Hz"),
    TOVI_ROW(9, "Gain LFO Range", C, 0.0f, 0.5f, 0.0f, "%"),
    TOVI_ROW(10, "Gain LFO Rate", C, 0.1f, 10.0f, 1.0f, "Hz"),
    TOVI_ROW(11, "Gain Attack Curve", C, 0.5f, 2.0f, 1.0f, "s"),
    TOVI_ROW(12, "Gain Release Curve", C, 0.5f, 2.0f, 1.0f, "s"),
    TOVI_ROW(13, "Gain Attack", C, 0.01f, 1.0f, 0.2f, "s"),
    TOVI_ROW(14, "Gain Decay", C, 0.01f, 1.0f, 0.3f, "s"),
    TOVI_ROW(15, "Gain Sustain", C, 0.0f, 1.0f, 0.75f, "%"),
    TOVI_ROW(16, "Envelope Release", C, 0.01f, 1.0f, 0.2f, "%"),
    TOVI_ROW(17, "Pitch Attack Curve", C, 0.5f, 2.0f, 1.0f, "s"),
    TOVI_ROW(18, "Pitch Release Curve", C, 0.5f, 2.0f, 1.0f, "s"),
    TOVI_ROW(19, "Pitch Attack", C, 0.01f, 1.0f, 0.2f, "s"),
    TOVI_ROW(20, "Pitch ADSR Weight", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(21, "Vowel Attack Curve", C, 0.5f, 2.0f, 1.0f, "s"),
    TOVI_ROW(22, "Vowel Release Curve", C, 0.5f, 2.0f, 1.0f, "s"),
    TOVI_ROW(23, "Vowel Attack", C, 0.01f, 1.0f, 0.2f, "s"),
    TOVI_ROW(24, "Vowel ADSR Weight", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(25, "Dynamics Attack Curve", C, 0.5f, 2.0f, 1.0f, "s"),
    TOVI_ROW(26, "Dynamics Release Curve", C, 0.5f, 2.0f, 1.0f, "s"),
    TOVI_ROW(27, "Dynamics Attack", C, 0.01f, 1.0f, 0.2f, "s"),
    TOVI_ROW(28, "Dynamics ADSR Weight", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(29, "Pitch Bend Attack", C, 0.0f, 1.0f, 0.1f, "%"),
    TOVI_ROW(30, "Pitch Bend Range", S, 0.0f, 24.0f, 2.0f, "%"),
    TOVI_ROW(31, "Velocity Vowel mod", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(32, "Velocity Dynamics mod", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(33, "Velocity Gain mod", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(34, "Ctrl2 Vowel mod", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(35, "Ctrl2 Dynamics mod", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(36, "Ctrl2 Gain mod", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(37, "Ctrl2 Attack", C, 0.0f, 1.0f, 0.1f, "s"),
    TOVI_ROW(38, "Ctrl1 Vowel mod", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(39, "Ctrl1 Dynamics mod", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(40, "Ctrl1 Gain mod", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(41, "Ctrl1 Attack", C, 0.0f, 1.0f, 0.1f, "s"),
    TOVI_ROW(42, "Voice Randomness", C, 0.0f, 1.0f, 0.5f, "%"),
    TOVI_ROW(43, "Num Voices", C, 1.0f, 2.0f, 1.0f, "%"),
    TOVI_ROW(44, "Spatial Width", C, 0.0f, 1.0f, 0.5f, "%"),
    TOVI_ROW(45, "Spatial Type", S, 0.0f, 2.0f, 0.0f, "%"),
    TOVI_ROW(46, "Body", C, 0.0f, 1.0f, 0.5f, "%"),
    TOVI_ROW(47, "Nose", C, 0.0f, 1.0f, 0.5f, "%"),
    TOVI_ROW(48, "Air", C, 0.0f, 1.0f, 0.5f, "%"),
    TOVI_ROW(49, "Reverb Size", C, 0.0f, 2.0f, 1.0f, "%"),
    TOVI_ROW(50, "Reverb Width", C, 0.0f, 1.0f, 0.7f, "%"),
    TOVI_ROW(51, "Reverb Level", C, 0.0f, 1.0f, 0.5f, "%"),
    TOVI_ROW(52, "Room Level", C, 0.0f, 3.0f, 1.0f, "%"),
    TOVI_ROW(53, "Output Gain", C, 0.0f, 1.0f, 0.8f, "%"),
    TOVI_ROW(54, "Velocity Mod Gain Attack", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(55, "Velocity Mod Gain Release", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(56, "Velocity Mod Pitch Attack", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(57, "Velocity Mod Vowel Attack", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(58, "Velocity Mod Dynamics Attack", C, -1.0f, 1.0f, 0.0f, "%"),
    TOVI_ROW(59, "Legato Pitch Glide Time", C, 0.0f, 1.0f, 0.1f, "s"),
    TOVI_ROW(60, "Legato Velocity Tween Time", C, 0.0f, 1.0f, 0.1f, "s"),
    TOVI_ROW(61, "Ctrl1 to pitch LFO range", C, 0.0f, 0.05f, 0.0f, "Hz"),
    TOVI_ROW(62, "Ctrl1 to vowel LFO range", C, 0.0f, 0.1f, 0.0f, "%"),
    TOVI_ROW(63, "Ctrl1 to dynamics LFO range", C, 0.0f, 0.5f, 0.0f, "%"),
    TOVI_ROW(64, "Ctrl1 to gain LFO range", C, 0.0f, 0.5f, 0.0f, "%"),
}};

#undef TOVI_ROW

float plainValueFromNormalised(int index, float normalisedValue) noexcept
{
    // This check comes before the range test. With w = 2v - 1: v = 0 gives -0.875, v = 0.5 gives
    // 0, v = 0.75 gives w = 0.5 and so 1.5, and v = 1 gives 3. Its table default of 0 on -1..1
    // normalises to 0.5, which maps back to 0 here.
    if (index == ParameterIndex::pitchAdsrWeight)
    {
        // Up to 3 above the middle, down to -0.875 below it.
        const float w = 2.0f * normalisedValue - 1.0f;
        if (w > 0.0f)
            return 3.0f * w;
        return (float)(0.875 * (double)w);
    }

    // An index outside the table yields 0 instead of reading past the array.
    if (index < 0 || index >= numParameters)
        return 0.0f;

    const ParameterSpec& spec = parameterTable[(std::size_t)index];
    // This is a linear map with no clamp, so a v outside 0..1 gives a value outside the row's
    // range. For example, Pitch LFO Rate (0.1 to 10) at v = 0.5 gives 0.1 + 9.9 * 0.5 = 5.05 Hz.
    return spec.minValue + (spec.maxValue - spec.minValue) * normalisedValue;
}

float normalisedDefault(int index) noexcept
{
    if (index < 0 || index >= numParameters)
        return 0.0f;
    const ParameterSpec& spec = parameterTable[(std::size_t)index];
    // This is the inverse of the linear map. For example, Pitch LFO Rate's default of 1.0 gives
    // (1.0 - 0.1) / 9.9, about 0.0909, and Dynamics' default of 0.1 on 0..0.999 gives about
    // 0.1001.
    const float proportion = (spec.defaultValue - spec.minValue) / (spec.maxValue - spec.minValue);
    // The result is clamped into 0..1, so a default outside its row's range still reports a valid
    // host value.
    return proportion < 0.0f ? 0.0f : (proportion > 1.0f ? 1.0f : proportion);
}

namespace
{
// Holds one 48-byte, zero-terminated text per parameter. It is built in the constructor from the
// table, so the table must be initialised before the first call.
struct IdentifierTexts
{
    char texts[numParameters][48]{};

    IdentifierTexts()
    {
        for (int i = 0; i < numParameters; ++i)
        {
            char* out = texts[i];
            int n = 0;
            // The tens digit is written only from 10 upward, so row 5 becomes "5Vowel LFO Range"
            // and row 42 becomes "42Voice Randomness". Two digits cover every index below 100.
            if (i >= 10)
                out[n++] = (char)('0' + i / 10);
            out[n++] = (char)('0' + i % 10);
            // Copying stops at 47 characters, so there is always room left for the terminator
            // written after the loop.
            for (const char* c = parameterTable[(std::size_t)i].name; *c != 0 && n < 47; ++c)
                out[n++] = *c;
            out[n] = 0;
        }
    }
};
} // namespace

const char* parameterIdentifierText(int index) noexcept
{
    // This is built on the first call, and C++ makes that initialisation thread-safe. Every later
    // call returns a pointer into the same buffers.
    static const IdentifierTexts identifiers;
    if (index < 0 || index >= numParameters)
        return "";
    return identifiers.texts[index];
}
