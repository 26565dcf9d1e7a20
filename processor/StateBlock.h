#pragma once

#include <array>

#include <juce_core/juce_core.h>

#include "processor/EngineControl.h"
#include "processor/ParameterTable.h"
#include "storage/PresetStore.h"

// The instrument's whole restorable state as one block of little-endian 32-bit words, no header and
// no gaps: the 65 normalised host parameters, then the selections that are not host parameters.
// The host saves it with its project; a preset file carries it after its file header.
namespace StateBlock
{
// The host form names the current preset by two hashes after the selections; the preset form does
// not, and a preset never changes the controller sources or the current preset.
enum class Form
{
    host,
    preset
};

constexpr int wordBytes = 4;

// Byte offsets of the fields.
constexpr int parametersOffset = 0; // float32 x 65, in parameter table order
constexpr int legatoOffset = parametersOffset + numParameters * wordBytes;                 // 1 on, 0 off
constexpr int reverbToneOffset = legatoOffset + wordBytes;                                 // 0 to 5
constexpr int lfoShapesOffset = reverbToneOffset + wordBytes;                              // 4 lanes, 0 to 3
constexpr int waveletSetOffset = lfoShapesOffset + EngineControl::numLfoLanes * wordBytes; // 0 to 2
constexpr int controllerSourcesOffset = waveletSetOffset + wordBytes; // Ctrl1, then Ctrl2
constexpr int roomOffset = controllerSourcesOffset + EngineControl::numControllers * wordBytes; // 0 to 4
constexpr int categoryHashOffset = roomOffset + wordBytes; // host form with a current preset only
constexpr int presetHashOffset = categoryHashOffset + wordBytes;

// Sizes of the forms. The legacy form (embedded preset states, old preset files) has three words
// after the room that no writer produces; read as a host state, its first two are taken as hashes.
constexpr int presetFormBytes = categoryHashOffset;
constexpr int hostFormBytes = presetHashOffset + wordBytes;
constexpr int legacyFormBytes = presetFormBytes + 3 * wordBytes;

// Hosts' projects and preset files hold these layouts: they never move.
static_assert(legatoOffset == 260 && roomOffset == 296 && presetFormBytes == 300 && hostFormBytes == 308);
static_assert(legacyFormBytes == (int)PresetFile::legacyStateSize, "preset files carry the legacy form");

// The block's fields as values; what a short block leaves out is marked as absent.
struct Contents
{
    std::array<float, numParameters> parameters{}; // normalised, finite, 0 to 1
    int parameterCount = 0;                        // how many of them the block holds
    bool legato = false;
    int reverbTone = 0;
    std::array<int, EngineControl::numLfoLanes> lfoShapes{};
    int waveletSet = 0; // as stored: loading a set brings it into range
    bool hasControllerSources = false;
    std::array<int, EngineControl::numControllers> controllerSources{};
    bool hasRoom = false;
    int room = 0;
    bool hasPresetHashes = false;
    PresetHashes presetHashes;
};

// Reads a block of any length. A word cut short reads as 0; a missing word as 0 too, except the
// controller sources, the room and the hashes, which are absent when the data ends before them.
// Input checks: a parameter that is not a number is its default and every parameter is kept within
// 0..1; tone, LFO shapes and room outside their range are 0; a controller source that is not a
// controller number, -1 or -2 is that controller's default. Controller sources and hashes are
// read only in the host form.
Contents read(const void* data, int size, Form form) noexcept;

// Appends the block to `destination` (the preset hashes only in the host form, when present). A
// parameter that is not a number is written as its default.
void write(juce::MemoryBlock& destination, const Contents& contents, Form form);

// True for a MIDI controller number (0 to 127), channel pressure (-1) or key position (-2).
bool isControllerSource(int source) noexcept;
} // namespace StateBlock
