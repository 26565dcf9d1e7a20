#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

class LegatoVoice;
class WaveVoice;

// The instrument's synthesiser: JUCE's voice handling plus channel folding
// (every channel message counts as channel 1), legato with a held-note stack,
// two modulation controllers with selectable sources, and MIDI learn.
//
// Threads: the MIDI overrides run on the audio thread inside renderNextBlock,
// which holds the synthesiser lock. The message thread (state block, settings
// popup, editor lists and timer) reaches the shared fields only through the
// methods below: each source with its learn state, the values and the legato
// flag are atomics, and the held-note stack is touched only under the
// synthesiser lock (setLegatoEnabled takes it for the reset and the mode change).
class WaveSynth : public juce::Synthesiser
{
public:
    // Controller source codes: 0 or more is a MIDI controller number.
    static constexpr int channelPressureSource = -1;
    static constexpr int keyPositionSource = -2;

    static constexpr int defaultCtrl1Source = 1;
    static constexpr int defaultCtrl2Source = keyPositionSource;

    // Keys stacked in legato mode; when full the oldest entry is dropped, so
    // the audio thread never allocates.
    static constexpr int heldNoteCapacity = 128;

    // Learning runs idle -> armed (learn switch on) -> learned (next controller message).
    enum LearnState : int
    {
        learnIdle = 0,
        learnArmed = 1,
        learnLearned = 2
    };

    WaveSynth();
    ~WaveSynth() override;

    // Audio thread: renders numSamples into output (from its sample 0) with the events of midi that
    // lie in [firstMidiSample, firstMidiSample + numSamples), each at its place relative to
    // firstMidiSample; later events stay for a later piece, or, in the last piece, are handled after
    // it. Splits the block at events as renderNextBlock does, so a host block rendered whole or piece
    // by piece sounds the same as renderNextBlock on the pieces' MIDI copied into buffers of their
    // own, without copying anything. System messages are skipped unread.
    void renderPiece(juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int firstMidiSample,
                     int numSamples, bool lastPiece);

    void noteOn(int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff(int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void allNotesOff(int midiChannel, bool allowTailOff) override;
    void handleController(int midiChannel, int controllerNumber, int controllerValue) override;
    void handleChannelPressure(int midiChannel, int channelPressureValue) override;

    // Message thread: switches legato mode. When the mode changes, takes the
    // synthesiser lock, empties the held-note stack, stops every note the way
    // the old mode does (allNotesOff (-1, true)) and only then stores the
    // new mode. Nothing happens when the mode is unchanged.
    void setLegatoEnabled(bool enabled);
    bool isLegatoEnabled() const noexcept { return legatoEnabled.load(std::memory_order_acquire); }

    // controller: 0 for "Ctrl1", 1 for "Ctrl2".
    void setControllerSource(int controller, int source) noexcept;
    int getControllerSource(int controller) const noexcept;
    float getControllerValue(int controller) const noexcept
    {
        jassert(controller >= 0 && controller < numControllers);
        return (controller == 1 ? ctrl2 : ctrl1).value.load(std::memory_order_acquire);
    }

    // Audio thread: a count the owner of the voices' parameter values moves on whenever one of them
    // changes, so a voice need not compare them all at every block. 0 (the start): the owner does
    // not count, and each voice compares the values itself.
    void setParameterSerial(std::uint32_t serial) noexcept { parameterSerial = serial; }
    std::uint32_t getParameterSerial() const noexcept { return parameterSerial; }

    // The settings popup's learn switch: clears the learned mark and arms
    // (on) or disarms (off) learning for the controller.
    void setLearnSwitch(int controller, bool on) noexcept;
    bool isLearnArmed(int controller) const noexcept;
    // Whoever sees a controller learned also sees the source it learned.
    bool isLearned(int controller) const noexcept;
    // Moves on (audio thread) each time a controller message teaches a source other than the one the
    // controller had, so the message thread can tell that the state changed without watching the
    // learn flags.
    std::uint32_t getLearnCount() const noexcept { return learnCount.load(std::memory_order_acquire); }

    // Legato bookkeeping, for inspection (takes the lock).
    int getHeldNoteCount() const;
    int getHeldNoteStackSize() const;
    float getLegatoVelocity() const;

    static float keyPosition(int midiNoteNumber) noexcept;

    // The most voices the allocation-free steal considers; voices added beyond it are never stolen.
    static constexpr int maxStealableVoices = 64;

protected:
    void handleMidiEvent(const juce::MidiMessage& message) override;

    // One-sample blocks of WaveVoices run in two passes (see WaveVoice::renderSignal): the body filters
    // of four voices are designed in one call instead of one call each. Other blocks, and voices of
    // another kind, render as JUCE renders them.
    void renderVoices(juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    // JUCE's choice of voice (a note already on the key, then the oldest released voice, then the
    // oldest voice without a key down, sparing the lowest and highest held notes), made in a
    // fixed list: JUCE's own empties and regrows a heap array on every steal.
    juce::SynthesiserVoice* findVoiceToSteal(juce::SynthesiserSound* soundToPlay, int midiChannel,
                                             int midiNoteNumber) const override;

private:
    void handleChannelEvent(const juce::MidiMessageMetadata& metadata);

    // A controller's source and learn state share one atomic word: a learn stores the new source
    // and raises learned in one step, so no reader sees learned with the old source, and the learn
    // switch's change either comes before a learn or after it, never lost inside it.
    struct Binding
    {
        std::int32_t source;
        std::int32_t learn;
    };
    static_assert(std::atomic<Binding>::is_always_lock_free, "the audio thread must not wait on a binding");

    struct Controller
    {
        std::atomic<Binding> binding;
        std::atomic<float> value{0.0f};

        explicit Controller(int initialSource) : binding(Binding{initialSource, learnIdle}) {}
    };

    static constexpr int numControllers = 2;

    Controller& controllerAt(int controller) noexcept;
    const Controller& controllerAt(int controller) const noexcept;

    void setValuesForSource(int source, float value) noexcept;
    LegatoVoice* findUnreleasedSoundingVoice() const noexcept;
    void stopActiveVoices(float velocity) noexcept;
    void pushHeldNote(int note) noexcept;
    bool removeHeldNote(int note) noexcept;
    void clearHeldNotes() noexcept;

    Controller ctrl1{defaultCtrl1Source};
    Controller ctrl2{defaultCtrl2Source};
    std::atomic<bool> legatoEnabled{true};
    std::atomic<std::uint32_t> learnCount{0};
    std::uint32_t parameterSerial = 0;

    // Guarded by the synthesiser lock.
    int heldNoteCount = 0;
    float legatoVelocity = 0.5f;
    std::array<int, heldNoteCapacity> heldNotes{};
    int heldNoteSize = 0;
    mutable std::array<juce::SynthesiserVoice*, maxStealableVoices> stealCandidates{};
    std::array<WaveVoice*, maxStealableVoices> soundingVoices{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveSynth)
};
