// Number texts from outside: the host's text for a parameter value and the stored "Zoom" text, read by
// the one number reader both use.

#include "editor/THWindowZoom.h"
#include "processor/ExactFloatParameter.h"
#include "processor/ParameterTable.h"
#include "storage/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Keeps SCOPED_TRACE readable. Any text over 40 bytes becomes its first 20 bytes plus its size, so
// 10240 nines print as twenty nines followed by "... (10240 bytes)".
std::string shortened(const std::string& text)
{
    return text.size() > 40 ? text.substr(0, 20) + "... (" + std::to_string(text.size()) + " bytes)" : text;
}
} // namespace

TEST(NumberText, TextWithoutAFiniteNumberLeavesTheParameterAndTheZoomAsTheyAre)
{
    // "Pitch Bend Range", 0 to 24, set to 6.
    const auto parameter = createHostParameter(ParameterIndex::pitchBendRange);
    // On the 0 to 24 range, 0.25 * 24 gives the 6 named above. Every unreadable case must leave
    // exactly this value.
    constexpr float current = 0.25f;
    parameter->setValue(current);
    // scaleFromSetting returns this scale whenever the text yields no usable zoom.
    constexpr float fallbackScale = 1.25f;

    // The same text goes to both readers. Finite numbers above the parameter's range clamp to 1.0.
    // For zoom, "150" reads as 1.5, since the value is a percentage, and "+2.5e+1 %" reads as 25,
    // giving 0.25. "1e300" is finite, but it falls outside the zoom range, so the zoom keeps the
    // fallback.
    const struct
    {
        std::string text;
        float normalised;
        float scale;
    } cases[] = {
        {"nan", current, fallbackScale},
        {"-nan", current, fallbackScale},
        {"  NaN dB", current, fallbackScale},
        {"inf", current, fallbackScale},
        {"-Infinity", current, fallbackScale},
        {"1e9999999999", current, fallbackScale},
        {"-1e9999999999", current, fallbackScale},
        {"1e309", current, fallbackScale},
        {"", current, fallbackScale},
        {"abc", current, fallbackScale},
        {"-", current, fallbackScale},
        {"L0E2337219393`", current, fallbackScale},
        // An exponent that wraps round to 2 in an int.
        {"1.5e4294967298", current, fallbackScale},
        {std::string(10240, '9'), current, fallbackScale},
        // Finite numbers, however they are written.
        {"-0", 0.0f, fallbackScale},
        {"1e-9999999999", 0.0f, fallbackScale},
        {"00E8888888888882", 0.0f, fallbackScale},
        {"  12.5 dB", 12.5f / 24.0f, fallbackScale},
        {"12.5e", 12.5f / 24.0f, fallbackScale},
        {"6e-1", 0.6f / 24.0f, fallbackScale},
        {"150", 1.0f, 1.5f},
        {"+2.5e+1 %", 1.0f, 0.25f},
        {std::string(10240, ' ') + "175%", 1.0f, 1.75f},
        {"1e300", 1.0f, fallbackScale},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(shortened(c.text));
        const juce::String text(c.text);
        // This is checked against a normalised expectation. For example, "  12.5 dB" reads 12.5,
        // giving 12.5 / 24, and "12.5e" also gives 12.5, because the trailing "e" is dropped.
        EXPECT_FLOAT_EQ(parameter->getValueForText(text), c.normalised);
        EXPECT_FLOAT_EQ(THWindowZoom::scaleFromSetting(text, fallbackScale), c.scale);
    }
}

// Each text must read to exactly the double that juce::String::getDoubleValue gives for it, bit
// for bit.
TEST(NumberText, ANumberReadsToTheSameBitsAsJuceReadsIt)
{
    const char* const texts[] = {
        "0",
        "12.5",
        "  12.5 dB",
        "\t\n-3.25e1x",
        "7.",
        ".5",
        "+2",
        "1e",
        "1e+",
        "2E-3",
        "0x10",
        "12,5",
        "1.5.2",
        "00012.500",
        "123456789012345678901234",
        "1234567890123456789.987",
        "0.123456789012345678901",
        "0.00000000000000000012345",
        "-0",
        "-0.0",
        "-0.",
        "-1e-400",
        "1.7976931348623157e308",
        "0.30000000000000004",
        "150",
    };

    for (const auto* text : texts)
    {
        SCOPED_TRACE(text);
        const auto number = readNumberText(text);
        // Every text here must give a value, including those with trailing characters such as
        // "1.5.2" or "12,5".
        ASSERT_TRUE(number.has_value());
        const double expected = juce::String(text).getDoubleValue();
        // memcmp is used instead of == because == treats -0.0 and 0.0 as equal. The "-0", "-0.0",
        // "-0." and "-1e-400" cases must keep the same sign of zero as JUCE.
        EXPECT_EQ(std::memcmp(&*number, &expected, sizeof(double)), 0) << *number << " against " << expected;
    }
}
