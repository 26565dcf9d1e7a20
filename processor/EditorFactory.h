#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class FennorAudioProcessor;

// Makes the plug-in's window for a processor. Declared here and defined with the editor, so the
// processor builds its editor without knowing any of it.
juce::AudioProcessorEditor* createToviEditor(FennorAudioProcessor& processor);
