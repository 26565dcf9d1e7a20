/*
 * Holds the reverb tone table, the tone and resource name lists, and the two steps that turn a
 * tone block into reverb settings. readToneSettings decodes the block's little-endian words and
 * scales them by the table's ranges into a ToneSettings. applyToneSettings then passes those
 * settings to a ReverbEngine one setter at a time. Only rows named in the Row enum are used, so
 * Decay and rows 19 to 25 are decoded but ignored. Call the reader first and then hand its result
 * to the applier.
 */
#include "processor/ReverbTones.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <juce_core/juce_core.h>

#include "dsp/reverb/ReverbEngine.h"

namespace ReverbTones
{
namespace
{
constexpr ParameterKind C = ParameterKind::continuous;
constexpr ParameterKind S = ParameterKind::stepped;
constexpr ParameterKind O = ParameterKind::onOff;

// Each choices list ends with nullptr, since the choices field carries no count.
const char* const enabledChoices[] = {"Enabled", "Disabled", nullptr};
const char* const eqTypeChoices[] = {"HIGH_PASS", "LOW SHELF", "PEAK", "HIGH SHELF", "LOW PASS", nullptr};
const char* const algorithmChoices[] = {"Type One", "Type Two", "Type Three", nullptr};
const char* const bypassChoices[] = {"Off", "On", nullptr};

// These are row numbers of the tone table that the reader uses. Row 11 (Decay) and rows 19 to 25
// have no entry, so nothing reads their words.
enum Row
{
    preDelay = 0,
    preEqBypass = 1,
    preEqType = 2,
    preEqFrequency = 3,
    preEqQ = 4,
    preEqGain = 5,
    postEqBypass = 6,
    postEqType = 7,
    postEqFrequency = 8,
    postEqQ = 9,
    postEqGain = 10,
    damping = 12,
    diffusion = 13,
    spread = 14,
    modulationRate = 15,
    modulationDepth = 16,
    reverbType = 17,
    earlyLateMix = 18
};

const char* const toneNames[numTones] = {"Normal", "Dark", "Bright", "Cold", "Warm", "Boomy"};
const char* const resourceNames[numTones] = {"normal_drp", "dark_drp", "bright_drp",
                                             "cold_drp",   "warm_drp", "boomy_drp"};
} // namespace

// This macro is like the host parameter row macro but also takes the list of step names for
// stepped and on/off rows.
#define TOVI_TONE_ROW(i, name, kind, lo, hi, def, unit, choices)                                             \
    ParameterSpec                                                                                            \
    {                                                                                                        \
        i, kind, lo, hi, def, name, unit, name, choices                                                      \
    }

// Each row's first argument must equal its position and any Row enum value naming it, because the
// reader indexes both the words and this table by that number.
const std::array<ParameterSpec, numRows> table{{
    TOVI_TONE_ROW(0, "Pre-Delay", C, 0.0f, 300.0f, 0.0f, "ms", nullptr),
    TOVI_TONE_ROW(1, "Pre EQ Bypass On/Off", O, 0.0f, 1.0f, 0.0f, "", enabledChoices),
    TOVI_TONE_ROW(2, "Pre EQ Type", S, 0.0f, 4.0f, 0.0f, "", eqTypeChoices),
    TOVI_TONE_ROW(3, "Pre EQ Freq", C, 20.0f, 20000.0f, 20.0f, "Hz", nullptr),
    TOVI_TONE_ROW(4, "Pre EQ Q Factor", C, 0.1f, 5.0f, 0.1f, "", nullptr),
    TOVI_TONE_ROW(5, "Pre EQ Gain", C, -16.0f, 16.0f, 0.0f, "dB", nullptr),
    TOVI_TONE_ROW(6, "Post EQ Bypass On/Off", O, 0.0f, 1.0f, 0.0f, "", enabledChoices),
    TOVI_TONE_ROW(7, "Post EQ Type", S, 0.0f, 4.0f, 0.0f, "", eqTypeChoices),
    TOVI_TONE_ROW(8, "Post EQ Freq", C, 20.0f, 20000.0f, 20.0f, "Hz", nullptr),
    TOVI_TONE_ROW(9, "Post EQ Q Factor", C, 0.1f, 5.0f, 0.1f, "", nullptr),
    TOVI_TONE_ROW(10, "Post EQ Gain", C, -16.0f, 16.0f, 0.0f, "dB", nullptr),
    TOVI_TONE_ROW(11, "Decay", C, 0.0f, 25.0f, 0.0f, "s", nullptr),
    TOVI_TONE_ROW(12, "Damping", C, 20.0f, 20000.0f, 20.0f, "Hz", nullptr),
    TOVI_TONE_ROW(13, "Diffusion", C, 0.0f, 100.0f, 0.0f, "%", nullptr),
    TOVI_TONE_ROW(14, "Spread", C, 0.0f, 100.0f, 0.0f, "%", nullptr),
    TOVI_TONE_ROW(15, "Mod Rate", C, 0.05f, 1.0f, 0.05f, "Hz", nullptr),
    TOVI_TONE_ROW(16, "Mod Depth", C, 0.0f, 100.0f, 0.0f, "%", nullptr),
    TOVI_TONE_ROW(17, "Reverb Type", S, 0.0f, 2.0f, 0.0f, "", algorithmChoices),
    TOVI_TONE_ROW(18, "ER/LR Mix", C, 0.0f, 100.0f, 0.0f, "%", nullptr),
    TOVI_TONE_ROW(19, "Dry", C, 0.0f, 100.0f, 0.0f, "%", nullptr),
    TOVI_TONE_ROW(20, "Wet", C, 0.0f, 100.0f, 0.0f, "%", nullptr),
    TOVI_TONE_ROW(21, "Ducker On/Off", O, 0.0f, 1.0f, 0.0f, "", enabledChoices),
    TOVI_TONE_ROW(22, "Ducker Threshold", C, -96.0f, 0.0f, 0.0f, "dB", nullptr),
    TOVI_TONE_ROW(23, "Ducker Attack", C, 0.1f, 200.0f, 0.1f, "ms", nullptr),
    TOVI_TONE_ROW(24, "Ducker Release", C, 1.0f, 800.0f, 1.0f, "ms", nullptr),
    TOVI_TONE_ROW(25, "Bypass On/Off", O, 0.0f, 1.0f, 0.0f, "", bypassChoices),
}};

#undef TOVI_TONE_ROW

const char* getToneName(int index) noexcept
{
    // An index outside 0..5 falls back to "Normal".
    return toneNames[(index >= 0 && index < numTones) ? index : 0];
}

const char* getResourceName(int index) noexcept
{
    return resourceNames[(index >= 0 && index < numTones) ? index : 0];
}

ToneSettings readToneSettings(const void* data, int size) noexcept
{
    // The array is zero-filled, so rows that the loop never reaches stay 0.
    std::array<float, numRows> words{};
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A null pointer counts as zero bytes, so every row then reads as 0.
    const int available = data != nullptr ? size : 0;

    for (int row = 0; row < numRows; ++row)
    {
        // Row r starts at byte 4r. A 13-byte block therefore gives rows 0 to 2, and row 3 (bytes
        // 12 to 15) is cut short, so the loop stops.
        const int offset = row * 4;
        if (offset + 4 > available)
            break; // a word cut short reads as 0, like the rows after it

        // The word is assembled as little-endian whatever the host's byte order, and memcpy then
        // reinterprets its bits as a float without type-punning through pointers.
        const uint32_t bits = juce::ByteOrder::littleEndianInt(bytes + offset);
        std::memcpy(&words[(size_t)row], &bits, sizeof(float));
        // NaN or infinity would pass through the scaling below, so it becomes 0.
        if (!std::isfinite(words[(size_t)row]))
            words[(size_t)row] = 0.0f;
    }

    // This scales a row's word by its table range, for example a Pre EQ Freq word of 0.5 gives 20
    // + 19980 * 0.5 = 10010 Hz. Words are not clamped to 0..1 first.
    auto plain = [&words](int row)
    {
        const ParameterSpec& spec = table[(size_t)row];
        return spec.minValue + (spec.maxValue - spec.minValue) * words[(size_t)row];
    };
    // nearbyint rounds to the nearest integer in the current rounding mode, which by default sends
    // halves to the even neighbour. For example, a Pre EQ Type word of 0.625 scales to 2.5 and
    // becomes 2.
    auto nearestEven = [](float value) { return (int)std::nearbyint(value); };

    ToneSettings settings;
    settings.preDelayMs = plain(preDelay);
    // Bypass flags test the raw word rather than the scaled value, so a word above 0.5 sets the
    // flag true.
    settings.preEqBypass = words[preEqBypass] > 0.5f;
    settings.preEqType = nearestEven(plain(preEqType));
    settings.preEqFrequency = plain(preEqFrequency);
    settings.preEqQ = plain(preEqQ);
    settings.preEqGain = plain(preEqGain);
    settings.postEqBypass = words[postEqBypass] > 0.5f;
    settings.postEqType = nearestEven(plain(postEqType));
    settings.postEqFrequency = plain(postEqFrequency);
    settings.postEqQ = plain(postEqQ);
    settings.postEqGain = plain(postEqGain);
    settings.dampingHz = plain(damping);
    // Diffusion, spread, modulation depth and early/late mix are passed as the raw 0..1 word, not
    // scaled to the table's 0..100 range.
    settings.diffusion = words[diffusion];
    settings.spread = words[spread];
    settings.modulationRateHz = plain(modulationRate);
    settings.modulationDepth = words[modulationDepth];
    // The algorithm is truncated, not rounded. A word of 0.9 gives 1.8 and then 1, so only a word
    // of 1 or more reaches 2.
    settings.algorithm = (int)std::trunc(plain(reverbType));
    settings.earlyLateMix = words[earlyLateMix];
    return settings;
}

void applyToneSettings(ReverbEngine& reverb, const ToneSettings& s) noexcept
{
    // Each EQ receives its frequency, Q and gain before its type and bypass, and the algorithm is
    // set last. Keep this order when adding setters.
    reverb.setPreEqFrequency(s.preEqFrequency);
    reverb.setPreEqQ(s.preEqQ);
    reverb.setPreEqGain(s.preEqGain);
    reverb.setPreEqType(s.preEqType);
    reverb.setPreEqBypass(s.preEqBypass);
    reverb.setPreDelay(s.preDelayMs);
    reverb.setDiffusion(s.diffusion);
    reverb.setToneSpread(s.spread);
    reverb.setDampingFrequency(s.dampingHz);
    reverb.setModulationRate(s.modulationRateHz);
    reverb.setModulationDepth(s.modulationDepth);
    reverb.setPostEqFrequency(s.postEqFrequency);
    reverb.setPostEqQ(s.postEqQ);
    reverb.setPostEqGain(s.postEqGain);
    reverb.setPostEqType(s.postEqType);
    reverb.setPostEqBypass(s.postEqBypass);
    reverb.setEarlyLateMix(s.earlyLateMix);
    reverb.setAlgorithm(s.algorithm);
}
} // namespace ReverbTones
