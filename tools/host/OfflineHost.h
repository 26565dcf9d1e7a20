#pragma once

#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

// A minimal offline host for one VST3 module: load, describe, render MIDI to audio, save and
// restore the plug-in's state. Every failure is a false return with a message in `error`.
class OfflineHost
{
public:
    OfflineHost();
    ~OfflineHost();

    bool load(const juce::File& module, double sampleRate, int blockSize, juce::String& error);

    juce::AudioPluginInstance* getPlugin() const noexcept { return plugin.get(); }
    const juce::PluginDescription& getDescription() const noexcept { return description; }

    // The plug-in's own parameters, without the ones the plug-in client adds.
    juce::Array<juce::AudioProcessorParameter*> getOwnParameters() const;

    // A human-readable account of the plug-in's identity, buses and parameters.
    juce::String describe() const;

    bool restoreState(const juce::File& stateFile, juce::String& error);
    bool saveState(const juce::File& stateFile, juce::String& error);

    struct RenderResult
    {
        juce::AudioBuffer<float> audio;
        double secondsOfAudio = 0.0;
        double secondsTaken = 0.0;
        double realTimeFactor() const { return secondsTaken > 0.0 ? secondsOfAudio / secondsTaken : 0.0; }
    };

    // Plays every track of a Standard MIDI File into the plug-in and returns the audio, rendered
    // in blocks of the chosen size, with `tailSeconds` of audio after the last event.
    bool renderMidiFile(const juce::File& midiFile, double tailSeconds, RenderResult& result,
                        juce::String& error);
    bool renderMidi(const juce::MidiMessageSequence& sequence, double tailSeconds, RenderResult& result,
                    juce::String& error);

    static bool readMidiFile(const juce::File& midiFile, juce::MidiMessageSequence& sequence,
                             juce::String& error);
    static bool writeWav(const juce::File& wavFile, const juce::AudioBuffer<float>& audio, double sampleRate,
                         juce::String& error);

private:
    juce::AudioPluginFormatManager formatManager;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    double sampleRate = 48000.0;
    int blockSize = 512;
};
