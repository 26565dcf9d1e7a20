/*
 * Reads and writes the plugin's state block, a run of little-endian 32-bit words. The block holds
 * the normalised parameters, then legato, reverb tone, LFO shapes, wavelet set, controller
 * sources, room and, in the host form only, two preset hashes. read accepts a block cut short at
 * any point, falls back to 0 or defaults, and flags which optional parts were present. write
 * always emits every part up to the room.
 */
#include "processor/StateBlock.h"

#include <cmath>
#include <cstring>

#include "dsp/voice/WaveSynth.h"
#include "processor/ReverbTones.h"

namespace StateBlock
{
// The block layout and the source checks below depend on these counts and source codes, so a
// change to them stops the build here.
static_assert(EngineControl::numReverbTones == ReverbTones::numTones);
static_assert(EngineControl::numControllers == 2 && WaveSynth::channelPressureSource == -1 &&
              WaveSynth::keyPositionSource == -2);

namespace
{
// Words of a block: a read with fewer than 4 bytes left consumes them and yields 0.
class WordReader
{
public:
    WordReader(const void* data, int size) noexcept
        : bytes(static_cast<const unsigned char*>(data)), size(data != nullptr ? juce::jmax(0, size) : 0)
    {
    }

    bool hasMore() const noexcept { return position < size; }

    juce::uint32 readWord() noexcept
    {
        // A tail of 1 to 3 bytes is consumed and yields 0, so hasMore is false afterwards.
        if (size - position < wordBytes)
        {
            position = size;
            return 0;
        }
        const auto word = juce::ByteOrder::littleEndianInt(bytes + position);
        position += wordBytes;
        return word;
    }

    // This is a two's-complement reinterpretation, so a written -1 reads back as -1.
    int readInt() noexcept { return (int)readWord(); }

    float readFloat() noexcept
    {
        const juce::uint32 word = readWord();
        float value;
        std::memcpy(&value, &word, sizeof(value));
        return value;
    }

private:
    const unsigned char* bytes;
    int size;
    int position = 0;
};

int indexOrZero(int value, int count) noexcept
{
    // A stored index out of range falls back to 0 rather than failing the read.
    return (value >= 0 && value < count) ? value : 0;
}

constexpr int defaultControllerSources[EngineControl::numControllers] = {WaveSynth::defaultCtrl1Source,
                                                                         WaveSynth::defaultCtrl2Source};
} // namespace

bool isControllerSource(int source) noexcept
{
    return source == WaveSynth::channelPressureSource || source == WaveSynth::keyPositionSource ||
           (source >= 0 && source < 128);
}

Contents read(const void* data, int size, Form form) noexcept
{
    WordReader reader(data, size);
    Contents contents;

    // At most numParameters floats are read, stopping early when the data ends, and parameterCount
    // records how many were present.
    for (int i = 0; i < numParameters && reader.hasMore(); ++i)
    {
        const float value = reader.readFloat();
        contents.parameters[(size_t)i] =
            std::isfinite(value) ? juce::jlimit(0.0f, 1.0f, value) : normalisedDefault(i);
        contents.parameterCount = i + 1;
    }

    // From here on a missing word reads as 0, so a block ending after the parameters gives legato
    // off and tone 0.
    contents.legato = reader.readInt() != 0;
    contents.reverbTone = indexOrZero(reader.readInt(), EngineControl::numReverbTones);
    for (auto& shape : contents.lfoShapes)
        shape = indexOrZero(reader.readInt(), EngineControl::numLfoShapes);
    // The wavelet set is kept as stored, with no range check.
    contents.waveletSet = reader.readInt();

    // Controller sources and room are optional, and a block ending here keeps the values Contents
    // starts with.
    if (reader.hasMore())
    {
        for (int controller = 0; controller < EngineControl::numControllers; ++controller)
        {
            const int source = reader.readInt();
            // An invalid source such as -3 or 128 becomes that controller's default.
            contents.controllerSources[(size_t)controller] =
                isControllerSource(source) ? source : defaultControllerSources[controller];
        }
        // Sources are read in both forms but flagged as present only for the host form.
        contents.hasControllerSources = form == Form::host;

        if (reader.hasMore())
        {
            contents.room = indexOrZero(reader.readInt(), EngineControl::numRooms);
            contents.hasRoom = true;
        }
    }

    // Preset hashes are read only in the host form and only when words remain.
    if (form == Form::host && reader.hasMore())
    {
        contents.presetHashes.category = (juce::int32)reader.readInt();
        contents.presetHashes.preset = (juce::int32)reader.readInt();
        contents.hasPresetHashes = true;
    }
    return contents;
}

void write(juce::MemoryBlock& destination, const Contents& contents, Form form)
{
    // The stream appends to whatever destination already holds.
    juce::MemoryOutputStream out(destination, true);
    // MemoryOutputStream::writeInt writes little-endian, matching WordReader.
    auto writeWord = [&out](int word) { out.writeInt(word); }; // little-endian

    // Every parameter is written, even though read accepts fewer, and a non-finite value is
    // replaced by its normalised default.
    for (int i = 0; i < numParameters; ++i)
    {
        const float value = contents.parameters[(size_t)i];
        out.writeFloat(std::isfinite(value) ? value : normalisedDefault(i));
    }
    writeWord(contents.legato ? 1 : 0);
    writeWord(contents.reverbTone);
    for (const int shape : contents.lfoShapes)
        writeWord(shape);
    writeWord(contents.waveletSet);
    for (const int source : contents.controllerSources)
        writeWord(source);
    writeWord(contents.room);

    if (form == Form::host && contents.hasPresetHashes)
    {
        writeWord(contents.presetHashes.category);
        writeWord(contents.presetHashes.preset);
    }
    // Flushing trims the destination's size to the bytes actually written.
    out.flush();
}
} // namespace StateBlock
