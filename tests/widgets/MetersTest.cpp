/*
 * Tests Meters, a row of LEDs drawn from four images (green, yellow, red and unlit) with a set
 * count, size and level in dB. readLeds renders the meter and samples each LED's centre as one
 * letter, so a whole bar compares as a string. The cases show when an LED lights, that LEDs 0 to
 * 15 are green, 16 to 18 yellow and 19 to 21 red, and that the meter repaints only when the lit
 * count changes. They also show that mouse hit-testing passes through the meter.
 */
#include "tests/support/Snapshots.h"
#include "widgets/Meters.h"

#include <gtest/gtest.h>

namespace
{
// off is the colour of the image for unlit LEDs.
const juce::Colour green(0xff00ff00), yellow(0xffffff00), red(0xffff0000), off(0xff404040);

// A single-colour image, so the centre of each drawn LED shows exactly that colour and readLeds
// can compare with ==.
juce::Image solid(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 2, 2, false);
    image.clear(image.getBounds(), colour);
    return image;
}

// LEDs 10 pixels square, 20 apart, so each can be read at its centre: what each LED shows, as letters
// g, y, r for lit and - for off.
std::string readLeds(Meters& meter, int count)
{
    const auto image = Snapshots::render(meter);
    std::string shown;
    for (int i = 0; i < count; ++i)
    {
        // Centre of LED i. '?' marks any colour that is not one of the four images.
        const auto pixel = image.getPixelAt(i * 20 + 5, 5);
        shown += pixel == green ? 'g' : pixel == yellow ? 'y' : pixel == red ? 'r' : pixel == off ? '-' : '?';
    }
    return shown;
}
} // namespace

TEST(Meters, LevelLightsTheLedsWhoseThresholdItExceedsByTwoDecibels)
{
    struct Case
    {
        float level;
        const char* leds;
    };
    // The first LED lights only above -98 dB, its threshold plus 2, so -98 itself lights nothing.
    // At 0 dB the top 2 LEDs stay off; at 5 dB all 22 are lit.
    const Case cases[] = {
        {-100.0f, "----------------------"}, {-99.9f, "----------------------"},
        {-97.9f, "g---------------------"},  {-98.0f, "----------------------"},
        {-75.0f, "gg--------------------"},  {-11.0f, "gggggggggggggggg------"},
        {0.0f, "ggggggggggggggggyyyr--"},    {5.0f, "ggggggggggggggggyyyrrr"},
    };

    Meters meter;
    meter.setImages(solid(green), solid(yellow), solid(red), solid(off));
    meter.setLedCount(22);
    meter.setLedSize(10.0f);
    // A width of 10 + 21 * 20 = 430 puts 22 LEDs of size 10 exactly 20 apart, the spacing readLeds
    // assumes.
    meter.setBounds(0, 0, 10 + 21 * 20, 10);
    for (const auto& c : cases)
    {
        meter.setLevel(c.level);
        EXPECT_EQ(readLeds(meter, 22), c.leds) << "level " << c.level << " dB";
    }
}

TEST(Meters, OddCountsAndMissingImages)
{
    Meters meter;
    meter.setImages(solid(green), solid(yellow), solid(red), solid(off));
    meter.setLedSize(10.0f);
    meter.setBounds(0, 0, 100, 10);
    // 0 dB is well above the first LED's threshold, so LED 0 is lit green in each count below.
    meter.setLevel(0.0f);

    // One LED sits at x 0 (its threshold is -100 dB).
    meter.setLedCount(1);
    auto image = Snapshots::render(meter);
    EXPECT_EQ(image.getPixelAt(5, 5), green);
    // Beyond the one 10-wide LED nothing is drawn.
    EXPECT_EQ(image.getPixelAt(15, 5).getAlpha(), 0);

    meter.setLedCount(0);
    image = Snapshots::render(meter);
    EXPECT_EQ(image.getPixelAt(5, 5).getAlpha(), 0);

    // Without an off image the unlit LEDs are simply not drawn.
    meter.setImages(solid(green), solid(yellow), solid(red), {});
    meter.setLedCount(2);
    // -97 dB lights only LED 0, and the unlit LED 1 covers pixel 95 of the 100-wide meter.
    meter.setLevel(-97.0f);
    image = Snapshots::render(meter);
    EXPECT_EQ(image.getPixelAt(5, 5), green);
    EXPECT_EQ(image.getPixelAt(95, 5).getAlpha(), 0);
}

TEST(Meters, IgnoresTheMouseAndRepaintsOnlyWhenAnotherNumberOfLedsLights)
{
    juce::Component owner;
    owner.setSize(200, 50);
    Meters meter;
    owner.addAndMakeVisible(meter);
    meter.setBounds(0, 0, 100, 3);
    meter.setLedCount(22);
    // getComponentAt finds only visible components. Getting the owner back at a point over the
    // meter shows that the meter takes no mouse hits.
    owner.setVisible(true);
    EXPECT_EQ(owner.getComponentAt(juce::Point<int>(50, 1)), &owner);

    struct Case
    {
        float level;
        int lit;
        int repaints;
    };
    // LED 14's threshold is -16.24 dB and LED 15's -13.30 dB: lit above -14.24 and -11.30.
    const Case cases[] = {
        {-100.0f, 0, 0}, {-20.0f, 13, 1}, {-20.4f, 13, 0}, {-14.0f, 15, 1}, {-12.0f, 15, 0},
        {-11.0f, 16, 1}, {-11.0f, 16, 0}, {-99.95f, 0, 1}, {-100.0f, 0, 0}, {-97.9f, 1, 1},
    };
    for (const auto& c : cases)
    {
        const int before = meter.getRepaintCount();
        meter.setLevel(c.level);
        EXPECT_EQ(meter.getLitCount(), c.lit) << c.level << " dB";
        EXPECT_EQ(meter.getRepaintCount() - before, c.repaints) << c.level << " dB";
    }
}

TEST(Meters, SnapshotsWithTheEditorArt)
{
    juce::Component owner;
    owner.setSize(120, 30);
    // setImages is never called here, so the snapshot shows the meter's own images at three
    // levels, one meter row every 7 pixels.
    Meters meters[3];
    const float levels[] = {-100.0f, -12.0f, 3.0f};
    for (int i = 0; i < 3; ++i)
    {
        meters[i].setLedCount(22);
        meters[i].setLedSize(3.0f);
        meters[i].setBounds(10, 6 + 7 * i, 100, 3);
        meters[i].setLevel(levels[i]);
        owner.addAndMakeVisible(meters[i]);
    }
    EXPECT_TRUE(Snapshots::write(owner, "widgets", "meters_silent_minus12_plus3"));
}
