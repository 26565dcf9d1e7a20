#pragma once

#include "widgets/THButton.h"
#include "widgets/THList.h"

#include <array>

class SettingsStore;

// The window zoom: a small button in the editor's corner that opens a list of six sizes. Choosing
// one scales every plug-in window of the process at once (the desktop's global scale factor) and
// writes it to the settings file straight away, so every instance built later opens at that size.
// Not a component: the owner shows the button; the list's face is never shown.
class THWindowZoom : public THButton::Delegate, public THList::Delegate
{
public:
    static constexpr int numSizes = 6;
    static constexpr int zoomListId = 0;
    static constexpr const char* settingKey = "Zoom";
    // Stored percents outside this range, and text that is no number, are not applied.
    static constexpr float lowestPercent = 20.0f;
    static constexpr float highestPercent = 300.0f;

    THWindowZoom();

    // Binds the settings file and sets up the button and the list, which opens in `parent` with the
    // stored zoom marked ("100%" when the stored zoom is not one of the sizes).
    void setUp(SettingsStore& store, juce::Component& parent);

    // The stored zoom as a scale factor, or the current scale when nothing valid is stored.
    float readZoomSetting() const;
    // Applies the stored zoom when it differs from the current scale (the editor's last step).
    void applyStoredZoom();

    // The scale a stored text gives: percent / 100 for 20 to 300 percent, otherwise the fallback,
    // for text that is no number, NaN and infinity included.
    static float scaleFromSetting(const juce::String& text, float fallback) noexcept;
    // The list row of a scale, or the "100%" row when it is not one of the sizes.
    static int rowForScale(float scale) noexcept;
    static int percentForRow(int row) noexcept;

    float getCurrentScale() const noexcept { return currentScale; }
    THButton& getButton() noexcept { return zoomButton; }
    THList& getList() noexcept { return zoomList; }

    void buttonClicked(THButton* button, int x, int y) override;
    void listSelectionChanged(int listId, int row) override;
    juce::Rectangle<float> getPopupBounds(int listId) override;

private:
    static const std::array<const char*, numSizes> itemTexts;
    float currentScale = 1.0f;
    SettingsStore* settingsStore = nullptr;
    THButton zoomButton;
    THList zoomList;
};
