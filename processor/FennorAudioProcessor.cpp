#include "processor/FennorAudioProcessor.h"

#include <cmath>
#include <cstring>

#include "dsp/voice/WaveSound.h"
#include "dsp/voice/WaveVoice.h"
#include "processor/ReverbTones.h"
#include "resources/Resources.h"

namespace
{
constexpr int parameterVersionHint = 1;
constexpr const char* productName = "Tovi";
constexpr const char* groupIdentifier = "group.tarnholme.tovi";
constexpr const char* makerName = "Tarnholme";
constexpr const char* factoryPresetFolder = "Factory Presets";
constexpr const char* userPresetFolder = "User Presets";
constexpr const char* startUpCategory = "General";
constexpr const char* startUpPreset = "Mixed Voices";
constexpr const char* defaultStateResource = "default_tovi";

// Reverb constructor arguments: pre-delay (ms), decay (s), damping, spread, modulation rate (Hz).
constexpr float reverbPreDelay = 0.01f, reverbDecay = 1.3f, reverbDamping = 0.8f, reverbSpread = 0.7f,
                reverbModulationRate = 0.2f;
constexpr float initialReverbDecaySeconds = 2.0f;
constexpr int activationRampLength = 256;

// Output chain.
constexpr float fixedLowPassHz = 12000.0f, fixedLowPassQ = 0.8f;
constexpr float airShelfHz = 5600.0f, airShelfQ = 0.8f;
constexpr float nosePeakHz = 2500.0f, nosePeakQ = 1.0f;
constexpr float twoVoiceGain = 0.707f;
// The chain pauses after its tails have stayed below this level for this long with silent voices.
constexpr float inaudibleLevel = 1.0e-6f; // -120 dBFS
constexpr double pauseAfterQuietSeconds = 1.0;
// Every filter corner stays below this fraction of the sample rate, so low host rates stay stable.
constexpr double maxCornerFraction = 0.45;

// State block layout.
constexpr int stateParameterBytes = numParameters * 4;
constexpr int stateWordsAfterParameters = 10;
constexpr int presetStateBytes = stateParameterBytes + stateWordsAfterParameters * 4;

const char* const lfoCurveResources[FennorAudioProcessor::numLfoShapes] = {
    "COSINE_MAXED_cwv", "TRIANGLE_MAXED_cwv", "SQUARE_MAXED_cwv", "SAW_MAXED_cwv"};
const char* const roomResources[FennorAudioProcessor::numRooms] = {
    "home_office_wav", "bright_room_wav", "large_room_wav", "studio_wav", "small_booth_wav"};

bool isSilent(const float* left, const float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (left[i] != 0.0f || right[i] != 0.0f)
            return false;
    return true;
}

float cornerBelowNyquist(float hertz, double sampleRate) noexcept
{
    return (float)juce::jmin((double)hertz, maxCornerFraction * sampleRate);
}

// Reads the words of a state block: a read with fewer than 4 bytes left consumes them and yields 0.
class StateReader
{
public:
    StateReader(const void* data, int size) noexcept
        : bytes(static_cast<const unsigned char*>(data)), size(data != nullptr ? juce::jmax(0, size) : 0)
    {
    }

    bool hasMore() const noexcept { return position < size; }

    juce::uint32 readWord() noexcept
    {
        if (size - position < 4)
        {
            position = size;
            return 0;
        }
        const auto word = juce::ByteOrder::littleEndianInt(bytes + position);
        position += 4;
        return word;
    }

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

void appendWord(juce::MemoryOutputStream& out, juce::uint32 word)
{
    out.writeInt((int)word); // JUCE writes little-endian
}

// Controller sources come from outside (host chunks, preset files): a MIDI controller number or one
// of the two special sources; anything else is the controller's default.
int sanitiseControllerSource(int source, int fallback) noexcept
{
    if (source == WaveSynth::channelPressureSource || source == WaveSynth::keyPositionSource)
        return source;
    return (source >= 0 && source < 128) ? source : fallback;
}

AppFolders makeAppFolders(const juce::File& dataFolder)
{
    if (dataFolder == juce::File())
        return AppFolders(productName, groupIdentifier);
    return AppFolders(productName, groupIdentifier, dataFolder);
}
} // namespace

juce::AudioProcessor::BusesProperties FennorAudioProcessor::makeBusesProperties()
{
    return BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

FennorAudioProcessor::FennorAudioProcessor() : FennorAudioProcessor(Environment{}) {}

FennorAudioProcessor::FennorAudioProcessor(const Environment& env)
    : juce::AudioProcessor(makeBusesProperties()), environment(env),
      appFolders(makeAppFolders(env.dataFolder)),
      reverb(reverbPreDelay, reverbDecay, reverbDamping, reverbSpread, reverbModulationRate),
      stepMapStorage(std::make_unique<WaveletStepMap>()), waveletStepMap(stepMapStorage.get()),
      presetStore(factoryPresetFolder, userPresetFolder, appFolders.getBaseFolder()),
      settingsStore(productName, makerName, appFolders.getBaseFolder())
{
    if (environment.notifier == nullptr)
        environment.notifier = &MissingFilesNotifier::getMessageBox();

    for (int i = 0; i < numParameters; ++i)
    {
        const ParameterSpec& spec = parameterTable[(size_t)i];
        auto parameter = std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID{parameterIdentifierText(i), parameterVersionHint}, spec.name,
            juce::NormalisableRange<float>(spec.minValue, spec.maxValue), spec.defaultValue,
            juce::AudioParameterFloatAttributes().withLabel({}));
        parameters[(size_t)i] = parameter.get();
        addParameter(parameter.release());
        parameterSnapshot[i] = getPlainParameterValue(i);
    }

    for (int lane = 0; lane < numLfoShapes; ++lane)
        setLfoShape(0, lane, false);
    lfoShapes.rebuildTable();

    for (auto& buffer : sendBuffers)
        buffer.assign((size_t)sendBufferSamples, 0.0f);
    chunkMidi.ensureSize(32768);

    reverbToneIndex = 0;
    roomIndex = 0;
    setReverbTone(0);
    reverb.setDecayTime(initialReverbDecaySeconds);
    loadRooms();

    currentSampleRate = 44100.0;
    loadWaveletSet(0);

    // Both calls take the synthesiser's lock.
    synth.clearSounds();
    synth.addSound(new WaveSound());

    applyStartUpPreset();
}

FennorAudioProcessor::~FennorAudioProcessor()
{
    // The voices point into the wavelet copies: they go first.
    synth.clearVoices();
    synth.clearSounds();
}

void FennorAudioProcessor::loadRooms()
{
    for (int i = 0; i < numRooms; ++i)
    {
        int size = 0;
        const char* data = Resources::getNamedResource(roomResources[i], size);
        if (data != nullptr && size > 0)
            roomConvolutions.loadResponse(i, data, (size_t)size);
    }
}

void FennorAudioProcessor::applyStartUpPreset()
{
    presetStore.selectPresetByName(startUpCategory, startUpPreset);
    const PresetRecord current = presetStore.getCurrentPreset();
    if (current.valid)
    {
        if (auto block = presetStore.loadPresetData(current.categoryIndex, current.presetIndex))
        {
            if (block->getSize() > 0)
                readState(block->getData(), (int)block->getSize(), true);
            return;
        }
    }

    int size = 0;
    const char* state = Resources::getNamedResource(defaultStateResource, size);
    readState(state, size, false);
}

float FennorAudioProcessor::normalisedValue(int index) const noexcept
{
    return static_cast<const juce::AudioProcessorParameter*>(parameters[(size_t)index])->getValue();
}

float FennorAudioProcessor::getPlainParameterValue(int index) const noexcept
{
    if (index < 0 || index >= numParameters)
        return 0.0f;
    return plainValueFromNormalised(index, normalisedValue(index));
}

void FennorAudioProcessor::refreshParameterSnapshot() noexcept
{
    for (int i = 0; i < numParameters; ++i)
        parameterSnapshot[i] = getPlainParameterValue(i);
}

//==============================================================================
void FennorAudioProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    // The host's true rate: every filter corner is kept below 0.45 of it instead.
    const double rate = (std::isfinite(sampleRate) && sampleRate > 0.0) ? sampleRate : 44100.0;
    chunkSamples =
        juce::jlimit(1, maxChunkSamples, maximumBlockSize > 0 ? maximumBlockSize : maxChunkSamples);

    outputPeaks[0] = 0.0f;
    outputPeaks[1] = 0.0f;
    outputChainPaused = false;
    quietSamples = 0;
    airFilter.reset();
    noseFilter.reset();
    lowPassFilter.reset();

    const Float4 rate4((float)rate);
    lowPassFilter.setCoefficients(
        makeLowPassWithQ(rate4, Float4(cornerBelowNyquist(fixedLowPassHz, rate)), Float4(fixedLowPassQ)));

    reverbReturnSmoother.setRampLength(activationRampLength);
    reverbReturnSmoother.jumpTo(2.0f * normalisedValue(ParameterIndex::reverbLevel));
    roomLevelSmoother.setRampLength(activationRampLength);
    roomLevelSmoother.jumpTo(3.0f * normalisedValue(ParameterIndex::roomLevel));

    reverb.prepare((float)rate);

    currentSampleRate = rate;
    synth.setCurrentPlaybackSampleRate(rate);

    // Divides by the voice count here, while each block multiplies by 0.707 for two voices: the
    // difference shows only as a ramp over the first block after activation with two voices.
    const long voices = juce::jmax(1L, std::lround(parameterSnapshot[ParameterIndex::numVoices]));
    outputGainSmoother.setRampLength(activationRampLength);
    outputGainSmoother.jumpTo(normalisedValue(ParameterIndex::outputGain) / (float)voices);

    roomConvolutions.prepare(rate);
}

void FennorAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    for (int channel = 0; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, numSamples);

    refreshParameterSnapshot();
    if (numSamples <= 0 || numChannels < 2)
        return;

    // Long host blocks run in pieces no longer than the voices' buffers and the prepared size, with
    // the MIDI of each piece moved to its start.
    for (int start = 0; start < numSamples; start += chunkSamples)
    {
        const int length = juce::jmin(chunkSamples, numSamples - start);
        float* channels[2] = {buffer.getWritePointer(0, start), buffer.getWritePointer(1, start)};
        juce::AudioBuffer<float> chunk(channels, 2, length);

        lfoShapes.beginBlock();
        if (start == 0 && length == numSamples)
        {
            synth.renderNextBlock(chunk, midiMessages, 0, length);
        }
        else
        {
            chunkMidi.clear();
            for (const auto metadata : midiMessages)
            {
                if (metadata.samplePosition >= start + length)
                    break;
                if (metadata.samplePosition >= start)
                    chunkMidi.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition - start);
            }
            synth.renderNextBlock(chunk, chunkMidi, 0, length);
        }

        processOutputChain(channels[0], channels[1], length);
    }
}

void FennorAudioProcessor::processOutputChain(float* left, float* right, int n) noexcept
{
    jassert(n <= maxChunkSamples);
    n = juce::jmin(n, maxChunkSamples);
    const bool silentVoices = isSilent(left, right, n);
    if (silentVoices && outputChainPaused)
    {
        // The block stays silent; the level ramps end where they would have.
        outputGainSmoother.jumpTo(
            normalisedValue(ParameterIndex::outputGain) *
            (std::lround(parameterSnapshot[ParameterIndex::numVoices]) == 2 ? twoVoiceGain : 1.0f));
        reverbReturnSmoother.jumpTo(2.0f * normalisedValue(ParameterIndex::reverbLevel));
        roomLevelSmoother.jumpTo(3.0f * normalisedValue(ParameterIndex::roomLevel));
        return;
    }
    outputChainPaused = false;

    const double rate = currentSampleRate;
    const Float4 rate4((float)rate);

    // Tone filters take new coefficients at each block; their states carry over.
    const float airGain = (float)(0.1 + 0.9 * (double)parameterSnapshot[ParameterIndex::air]);
    const float noseGain = decibelsToGain(12.0f * parameterSnapshot[ParameterIndex::nose] - 6.0f);
    airFilter.setCoefficients(makeHighShelf(rate4, Float4(cornerBelowNyquist(airShelfHz, rate)),
                                            Float4(airShelfQ), Float4(airGain)));
    noseFilter.setCoefficients(
        makePeak(rate4, Float4(cornerBelowNyquist(nosePeakHz, rate)), Float4(nosePeakQ), Float4(noseGain)));

    const long voices = std::lround(parameterSnapshot[ParameterIndex::numVoices]);
    const float outputGain =
        normalisedValue(ParameterIndex::outputGain) * (voices == 2 ? twoVoiceGain : 1.0f);
    const float reverbReturn = 2.0f * normalisedValue(ParameterIndex::reverbLevel);
    const float roomLevel = 3.0f * normalisedValue(ParameterIndex::roomLevel);
    for (auto* smoother : {&outputGainSmoother, &reverbReturnSmoother, &roomLevelSmoother})
        smoother->setRampLength(n);
    outputGainSmoother.setTarget(outputGain);
    reverbReturnSmoother.setTarget(reverbReturn);
    roomLevelSmoother.setTarget(roomLevel);

    reverb.setDecayTime(4.8f * normalisedValue(ParameterIndex::reverbSize) + 0.1f);
    reverb.setSpread(normalisedValue(ParameterIndex::reverbWidth));

    float* sendLeft = sendBuffers[0].data();
    float* sendRight = sendBuffers[1].data();

    for (int i = 0; i < n; ++i)
    {
        Float4 x(left[i], right[i], 0.0f, 0.0f);
        x = lowPassFilter.process(noseFilter.process(airFilter.process(x)));
        left[i] = sendLeft[i] = x.lane0();
        right[i] = sendRight[i] = x.lane1();
    }

    if (roomConvolutions.isPrepared())
        roomConvolutions.process(roomIndex.load(std::memory_order_relaxed), sendLeft, sendRight, n);

    for (int i = 0; i < n; ++i)
    {
        const float r = roomLevelSmoother.next();
        left[i] = sendLeft[i] = left[i] + r * sendLeft[i];
        right[i] = sendRight[i] = right[i] + r * sendRight[i];
    }

    float* sends[2] = {sendLeft, sendRight};
    reverb.process(sends, n, 2);

    float peakLeft = 0.0f, peakRight = 0.0f, tailPeak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // The dry and room signal and the reverb's output, before the levels that may hide them.
        tailPeak = juce::jmax(tailPeak, juce::jmax(std::abs(left[i]), std::abs(right[i])),
                              juce::jmax(std::abs(sendLeft[i]), std::abs(sendRight[i])));
        const float ret = reverbReturnSmoother.next();
        const float g = outputGainSmoother.next();
        left[i] = (left[i] + ret * sendLeft[i]) * g;
        right[i] = (right[i] + ret * sendRight[i]) * g;
        peakLeft = juce::jmax(peakLeft, std::abs(left[i]));
        peakRight = juce::jmax(peakRight, std::abs(right[i]));
    }
    recordPeak(0, peakLeft);
    recordPeak(1, peakRight);

    const int pauseAfter = (int)(pauseAfterQuietSeconds * currentSampleRate);
    quietSamples = (silentVoices && tailPeak < inaudibleLevel) ? juce::jmin(quietSamples + n, pauseAfter) : 0;
    outputChainPaused = quietSamples >= pauseAfter;
}

void FennorAudioProcessor::recordPeak(int channel, float peak) noexcept
{
    auto& stored = outputPeaks[channel];
    float current = stored.load(std::memory_order_relaxed);
    while (peak > current && !stored.compare_exchange_weak(current, peak, std::memory_order_relaxed))
    {
    }
}

float FennorAudioProcessor::takeOutputPeak(int channel) noexcept
{
    return outputPeaks[juce::jlimit(0, 1, channel)].exchange(0.0f, std::memory_order_relaxed);
}

//==============================================================================
juce::AudioProcessorEditor* FennorAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

void FennorAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    writeState(destination, false);
}

void FennorAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (sizeInBytes != 0)
        readState(data, sizeInBytes, false);
}

bool FennorAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

//==============================================================================
void FennorAudioProcessor::writeState(juce::MemoryBlock& destination, bool forPreset)
{
    juce::MemoryOutputStream out(destination, true);
    for (int i = 0; i < numParameters; ++i)
        out.writeFloat(normalisedValue(i));

    appendWord(out, synth.isLegatoEnabled() ? 1u : 0u);
    appendWord(out, (juce::uint32)reverbToneIndex.load());
    for (int lane = 0; lane < numLfoShapes; ++lane)
        appendWord(out, (juce::uint32)lfoShapeIndices[(size_t)lane].load());
    appendWord(out, (juce::uint32)waveletSetIndex.load());
    appendWord(out, (juce::uint32)synth.getControllerSource(0));
    appendWord(out, (juce::uint32)synth.getControllerSource(1));
    appendWord(out, (juce::uint32)roomIndex.load());

    if (!forPreset && presetStore.getCurrentPreset().valid)
    {
        const PresetHashes hashes = presetStore.getCurrentPresetHashes();
        appendWord(out, (juce::uint32)hashes.category);
        appendWord(out, (juce::uint32)hashes.preset);
    }
    out.flush();
}

void FennorAudioProcessor::readState(const void* data, int size, bool isPreset)
{
    StateReader reader(data, size);

    // Words from outside: a value that is not a number becomes the parameter's default, and every
    // value is kept within 0..1.
    for (int i = 0; i < numParameters && reader.hasMore(); ++i)
    {
        float value = reader.readFloat();
        if (!std::isfinite(value))
            value = parameters[(size_t)i]->getNormalisableRange().convertTo0to1(
                parameterTable[(size_t)i].defaultValue);
        parameters[(size_t)i]->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
    }

    synth.setLegatoEnabled(reader.readInt() != 0);

    const int tone = reader.readInt();
    setReverbTone(tone >= 0 && tone < ReverbTones::numTones ? tone : 0);

    for (int lane = 0; lane < numLfoShapes; ++lane)
    {
        const int shape = reader.readInt();
        setLfoShape(shape >= 0 && shape < numLfoShapes ? shape : 0, lane, false);
    }
    lfoShapes.rebuildTable();

    loadWaveletSet(reader.readInt());

    if (reader.hasMore())
    {
        const int source1 = reader.readInt();
        const int source2 = reader.readInt();
        if (!isPreset)
        {
            synth.setControllerSource(0, sanitiseControllerSource(source1, WaveSynth::defaultCtrl1Source));
            synth.setControllerSource(1, sanitiseControllerSource(source2, WaveSynth::defaultCtrl2Source));
        }
        if (reader.hasMore())
        {
            const int room = reader.readInt();
            setRoom(room);
        }
    }

    if (!isPreset && reader.hasMore())
    {
        const auto categoryHash = (juce::int32)reader.readInt();
        const auto presetHash = (juce::int32)reader.readInt();
        if (!presetStore.selectPresetByHash(categoryHash, presetHash))
            presetStore.invalidateCurrentPreset();
    }

    sendChangeMessage();
}

//==============================================================================
void FennorAudioProcessor::applyReverbTone(const void* data, int size)
{
    ReverbTones::applyToneSettings(reverb, ReverbTones::readToneSettings(data, size));
}

void FennorAudioProcessor::setReverbTone(int index)
{
    if (index < 0 || index >= ReverbTones::numTones)
        index = 0;
    reverbToneIndex = index;

    int size = 0;
    const char* data = Resources::getNamedResource(ReverbTones::getResourceName(index), size);
    applyReverbTone(data, size);
}

void FennorAudioProcessor::setRoom(int index)
{
    roomIndex = (index >= 0 && index < numRooms) ? index : 0;
}

int FennorAudioProcessor::getLfoShape(int lane) const noexcept
{
    return (lane >= 0 && lane < numLfoShapes) ? lfoShapeIndices[(size_t)lane].load() : 0;
}

void FennorAudioProcessor::setLfoShape(int shape, int lane, bool rebuild)
{
    if (lane < 0 || lane >= numLfoShapes)
        return;
    if (shape < 0 || shape >= numLfoShapes)
        shape = 0;

    int size = 0;
    const char* data = Resources::getNamedResource(lfoCurveResources[shape], size);
    lfoShapeIndices[(size_t)lane] = shape;
    if (data == nullptr || size < (int)LfoShapeSet::curveResourceBytes)
        return;

    // The resource's bytes need not be aligned for floats.
    float pairs[LfoShapeSet::curveResourceBytes / sizeof(float)];
    StateReader reader(data, size);
    for (float& value : pairs)
        value = reader.readFloat();
    lfoShapes.setCurve(pairs, lane, rebuild);
}

//==============================================================================
void FennorAudioProcessor::loadWaveletSet(int index)
{
    index = WaveletSets::clampSetIndex(index);
    if (index == waveletSetIndex.load())
        return;

    // Read and check the whole set before touching anything the voices use.
    auto loaded = std::make_unique<WaveletSets::LoadedSet>();
    juce::String error;
    const juce::File waveletFolder =
        appFolders.getFactoryRoot().getChildFile("appdata").getChildFile("Wavelets");

    const bool complete = WaveletSets::readSet(waveletFolder, index, *loaded, error);

    // Only the hand-over needs the audio to stop: the files are read while it still plays.
    suspendProcessing(true);

    if (!complete)
    {
        // The old voices keep the old, still valid data; nothing renders while suspended.
        stepCount = 0;
        layerCount = 0;
        waveletSetIndex = -1;
        // One message per failing set: a state restored right after a failed load asks again quietly.
        if (index != lastFailedSetIndex)
            environment.notifier->notifyMissingFiles();
        lastFailedSetIndex = index;
        return;
    }

    synth.clearVoices(); // under the synthesiser's lock

    waveletSetIndex = index;
    lastFailedSetIndex = -1;
    stepCount = loaded->steps;
    layerCount = loaded->layers;
    stepFrequencies = loaded->stepFrequencies;
    for (int slot = 0; slot < WaveletSets::numSlots; ++slot)
    {
        auto& copy = waveletCopies[(size_t)slot];
        copy = std::move(loaded->copies[(size_t)slot]);
        recordTables[(size_t)slot] = copy.records.get();
        waveletRecordCounts[(size_t)slot] = copy.recordCount;
    }
    WaveletSets::buildStepMap(*stepMapStorage, stepFrequencies.data(), stepCount);

    for (int i = 0; i < numVoices; ++i)
    {
        auto voice = std::make_unique<WaveVoice>(synth);
        voice->setWaveletData(&waveletStepMap, recordTables.data(), waveletRecordCounts.data(),
                              stepFrequencies.data(), parameterSnapshot.data(), stepCount, layerCount,
                              lfoShapes);
        synth.addVoice(voice.release());
    }

    suspendProcessing(false);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FennorAudioProcessor();
}
