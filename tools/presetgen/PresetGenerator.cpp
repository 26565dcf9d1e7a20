// Writes the small embedded data files and the factory presets:
//   <resources folder>/tones/*.drp     reverb tones (27 little-endian float32)
//   <resources folder>/curves/*.cwv    LFO curves (16 little-endian float32 pairs)
//   <resources folder>/states/*.tovi   preset states (312 bytes: 65 float32, 13 int32)
//   <data folder>/Factory Presets/<category>/<nn>_<name>.tovipreset   (16-byte header + 300 bytes)
//
// Usage: tovi_presetgen <resources folder> <data folder>

#include "FixedData.h"
#include "SoundDesigns.h"

#include "processor/ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Bytes of the state copied into a preset: 65 floats (260 bytes) plus the first 10 selection words
// (40 bytes), leaving out the last three words of the 312-byte state.
constexpr int presetPayloadBytes = 300;
constexpr uint32_t presetStoreVersion = 0x01000000;
constexpr const char* factoryFolderName = "Factory Presets";
constexpr const char* presetExtension = ".tovipreset";

void putU32(Bytes& out, uint32_t v)
{
    // Least significant byte first, so the output is little-endian whatever the machine's byte
    // order.
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

void putF32(Bytes& out, float v)
{
    uint32_t bits;
    // Copies the float's bit pattern rather than converting its value.
    std::memcpy(&bits, &v, 4);
    putU32(out, bits);
}

// Four characters as the little-endian word that holds them in reverse ("Tarn" -> "nraT").
uint32_t fourCharacterCode(const char* code)
{
    return ((uint32_t)(uint8_t)code[0] << 24) | ((uint32_t)(uint8_t)code[1] << 16) |
           ((uint32_t)(uint8_t)code[2] << 8) | (uint32_t)(uint8_t)code[3];
}

bool writeBytes(const fs::path& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.string().c_str(), "wb");
    // A short write and a failed close both count as failure, and the file is closed even when the
    // write failed.
    bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr)
        ok = (std::fclose(file) == 0) && ok;
    if (!ok)
        std::fprintf(stderr, "tovi_presetgen: cannot write %s\n", path.string().c_str());
    return ok;
}

// The inverse of the parameter's plain-value rule; false when the value lies outside the range.
bool normalise(int index, float plain, float& normalised)
{
    if (index == ParameterIndex::pitchAdsrWeight)
    {
        // Up to 3 above the middle, down to -0.875 below it.
        if (plain > 3.0f || plain < -0.875f)
            return false;
        // The two halves use different scales. Example: 3 gives w = 1 and 1.0; 0 gives 0.5; -0.875
        // gives w = -1 and 0; 2.0 gives w ≈ 0.667 and about 0.833.
        const double w = plain > 0.0f ? plain / 3.0 : plain / 0.875;
        normalised = (float)((w + 1.0) / 2.0);
        return true;
    }
    const ParameterSpec& spec = parameterTable[(size_t)index];
    if (plain < spec.minValue || plain > spec.maxValue)
        return false;
    // Linear for every other parameter: minValue maps to 0 and maxValue to 1.
    normalised = (plain - spec.minValue) / (spec.maxValue - spec.minValue);
    return true;
}

bool makeState(const SoundDesign& design, StateData& state)
{
    // Every design starts from the fallback state, so any parameter it does not set keeps the
    // start-up value.
    state = defaultState;
    // The start-up design is the fallback state unchanged; none of its settings or selections are
    // applied.
    if (design.isStartupSound)
        return true;

    // Every other design is balanced against the start-up sound by its output gain.
    if (std::none_of(design.settings.begin(), design.settings.end(),
                     [](const Setting& s) { return s.parameter == ParameterIndex::outputGain; }))
    {
        std::fprintf(stderr, "tovi_presetgen: %s has no balanced output gain\n", design.resourceName);
        return false;
    }

    // Settings are applied in order, so when a parameter appears twice the later value wins.
    for (const Setting& setting : design.settings)
    {
        // The run stops at the first out-of-range setting; nothing is clamped.
        if (setting.parameter < 0 || setting.parameter >= numParameters ||
            !normalise(setting.parameter, setting.plainValue, state.normalised[(size_t)setting.parameter]))
        {
            std::fprintf(stderr, "tovi_presetgen: %s sets parameter %d to %g, outside its range\n",
                         design.resourceName, setting.parameter, (double)setting.plainValue);
            return false;
        }
    }
    const Selections& s = design.selections;
    // The bounds allow three wavelet sets, six reverb tones (as many as reverbTones holds) and
    // five rooms.
    if (s.waveletSet < 0 || s.waveletSet > 2 || s.reverbTone < 0 || s.reverbTone > 5 || s.room < 0 ||
        s.room > 4)
    {
        std::fprintf(stderr, "tovi_presetgen: %s selects a set, tone or room that does not exist\n",
                     design.resourceName);
        return false;
    }
    // Word layout: 0 the legato flag, 1 the reverb tone, 2 to 5 the four LFO shapes, 6 the wavelet
    // set, 9 the room.
    state.selections[0] = s.legato ? 1 : 0;
    state.selections[1] = s.reverbTone;
    for (size_t lane = 0; lane < 4; ++lane)
        state.selections[2 + lane] = s.lfoShapes[lane];
    state.selections[6] = s.waveletSet;
    state.selections[9] = s.room;
    // Controller sources (words 7 and 8) and the three spare words stay as in the start-up sound.
    return true;
}

Bytes encodeState(const StateData& state)
{
    Bytes bytes;
    for (float v : state.normalised)
        putF32(bytes, v);
    for (int32_t v : state.selections)
        putU32(bytes, (uint32_t)v);
    return bytes;
}

Bytes encodePresetFile(const Bytes& state)
{
    Bytes bytes;
    // The header is four little-endian words: two codes, the store version and the total size, 16
    // + 300 = 316 bytes; the payload follows.
    putU32(bytes, fourCharacterCode("Tarn"));
    putU32(bytes, fourCharacterCode("Zqe7"));
    putU32(bytes, presetStoreVersion);
    putU32(bytes, (uint32_t)(16 + presetPayloadBytes));
    bytes.insert(bytes.end(), state.begin(), state.begin() + presetPayloadBytes);
    return bytes;
}

std::string twoDigits(int n)
{
    // Meant for 0 to 99: 7 gives 07 and 12 gives 12.
    return std::string(1, (char)('0' + n / 10)) + (char)('0' + n % 10);
}

bool isCleanDisplayName(const std::string& name)
{
    // A dot would vanish from the listed name and a path separator would leave the category.
    return !name.empty() && name.find_first_of("./\\") == std::string::npos;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <resources folder> <data folder>\n", argv[0]);
        return 2;
    }
    const fs::path resources(argv[1]);
    const fs::path data(argv[2]);
    std::error_code error;
    for (const char* sub : {"tones", "curves", "states"})
    {
        // Errors go into error and are ignored; a folder that could not be made shows up later as
        // a failed write.
        fs::remove_all(resources / sub, error);
        fs::create_directories(resources / sub, error);
    }
    // The factory folder is rewritten whole, so a renamed design leaves nothing behind.
    fs::remove_all(data / factoryFolderName, error);

    for (const ReverbToneData& tone : reverbTones)
    {
        Bytes bytes;
        for (float v : tone.words)
            putF32(bytes, v);
        if (!writeBytes(resources / "tones" / tone.fileName, bytes))
            return 1;
    }
    for (const LfoCurveData& curve : lfoCurves)
    {
        Bytes bytes;
        for (float v : curve.xy)
            putF32(bytes, v);
        if (!writeBytes(resources / "curves" / curve.fileName, bytes))
            return 1;
    }

    // resourceNames rejects a second design with the same resource name, which would overwrite its
    // state file; presetPaths does the same for preset files.
    std::set<std::string> resourceNames;
    std::set<std::string> presetPaths;
    std::vector<std::pair<std::string, int>> countByCategory;
    bool startupPresetFound = false;
    for (const SoundDesign& design : soundDesigns())
    {
        if (!resourceNames.insert(design.resourceName).second || !isCleanDisplayName(design.displayName))
        {
            std::fprintf(stderr, "tovi_presetgen: design %s is named twice or badly\n", design.resourceName);
            return 1;
        }
        StateData state;
        if (!makeState(design, state))
            return 1;
        // The same bytes are written as the .tovi resource and, cut down to the payload, inside
        // the preset file.
        const Bytes stateBytes = encodeState(state);
        if (!writeBytes(resources / "states" / (std::string(design.resourceName) + ".tovi"), stateBytes))
            return 1;

        int number = 1;
        // A linear search keeps categories in first-seen order; the first design of a category
        // gets number 1 and each later one the next number. Example: in 01_General, Mixed Voices
        // becomes 01_Mixed Voices and Male Voices 02_Male Voices.
        auto category = countByCategory.begin();
        for (; category != countByCategory.end() && category->first != design.categoryFolder; ++category)
        {
        }
        if (category == countByCategory.end())
            countByCategory.emplace_back(design.categoryFolder, 1);
        else
            number = ++category->second;

        const fs::path folder = data / factoryFolderName / design.categoryFolder;
        fs::create_directories(folder, error);
        const std::string fileName = twoDigits(number) + "_" + design.displayName + presetExtension;
        if (!presetPaths.insert((folder / fileName).string()).second ||
            !writeBytes(folder / fileName, encodePresetFile(stateBytes)))
            return 1;

        // The start-up preset must exist under exactly this category folder and display name.
        startupPresetFound = startupPresetFound || (std::string(design.categoryFolder) == "01_General" &&
                                                    std::string(design.displayName) == "Mixed Voices");
    }
    if (!startupPresetFound)
    {
        std::fprintf(stderr, "tovi_presetgen: the start-up preset Mixed Voices in General is missing\n");
        return 1;
    }
    // Reached only when every design was written, so the count covers the whole list.
    std::printf("tovi_presetgen: wrote %zu preset states and factory presets\n", soundDesigns().size());
    return 0;
}
