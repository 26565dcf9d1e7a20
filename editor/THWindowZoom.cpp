/*
 * Keeps the process-wide zoom and the stored setting in step: setUp binds the store and the list,
 * applyStoredZoom brings the desktop scale to the stored value, and a list choice stores the new
 * percent, saves it, applies it and closes the list.
 */
#include "editor/THWindowZoom.h"

#include "storage/NumberText.h"
#include "storage/SettingsStore.h"

#include <cmath>

namespace
{
constexpr int percents[THWindowZoom::numSizes] = {75, 100, 125, 150, 175, 200};
// Row 1 is 100%, the answer for any scale that is not one of the sizes.
constexpr int defaultRow = 1;
constexpr float buttonSize = 16.0f;
// The zoom list's panel in the parent's coordinates, whatever list asks.
const juce::Rectangle<float> popupBounds{25, 10, 80, 220};
} // namespace

const std::array<const char*, THWindowZoom::numSizes> THWindowZoom::itemTexts = {"75%",  "100%", "125%",
                                                                                 "150%", "175%", "200%"};

THWindowZoom::THWindowZoom() = default;

void THWindowZoom::setUp(SettingsStore& store, juce::Component& parent)
{
    settingsStore = &store;
    zoomButton.setImage("btn_zoom_default", buttonSize, buttonSize);
    zoomButton.setDelegate(this);
    // Built with row 0 selected and then moved to the stored zoom's row.
    zoomList.initialise(this, &parent, zoomListId, itemTexts.data(), numSizes, 0, false);
    zoomList.setSelectedIndex(rowForScale(readZoomSetting()));
}

float THWindowZoom::scaleFromSetting(const juce::String& text, float fallback) noexcept
{
    const auto number = readNumberText(text);

    // Far outside the range, a number may have no float to become.
    if (!number.has_value() || !(*number > lowestPercent - 1.0 && *number < highestPercent + 1.0))
        return fallback;

    // "19.5" passes the wide check above but fails this one, so the fallback is returned; "150"
    // gives 1.5.
    const auto percent = (float)*number;
    if (percent < lowestPercent || percent > highestPercent)
        return fallback;
    return percent * 0.01f;
}

int THWindowZoom::rowForScale(float scale) noexcept
{
    if (!std::isfinite(scale))
        return defaultRow;
    // Rounds to whole percents, so 1.249 still finds 125; 1.1 gives 110, which has no row, so row
    // 1 is returned.
    const long percent = std::lround((double)scale * 100.0);
    for (int row = 0; row < numSizes; ++row)
        if (percents[row] == percent)
            return row;
    return defaultRow;
}

int THWindowZoom::percentForRow(int row) noexcept
{
    return row >= 0 && row < numSizes ? percents[row] : percents[defaultRow];
}

float THWindowZoom::readZoomSetting() const
{
    if (settingsStore == nullptr)
        return currentScale;
    // A missing key reads as "100", a scale of 1.
    return scaleFromSetting(settingsStore->getProperties().getValue(settingKey, "100"), currentScale);
}

void THWindowZoom::applyStoredZoom()
{
    const float scale = readZoomSetting();
    // An equal scale leaves the desktop untouched.
    if (scale != currentScale)
    {
        currentScale = scale;
        juce::Desktop::getInstance().setGlobalScaleFactor(scale);
    }
}

void THWindowZoom::buttonClicked(THButton*, int, int)
{
    zoomList.revealButtonClicked();
}

void THWindowZoom::listSelectionChanged(int, int row)
{
    if (row < 0 || row >= numSizes || settingsStore == nullptr)
        return;

    const int percent = percents[row];
    auto& properties = settingsStore->getProperties();
    properties.setValue(settingKey, juce::String(percent));
    properties.save();
    // currentScale is updated as well, so a later applyStoredZoom finds nothing to change.
    currentScale = (float)percent * 0.01f;
    juce::Desktop::getInstance().setGlobalScaleFactor(currentScale);
    zoomList.closePopup();
}

juce::Rectangle<float> THWindowZoom::getPopupBounds(int)
{
    return popupBounds;
}
