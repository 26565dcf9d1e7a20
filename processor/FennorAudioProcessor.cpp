/*
 * Implements the plug-in's audio processor and the EngineControl interface the editor uses. The
 * constructor registers the host parameters with a shared change counter, loads the LFO curves,
 * reverb tone, rooms and first wavelet set, and then applies the start-up preset. Each
 * processBlock refreshes a plain-value snapshot of the parameters only when the counter moved,
 * renders the voices in chunks and passes each chunk through tone filters, room convolution and
 * reverb. That chain pauses after a second of silent voices and inaudible tails. State goes
 * through StateBlock in host or preset form; setters that change saved state report it to the
 * host, and a timer polls the synthesiser's learn count for the same reason.
 */
#include "processor/FennorAudioProcessor.h"

#include "processor/EditorFactory.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/core/ScopedDenormalFlush.h"
#include "dsp/voice/WaveSound.h"
#include "dsp/voice/WaveVoice.h"
#include "processor/ReverbTones.h"
#include "resources/Resources.h"

namespace
{
using namespace ProductNames;
// Checked at compile time, so the data folder derived from these names cannot drift from the names
// the build gives the host.
static_assert(sameText(productName, JucePlugin_Name) && sameText(makerName, JucePlugin_Manufacturer),
              "the build's product names and the data folder's must agree");
// The constructor tries this preset first; when the record is not valid or its data cannot be
// loaded, it reads the embedded default state instead.
constexpr const char* startUpCategory = "General";
constexpr const char* startUpPreset = "Mixed Voices";
// An embedded resource holding a host-form state, read by applyStartUpPreset as its fallback.
constexpr const char* defaultStateResource = "default_tovi";

// Reverb constructor arguments: pre-delay (ms), decay (s), damping, spread, modulation rate (Hz).
constexpr float reverbPreDelay = 0.01f, reverbDecay = 1.3f, reverbDamping = 0.8f, reverbSpread = 0.7f,
                reverbModulationRate = 0.2f;
// Used once in the constructor; each active block in processOutputChain sets the decay from
// "Reverb Size" instead.
constexpr float initialReverbDecaySeconds = 2.0f;
// Samples over which the level smoothers ramp after prepareToPlay; each active block later sets
// the ramp to its own length.
constexpr int activationRampLength = 256;
// How often the message thread looks for a source the audio thread has learned.
constexpr int learnPollIntervalMs = 100;

// Output chain.
constexpr float fixedLowPassHz = 12000.0f, fixedLowPassQ = 0.8f;
// Corner frequencies are capped by cornerBelowNyquist for low sample rates before the filters are
// designed.
constexpr float airShelfHz = 5600.0f, airShelfQ = 0.8f;
constexpr float nosePeakHz = 2500.0f, nosePeakQ = 1.0f;
// Applied only when the voice count in the snapshot rounds to exactly 2.
constexpr float twoVoiceGain = 0.707f;
// The room and the reverb return at full "Room Level" and "Reverb Level".
constexpr float roomGainPerLevel = 3.0f;
// "Reverb Level" 0..1 maps to a return gain of 0..2, and "Room Level" 0..1 to a room gain of 0..3.
constexpr float reverbReturnPerLevel = 2.0f;
// The chain pauses after its tails have stayed below this level for this long with silent voices.
constexpr float inaudibleLevel = 1.0e-6f; // -120 dBFS
// At 48000 Hz this makes 48000 samples of silent voices and inaudible tails before the chain
// pauses.
constexpr double pauseAfterQuietSeconds = 1.0;

// Indexed by LFO shape; selectLfoShape reads the entry for the shape it is given and unpacks its
// floats.
const char* const lfoCurveResources[EngineControl::numLfoShapes] = {"COSINE_MAXED_cwv", "TRIANGLE_MAXED_cwv",
                                                                    "SQUARE_MAXED_cwv", "SAW_MAXED_cwv"};
// Indexed by room; loadRooms hands each resource to the convolution set under the same index.
const char* const roomResources[EngineControl::numRooms] = {
    "home_office_wav", "bright_room_wav", "large_room_wav", "studio_wav", "small_booth_wav"};

// An exact zero test, not a threshold: any nonzero sample from the voices keeps the chain running.
// An empty span counts as silent.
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

// Equal down to the bit: a cache key for values derived from a float.
bool sameBits(float a, float b) noexcept
{
    // Comparing bit patterns makes +0 and -0 differ and a NaN equal to itself, so a cache is
    // refreshed on any change to the stored bits.
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

AppFolders makeAppFolders(const juce::File& dataFolder)
{
    // A default-constructed File means the environment gave no data folder, so AppFolders picks
    // its own base.
    if (dataFolder == juce::File())
        return AppFolders(productName, groupIdentifier);
    return AppFolders(productName, groupIdentifier, dataFolder);
}
} // namespace

juce::AudioProcessor::BusesProperties FennorAudioProcessor::makeBusesProperties()
{
    // A single stereo output and no input; isBusesLayoutSupported rejects every other main output.
    return BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

// Delegates with a default Environment; the main constructor supplies the notifier when none is
// set.
FennorAudioProcessor::FennorAudioProcessor() : FennorAudioProcessor(Environment{}) {}

FennorAudioProcessor::FennorAudioProcessor(const Environment& env)
    : juce::AudioProcessor(makeBusesProperties()), environment(env),
      appFolders(makeAppFolders(env.dataFolder)),
      reverb(reverbPreDelay, reverbDecay, reverbDamping, reverbSpread, reverbModulationRate),
      stepMapStorage(std::make_unique<WaveletStepMap>()), waveletStepMap(stepMapStorage.get()),
      presetStore(factoryPresetFolder, userPresetFolder, appFolders.getBaseFolder()),
      settingsStore(productName, appFolders.getBaseFolder())
{
    // Later missing-files reports call the notifier without checking it, so a null one is replaced
    // by the message box here.
    if (environment.notifier == nullptr)
        environment.notifier = &MissingFilesNotifier::getMessageBox();

    for (int i = 0; i < numParameters; ++i)
    {
        auto parameter = createHostParameter(i);
        // The counter is attached before the host can see the parameter. addParameter then takes
        // ownership, while parameters keeps a raw pointer for lock-free reads.
        parameter->setChangeCounter(&parameterChanges);
        parameters[(size_t)i] = parameter.get();
        addParameter(parameter.release());
        // Seeds the snapshot and its source values, so the first refresh converts only the
        // parameters that really moved.
        snapshotSources[(size_t)i] = normalisedValue(i);
        parameterSnapshot[i] = plainValueFromNormalised(i, snapshotSources[(size_t)i]);
    }

    // The voices start from the initial serial; refreshParameterSnapshot moves it on with each
    // real change.
    synth.setParameterSerial(snapshotSerial);

    // Each lane gets shape 0 without a rebuild, and the single rebuild after the loop covers all
    // lanes.
    for (int lane = 0; lane < numLfoLanes; ++lane)
        selectLfoShape(0, lane, false);
    lfoShapes.rebuildTable();

    // The send buffers get their full size here, so processOutputChain never allocates.
    for (auto& buffer : sendBuffers)
        buffer.assign((size_t)sendBufferSamples, 0.0f);

    // Both indices start at 0 before selectReverbTone(0), so its exchange reports no change; the
    // tone's settings are applied either way.
    reverbToneIndex = 0;
    roomIndex = 0;
    selectReverbTone(0);
    reverb.setDecayTime(initialReverbDecaySeconds);
    loadRooms();

    // The rate in use until the host calls prepareToPlay.
    currentSampleRate = 44100.0;
    // When this read fails, no voices are built and the set index becomes -1, so the engine stays
    // silent until a set loads.
    readWaveletSet(0);

    // Both calls take the synthesiser's lock.
    synth.clearSounds();
    synth.addSound(new WaveSound());

    // This runs last because reading a state sets parameters, LFO shapes, the tone and the wavelet
    // set, all of which must already exist.
    applyStartUpPreset();

    // Counting starts from the current value, so only sources learned after construction are
    // reported.
    reportedLearnCount = synth.getLearnCount();
    learnWatch.startTimer(learnPollIntervalMs);
}

FennorAudioProcessor::~FennorAudioProcessor()
{
    // The voices point into the wavelet copies: they go first.
    synth.clearVoices();
    synth.clearSounds();
}

void FennorAudioProcessor::loadRooms()
{
    // A missing or empty resource leaves that room without a response.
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
        // Once a valid record's data loads, the function returns even when the block is empty;
        // only an invalid record or a failed load falls through to the embedded state.
        if (auto block = presetStore.loadPresetData(current.categoryIndex, current.presetIndex))
        {
            if (block->getSize() > 0)
                readState(block->getData(), (int)block->getSize(), StateBlock::Form::preset);
            return;
        }
    }

    int size = 0;
    const char* state = Resources::getNamedResource(defaultStateResource, size);
    // Host form: readState also selects a preset by the state's hashes or forgets the current one.
    readState(state, size, StateBlock::Form::host);
}

float FennorAudioProcessor::normalisedValue(int index) const noexcept
{
    // Always finite and within 0..1: the parameter takes a non-finite host value as its default.
    return parameters[(size_t)index]->getValue();
}

float FennorAudioProcessor::getPlainParameterValue(int index) const noexcept
{
    // Indices outside the table give 0 instead of reading past the parameter array.
    if (index < 0 || index >= numParameters)
        return 0.0f;
    return plainValueFromNormalised(index, normalisedValue(index));
}

void FennorAudioProcessor::refreshParameterSnapshot() noexcept
{
    // Nothing to look at while no value has been set since the last look. The acquire pairs with the
    // release after each value is stored, so a count seen here comes with the values stored before it.
    const std::uint32_t changes = parameterChanges.load(std::memory_order_acquire);
    // Equal counts mean no setValue has run since the last look, so the whole loop is skipped.
    if (changes == parameterChangesSeen)
        return;
    parameterChangesSeen = changes;

    // Only a value the host moved is converted again: small host blocks refresh often.
    bool changed = false;
    for (int i = 0; i < numParameters; ++i)
    {
        const float value = normalisedValue(i);
        if (!sameBits(value, snapshotSources[(size_t)i]))
        {
            snapshotSources[(size_t)i] = value;
            parameterSnapshot[i] = plainValueFromNormalised(i, value);
            changed = true;
        }
    }

    // The voices make what follows from the parameters again only when the serial moves on.
    if (changed)
        synth.setParameterSerial(snapshotSerial = snapshotSerial == UINT32_MAX ? 1 : snapshotSerial + 1);
}

//==============================================================================
void FennorAudioProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    // The host's true rate: every filter corner is kept below 0.45 of it instead.
    const double rate = (std::isfinite(sampleRate) && sampleRate > 0.0) ? sampleRate : 44100.0;
    // The chunk is the host's maximum block size clamped to 1..maxChunkSamples; a zero or negative
    // maximum uses maxChunkSamples.
    chunkSamples =
        juce::jlimit(1, maxChunkSamples, maximumBlockSize > 0 ? maximumBlockSize : maxChunkSamples);

    // Activation starts from a clean chain: meters cleared, the pause lifted, the quiet count
    // reset and the filter states zeroed.
    outputPeaks[0] = 0.0f;
    outputPeaks[1] = 0.0f;
    outputChainPaused = false;
    quietSamples = 0;
    airFilter.reset();
    noseFilter.reset();
    lowPassFilter.reset();

    const Float4 rate4((float)rate);
    // The low-pass is fixed, so it is designed once per rate here rather than per block.
    lowPassFilter.setCoefficients(
        makeLowPassWithQ(rate4, Float4(cornerBelowNyquist(fixedLowPassHz, rate)), Float4(fixedLowPassQ)));

    reverbReturnSmoother.setRampLength(activationRampLength);
    // Levels snap to their targets, so the first block does not ramp from values left by an
    // earlier activation.
    reverbReturnSmoother.snapTo(reverbReturnPerLevel * normalisedValue(ParameterIndex::reverbLevel));
    roomLevelSmoother.setRampLength(activationRampLength);
    roomLevelSmoother.snapTo(roomGainPerLevel * normalisedValue(ParameterIndex::roomLevel));

    reverb.prepare((float)rate);

    currentSampleRate = rate;
    synth.setCurrentPlaybackSampleRate(rate);

    // Divides by the voice count here, while each block multiplies by 0.707 for two voices: the
    // difference shows only as a ramp over the first block after activation with two voices.
    const long voices = juce::jmax(1L, std::lround(parameterSnapshot[ParameterIndex::numVoices]));
    outputGainSmoother.setRampLength(activationRampLength);
    outputGainSmoother.snapTo(normalisedValue(ParameterIndex::outputGain) / (float)voices);

    roomConvolutions.prepare(rate);
}

void FennorAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const ScopedDenormalFlush noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    // All outputs are cleared before the early return, so a block with fewer than two channels
    // stays silent. The snapshot is still refreshed for such blocks.
    for (int channel = 0; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, numSamples);

    refreshParameterSnapshot();
    if (numSamples <= 0 || numChannels < 2)
        return;

    // Long host blocks run in pieces no longer than the voices' buffers and the prepared size; each
    // piece plays the host's MIDI of its own span in place, so no event count can make it allocate.
    for (int start = 0; start < numSamples; start += chunkSamples)
    {
        // E.g. 1000 samples in chunks of 512 run as 512 and then 488.
        const int length = juce::jmin(chunkSamples, numSamples - start);
        float* channels[2] = {buffer.getWritePointer(0, start), buffer.getWritePointer(1, start)};
        // A buffer that refers to the host's two channels at this offset without copying them, so
        // the voices render straight into the output.
        juce::AudioBuffer<float> chunk(channels, 2, length);

        lfoShapes.beginBlock();
        // The last argument is true only for the final chunk of the host block.
        synth.renderPiece(chunk, midiMessages, start, length, start + length == numSamples);

        processOutputChain(channels[0], channels[1], length);
    }
}

void FennorAudioProcessor::processOutputChain(float* left, float* right, int n) noexcept
{
    jassert(n <= maxChunkSamples);
    // Asserted in debug builds and clamped in release, so the loops never run past
    // maxChunkSamples.
    n = juce::jmin(n, maxChunkSamples);
    const bool silentVoices = isSilent(left, right, n);
    // A paused chain skips all work on silent input: the output stays the zeros the voices wrote,
    // and the filter, room and reverb states are left as they were.
    if (silentVoices && outputChainPaused)
    {
        // The block stays silent; the level ramps end where they would have.
        outputGainSmoother.snapTo(
            normalisedValue(ParameterIndex::outputGain) *
            (std::lround(parameterSnapshot[ParameterIndex::numVoices]) == 2 ? twoVoiceGain : 1.0f));
        reverbReturnSmoother.snapTo(reverbReturnPerLevel * normalisedValue(ParameterIndex::reverbLevel));
        roomLevelSmoother.snapTo(roomGainPerLevel * normalisedValue(ParameterIndex::roomLevel));
        return;
    }
    // Any nonzero input lifts the pause, and the block is processed in full.
    outputChainPaused = false;

    const double rate = currentSampleRate;

    // Tone filters take new coefficients at a block whose "Air", "Nose" or rate differ from those
    // they were designed for; their states carry over.
    const float air = parameterSnapshot[ParameterIndex::air];
    const float nose = parameterSnapshot[ParameterIndex::nose];
    if (!(sameBits(air, toneFilterAir) && sameBits(nose, toneFilterNose) && rate == toneFilterRate))
    {
        toneFilterAir = air;
        toneFilterNose = nose;
        toneFilterRate = rate;
        const Float4 rate4((float)rate);
        // "Air" 0..1 maps to a shelf gain of 0.1..1.0; e.g. 0.5 gives 0.55.
        const float airGain = (float)(0.1 + 0.9 * (double)air);
        // "Nose" 0..1 maps to -6..+6 dB; e.g. 0.75 gives +3 dB, a gain of about 1.41.
        const float noseGain = decibelsToGain(12.0f * nose - 6.0f);
        airFilter.setCoefficients(makeHighShelf(rate4, Float4(cornerBelowNyquist(airShelfHz, rate)),
                                                Float4(airShelfQ), Float4(airGain)));
        noseFilter.setCoefficients(makePeak(rate4, Float4(cornerBelowNyquist(nosePeakHz, rate)),
                                            Float4(nosePeakQ), Float4(noseGain)));
    }

    const long voices = std::lround(parameterSnapshot[ParameterIndex::numVoices]);
    const float outputGain =
        normalisedValue(ParameterIndex::outputGain) * (voices == 2 ? twoVoiceGain : 1.0f);
    const float reverbReturn = reverbReturnPerLevel * normalisedValue(ParameterIndex::reverbLevel);
    const float roomLevel = roomGainPerLevel * normalisedValue(ParameterIndex::roomLevel);
    // Each ramp spans exactly this chunk, so every level reaches its target on the chunk's last
    // sample.
    for (auto* smoother : {&outputGainSmoother, &reverbReturnSmoother, &roomLevelSmoother})
        smoother->setRampLength(n);
    outputGainSmoother.setTarget(outputGain);
    reverbReturnSmoother.setTarget(reverbReturn);
    roomLevelSmoother.setTarget(roomLevel);

    // "Reverb Size" 0..1 gives a decay of 0.1..4.9 s; e.g. 0.5 gives 2.5 s.
    reverb.setDecayTime(4.8f * normalisedValue(ParameterIndex::reverbSize) + 0.1f);
    reverb.setSpread(normalisedValue(ParameterIndex::reverbWidth));

    float* sendLeft = sendBuffers[0].data();
    float* sendRight = sendBuffers[1].data();

    for (int i = 0; i < n; ++i)
    {
        // Left and right ride in lanes 0 and 1 of one four-lane vector, so a single filter pass
        // handles both channels.
        Float4 x(left[i], right[i], 0.0f, 0.0f);
        x = lowPassFilter.process(noseFilter.process(airFilter.process(x)));
        // The output and the send both take the filtered signal; the convolution then replaces the
        // send with the room's response.
        left[i] = sendLeft[i] = x.lane0();
        right[i] = sendRight[i] = x.lane1();
    }

    // Without prepared convolutions the send still holds the filtered dry signal, so the next loop
    // adds r times the dry signal.
    if (roomConvolutions.isPrepared())
        roomConvolutions.process(roomIndex.load(std::memory_order_relaxed), sendLeft, sendRight, n);

    for (int i = 0; i < n; ++i)
    {
        const float r = roomLevelSmoother.next();
        // Both paths now hold dry plus scaled room. The reverb then processes the send buffers in
        // place, leaving its output there.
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
        // E.g. dry 0.1, reverb 0.05, return 1.0 and gain 0.5 give (0.1 + 0.05) × 0.5 = 0.075.
        left[i] = (left[i] + ret * sendLeft[i]) * g;
        right[i] = (right[i] + ret * sendRight[i]) * g;
        peakLeft = juce::jmax(peakLeft, std::abs(left[i]));
        peakRight = juce::jmax(peakRight, std::abs(right[i]));
    }
    // The meter keeps the largest post-gain magnitude until the editor takes it.
    recordPeak(0, peakLeft);
    recordPeak(1, peakRight);

    // Taken from the current rate each block. quietSamples is capped at this count, so it cannot
    // overflow during long silences.
    const int pauseAfter = (int)(pauseAfterQuietSeconds * currentSampleRate);
    quietSamples = (silentVoices && tailPeak < inaudibleLevel) ? juce::jmin(quietSamples + n, pauseAfter) : 0;
    outputChainPaused = quietSamples >= pauseAfter;
}

void FennorAudioProcessor::recordPeak(int channel, float peak) noexcept
{
    auto& stored = outputPeaks[channel];
    float current = stored.load(std::memory_order_relaxed);
    // The stored peak is raised only when the new one is larger. A failed exchange reloads
    // current, and the loop also ends when another store has put in a larger value.
    while (peak > current && !stored.compare_exchange_weak(current, peak, std::memory_order_relaxed))
    {
    }
}

float FennorAudioProcessor::takeOutputPeak(int channel) noexcept
{
    // The channel is limited to 0..1. The exchange reads and resets in one step, so a peak
    // recorded between two takes is never lost.
    return outputPeaks[juce::jlimit(0, 1, channel)].exchange(0.0f, std::memory_order_relaxed);
}

//==============================================================================
ExactFloatParameter* FennorAudioProcessor::getParameterObject(int index) const noexcept
{
    return (index >= 0 && index < numParameters) ? parameters[(size_t)index] : nullptr;
}

juce::AudioProcessorParameter* FennorAudioProcessor::getHostParameter(int index) noexcept
{
    return getParameterObject(index);
}

void FennorAudioProcessor::setControllerSource(int controller, int source)
{
    // Codes StateBlock rejects and repeats of the current source return early, so only a real
    // change reaches the host.
    if (!StateBlock::isControllerSource(source) || source == synth.getControllerSource(controller))
        return;
    synth.setControllerSource(controller, source);
    reportStateChange();
}

int FennorAudioProcessor::getControllerSource(int controller) const noexcept
{
    return synth.getControllerSource(controller);
}

void FennorAudioProcessor::setLearnSwitch(int controller, bool on) noexcept
{
    synth.setLearnSwitch(controller, on);
}

bool FennorAudioProcessor::isControllerLearned(int controller) const noexcept
{
    return synth.isLearned(controller);
}

void FennorAudioProcessor::setLegatoEnabled(bool enabled)
{
    if (enabled == synth.isLegatoEnabled())
        return;
    synth.setLegatoEnabled(enabled);
    reportStateChange();
}

bool FennorAudioProcessor::isLegatoEnabled() const noexcept
{
    return synth.isLegatoEnabled();
}

void FennorAudioProcessor::setEnvelopePage(int page) noexcept
{
    // Out-of-range pages fall back to 0; the page is kept only in memory and never written to a
    // state.
    envelopePage = (page >= 0 && page < numEnvelopePages) ? page : 0;
}

void FennorAudioProcessor::writePresetState(juce::MemoryBlock& destination)
{
    writeState(destination, StateBlock::Form::preset);
}

void FennorAudioProcessor::readPresetState(const void* data, int size)
{
    // An empty block is ignored and nothing is reported.
    if (size == 0)
        return;
    // Preset form leaves the current preset alone, since readState changes it only for a host
    // state.
    readState(data, size, StateBlock::Form::preset);
    reportStateChange();
}

void FennorAudioProcessor::currentPresetChanged()
{
    reportStateChange();
}

void FennorAudioProcessor::reportStateChange()
{
    // Tells the host that state outside its parameters changed, so it marks the project modified.
    updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
}

void FennorAudioProcessor::reportLearnedSources()
{
    ++learnWatchLooks;
    const auto count = synth.getLearnCount();
    // The timer reports only when the audio thread's learn count has moved since the last report.
    if (count == reportedLearnCount)
        return;
    reportedLearnCount = count;
    reportStateChange();
}

//==============================================================================
juce::AudioProcessorEditor* FennorAudioProcessor::createEditor()
{
    return createToviEditor(*this);
}

void FennorAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    writeState(destination, StateBlock::Form::host);
}

void FennorAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Zero bytes leave the whole state unchanged.
    if (sizeInBytes != 0)
        readState(data, sizeInBytes, StateBlock::Form::host);
}

bool FennorAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // Only stereo output is accepted, matching the two channels that processBlock writes.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

//==============================================================================
void FennorAudioProcessor::writeState(juce::MemoryBlock& destination, StateBlock::Form form)
{
    StateBlock::Contents contents;
    for (int i = 0; i < numParameters; ++i)
        contents.parameters[(size_t)i] = normalisedValue(i);
    // Every parameter is written, together with the non-parameter selections the host must
    // restore.
    contents.parameterCount = numParameters;
    contents.legato = synth.isLegatoEnabled();
    contents.reverbTone = reverbToneIndex.load();
    for (int lane = 0; lane < numLfoLanes; ++lane)
        contents.lfoShapes[(size_t)lane] = lfoShapeIndices[(size_t)lane].load();
    contents.waveletSet = waveletSetIndex.load();
    for (int controller = 0; controller < numControllers; ++controller)
        contents.controllerSources[(size_t)controller] = synth.getControllerSource(controller);
    contents.room = roomIndex.load();

    // A host state names the current preset only by hashes that select it alone; otherwise it names
    // none, as after an import.
    if (form == StateBlock::Form::host)
    {
        if (const auto hashes = presetStore.getHashesNamingCurrentPreset())
        {
            contents.hasPresetHashes = true;
            contents.presetHashes = *hashes;
        }
    }
    StateBlock::write(destination, contents, form);
}

void FennorAudioProcessor::readState(const void* data, int size, StateBlock::Form form)
{
    // The form decides how the block is parsed; controller sources and the room arrive with flags
    // saying whether the block carried them.
    const StateBlock::Contents contents = StateBlock::read(data, size, form);

    // Only parameterCount values are applied; parameters beyond that count keep their current
    // values.
    for (int i = 0; i < contents.parameterCount; ++i)
        parameters[(size_t)i]->setValueNotifyingHost(contents.parameters[(size_t)i]);

    // This sets legato without the change report that setLegatoEnabled makes; the preset path
    // reports once after reading.
    synth.setLegatoEnabled(contents.legato);
    selectReverbTone(contents.reverbTone);
    for (int lane = 0; lane < numLfoLanes; ++lane)
        selectLfoShape(contents.lfoShapes[(size_t)lane], lane, false);
    // Shapes are set without a rebuild, and the table is rebuilt once for all lanes.
    lfoShapes.rebuildTable();
    // Blocking file read. It does nothing when the set is already loaded, and a failure shows the
    // missing-files message.
    readWaveletSet(contents.waveletSet);

    // Sources and the room change only when the block carries them; otherwise the current ones
    // stay.
    if (contents.hasControllerSources)
        for (int controller = 0; controller < numControllers; ++controller)
            synth.setControllerSource(controller, contents.controllerSources[(size_t)controller]);
    if (contents.hasRoom)
        selectRoom(contents.room);

    // A host state names its preset by the hashes or names none; the preset current before has nothing
    // to do with it either way.
    if (form == StateBlock::Form::host)
    {
        if (contents.hasPresetHashes)
            presetStore.selectPresetByHash(contents.presetHashes.category, contents.presetHashes.preset);
        else
            presetStore.forgetCurrentPreset();
    }

    // Sent after every read, the constructor's included, so listeners re-read the selections.
    sendChangeMessage();
}

//==============================================================================
void FennorAudioProcessor::applyReverbTone(const void* data, int size)
{
    ReverbTones::applyToneSettings(reverb, ReverbTones::readToneSettings(data, size));
}

void FennorAudioProcessor::setReverbTone(int index)
{
    if (selectReverbTone(index))
        reportStateChange();
}

bool FennorAudioProcessor::selectReverbTone(int index)
{
    // Out-of-range tones fall back to 0. The tone's settings are applied even when the index is
    // unchanged.
    if (index < 0 || index >= ReverbTones::numTones)
        index = 0;
    const bool changed = reverbToneIndex.exchange(index) != index;

    int size = 0;
    const char* data = Resources::getNamedResource(ReverbTones::getResourceName(index), size);
    applyReverbTone(data, size);
    return changed;
}

void FennorAudioProcessor::setRoom(int index)
{
    if (selectRoom(index))
        reportStateChange();
}

bool FennorAudioProcessor::selectRoom(int index)
{
    // Out-of-range rooms fall back to 0; the next block reads the new index, and the result tells
    // whether it changed.
    index = (index >= 0 && index < numRooms) ? index : 0;
    return roomIndex.exchange(index) != index;
}

int FennorAudioProcessor::getLfoShape(int lane) const noexcept
{
    return (lane >= 0 && lane < numLfoLanes) ? lfoShapeIndices[(size_t)lane].load() : 0;
}

void FennorAudioProcessor::setLfoShape(int shape, int lane, bool rebuild)
{
    if (selectLfoShape(shape, lane, rebuild))
        reportStateChange();
}

bool FennorAudioProcessor::selectLfoShape(int shape, int lane, bool rebuild)
{
    if (lane < 0 || lane >= numLfoLanes)
        return false;
    if (shape < 0 || shape >= numLfoShapes)
        shape = 0;

    int size = 0;
    const char* data = Resources::getNamedResource(lfoCurveResources[shape], size);
    // The index is recorded before the resource check, so a missing or short curve still counts as
    // a change while the lane keeps its old curve.
    const bool changed = lfoShapeIndices[(size_t)lane].exchange(shape) != shape;
    if (data == nullptr || size < (int)LfoShapeSet::curveResourceBytes)
        return changed;

    // The resource's bytes need not be aligned for floats.
    float pairs[LfoShapeSet::curveResourceBytes / sizeof(float)];
    for (size_t i = 0; i < std::size(pairs); ++i)
    {
        const juce::uint32 bits = juce::ByteOrder::littleEndianInt(data + i * sizeof(float));
        std::memcpy(&pairs[i], &bits, sizeof(float));
    }
    // rebuild decides whether the table is rebuilt now or left for a later single rebuild.
    lfoShapes.setCurve(pairs, lane, rebuild);
    return changed;
}

//==============================================================================
void FennorAudioProcessor::loadWaveletSet(int index)
{
    if (readWaveletSet(index))
        reportStateChange();
}

bool FennorAudioProcessor::readWaveletSet(int index)
{
    index = WaveletSets::clampSetIndex(index);
    // After a failure the index is -1, so any retry, even of the same set, reads the files again.
    if (index == waveletSetIndex.load())
        return false;

    // Read and check the whole set before touching anything the voices use.
    auto loaded = std::make_unique<WaveletSets::LoadedSet>();
    juce::String error;
    const juce::File waveletFolder =
        appFolders.getFactoryRoot().getChildFile("appdata").getChildFile("Wavelets");

    // Reading and checking the whole set here leaves the running voices and their data untouched
    // if it fails.
    const bool complete = WaveletSets::readSet(waveletFolder, index, *loaded, error);

    // Only the hand-over needs the audio to stop: the files are read while it still plays.
    suspendProcessing(true);

    if (!complete)
    {
        // The old voices keep the old, still valid data; nothing renders while suspended.
        stepCount = 0;
        layerCount = 0;
        // The state saves -1 for every failed set, so a retry that fails again changes nothing saved.
        const bool changed = waveletSetIndex.exchange(-1) != -1;
        // One message per failing set: a state restored right after a failed load asks again quietly.
        if (index != lastFailedSetIndex)
            environment.notifier->notifyMissingFiles();
        lastFailedSetIndex = index;
        return changed;
    }

    // The old voices go before their data is replaced, so no voice is left pointing into copies
    // that are about to be overwritten.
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
        // The record tables point into copies the processor now holds; they stay in place until
        // the next successful load replaces them.
        recordTables[(size_t)slot] = copy.records.get();
        waveletRecordCounts[(size_t)slot] = copy.recordCount;
    }
    // The step map is rebuilt from the new step frequencies before any voice is created.
    WaveletSets::buildStepMap(*stepMapStorage, stepFrequencies.data(), stepCount);

    for (int i = 0; i < numVoices; ++i)
    {
        auto voice = std::make_unique<WaveVoice>(synth);
        // Each voice receives pointers to the step map, the record tables, the counts, the
        // frequencies and the parameter snapshot, plus the current step and layer counts.
        voice->setWaveletData(&waveletStepMap, recordTables.data(), waveletRecordCounts.data(),
                              stepFrequencies.data(), parameterSnapshot.data(), stepCount, layerCount,
                              lfoShapes);
        synth.addVoice(voice.release());
    }

    // Processing resumes only after every voice is in place.
    suspendProcessing(false);
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Entry point JUCE calls to create the processor; it builds one with the default environment.
    return new FennorAudioProcessor();
}
