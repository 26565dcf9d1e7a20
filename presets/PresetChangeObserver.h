#pragma once

// Preset-change messages from outside the preset manager: short commands, or a whole preset file.
class PresetChangeObserver
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // A zero-terminated UTF-8 text: "p" reloads the library, "r" relists the "User Presets" category,
        // anything else is the Base64 of a preset file to apply.
        virtual void presetMessageReceived(const char* text) = 0;
    };
};
