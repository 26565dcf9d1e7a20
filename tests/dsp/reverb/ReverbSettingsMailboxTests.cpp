/*
 * Checks that the mailbox hands each posted setting to collect's callback once, with the last
 * value posted, and holds nothing afterwards. collectAll turns the callback calls into a vector so
 * that whole results can be compared in order.
 */
#include "dsp/reverb/ReverbSettingsMailbox.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Collected = std::vector<std::pair<ReverbSettingsMailbox::Setting, float>>;

Collected collectAll(ReverbSettingsMailbox& mailbox)
{
    Collected collected;
    mailbox.collect([&](ReverbSettingsMailbox::Setting setting, float value)
                    { collected.emplace_back(setting, value); });
    return collected;
}
} // namespace

TEST(ReverbSettingsMailbox, CollectsEachPostedSettingOnceWithItsLatestValue)
{
    ReverbSettingsMailbox mailbox;
    EXPECT_TRUE(collectAll(mailbox).empty());

    mailbox.post(ReverbSettingsMailbox::algorithm, 1.0f);
    mailbox.post(ReverbSettingsMailbox::preDelay, 20.0f);
    mailbox.post(ReverbSettingsMailbox::preDelay, 30.0f);

    // preDelay was posted after algorithm but is expected first, and the 20 it was first given is
    // gone.
    const Collected expected = {{ReverbSettingsMailbox::preDelay, 30.0f},
                                {ReverbSettingsMailbox::algorithm, 1.0f}};
    EXPECT_EQ(collectAll(mailbox), expected);
    // Collect drains the mailbox, so with no new post it yields an empty list.
    EXPECT_TRUE(collectAll(mailbox).empty());

    // Posting the same value again still counts as a new post.
    mailbox.post(ReverbSettingsMailbox::algorithm, 1.0f);
    const Collected again = {{ReverbSettingsMailbox::algorithm, 1.0f}};
    EXPECT_EQ(collectAll(mailbox), again);
}
