/*
 * Hosts a single VST3 plug-in without an audio device. load scans the module, creates its first
 * plug-in type and prepares it for non-realtime use with no inputs and two outputs at a fixed rate
 * and block size. That stored rate and block size then drive every render. A render merges the
 * tracks of a MIDI file into one time-ordered sequence in seconds, feeds it block by block into
 * processBlock and keeps the first two output channels. State moves as opaque bytes between files
 * and the plug-in, and load must succeed before restoreState or saveState, since both use the
 * instance directly.
 */
#include "OfflineHost.h"

OfflineHost::OfflineHost()
{
    // Only the VST3 format is registered, so load finds plug-ins only in VST3 modules.
    formatManager.addFormat(new juce::VST3PluginFormat());
}

OfflineHost::~OfflineHost()
{
    // Pairs with the prepareToPlay call in load, before the instance is destroyed.
    if (plugin != nullptr)
        plugin->releaseResources();
    plugin.reset();
}

bool OfflineHost::load(const juce::File& module, double rate, int block, juce::String& error)
{
    // Stored before validation, so even a failed load replaces the previous rate and block size.
    sampleRate = rate;
    blockSize = block;

    if (!module.exists())
    {
        error = "No VST3 module at " + module.getFullPathName();
        return false;
    }
    if (rate <= 0.0 || block <= 0)
    {
        error = "The sample rate and the block size must be positive";
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    // A module may hold several plug-in types; all are collected and only the first is used.
    for (auto* format : formatManager.getFormats())
        format->findAllTypesForFile(types, module.getFullPathName());

    if (types.isEmpty())
    {
        error = "No plug-in found in " + module.getFullPathName();
        return false;
    }

    description = *types[0];
    juce::String loadError;
    plugin = formatManager.createPluginInstance(description, sampleRate, blockSize, loadError);
    if (plugin == nullptr)
    {
        error = "Could not create the plug-in: " + loadError;
        return false;
    }

    plugin->enableAllBuses();
    // No input channels and two output channels, matching the stereo result that renderMidi fills.
    plugin->setPlayConfigDetails(0, 2, sampleRate, blockSize);
    // Marks the plug-in as rendered offline, so it is not expected to keep pace with real time.
    plugin->setNonRealtime(true);
    plugin->prepareToPlay(sampleRate, blockSize);
    return true;
}

juce::String OfflineHost::describe() const
{
    juce::String text;
    if (plugin == nullptr)
        return text;

    text << "Name: " << description.name << "\n";
    text << "Vendor: " << description.manufacturerName << "\n";
    text << "Version: " << description.version << "\n";
    text << "Category: " << description.category << "\n";
    text << "Instrument: " << (description.isInstrument ? "yes" : "no") << "\n";
    text << "Accepts MIDI: " << (plugin->acceptsMidi() ? "yes" : "no") << "\n";

    for (const bool isInput : {true, false})
    {
        const int count = plugin->getBusCount(isInput);
        text << (isInput ? "Input buses: " : "Output buses: ") << count << "\n";
        for (int i = 0; i < count; ++i)
            if (auto* bus = plugin->getBus(isInput, i))
                text << "  " << bus->getName() << ": " << bus->getCurrentLayout().getDescription() << " ("
                     << bus->getNumberOfChannels() << " channels)\n";
    }

    // The VST3 client adds a bypass parameter and hidden parameters that carry MIDI controllers;
    // list only the plug-in's own.
    const auto& parameters = plugin->getParameters();
    const auto own = getOwnParameters();
    text << "Parameters: " << own.size() << " (of " << parameters.size()
         << " the host sees, with the client's bypass and MIDI controller parameters)\n";
    for (auto* parameter : own)
    {
        juce::String identifier;
        // Parameters that do not expose a parameter ID are printed with empty brackets.
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            identifier = withId->getParameterID();
        // getParameterIndex is the index among all host parameters, so the printed numbers have
        // gaps where filtered parameters sat.
        text << "  " << parameter->getParameterIndex() << " [" << identifier << "] " << parameter->getName(64)
             << " default " << juce::String(parameter->getDefaultValue(), 6) << "\n";
    }
    return text;
}

juce::Array<juce::AudioProcessorParameter*> OfflineHost::getOwnParameters() const
{
    juce::Array<juce::AudioProcessorParameter*> own;
    if (plugin == nullptr)
        return own;

    for (auto* parameter : plugin->getParameters())
    {
        const auto name = parameter->getName(64);
        // Filtering goes by name alone: any parameter named exactly Bypass or starting with MIDI
        // CC is dropped, whatever its origin.
        if (name.startsWith("MIDI CC ") || name == "Bypass")
            continue;
        own.add(parameter);
    }
    return own;
}

bool OfflineHost::restoreState(const juce::File& stateFile, juce::String& error)
{
    juce::MemoryBlock state;
    // An empty file counts as unreadable, so a zero-length state is never passed to the plug-in.
    if (!stateFile.loadFileAsData(state) || state.getSize() == 0)
    {
        error = "Could not read the state file " + stateFile.getFullPathName();
        return false;
    }
    plugin->setStateInformation(state.getData(), (int)state.getSize());
    return true;
}

bool OfflineHost::saveState(const juce::File& stateFile, juce::String& error)
{
    juce::MemoryBlock state;
    // The plug-in serialises itself; the bytes are written unchanged and replaceWithData replaces
    // any existing file.
    plugin->getStateInformation(state);
    if (!stateFile.replaceWithData(state.getData(), state.getSize()))
    {
        error = "Could not write the state file " + stateFile.getFullPathName();
        return false;
    }
    return true;
}

bool OfflineHost::readMidiFile(const juce::File& midiFile, juce::MidiMessageSequence& sequence,
                               juce::String& error)
{
    juce::FileInputStream input(midiFile);
    juce::MidiFile file;
    if (!input.openedOk() || !file.readFrom(input))
    {
        error = "Could not read the MIDI file " + midiFile.getFullPathName();
        return false;
    }

    // Must run before the merge: it uses the tempo events to turn tick timestamps into seconds,
    // which renderMidi multiplies by the sample rate.
    file.convertTimestampTicksToSeconds();
    sequence.clear();
    for (int track = 0; track < file.getNumTracks(); ++track)
        sequence.addSequence(*file.getTrack(track), 0.0);
    // Relinks each note-on with its note-off after the merge.
    sequence.updateMatchedPairs();
    return true;
}

bool OfflineHost::renderMidiFile(const juce::File& midiFile, double tailSeconds, RenderResult& result,
                                 juce::String& error)
{
    juce::MidiMessageSequence sequence;
    if (!readMidiFile(midiFile, sequence, error))
        return false;
    return renderMidi(sequence, tailSeconds, result, error);
}

bool OfflineHost::renderMidi(const juce::MidiMessageSequence& sequence, double tailSeconds,
                             RenderResult& result, juce::String& error)
{
    if (plugin == nullptr)
    {
        error = "No plug-in loaded";
        return false;
    }

    // A negative tail adds nothing, so the audio never ends before the last event.
    const double lengthSeconds = sequence.getEndTime() + juce::jmax(0.0, tailSeconds);
    // Example: a file ending at 2.0 s with a 3 s tail at 48000 Hz gives ceil(5.0 × 48000) = 240000
    // samples; with 512-sample blocks that is 468 full blocks and a last block of 384. The minimum
    // of 1 keeps an empty file from producing an empty buffer.
    const int totalSamples = juce::jmax(1, (int)std::ceil(lengthSeconds * sampleRate));
    // The scratch buffer has at least two channels even for a mono plug-in, and more when the
    // plug-in has more outputs, so processBlock always gets all of its channels.
    const int channels = juce::jmax(2, plugin->getTotalNumOutputChannels());

    // The result is always stereo; only channels 0 and 1 of each processed block are kept.
    result.audio.setSize(2, totalSamples);
    result.audio.clear();
    result.secondsOfAudio = (double)totalSamples / sampleRate;

    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;
    // Index of the next unplayed event; it only moves forward, so each event is sent once.
    int eventIndex = 0;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int position = 0; position < totalSamples; position += blockSize)
    {
        const int length = juce::jmin(blockSize, totalSamples - position);
        midi.clear();
        // Events are taken in time order until one falls at or after the end of this block.
        // Example at 48000 Hz with 512-sample blocks: an event at 1.0 s is sample 48000, which
        // lies in the block starting at 47616, so it is placed at offset 384.
        while (eventIndex < sequence.getNumEvents())
        {
            const auto& message = sequence.getEventPointer(eventIndex)->message;
            const int samplePosition = (int)std::llround(message.getTimeStamp() * sampleRate);
            if (samplePosition >= position + length)
                break;
            // Meta events such as tempo changes are not sent but are still consumed, so they never
            // hold up the events behind them.
            if (!message.isMetaEvent())
                midi.addEvent(message, juce::jmax(0, samplePosition - position));
            ++eventIndex;
        }

        // Resizes to this block's length without freeing memory, so the short last block reuses
        // the same allocation. The clear is needed because processBlock works in place on whatever
        // the buffer holds.
        block.setSize(channels, length, false, false, true);
        block.clear();
        plugin->processBlock(block, midi);

        for (int channel = 0; channel < 2; ++channel)
            result.audio.copyFrom(channel, position, block, juce::jmin(channel, channels - 1), 0, length);
    }
    // Wall-clock time of the block loop only; reading the file and setting up are not included.
    result.secondsTaken = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    return true;
}

bool OfflineHost::writeWav(const juce::File& wavFile, const juce::AudioBuffer<float>& audio, double rate,
                           juce::String& error)
{
    // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first.
    wavFile.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(wavFile);
    if (!stream->openedOk())
    {
        error = "Could not write the WAV file " + wavFile.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, (unsigned int)audio.getNumChannels(), 24, {}, 0));
    // If no writer can be made, the unique_ptr still owns the stream and deletes it.
    if (writer == nullptr)
    {
        error = "Could not write the WAV file " + wavFile.getFullPathName();
        return false;
    }
    stream.release(); // the writer owns the stream now

    // Writes every sample of every channel in one call.
    if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
    {
        error = "Could not write the WAV file " + wavFile.getFullPathName();
        return false;
    }
    return true;
}
