/*
 * Extends JUCE's Synthesiser with a mono legato mode, two learnable modulation controllers and a
 * one-sample rendering path for WaveVoice. MIDI arrives through renderPiece. It splits the piece
 * at events, renders between them and passes channel messages, rewritten to channel 1, to JUCE's
 * dispatch, which calls back into the overridden note, controller and pressure handlers. In legato
 * mode those handlers keep a stack of held notes under the synth's lock and move one sounding
 * voice to the new note instead of starting another. Controller bindings are atomic source and
 * learn pairs: the message thread sets them, and the MIDI path learns them and stores their
 * values.
 */
#include "dsp/voice/WaveSynth.h"

#include "dsp/voice/LegatoVoice.h"
#include "dsp/voice/WaveVoice.h"

#include <algorithm>
#include <typeinfo>

namespace
{
// keyPosition maps keys 32 to 84 onto 0 to just under 1. Key 60 gives 28 / 52.001 ≈ 0.538, key 84
// and above give 52 / 52.001 ≈ 0.99998, and key 32 and below give 0.
constexpr int lowestKeyForPosition = 32;
constexpr int keyPositionSpan = 52;
constexpr float keyPositionDivisor = 52.001f;
constexpr float controllerScale = 127.0f;
// Status bytes from this value up are system messages; channel messages start below it.
constexpr int systemStatus = 0xF0;
} // namespace

WaveSynth::WaveSynth() = default;

WaveSynth::~WaveSynth() = default;

float WaveSynth::keyPosition(int midiNoteNumber) noexcept
{
    const int key = std::min(keyPositionSpan, std::max(0, midiNoteNumber - lowestKeyForPosition));
    return static_cast<float>(key) / keyPositionDivisor;
}

WaveSynth::Controller& WaveSynth::controllerAt(int controller) noexcept
{
    jassert(controller >= 0 && controller < numControllers);
    // Controller 1 selects ctrl2 and every other index selects ctrl1; the assertion checks the
    // range only in debug builds.
    return controller == 1 ? ctrl2 : ctrl1;
}

const WaveSynth::Controller& WaveSynth::controllerAt(int controller) const noexcept
{
    jassert(controller >= 0 && controller < numControllers);
    return controller == 1 ? ctrl2 : ctrl1;
}

void WaveSynth::setControllerSource(int controller, int source) noexcept
{
    auto& binding = controllerAt(controller).binding;
    Binding current = binding.load(std::memory_order_acquire);
    // Only the source changes and the learn state is kept. A failed exchange reloads current, so a
    // learn finished meanwhile by handleController is carried over rather than overwritten.
    while (!binding.compare_exchange_weak(current, Binding{source, current.learn}, std::memory_order_acq_rel,
                                          std::memory_order_acquire))
    {
    }
}

int WaveSynth::getControllerSource(int controller) const noexcept
{
    return controllerAt(controller).binding.load(std::memory_order_acquire).source;
}

void WaveSynth::setLearnSwitch(int controller, bool on) noexcept
{
    auto& binding = controllerAt(controller).binding;
    Binding current = binding.load(std::memory_order_acquire);
    // As in setControllerSource, only the learn field changes. Switching off sets idle, so a
    // learned state is cleared as well.
    while (!binding.compare_exchange_weak(current, Binding{current.source, on ? learnArmed : learnIdle},
                                          std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
}

bool WaveSynth::isLearnArmed(int controller) const noexcept
{
    return controllerAt(controller).binding.load(std::memory_order_acquire).learn == learnArmed;
}

bool WaveSynth::isLearned(int controller) const noexcept
{
    return controllerAt(controller).binding.load(std::memory_order_acquire).learn == learnLearned;
}

int WaveSynth::getHeldNoteCount() const
{
    const juce::ScopedLock sl(lock);
    return heldNoteCount;
}

int WaveSynth::getHeldNoteStackSize() const
{
    const juce::ScopedLock sl(lock);
    return heldNoteSize;
}

float WaveSynth::getLegatoVelocity() const
{
    const juce::ScopedLock sl(lock);
    return legatoVelocity;
}

void WaveSynth::setLegatoEnabled(bool enabled)
{
    const juce::ScopedLock sl(lock);
    // Nothing stops when the mode is unchanged. Otherwise notes stop while the flag still holds
    // the old mode, so allNotesOff takes the old mode's path; in JUCE's version, channel -1
    // reaches every channel. JUCE's CriticalSection is reentrant, so the nested lock there does
    // not deadlock.
    if (enabled == legatoEnabled.load(std::memory_order_acquire))
        return;

    clearHeldNotes();
    allNotesOff(-1, true);
    legatoEnabled.store(enabled, std::memory_order_release);
}

juce::SynthesiserVoice* WaveSynth::findVoiceToSteal(juce::SynthesiserSound* soundToPlay, int,
                                                    int midiNoteNumber) const
{
    // Candidates are the voices that can play the sound, at most maxStealableVoices of them. They
    // are kept oldest first in stealCandidates, which this const method writes.
    jassert(!voices.isEmpty());
    jassert(voices.size() <= maxStealableVoices);

    // Spared unless nothing else is left: the lowest and highest notes not yet released.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    // Oldest first; sorted after each insertion as JUCE does, so ties fall the same way.
    const auto startedEarlier = [](const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) noexcept
    { return a->wasStartedBefore(*b); };
    int count = 0;
    for (auto* voice : voices)
    {
        if (count == maxStealableVoices || !voice->canPlaySound(soundToPlay))
            continue;

        stealCandidates[static_cast<size_t>(count++)] = voice;
        std::sort(stealCandidates.begin(), stealCandidates.begin() + count, startedEarlier);

        // Voices not in release count toward low and top by their current note.
        if (!voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    // With a single unreleased note, both point at one voice. Clearing top leaves only that voice
    // spared, and the final return can still yield it.
    if (top == low)
        top = nullptr;

    const auto first = stealCandidates.begin();
    const auto last = first + count;
    const auto oldestWhere = [first, last](auto&& condition) noexcept -> juce::SynthesiserVoice*
    {
        const auto found = std::find_if(first, last, condition);
        return found != last ? *found : nullptr;
    };

    // Order of choice: the oldest voice already on this note, then the oldest released one, then
    // the oldest whose key is up, then the oldest of the rest, each skipping low and top. Example:
    // unreleased notes 60, 64 and 67 with keys down and no note match give the voice on 64.
    if (auto* voice = oldestWhere([=](auto* v) { return v->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return voice;
    if (auto* voice = oldestWhere([=](auto* v) { return v != low && v != top && v->isPlayingButReleased(); }))
        return voice;
    if (auto* voice = oldestWhere([=](auto* v) { return v != low && v != top && !v->isKeyDown(); }))
        return voice;
    if (auto* voice = oldestWhere([=](auto* v) { return v != low && v != top; }))
        return voice;

    // Reached when every candidate is low or top, and the higher note goes first. If no voice can
    // play the sound, both are null and nullptr is returned.
    return top != nullptr ? top : low;
}

void WaveSynth::renderPiece(juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi,
                            int firstMidiSample, int numSamples, bool lastPiece)
{
    // renderNextBlock's default split: an event closer than this to the last split is handled
    // early, except before the first split, where only an event at the very start is.
    constexpr int minimumSplit = 32;

    // Positions are those of the MIDI buffer, while output sample 0 stands for firstMidiSample;
    // hence the renderedTo - firstMidiSample offsets.
    const int endSample = firstMidiSample + numSamples;
    int renderedTo = firstMidiSample;
    bool firstEvent = true;

    // setLegatoEnabled and the held-note getters take the same lock, so they wait for the whole
    // piece.
    const juce::ScopedLock sl(lock);
    for (auto it = midi.findNextSamplePosition(firstMidiSample); it != midi.cend(); ++it)
    {
        const auto metadata = *it;
        if (metadata.samplePosition >= endSample)
            break;

        const int samplesToEvent = metadata.samplePosition - renderedTo;
        // Example with firstMidiSample 0: an event at 0 is handled before any sound. One at 10
        // splits (10 ≥ 1) and renders samples 0 to 9. One at 30 is only 20 past that split, so it
        // takes effect at sample 10. One at 50 splits again after 40 samples.
        if (samplesToEvent >= (firstEvent ? 1 : minimumSplit))
        {
            firstEvent = false;
            renderVoices(output, renderedTo - firstMidiSample, samplesToEvent);
            renderedTo += samplesToEvent;
        }
        handleChannelEvent(metadata);
    }

    // This is the tail after the last split, or the whole piece when no event split it.
    if (renderedTo < endSample)
        renderVoices(output, renderedTo - firstMidiSample, endSample - renderedTo);

    // Events a host placed past its block still count, after the block, so no note-off is lost.
    if (lastPiece)
        for (auto it = midi.findNextSamplePosition(endSample); it != midi.cend(); ++it)
            handleChannelEvent(*it);
}

void WaveSynth::renderVoices(juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const int count = voices.size();
    // The one-sample path is taken only when every voice is exactly a WaveVoice (typeid, so not a
    // subclass) and there are at most maxStealableVoices of them. Otherwise JUCE renders each
    // voice on its own.
    bool twoPasses = numSamples == 1 && count <= maxStealableVoices;
    for (int v = 0; twoPasses && v < count; ++v)
        twoPasses = typeid(*voices.getUnchecked(v)) == typeid(WaveVoice);
    if (!twoPasses)
    {
        juce::Synthesiser::renderVoices(output, startSample, numSamples);
        return;
    }

    // Each voice renders its signal and reports whether it sounds. designBodies then works on all
    // sounding voices together, and each of those finishes its output after that.
    int sounding = 0;
    for (int v = 0; v < count; ++v)
    {
        auto* voice = static_cast<WaveVoice*>(voices.getUnchecked(v));
        if (voice->renderSignal(output, startSample, numSamples))
            soundingVoices[static_cast<size_t>(sounding++)] = voice;
    }
    WaveVoice::designBodies(soundingVoices.data(), sounding, startSample);
    for (int v = 0; v < sounding; ++v)
        soundingVoices[static_cast<size_t>(v)]->finishBlock(output, startSample, numSamples);
}

void WaveSynth::handleChannelEvent(const juce::MidiMessageMetadata& metadata)
{
    // Only channel messages reach the voices: system messages change nothing, and building a
    // message object of a long system exclusive would allocate.
    if (metadata.numBytes > 0 && metadata.data[0] < systemStatus)
        handleMidiEvent(metadata.getMessage());
}

void WaveSynth::handleMidiEvent(const juce::MidiMessage& message)
{
    // Channel messages are copied with channel 1, so notes and controllers from any input channel
    // reach the same voices and sounds. System messages pass unchanged.
    if (message.getRawDataSize() > 0 && message.getRawData()[0] < systemStatus)
    {
        juce::MidiMessage onChannelOne(message);
        onChannelOne.setChannel(1);
        juce::Synthesiser::handleMidiEvent(onChannelOne);
        return;
    }

    juce::Synthesiser::handleMidiEvent(message);
}

void WaveSynth::setValuesForSource(int source, float value) noexcept
{
    // Both controllers receive the value when bound to the same source; a source no controller is
    // bound to changes nothing.
    for (Controller* controller : {&ctrl1, &ctrl2})
        if (controller->binding.load(std::memory_order_acquire).source == source)
            controller->value.store(value, std::memory_order_release);
}

LegatoVoice* WaveSynth::findUnreleasedSoundingVoice() const noexcept
{
    // Returns the first LegatoVoice, in voice order, that holds a note and is not released. It
    // returns nullptr when none does, including when no voice is a LegatoVoice.
    for (auto* voice : voices)
        if (auto* legatoVoice = dynamic_cast<LegatoVoice*>(voice))
            if (legatoVoice->getCurrentlyPlayingNote() != -1 && !legatoVoice->isReleased())
                return legatoVoice;

    return nullptr;
}

void WaveSynth::stopActiveVoices(float velocity) noexcept
{
    // Each active voice gets a tail-off stop at the given velocity; idle voices are skipped.
    for (auto* voice : voices)
        if (voice->isVoiceActive())
            voice->stopNote(velocity, true);
}

void WaveSynth::pushHeldNote(int note) noexcept
{
    // At capacity the oldest held note, at index 0, is dropped by shifting the rest down: [a, b,
    // …, z] with n pushed becomes [b, …, z, n].
    if (heldNoteSize == heldNoteCapacity)
    {
        std::copy(heldNotes.begin() + 1, heldNotes.end(), heldNotes.begin());
        --heldNoteSize;
    }
    heldNotes[static_cast<size_t>(heldNoteSize++)] = note;
}

bool WaveSynth::removeHeldNote(int note) noexcept
{
    bool removed = false;
    // Every copy of the note is removed, since a key struck twice without a note-off is pushed
    // twice. Scanning from the top means each shift moves only entries already checked, so none is
    // skipped.
    for (int i = heldNoteSize - 1; i >= 0; --i)
    {
        if (heldNotes[static_cast<size_t>(i)] == note)
        {
            std::copy(heldNotes.begin() + i + 1, heldNotes.begin() + heldNoteSize, heldNotes.begin() + i);
            --heldNoteSize;
            removed = true;
        }
    }
    return removed;
}

void WaveSynth::clearHeldNotes() noexcept
{
    // Both reset together. heldNoteCount is note-ons minus note-offs, which can exceed
    // heldNoteSize, because heldNoteSize stops at heldNoteCapacity.
    heldNoteSize = 0;
    heldNoteCount = 0;
}

void WaveSynth::noteOn(int midiChannel, int midiNoteNumber, float velocity)
{
    // The key position is stored in both modes, before the legato check.
    setValuesForSource(keyPositionSource, keyPosition(midiNoteNumber));

    if (!isLegatoEnabled())
    {
        juce::Synthesiser::noteOn(midiChannel, midiNoteNumber, velocity);
        return;
    }

    const juce::ScopedLock sl(lock);
    pushHeldNote(midiNoteNumber);
    // The count rises even when pushHeldNote dropped the oldest note, so it still follows the keys
    // down.
    ++heldNoteCount;

    for (auto* sound : sounds)
    {
        if (!sound->appliesToNote(midiNoteNumber) || !sound->appliesToChannel(midiChannel))
            continue;

        // If a note still sounds unreleased, that voice moves to the new note, and its velocity is
        // kept for later returns to held notes. Otherwise a free voice starts, with stealing off.
        if (auto* voice = findUnreleasedSoundingVoice())
        {
            voice->changeLegatoNote(midiNoteNumber, velocity);
            legatoVelocity = velocity;
        }
        else
        {
            startVoice(findFreeVoice(sound, midiChannel, midiNoteNumber, false), sound, midiChannel,
                       midiNoteNumber, velocity);
        }
    }
}

void WaveSynth::noteOff(int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    if (!isLegatoEnabled())
    {
        juce::Synthesiser::noteOff(midiChannel, midiNoteNumber, velocity, allowTailOff);
        return;
    }

    const juce::ScopedLock sl(lock);
    --heldNoteCount;

    // Once the count shows no key down, every active voice stops with the note-off velocity and
    // the stack empties.
    if (heldNoteCount <= 0)
    {
        stopActiveVoices(velocity);
        clearHeldNotes();
        return;
    }

    // Releasing a held note sends the first active, unreleased LegatoVoice to the newest note
    // left, at the last legato velocity. Example: with 60, 64 and 67 held, releasing 67 moves it
    // to 64; releasing 64 instead sends it to 67.
    if (removeHeldNote(midiNoteNumber) && heldNoteSize > 0)
    {
        const int newestNote = heldNotes[static_cast<size_t>(heldNoteSize - 1)];
        for (auto* voice : voices)
        {
            auto* legatoVoice = dynamic_cast<LegatoVoice*>(voice);
            if (legatoVoice != nullptr && legatoVoice->isVoiceActive() && !legatoVoice->isReleased())
            {
                legatoVoice->changeLegatoNote(newestNote, legatoVelocity);
                return;
            }
        }
    }

    // Reached when the released note was not on the stack, none is left, or no voice could move.
    // The stack clears and every active voice stops with velocity 1.
    clearHeldNotes();
    stopActiveVoices(1.0f);
}

void WaveSynth::allNotesOff(int midiChannel, bool allowTailOff)
{
    if (!isLegatoEnabled())
    {
        juce::Synthesiser::allNotesOff(midiChannel, allowTailOff);
        return;
    }

    // In legato mode the channel is ignored: the stack clears and every active voice stops.
    const juce::ScopedLock sl(lock);
    clearHeldNotes();
    stopActiveVoices(1.0f);
}

void WaveSynth::handleController(int midiChannel, int controllerNumber, int controllerValue)
{
    for (Controller* controller : {&ctrl1, &ctrl2})
    {
        // Fails only while the message thread changes the binding; it then tries again on the new one.
        Binding current = controller->binding.load(std::memory_order_acquire);
        // Only an armed controller learns: the exchange binds it to this controller number and
        // marks it learned. A failed exchange reloads current, and the loop ends once it is no
        // longer armed.
        while (current.learn == learnArmed)
        {
            if (controller->binding.compare_exchange_weak(current, Binding{controllerNumber, learnLearned},
                                                          std::memory_order_acq_rel,
                                                          std::memory_order_acquire))
            {
                // On success `current` still holds the binding replaced: learning the source the
                // controller already had changes nothing saved.
                if (current.source != controllerNumber)
                    learnCount.fetch_add(1, std::memory_order_release);
                break;
            }
        }
    }

    // This runs after learning, so a controller just learned takes this value at once. Example:
    // value 64 gives 64 / 127 ≈ 0.504.
    setValuesForSource(controllerNumber, static_cast<float>(controllerValue) / controllerScale);
    juce::Synthesiser::handleController(midiChannel, controllerNumber, controllerValue);
}

void WaveSynth::handleChannelPressure(int, int channelPressureValue)
{
    // Pressure reaches only controllers bound to channelPressureSource; JUCE's handler is not
    // called.
    setValuesForSource(channelPressureSource, static_cast<float>(channelPressureValue) / controllerScale);
}
