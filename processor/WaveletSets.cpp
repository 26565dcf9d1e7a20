/*
 * Maps a set index to its file names, per-step gains and pitch layout, and reads a whole set from
 * disk. readSet walks every layer and step, naming each file with getFileName, checking its
 * records and its step frequency from computeStepFrequency, and storing a copy scaled by
 * getStepGain. Everything is built in a separate LoadedSet and moved into the caller's result only
 * after all checks pass. buildStepMap turns the step frequencies into a lookup table indexed by
 * whole hertz.
 */
#include "processor/WaveletSets.h"

#include <cmath>
#include <cstring>

namespace WaveletSets
{
namespace
{
// Each row gives a name, a step count and a layer count; each gain table below must hold exactly
// that many steps (20, 13 and 12).
const SetInfo sets[numSets] = {{"Mixed", 20, 3}, {"Male", 13, 3}, {"Female", 12, 3}};

const float mixedGains[] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                            1.0f, 1.0f, 1.0f, 1.0f, 1.2f, 1.5f, 2.0f, 2.2f, 2.5f, 2.7f};
const float maleGains[] = {0.6f, 0.7f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f, 1.2f, 1.5f, 2.0f, 2.2f, 2.5f, 2.7f};
const float femaleGains[] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.3f, 1.6f, 1.9f, 2.2f, 2.5f};
const float* const gainsBySet[numSets] = {mixedGains, maleGains, femaleGains};

constexpr const char* upperSinger = "ilvane";
constexpr const char* lowerSinger = "kov";
constexpr int upperFilesInMixedSet = 9; // ilvane 12 .. 4, then kov 11 .. 1

bool isUsableFrequency(float hertz) noexcept
{
    return std::isfinite(hertz) && hertz >= lowestFrequency && hertz <= highestFrequency;
}
} // namespace

int clampSetIndex(int index) noexcept
{
    return (index >= 0 && index < numSets) ? index : 0;
}

const SetInfo& getSetInfo(int index) noexcept
{
    return sets[clampSetIndex(index)];
}

// Step is not range-checked here. For example, set 0, layer 2, step 10 is past the 9 upper files,
// so the number is 11 - 1 = 10, giving "kov_d3_10.wlt".
juce::String getFileName(int set, int layer, int step)
{
    set = clampSetIndex(set);
    const char* singer = set == 1 ? lowerSinger : upperSinger;
    int number = 0;

    switch (set)
    {
        case 0:
            if (step < upperFilesInMixedSet)
                number = 12 - step;
            else
            {
                singer = lowerSinger;
                number = 11 - (step - upperFilesInMixedSet);
            }
            break;
        case 1:
            number = 13 - step;
            break;
        default:
            number = 12 - step;
            break;
    }

    return juce::String(singer) + "_d" + juce::String(layer + 1) + "_" + juce::String(number) + ".wlt";
}

float getStepGain(int set, int step) noexcept
{
    set = clampSetIndex(set);
    // A step outside the set gets a neutral gain of 1.
    if (step < 0 || step >= sets[set].steps)
        return 1.0f;
    return gainsBySet[set][step];
}

float computeStepFrequency(const WaveletRecord* records, int count) noexcept
{
    // The first four and last four records are dropped, so at most 8 records gives 0. With 9
    // records only record 4 is averaged; with 20, records 4 to 15 are averaged and divided by 12.
    if (records == nullptr || count - 4 <= 4)
        return 0.0f;

    double sum = 0.0;
    for (int i = 4; i <= count - 5; ++i)
        sum += (double)records[i].smoothedFrequency;
    return (float)(sum / (double)(count - 8));
}

// Each entry is a fractional step position for its whole-hertz index. Indices from step 0's
// frequency upward read as 0, and indices below the last step read as steps - 1.
void buildStepMap(WaveletStepMap& map, const float* f, int steps) noexcept
{
    auto& entries = map.entries;
    std::fill(entries.begin(), entries.end(), 0.0f);
    if (f == nullptr || steps <= 0)
        return;

    const int size = WaveletStepMap::size;
    const int top = (int)f[0];
    if (top < size)
        for (int i = juce::jmax(0, top); i < size; ++i)
            entries[(size_t)i] = 0.0f;

    const int bottom = (int)f[steps - 1];
    if (bottom > 0)
        for (int i = 0; i < juce::jmin(bottom, size); ++i)
            entries[(size_t)i] = (float)(steps - 1);

    // Each falling pair fills indices from f[n] up to f[n-1]. For f[0] = 200 and f[1] = 100: hertz
    // 100 gives 1.0, and hertz 150 gives 1 + 50 / -100 = 0.5. Running n downward lets the higher
    // step write last at an index two segments share. A pair that does not fall is skipped.
    for (int n = steps - 1; n >= 1; --n)
    {
        if (!(f[n - 1] > f[n]))
            continue;

        float h = f[n];
        do
        {
            const int index = (int)h;
            if (index >= 0 && index < size)
                entries[(size_t)index] = (float)n + (h - f[n]) / (f[n] - f[n - 1]);
            h = h + 1.0f;
        } while (f[n - 1] > h);
    }
}

bool readSet(const juce::File& waveletFolder, int set, LoadedSet& result, juce::String& error)
{
    set = clampSetIndex(set);
    const SetInfo& info = sets[set];

    if (!waveletFolder.isDirectory())
    {
        error = "No wavelet folder at " + waveletFolder.getFullPathName();
        return false;
    }

    auto loaded = std::make_unique<LoadedSet>();
    loaded->steps = info.steps;
    loaded->layers = info.layers;

    for (int layer = 0; layer < info.layers; ++layer)
    {
        // This is reset for each layer, so every layer must fall on its own. The stored step
        // frequencies are overwritten layer by layer and end up holding the last layer's values.
        float higherStepFrequency = 0.0f;
        for (int step = 0; step < info.steps; ++step)
        {
            const juce::String name = getFileName(set, layer, step);
            const juce::File file = waveletFolder.getChildFile(name);
            const juce::int64 size = file.getSize();

            // The size bound keeps the (int)size casts below within int range.
            if (!file.existsAsFile() || size <= 0 || size > maxFileBytes)
            {
                error = "Missing or unusable wavelet file " + name;
                return false;
            }

            juce::FileInputStream input(file);
            // With a nothrow allocation, a failed allocation becomes a read error instead of an
            // exception.
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[(size_t)size]);
            if (!input.openedOk() || bytes == nullptr || input.read(bytes.get(), (int)size) != (int)size)
            {
                error = "Could not read " + name;
                return false;
            }

            WaveletBank bank;
            if (!bank.parse(std::move(bytes), (size_t)size))
            {
                error = "Malformed records in " + name;
                return false;
            }

            const int count = bank.getRecordCount();
            // At least 9 records guarantees computeStepFrequency averages at least one record
            // instead of returning 0.
            if (count < minRecordsPerFile)
            {
                error = "Too few records in " + name;
                return false;
            }

            const WaveletRecord* records = bank.getRecords();
            for (int r = 0; r < count; ++r)
                if (!isUsableFrequency(records[r].smoothedFrequency) ||
                    !isUsableFrequency(records[r].frequency))
                {
                    error = "Frequency out of range in " + name;
                    return false;
                }

            // Every layer must fall from step to step; the last layer's files decide the frequency.
            const float frequency = computeStepFrequency(records, count);
            // The strict comparison rejects equal neighbouring frequencies as well as rising ones.
            if (!isUsableFrequency(frequency) || (step > 0 && !(higherStepFrequency > frequency)))
            {
                error = "Step frequencies do not fall at " + name;
                return false;
            }
            higherStepFrequency = frequency;
            loaded->stepFrequencies[(size_t)step] = frequency;
            // The slot is step + slotStride × layer, matching the layout the voices read.
            loaded->copies[(size_t)(step + WaveVoice::slotStride * layer)] =
                bank.makeScaledCopy(getStepGain(set, step));
            bank.release();
        }
    }

    // Rechecks the stored (last layer's) frequencies across all steps before anything is handed
    // over.
    for (int step = 0; step < info.steps; ++step)
    {
        const float frequency = loaded->stepFrequencies[(size_t)step];
        if (!isUsableFrequency(frequency) ||
            (step > 0 && !(loaded->stepFrequencies[(size_t)step - 1] > frequency)))
        {
            error = "Step frequencies of set " + juce::String(info.name) + " do not fall from step to step";
            return false;
        }
    }

    // The caller's result is first written here, after every check. Every slot is moved, including
    // ones no file filled.
    result.steps = loaded->steps;
    result.layers = loaded->layers;
    result.stepFrequencies = loaded->stepFrequencies;
    for (int slot = 0; slot < numSlots; ++slot)
        result.copies[(size_t)slot] = std::move(loaded->copies[(size_t)slot]);
    return true;
}
} // namespace WaveletSets
