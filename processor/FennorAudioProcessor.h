#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "dsp/core/Biquad.h"
#include "dsp/voice/LfoShapeSet.h"
#include "dsp/core/LinearSmoother.h"
#include "dsp/reverb/ReverbEngine.h"
#include "dsp/voice/WaveSynth.h"
#include "dsp/voice/WaveVoice.h"
#include "dsp/voice/WaveletStepMap.h"
#include "processor/EngineControl.h"
#include "processor/ExactFloatParameter.h"
#include "processor/MissingFilesNotifier.h"
#include "processor/ParameterTable.h"
#include "processor/RoomConvolutions.h"
#include "processor/StateBlock.h"
#include "processor/WaveletSets.h"
#include "storage/AppFolders.h"
#include "storage/PresetStore.h"
#include "storage/ProductNames.h"
#include "storage/SettingsStore.h"

// The plug-in's audio processor: one per plug-in instance, owner of every DSP object, table and
// store of the instance. The plug-in clients (VST3 here) are the only code that differs by format.
//
// Threads: the message thread constructs and destroys, saves and restores state, loads wavelet
// sets, selects tones, rooms and LFO shapes; the audio thread runs processBlock inside the client's
// callback lock. Selections the editor writes without a lock are atomics; LFO curves reach the
// audio thread through the shape set's table swap, reverb tones through the reverb's mailbox, and
// legato changes through the synthesiser's locked method.
class FennorAudioProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster, public EngineControl
{
public:
    // Where the processor finds its data folder and how it tells the user of missing files. The
    // plug-in uses the standard folder and the message box; tests point it at a temporary folder.
    struct Environment
    {
        juce::File dataFolder;                    // empty: the standard data folder
        MissingFilesNotifier* notifier = nullptr; // null: the message box
    };

    static constexpr int numVoices = 24;
    static constexpr int sendBufferSamples = 16000;
    // Host blocks are cut into pieces no longer than the voices' work buffers.
    static constexpr int maxChunkSamples = WaveVoice::maxBlockSamples;
    static_assert(sendBufferSamples >= maxChunkSamples, "a chunk's sends must fit the send buffers");

    FennorAudioProcessor();
    explicit FennorAudioProcessor(const Environment& environment);
    ~FennorAudioProcessor() override;

    const juce::String getName() const override { return ProductNames::productName; }

    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Plain value of host parameter `index` from its current normalised value.
    float getPlainParameterValue(int index) const noexcept;

    // The state block (processor/StateBlock.h). The host form adds the current preset's hashes; read
    // back, it makes current the one preset they name, or none at all.
    void writeState(juce::MemoryBlock& destination, StateBlock::Form form);
    void readState(const void* data, int size, StateBlock::Form form);

    // The chain after the voices, on a stereo block of at most maxChunkSamples: tone filters, sends,
    // room, reverb, return, output gain and peak meters. processBlock runs it after the synthesiser.
    // Once the voices have been silent and every tail of the chain has stayed below -120 dBFS for a
    // second, the chain pauses (its output is silence) until the voices sound again.
    void processOutputChain(float* left, float* right, int numSamples) noexcept;
    bool isOutputChainPaused() const noexcept { return outputChainPaused; }

    // --- EngineControl (the editor's door; thread rules in processor/EngineControl.h) ---------------
    juce::AudioProcessorParameter* getHostParameter(int index) noexcept override;
    // Reads and checks the whole set first; only a complete set replaces the voices. A failure shows
    // the missing-files message, leaves processing suspended, sets the step and layer counts to 0 and
    // claims no set, so asking again retries.
    void loadWaveletSet(int index) override;
    int getWaveletSetIndex() const noexcept override { return waveletSetIndex.load(); }
    void setReverbTone(int index) override;
    int getReverbToneIndex() const noexcept override { return reverbToneIndex.load(); }
    void setRoom(int index) override;
    int getRoomIndex() const noexcept override { return roomIndex.load(); }
    void setLfoShape(int shape, int lane, bool rebuild) override;
    int getLfoShape(int lane) const noexcept override;
    void setControllerSource(int controller, int source) override;
    int getControllerSource(int controller) const noexcept override;
    void setLearnSwitch(int controller, bool on) noexcept override;
    bool isControllerLearned(int controller) const noexcept override;
    void setLegatoEnabled(bool enabled) override;
    bool isLegatoEnabled() const noexcept override;
    float takeOutputPeak(int channel) noexcept override;
    void setEnvelopePage(int page) noexcept override;
    int getEnvelopePage() const noexcept override { return envelopePage.load(); }
    void writePresetState(juce::MemoryBlock& destination) override;
    void readPresetState(const void* data, int size) override;
    void currentPresetChanged() override;
    PresetStore& getPresetStore() noexcept override { return presetStore; }
    SettingsStore& getSettingsStore() noexcept override { return settingsStore; }
    juce::ChangeBroadcaster& getChangeBroadcaster() noexcept override { return *this; }

    // The host parameter of `index` as its own type, or nullptr outside 0 to 64.
    ExactFloatParameter* getParameterObject(int index) const noexcept;

    // --- Read-only views for tests, benchmarks and tools ----------------------------------------
    const ParameterSnapshot& getParameterSnapshot() const noexcept { return parameterSnapshot; }
    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    int getStepCount() const noexcept { return stepCount; }
    int getLayerCount() const noexcept { return layerCount; }
    const float* getStepFrequencies() const noexcept { return stepFrequencies.data(); }
    const WaveletStepMap& getStepMap() const noexcept { return *stepMapStorage; }
    const WaveSynth& getSynth() const noexcept { return synth; }
    const ReverbEngine& getReverb() const noexcept { return reverb; }
    const LfoShapeSet& getLfoShapes() const noexcept { return lfoShapes; }
    const AppFolders& getAppFolders() const noexcept { return appFolders; }
    // How often the learn watch has looked for learned sources: a learn made before one more look
    // would have been reported by then. Message thread.
    int getLearnWatchLooks() const noexcept { return learnWatchLooks; }

private:
    static BusesProperties makeBusesProperties();

    void refreshParameterSnapshot() noexcept;
    // The reverb tone's settings from a tone block (27 words); message thread.
    void applyReverbTone(const void* data, int size);
    void loadRooms();
    void applyStartUpPreset();
    float normalisedValue(int index) const noexcept;
    void recordPeak(int channel, float peak) noexcept;

    // The selections as the state block and the constructor make them, without telling the host;
    // each returns whether the state the host saves has changed. The EngineControl setters add the
    // host's notice: a host restoring its own state needs none.
    bool selectReverbTone(int index);
    bool selectRoom(int index);
    bool selectLfoShape(int shape, int lane, bool rebuild);
    bool readWaveletSet(int index);

    // Tells the host that the state it saves has changed beyond its parameters, so it marks its
    // project modified (VST3: the component handler's setDirty). Message thread.
    void reportStateChange();
    // The learn watch's tick: reports a source the audio thread has learned since the last tick.
    void reportLearnedSources();

    // Polls for learned sources on the message thread: the audio thread must not call the host.
    struct LearnWatch final : juce::Timer
    {
        explicit LearnWatch(FennorAudioProcessor& p) : owner(p) {}
        void timerCallback() override { owner.reportLearnedSources(); }
        FennorAudioProcessor& owner;
    };

    Environment environment;
    AppFolders appFolders;
    std::atomic<float> outputPeaks[2]{{0.0f}, {0.0f}};
    std::atomic<int> waveletSetIndex{-1};
    int lastFailedSetIndex = -1;
    LfoShapeSet lfoShapes;
    std::array<std::atomic<int>, numLfoLanes> lfoShapeIndices{};
    std::atomic<int> envelopePage{0};
    std::array<std::vector<float>, 2> sendBuffers;
    std::atomic<int> reverbToneIndex{0};
    std::atomic<int> roomIndex{0};
    RoomConvolutions roomConvolutions;
    static_assert(RoomConvolutions::numRooms == EngineControl::numRooms, "one room per list row");
    ReverbEngine reverb;
    LinearSmoother reverbReturnSmoother;
    LinearSmoother roomLevelSmoother;
    WaveSynth synth;
    Biquad airFilter, noseFilter, lowPassFilter;
    // What the air and nose filters were designed for (plain values, rate).
    float toneFilterAir = std::nanf(""), toneFilterNose = std::nanf("");
    double toneFilterRate = 0.0;
    LinearSmoother outputGainSmoother;
    bool outputChainPaused = false;
    int quietSamples = 0;
    ParameterSnapshot parameterSnapshot;
    // The normalised values the snapshot holds the plain values of.
    std::array<float, numParameters> snapshotSources;
    // Bumped by every parameter's setValue; the count the snapshot was last refreshed at.
    std::atomic<std::uint32_t> parameterChanges{0};
    std::uint32_t parameterChangesSeen = 0;
    std::uint32_t snapshotSerial = 1; // as the synthesiser passes it to the voices; never 0
    int stepCount = 0;
    int layerCount = 0;
    std::array<ScaledWaveletCopy, WaveletSets::numSlots> waveletCopies;
    std::array<const WaveletRecord*, WaveletSets::numSlots> recordTables{};
    std::array<int, WaveletSets::numSlots> waveletRecordCounts{};
    std::array<float, WaveletSets::maxSteps> stepFrequencies{};
    double currentSampleRate = 44100.0;
    int chunkSamples = maxChunkSamples;
    std::unique_ptr<WaveletStepMap> stepMapStorage;
    const WaveletStepMap* waveletStepMap = nullptr; // the voices keep the address of this pointer
    PresetStore presetStore;
    SettingsStore settingsStore;
    std::array<ExactFloatParameter*, numParameters> parameters{};
    std::uint32_t reportedLearnCount = 0; // message thread
    int learnWatchLooks = 0;              // message thread
    // Last, so it stops before anything it reads goes.
    LearnWatch learnWatch{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FennorAudioProcessor)
};
