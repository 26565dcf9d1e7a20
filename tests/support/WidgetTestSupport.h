#pragma once

#include "widgets/SharedFontSet.h"

#include <gtest/gtest.h>

// A fixture for tests that draw text: holds one use of the shared font set for the test's duration.
class WithSharedFonts : public ::testing::Test
{
protected:
    void SetUp() override { fonts = SharedFontSet::acquireEmbeddedFonts(); }
    void TearDown() override { SharedFontSet::release(); }

    SharedFontSet* fonts = nullptr;
};

// Small injected images, so tests do not depend on the art: a solid colour with an optional marked
// top-left corner (a square of a quarter of the width) that shows rotation and placement.
inline juce::Image makeTestImage(int width, int height, juce::Colour colour,
                                 juce::Colour corner = juce::Colours::transparentBlack)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(colour);
    if (!corner.isTransparent())
    {
        g.setColour(corner);
        g.fillRect(0, 0, juce::jmax(1, width / 4), juce::jmax(1, height / 4));
    }
    return image;
}
