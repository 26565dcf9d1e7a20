#include "tests/support/TestDataFolder.h"
#include "tests/support/UniqueTempFolder.h"

#include <gtest/gtest.h>

#include <functional>

// A name freed by one test must not come back for the next: a process still using it elsewhere would
// share its folder, and lose it when the other one finishes.
TEST(TemporaryFolders, NamesAreNeverTakenAgain)
{
    const struct
    {
        const char* maker;
        std::function<juce::File()> makeAndRemove;
    } makers[] = {
        {"createUniqueTempFolder",
         []
         {
             const auto folder = createUniqueTempFolder("tovi-test-");
             folder.deleteRecursively();
             return folder;
         }},
        {"TestDataFolder",
         [] {
             return TestDataFolder({false, false, false}).getRoot();
         }},
    };

    for (const auto& maker : makers)
    {
        SCOPED_TRACE(maker.maker);
        const auto first = maker.makeAndRemove();
        const auto second = maker.makeAndRemove();

        EXPECT_NE(first, juce::File());
        EXPECT_NE(first, second);
        EXPECT_FALSE(first.exists());
    }
}
