/*
 * Tests loadImageResource. The double-resolution entry is preferred, so knob_48_front comes back
 * at 96 pixels. The plain entry is used when there is no double one, and an unknown, empty or null
 * name gives an invalid image. A repeated load returns the already decoded image.
 */
#include "widgets/ImageResources.h"

#include <gtest/gtest.h>

TEST(ImageResources, PrefersTheDoubleResolutionImageThenThePlainOneElseNull)
{
    const auto knob = loadImageResource("knob_48_front");
    EXPECT_EQ(knob.getWidth(), 96);
    EXPECT_EQ(knob.getHeight(), 96);

    // Only a plain "_png" entry exists for the application icon.
    const auto icon = loadImageResource("tovi_icon");
    EXPECT_TRUE(icon.isValid());
    EXPECT_EQ(icon.getWidth(), 1024);

    EXPECT_FALSE(loadImageResource("no_such_image").isValid());
    EXPECT_FALSE(loadImageResource("").isValid());
    EXPECT_FALSE(loadImageResource(nullptr).isValid());
}

TEST(ImageResources, DecodesEachImageOnceAndSharesIt)
{
    const auto first = loadImageResource("knob_32_front");
    const auto second = loadImageResource("knob_32_front");
    ASSERT_TRUE(first.isValid());
    // Equal pixel data pointers mean both loads share one decoded image, not two copies.
    EXPECT_EQ(first.getPixelData(), second.getPixelData());
}
