#pragma once

// The names the product is known by on disk and to hosts, in one place: the data folder
// (<common application data>/makerName/productName), the settings file, the preset folders and the
// application group.
namespace ProductNames
{
constexpr const char* productName = "Tovi";
constexpr const char* makerName = "Tarnholme";
constexpr const char* groupIdentifier = "group.tarnholme.tovi";
constexpr const char* factoryPresetFolder = "Factory Presets";
constexpr const char* userPresetFolder = "User Presets";

// Compile-time text comparison, for checking these against the build's own product names.
constexpr bool sameText(const char* a, const char* b) noexcept
{
    return *a == *b && (*a == 0 || sameText(a + 1, b + 1));
}
} // namespace ProductNames
