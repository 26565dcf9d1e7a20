#pragma once

#include <array>
#include <atomic>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "dsp/core/Biquad.h"
#include "dsp/voice/LfoShapeSet.h"
#include "dsp/core/LinearSmoother.h"
#include "dsp/reverb/ReverbEngine.h"
#include "dsp/voice/WaveSynth.h"
#include "dsp/voice/WaveletStepMap.h"
#include "processor/MissingFilesNotifier.h"
#include "processor/ParameterTable.h"
#include "processor/RoomConvolutions.h"
#include "processor/WaveletSets.h"
#include "storage/AppFolders.h"
#include "storage/PresetStore.h"
#include "storage/SettingsStore.h"

// The plug-in's audio processor: one per plug-in instance, owner of every DSP object, table and
// store of the instance. The plug-in clients (VST3 here) are the only code that differs by format.
//
// Threads: the message thread constructs and destroys, saves and restores state, loads wavelet
// sets, selects tones, rooms and LFO shapes; the audio thread runs processBlock inside the client's
// callback lock. Selections the editor writes without a lock are atomics; LFO curves reach the
// audio thread through the shape set's table swap, reverb tones through the reverb's mailbox, and
// legato changes through the synthesiser's locked method.
class FennorAudioProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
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
    static constexpr int numRooms = RoomConvolutions::numRooms;
    static constexpr int numLfoShapes = 4;
    static constexpr int sendBufferSamples = 16000;
    // Host blocks are cut into pieces no longer than the voices' work buffers.
    static constexpr int maxChunkSamples = 10000;

    FennorAudioProcessor();
    explicit FennorAudioProcessor(const Environment& environment);
    ~FennorAudioProcessor() override;

    const juce::String getName() const override { return "Tovi"; }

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

    // The state block: 65 normalised parameters, then legato, reverb tone, four LFO shapes, wavelet
    // set, two controller sources and room (300 bytes, the preset form); the host form adds the
    // hashes of the current preset's category and name when a current preset is valid.
    void writeState(juce::MemoryBlock& destination, bool forPreset);
    void readState(const void* data, int size, bool isPreset);

    // Message thread. Reads and checks the whole set first; only a complete set replaces the
    // voices. A failure shows the missing-files message, leaves processing suspended, sets the
    // step and layer counts to 0 and claims no set, so asking again retries.
    void loadWaveletSet(int index);

    void applyReverbTone(const void* data, int size);
    void setReverbTone(int index);
    void setRoom(int index);

    int getLfoShape(int lane) const noexcept;
    void setLfoShape(int shape, int lane, bool rebuild);

    // The chain after the voices, on a stereo block of at most maxChunkSamples: tone filters, sends,
    // room, reverb, return, output gain and peak meters. processBlock runs it after the synthesiser.
    // Once the voices have been silent and every tail of the chain has stayed below -120 dBFS for a
    // second, the chain pauses (its output is silence) until the voices sound again.
    void processOutputChain(float* left, float* right, int numSamples) noexcept;
    bool isOutputChainPaused() const noexcept { return outputChainPaused; }

    // Editor: the running output peaks since the last call, read and reset in one step.
    float takeOutputPeak(int channel) noexcept;

    juce::AudioParameterFloat* getParameterObject(int index) const noexcept
    {
        return parameters[(size_t)index];
    }
    const ParameterSnapshot& getParameterSnapshot() const noexcept { return parameterSnapshot; }
    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    int getWaveletSetIndex() const noexcept { return waveletSetIndex.load(); }
    int getReverbToneIndex() const noexcept { return reverbToneIndex.load(); }
    int getRoomIndex() const noexcept { return roomIndex.load(); }
    int getStepCount() const noexcept { return stepCount; }
    int getLayerCount() const noexcept { return layerCount; }
    const float* getStepFrequencies() const noexcept { return stepFrequencies.data(); }
    const WaveletStepMap& getStepMap() const noexcept { return *stepMapStorage; }

    WaveSynth& getSynth() noexcept { return synth; }
    ReverbEngine& getReverb() noexcept { return reverb; }
    LfoShapeSet& getLfoShapes() noexcept { return lfoShapes; }
    PresetStore& getPresetStore() noexcept { return presetStore; }
    SettingsStore& getSettingsStore() noexcept { return settingsStore; }
    const AppFolders& getAppFolders() const noexcept { return appFolders; }

    // The envelope page the editor shows (0 gain, 1 pitch, 2 dynamics, 3 vowel); not part of the state.
    std::atomic<int> envelopePage{0};

private:
    static BusesProperties makeBusesProperties();

    void refreshParameterSnapshot() noexcept;
    void loadRooms();
    void applyStartUpPreset();
    float normalisedValue(int index) const noexcept;
    void recordPeak(int channel, float peak) noexcept;

    Environment environment;
    AppFolders appFolders;
    std::atomic<float> outputPeaks[2]{{0.0f}, {0.0f}};
    std::atomic<int> waveletSetIndex{-1};
    int lastFailedSetIndex = -1;
    LfoShapeSet lfoShapes;
    std::array<std::atomic<int>, numLfoShapes> lfoShapeIndices{};
    std::array<std::vector<float>, 2> sendBuffers;
    std::atomic<int> reverbToneIndex{0};
    std::atomic<int> roomIndex{0};
    RoomConvolutions roomConvolutions;
    ReverbEngine reverb;
    LinearSmoother reverbReturnSmoother;
    LinearSmoother roomLevelSmoother;
    WaveSynth synth;
    Biquad airFilter, noseFilter, lowPassFilter;
    LinearSmoother outputGainSmoother;
    bool outputChainPaused = false;
    int quietSamples = 0;
    ParameterSnapshot parameterSnapshot;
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
    juce::MidiBuffer chunkMidi;
    PresetStore presetStore;
    SettingsStore settingsStore;
    std::array<juce::AudioParameterFloat*, numParameters> parameters{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FennorAudioProcessor)
};
