#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PresetStore;
class SettingsStore;

// The editor's door into the engine: every hand-over the editor, its popups and the preset manager's
// data provider make, and nothing else. They hold this interface, never the engine's objects, so the
// audio thread's state stays out of their reach and their tests can run against a small fake.
//
// Thread rules: every operation is for the message thread unless it says otherwise. The getters only
// read values the audio thread hands over atomically, so a timer may poll them at any rate.
//
// The host saves more than its parameters: a setter that changes the wavelet set, tone, room, an LFO
// shape, a controller source or legato, and a preset state read, tell the host so that it marks its
// project modified; so does a source learned from MIDI, shortly after, from the message thread. Only
// changes to what the host saves are told (a learn of the source already set is not); the host's side
// may allocate, so these setters can throw.
class EngineControl
{
public:
    static constexpr int numWaveletSets = 3; // "Mixed", "Male", "Female"
    static constexpr int numReverbTones = 6; // "Normal", "Dark", "Bright", "Cold", "Warm", "Boomy"
    static constexpr int numRooms = 5;       // "Wooden", "Bright", "Spacey", "Song Booth", "Closet"
    static constexpr int numLfoLanes = 4;    // 0 pitch, 1 vowel, 2 dynamics, 3 gain
    static constexpr int numLfoShapes = 4;   // "Sine", "Triangle", "Square", "Saw"
    static constexpr int numControllers = 2; // 0 "Ctrl1", 1 "Ctrl2"
    static constexpr int numEnvelopePages = 4;

    virtual ~EngineControl() = default;

    // --- Host parameters ---------------------------------------------------------------------
    // The host parameter of `index` (0 to 64, the parameter table's order), or nullptr outside that
    // range. The object lives as long as the engine. Read and write normalised values (getValue,
    // setValueNotifyingHost) and wrap drags in beginChangeGesture / endChangeGesture so the host
    // records one automation gesture. The spatial type list writes its parameter here too.
    virtual juce::AudioProcessorParameter* getHostParameter(int index) noexcept = 0;

    // --- Wavelet set -------------------------------------------------------------------------
    // Reads set `index` (0 "Mixed", 1 "Male", 2 "Female"; others mean 0) from the data folder and
    // hands it to the voices; does nothing when that set is loaded. Blocking file I/O; a failure shows
    // the missing-files message and leaves the engine silent until a set loads.
    virtual void loadWaveletSet(int index) = 0;
    // The loaded set, or -1 after a failed load.
    virtual int getWaveletSetIndex() const noexcept = 0;

    // --- Reverb tone and room ----------------------------------------------------------------
    // Selects reverb tone 0 to 5 (others mean 0) and stages its settings; the reverb takes them at
    // its next block.
    virtual void setReverbTone(int index) = 0;
    virtual int getReverbToneIndex() const noexcept = 0;
    // Selects room 0 to 4 (others mean 0); the next block convolves with it.
    virtual void setRoom(int index) = 0;
    virtual int getRoomIndex() const noexcept = 0;

    // --- LFO shapes --------------------------------------------------------------------------
    // Gives `lane` the curve of `shape` (out-of-range shapes mean 0; out-of-range lanes are
    // ignored). Rebuilding the 8 MiB coefficient table is costly: pass rebuild false while a gesture
    // runs and true once at its end; the voices hear the new table from the block after the rebuild.
    virtual void setLfoShape(int shape, int lane, bool rebuild) = 0;
    virtual int getLfoShape(int lane) const noexcept = 0;

    // --- Modulation controllers --------------------------------------------------------------
    // Source codes: 0 to 127 a MIDI controller number, -1 channel pressure, -2 key position; other
    // codes are ignored.
    virtual void setControllerSource(int controller, int source) = 0;
    virtual int getControllerSource(int controller) const noexcept = 0;
    // The settings popup's learn switch: clears the controller's learned flag and arms (on) or
    // disarms (off) learning. The audio thread takes the next controller message as the source.
    virtual void setLearnSwitch(int controller, bool on) noexcept = 0;
    // Raised by the audio thread when the controller has learned a source; cleared only by the next
    // setLearnSwitch for that controller.
    virtual bool isControllerLearned(int controller) const noexcept = 0;

    // --- Legato ------------------------------------------------------------------------------
    // A change stops every sounding note the old mode's way, under the synthesiser's lock, before the
    // new mode applies. Nothing happens when the mode is unchanged.
    virtual void setLegatoEnabled(bool enabled) = 0;
    virtual bool isLegatoEnabled() const noexcept = 0;

    // --- Meters ------------------------------------------------------------------------------
    // The largest output magnitude of `channel` (0 left, 1 right) since the last call, reset to 0 in
    // the same step. Lock-free.
    virtual float takeOutputPeak(int channel) noexcept = 0;

    // --- Envelope page -----------------------------------------------------------------------
    // The page the editor shows (0 gain, 1 pitch, 2 dynamics, 3 vowel), kept across editors but
    // not part of the saved state. Out-of-range pages mean 0.
    virtual void setEnvelopePage(int page) noexcept = 0;
    virtual int getEnvelopePage() const noexcept = 0;

    // --- State in preset form ----------------------------------------------------------------
    // Appends the whole state in preset form (no preset hashes) to `destination`.
    virtual void writePresetState(juce::MemoryBlock& destination) = 0;
    // Applies a state in preset form: controller sources and the current preset stay as they are.
    // An empty block is ignored. Ends with a change message.
    virtual void readPresetState(const void* data, int size) = 0;
    // The current preset became another one, or stopped being one, without a state being applied
    // (saved under a new name, its file deleted). The host's saved state names the current preset,
    // so the host is told to save again.
    virtual void currentPresetChanged() = 0;

    // --- Stores ------------------------------------------------------------------------------
    // The preset library and the settings file; both live as long as the engine.
    virtual PresetStore& getPresetStore() noexcept = 0;
    virtual SettingsStore& getSettingsStore() noexcept = 0;

    // --- Change messages ---------------------------------------------------------------------
    // Sends a change message after every state restore (host state, preset, import); it arrives on
    // the message thread. Listeners re-read the selections above.
    virtual juce::ChangeBroadcaster& getChangeBroadcaster() noexcept = 0;
};
