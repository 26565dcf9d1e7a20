#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The voice interface through which the synthesiser glides a sounding voice
// in legato mode and asks whether its note has been released.
class LegatoVoice : public juce::SynthesiserVoice
{
public:
    // Glides the sounding note to a new note and velocity without restarting
    // its envelopes.
    virtual void changeLegatoNote(int midiNoteNumber, float velocity) noexcept = 0;

    // Reserved hook; nothing calls it.
    virtual void legatoHook() noexcept {}

    // True from the note's stop until the voice's next note starts.
    virtual bool isReleased() const noexcept = 0;

    // The note the voice last started or glided to.
    virtual int getLegatoNote() const noexcept = 0;
};
