/*
 * Tests SharedFontSet, a shared font set counted by its users. Each acquireEmbeddedFonts adds a
 * user and each release removes one; instance() is null once no user remains. The regular and
 * monoSemibold accessors return fonts at the asked height, and widgets draw with the same set. The
 * tests expect no set to exist when they start.
 */
#include "widgets/SharedFontSet.h"
#include "widgets/THChangeView.h"

#include <gtest/gtest.h>

TEST(SharedFontSet, UseCountKeepsTheSetUntilTheLastRelease)
{
    // Precondition: no other user holds the set, so the counts below start from zero.
    ASSERT_EQ(SharedFontSet::instance(), nullptr);
    auto* first = SharedFontSet::acquireEmbeddedFonts();
    auto* second = SharedFontSet::acquireEmbeddedFonts();
    EXPECT_EQ(first, second);
    EXPECT_EQ(SharedFontSet::instance(), first);
    // Two fonts at the same height share one typeface name.
    EXPECT_EQ(first->regular(14.0f).getTypefacePtr()->getName(),
              first->regular(14.0f).getTypefacePtr()->getName());
    EXPECT_NE(first->regular(12.0f).getTypefaceName(), first->monoSemibold(10.0f).getTypefaceName());

    // One of the two users has released, and the set is still there and still measures text.
    SharedFontSet::release();
    EXPECT_EQ(SharedFontSet::instance(), first);
    EXPECT_GT(first->regular(12.0f).getStringWidthFloat("Tovi"), 0.0f);

    SharedFontSet::release();
    EXPECT_EQ(SharedFontSet::instance(), nullptr);

    // A later user makes a new set from the embedded data.
    auto* fresh = SharedFontSet::acquireEmbeddedFonts();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(SharedFontSet::instance(), fresh);
    EXPECT_GT(fresh->regular(12.0f).getStringWidthFloat("Tovi"), 0.0f);
    SharedFontSet::release();
    EXPECT_EQ(SharedFontSet::instance(), nullptr);
}

TEST(SharedFontSet, EachUserSetsTheHeightItNeedsOnItsOwnCopy)
{
    auto* fonts = SharedFontSet::acquireEmbeddedFonts();
    juce::Label label;
    label.setFont(fonts->regular(14.0f));

    // A widget draws with the shared font at 12.
    THChangeView view;
    view.setBounds(0, 0, 50, 18);
    view.setText("1.0 s");
    // Forces the view to paint, which uses the shared regular font at 12.
    view.createComponentSnapshot(view.getLocalBounds());
    EXPECT_EQ(fonts->regular(12.0f).getHeight(), 12.0f);

    // The label's font at 14 is unchanged by the widget's drawing, and each accessor still returns
    // the height it was asked for.
    EXPECT_EQ(label.getFont().getHeight(), 14.0f);
    EXPECT_EQ(fonts->monoSemibold(10.0f).getHeight(), 10.0f);
    EXPECT_EQ(fonts->regular(14.0f).getHeight(), 14.0f);
    SharedFontSet::release();
}

TEST(SharedFontSet, TheFontsAreTheEmbeddedOverpassFaces)
{
    auto* fonts = SharedFontSet::acquireEmbeddedFonts();
    // Matched case-insensitively on part of the name, so only the family is checked.
    EXPECT_TRUE(fonts->regular(14.0f).getTypefaceName().containsIgnoreCase("Overpass"));
    EXPECT_TRUE(fonts->monoSemibold(10.0f).getTypefaceName().containsIgnoreCase("Overpass Mono"));
    SharedFontSet::release();
}
