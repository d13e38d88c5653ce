// Offline renderer: runs the processor over a WAV file without an audio device.
#include "core/PluginProcessor.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <cstdio>

namespace
{
struct Failure
{
    juce::String message;
};

[[noreturn]] void fail (const juce::String& message)
{
    throw Failure { message };
}

float parseNumber (const juce::String& text, const juce::String& what)
{
    auto t = text.trim();
    if (t.isEmpty() || ! (t.containsOnly ("0123456789.-+eE")))
        fail ("not a number for " + what + ": " + text);
    return t.getFloatValue();
}

void setParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value, const juce::String& where)
{
    auto* p = state.getParameter (id);
    if (p == nullptr)
        fail ("no parameter \"" + id + "\" in " + where);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

int run (const juce::StringArray& args)
{
    juce::File inFile, outFile, stateFile, midiFile;
    int blockSize = 512;
    juce::StringArray assignments;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto value = [&] () -> juce::String
        {
            if (i + 1 >= args.size())
                fail ("missing value after " + a);
            return args[++i];
        };
        if (a == "--in")
            inFile = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (a == "--out")
            outFile = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (a == "--state")
            stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (a == "--midi")
            midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (a == "--block")
        {
            blockSize = (int) parseNumber (value(), "--block");
            if (blockSize < 1 || blockSize > 65536)
                fail ("block size out of range: " + juce::String (blockSize));
        }
        else if (a.startsWith ("--"))
            fail ("unknown option " + a);
        else if (a.contains ("="))
            assignments.add (a);
        else
            fail ("unexpected argument " + a);
    }
    if (inFile == juce::File() || outFile == juce::File())
        fail ("usage: rig_render --in in.wav --out out.wav [--state file] [--midi file.mid] [--block n] [slot=id] [id=value] [slot:id=value]");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));
    if (reader == nullptr)
        fail ("cannot read audio file " + inFile.getFullPathName());
    if (reader->numChannels < 1 || reader->numChannels > 2)
        fail ("input must have one or two channels");
    if (reader->sampleRate < 8000 || reader->sampleRate > 384000)
        fail ("unsupported sample rate " + juce::String (reader->sampleRate));
    if (reader->lengthInSamples > (juce::int64) reader->sampleRate * 3600)
        fail ("input longer than an hour");

    const double rate = reader->sampleRate;
    const int inChannels = (int) reader->numChannels;
    const int length = (int) reader->lengthInSamples;

    Vessimov2AudioProcessor processor;
    processor.setPlayConfigDetails (inChannels, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    if (stateFile != juce::File())
    {
        juce::MemoryBlock data;
        if (! stateFile.existsAsFile() || ! stateFile.loadFileAsData (data))
            fail ("cannot read state file " + stateFile.getFullPathName());
        processor.setStateInformation (data.getData(), (int) data.getSize());
    }

    juce::MidiMessageSequence midiEvents;
    if (midiFile != juce::File())
    {
        juce::FileInputStream in (midiFile);
        juce::MidiFile mf;
        if (! in.openedOk() || ! mf.readFrom (in))
            fail ("cannot read MIDI file " + midiFile.getFullPathName());
        mf.convertTimestampTicksToSeconds();
        for (int t = 0; t < mf.getNumTracks(); ++t)
            midiEvents.addSequence (*mf.getTrack (t), 0.0);
        midiEvents.updateMatchedPairs();
    }

    // Gear first, then parameters (gear parameters need their gear).
    for (auto& a : assignments)
    {
        const auto key = a.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = a.fromFirstOccurrenceOf ("=", false, false).trim();
        if (! key.contains (":") && Vessimov2AudioProcessor::slotNames().contains (key))
        {
            processor.getSlot (key)->setGear (value, nullptr, false);
            pump();
        }
    }
    for (auto& a : assignments)
    {
        const auto key = a.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = a.fromFirstOccurrenceOf ("=", false, false).trim();
        if (Vessimov2AudioProcessor::slotNames().contains (key))
            continue;
        if (key.contains (":"))
        {
            const auto slotName = key.upToFirstOccurrenceOf (":", false, false);
            const auto id = key.fromFirstOccurrenceOf (":", false, false);
            auto* slot = processor.getSlot (slotName);
            if (slot == nullptr)
                fail ("no slot \"" + slotName + "\"");
            auto* manager = slot->getNewestGear() != nullptr ? slot->getNewestGear()->getParameterManager() : nullptr;
            if (manager == nullptr)
                fail ("slot " + slotName + " holds gear without parameters");
            setParameter (manager->valueTreeState, id, parseNumber (value, key), "slot " + slotName);
        }
        else
            setParameter (processor.parameters.valueTreeState, key, parseNumber (value, key), "the processor");
    }
    pump();

    juce::AudioBuffer<float> input (inChannels, length);
    reader->read (&input, 0, length, 0, true, inChannels > 1);
    juce::AudioBuffer<float> output (2, length);
    juce::AudioBuffer<float> block (2, blockSize);
    int midiIndex = 0;

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = juce::jmin (blockSize, length - start);
        block.setSize (2, n, false, false, true);
        block.clear();
        for (int ch = 0; ch < inChannels; ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);

        juce::MidiBuffer midi;
        const double blockEnd = (start + n) / rate;
        while (midiIndex < midiEvents.getNumEvents() && midiEvents.getEventPointer (midiIndex)->message.getTimeStamp() < blockEnd)
        {
            const auto& m = midiEvents.getEventPointer (midiIndex)->message;
            const int offset = juce::jlimit (0, n - 1, (int) (m.getTimeStamp() * rate) - start);
            midi.addEvent (m, offset);
            ++midiIndex;
        }

        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
        pump();
    }

    outFile.deleteFile();
    auto stream = outFile.createOutputStream();
    if (stream == nullptr)
        fail ("cannot write " + outFile.getFullPathName());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    if (writer == nullptr)
        fail ("cannot write " + outFile.getFullPathName());
    stream.release();
    if (! writer->writeFromAudioSampleBuffer (output, 0, length))
        fail ("writing " + outFile.getFullPathName() + " failed");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    try
    {
        return run (args);
    }
    catch (const Failure& f)
    {
        std::fprintf (stderr, "rig_render: %s\n", f.message.toRawUTF8());
        return 1;
    }
}
