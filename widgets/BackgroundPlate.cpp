/*
 * Hands each press on the plate to its listener, if one is set, and fills it.
 */
#include "widgets/BackgroundPlate.h"

void BackgroundPlate::mouseDown(const juce::MouseEvent&)
{
    if (listener != nullptr)
        listener->backgroundClicked();
}

void BackgroundPlate::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0x3d000000));
}
