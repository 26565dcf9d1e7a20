/*
 * Checks that WaveSynth's voice stealing picks the same voice as the base juce::Synthesiser, over
 * twenty seeded runs of 300 random note-ons, note-offs and sustain pedal changes on eight voices.
 * StealProbe exposes both steal functions, and RingingVoice keeps every tail-released note busy,
 * so the pool fills with a mix of held, released and sustained notes. Comparisons happen only when
 * every voice is active, for four target notes each time.
 */
#include "dsp/voice/WaveSound.h"
#include "dsp/voice/WaveSynth.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// A voice that holds its note until cut, and rings on after a release with tail-off.
struct RingingVoice final : juce::SynthesiserVoice
{
    bool canPlaySound(juce::SynthesiserSound*) override { return true; }
    void startNote(int, float, juce::SynthesiserSound*, int) override {}
    // Only a hard stop frees the voice; with tail-off it stays active forever, so released notes
    // keep occupying voices.
    void stopNote(float, bool allowTailOff) override
    {
        if (!allowTailOff)
            clearCurrentNote();
    }
    void pitchWheelMoved(int) override {}
    void controllerMoved(int, int) override {}
    void renderNextBlock(juce::AudioBuffer<float>&, int, int) override {}
};

// Asks both the synthesiser's steal and JUCE's own for the voice they would take.
struct StealProbe final : WaveSynth
{
    // Arguments are the sound, MIDI channel 1 and the note, the same for both probes so that only
    // the choice of voice can differ.
    juce::SynthesiserVoice* ours(int note) const { return findVoiceToSteal(sounds.getFirst(), 1, note); }
    juce::SynthesiserVoice* juces(int note) const
    {
        return juce::Synthesiser::findVoiceToSteal(sounds.getFirst(), 1, note);
    }
};
} // namespace

TEST(WaveSynthStealing, TakesTheVoiceJuceWouldTakeThroughHeldReleasedAndSustainedNotes)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        StealProbe synth;
        for (int i = 0; i < 8; ++i)
            synth.addVoice(new RingingVoice());
        synth.addSound(new WaveSound());
        synth.setCurrentPlaybackSampleRate(48000.0);
        // Legato off, so note-ons go through ordinary voice allocation rather than gliding a
        // single voice.
        synth.setLegatoEnabled(false);

        std::mt19937 random(seed);
        juce::AudioBuffer<float> audio(2, 32);
        juce::MidiBuffer midi;
        int compared = 0;
        for (int event = 0; event < 300; ++event)
        {
            // Notes 40 to 63.
            const int note = 40 + (int)(random() % 24);
            midi.clear();
            // Of the six cases, three are note-ons, two are note-offs and one is a sustain pedal
            // (CC 64) press or release.
            switch (random() % 6)
            {
                case 0:
                case 1:
                case 2:
                    midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
                    break;
                case 3:
                case 4:
                    midi.addEvent(juce::MidiMessage::noteOff(1, note), 0);
                    break;
                default:
                    midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, random() % 2 == 0 ? 127 : 0), 0);
                    break;
            }
            synth.renderNextBlock(audio, midi, 0, audio.getNumSamples());

            // Stealing only matters when no voice is free, so states with an idle voice are
            // skipped.
            bool allBusy = true;
            for (int v = 0; v < synth.getNumVoices(); ++v)
                allBusy = allBusy && synth.getVoice(v)->isVoiceActive();
            if (!allBusy)
                continue;
            // The note just played, its neighbour, and one note each below and above the 40..63
            // range.
            for (const int target : {note, note + 1, 30, 90})
            {
                ASSERT_EQ(synth.ours(target), synth.juces(target)) << "seed " << seed << " event " << event;
                ++compared;
            }
        }
        // Fails a seed that never filled all eight voices, since that seed compared nothing.
        EXPECT_GT(compared, 0) << "seed " << seed;
    }
}
