/*
 * Keeps one process-wide font set behind a use count. acquire increments the count and creates the
 * set only when none exists. release decrements the count and deletes the set at zero. The getters
 * set the requested height on the shared font before returning it, so callers draw right after
 * asking.
 */
#include "widgets/SharedFontSet.h"

#include "resources/Resources.h"

namespace
{
// Process-wide and touched only on the message thread, which JUCE shares between all instances.
int useCount = 0;
SharedFontSet* currentSet = nullptr;

juce::Font makeEmbeddedFont(const char* data, int numBytes)
{
    return juce::Font(juce::Typeface::createSystemTypefaceFor(data, (size_t)numBytes));
}
} // namespace

SharedFontSet::SharedFontSet(juce::Font regular, juce::Font secondRegular, juce::Font monoSemibold)
    : regularFont(std::move(regular)), secondRegularFont(std::move(secondRegular)),
      monoSemiboldFont(std::move(monoSemibold))
{
}

SharedFontSet* SharedFontSet::acquire(juce::Font regular, juce::Font secondRegular, juce::Font monoSemibold)
{
    ++useCount;
    if (currentSet == nullptr)
        currentSet = new SharedFontSet(std::move(regular), std::move(secondRegular), std::move(monoSemibold));
    return currentSet;
}

SharedFontSet* SharedFontSet::acquireEmbeddedFonts()
{
    return acquire(
        makeEmbeddedFont(Resources::overpassregular_otf, Resources::overpassregular_otfSize),
        makeEmbeddedFont(Resources::overpassregular_otf, Resources::overpassregular_otfSize),
        makeEmbeddedFont(Resources::overpassmonosemibold_otf, Resources::overpassmonosemibold_otfSize));
}

void SharedFontSet::release()
{
    jassert(useCount > 0);
    --useCount;
    // Example: two acquires then two releases take the count 1, 2, 1, 0. Only the second release
    // deletes the set, and the next acquire builds a new one.
    if (useCount <= 0 && currentSet != nullptr)
    {
        useCount = 0;
        delete currentSet;
        currentSet = nullptr;
    }
}

SharedFontSet* SharedFontSet::instance() noexcept
{
    return currentSet;
}

juce::Font& SharedFontSet::regular(float height)
{
    // Returns a reference to the shared font, so this height is what every other user sees until
    // one of them sets another.
    regularFont.setHeight(height);
    return regularFont;
}

juce::Font& SharedFontSet::monoSemibold(float height)
{
    monoSemiboldFont.setHeight(height);
    return monoSemiboldFont;
}

void SharedFontSet::useRegularFont(juce::Graphics& g, float height)
{
    if (currentSet != nullptr)
        g.setFont(currentSet->regular(height));
}
