#pragma once

#include "storage/PresetStore.h"

// The listed preset whose file this is, or the empty record (not valid) when the store lists none.
inline PresetRecord listedPreset(const PresetStore& store, const juce::File& file)
{
    for (const auto& category : store.getCategories())
        for (const auto& preset : category.presets)
            if (juce::File(preset.path) == file)
                return preset;
    return {};
}
