// Offline renderer: runs the processor over a WAV file without an audio device.
#include "core/CabinetScan.h"
#include "core/PluginProcessor.h"
#include "cabinet/CabLoader.h"
#include "base/DataFolders.h"
#include "base/FileFaults.h"
#include "base/GearRegistry.h"
#include "base/NativePaths.h"
#include "players/Mirabold.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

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

const char* const usage =
    "usage: rig_render [--help] --in in.wav --out out.wav [--state file.kvpreset] [--midi file.mid] "
    "[--block n] [--bits 16|24|32] [slot=modelId] [paramId=value] [slot:paramId=value]";

// "amp=CAPTURE:file": the capture player playing that capture file.
const juce::String capturePrefix = "CAPTURE:";
const char* const capturePlayerId = "Mirabold";
// "cab0=CAB:cabinet": the cabinet loader playing that cabinet, a file or a name.
const juce::String cabinetPrefix = "CAB:";
const char* const cabinetLoaderId = "CabLoader";

// The help text; "%FOLDERS%" stands for the folders cabinet names are looked up in.
const char* const help =
    "Slots: pedal0..pedal4, amp, fx0..fx4, cab0, cab1; a model goes only in a slot of its kind.\n"
    "amp=CAPTURE:file: the capture player playing that capture file. cab0=CAB:cabinet and\n"
    "cab1=CAB:cabinet: the cabinet loader playing that cabinet, a cabinet file (a pack's member as\n"
    "pack.kvcabpacknew_member.kvcab) or a cabinet's name as the cab menu lists it, looked up in\n"
    "the factory cabinets, then the saved cabinets, of these folders:\n"
    "%FOLDERS%"
    "A capture or cabinet that is not found or does not load is an error (exit 1).\n"
    "Loads finish before the first written sample: the rig plays silence, unwritten, until it has\n"
    "settled, so the output starts with the rig of the state and arguments.\n"
    "Tempo: 120 BPM. Nothing is written into the user's folders. Read from them: the captures,\n"
    "cabinets and other files the state or arguments name, and, with --midi, the MIDI map\n"
    "(midi.ini), the scene list (scenes.ini) and the presets they and program changes choose.";

// A reason after what it explains: " (it is a folder)", nothing when there is none.
juce::String inBrackets (const juce::String& reason)
{
    return reason.isEmpty() ? juce::String() : " (" + reason + ")";
}

// The whole text as a finite decimal number.
bool parseNumber (const juce::String& text, double& value)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return false;
    const char* start = t.toRawUTF8();
    char* end = nullptr;
    value = std::strtod (start, &end);
    return end != start && *end == 0 && std::isfinite (value);
}

// The whole text as a whole number within the limits.
int parseWholeNumber (const juce::String& text, int minimum, int maximum, const juce::String& what)
{
    const auto t = text.trim();
    if (t.isEmpty() || t.length() > 9 || ! t.containsOnly ("0123456789"))
        fail (what + " must be a whole number: " + text);
    const int value = t.getIntValue();
    if (value < minimum || value > maximum)
        fail (what + " out of range (" + juce::String (minimum) + " to " + juce::String (maximum) + "): " + text);
    return value;
}

void setParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id, const juce::String& text,
                   const juce::String& where)
{
    auto* p = state.getParameter (id);
    if (p == nullptr)
        fail ("no parameter \"" + id + "\" in " + where);
    double value = 0.0;
    if (! parseNumber (text, value))
        fail ("not a number for " + id + ": " + text);
    // Compared as the parameter's own float: a bound such as 0.1 is the float nearest to it.
    const auto range = p->getNormalisableRange();
    const auto asFloat = (float) value;
    if (! std::isfinite (asFloat) || asFloat < range.start || asFloat > range.end)
        fail ("value for " + id + " out of range (" + juce::String (range.start) + " to " + juce::String (range.end)
              + "): " + text);
    p->setValueNotifyingHost (p->convertTo0to1 (asFloat));
}

// Model ids that name the empty gear on purpose.
bool isEmptyGearId (const juce::String& modelId)
{
    const auto id = modelId.removeCharacters (" ");
    return id.isEmpty() || id == "none" || id == "blank" || id == "None";
}

// The path the cabinet loader reads for a cabinet choice: a cabinet file (relative to the
// working folder; a pack's member as "pack.kvcabpacknew_member.kvcab"), else, for a text without
// a separator, the first cabinet of that name in the cab menu's folders. Fails unless it is
// found and reads as a cabinet. Called before the processor and its threads start.
juce::String chosenCabinet (const juce::String& choice, const juce::File& here)
{
    if (choice.isEmpty())
        fail ("no cabinet after " + cabinetPrefix);
    const auto file = here.getChildFile (choice);
    const auto pack = CabFiles::parsePackPath (file.getFullPathName());
    juce::String path;
    if (NativePaths::isRegularFile (file)
        || (pack.kind != CabFiles::PackPath::Kind::none && NativePaths::isRegularFile (juce::File (pack.packFile))))
        path = file.getFullPathName();
    else if (! choice.containsAnyOf ("/\\"))
    {
        const std::atomic<bool> running { true };
        const auto folders = Vessimov2AudioProcessor::cabinetFolders();
        for (const auto& entry : scanCabinetFolders (folders, running))
            if (entry.name == choice)
            {
                path = entry.loadPath();
                break;
            }
        if (path.isEmpty())
        {
            juce::StringArray names;
            for (const auto& folder : folders)
                names.add (NativePaths::displayName (folder.getFullPathName()));
            fail ("no cabinet file or cabinet named \"" + choice + "\" (names are looked up in "
                  + names.joinIntoString (" and ") + ")");
        }
    }
    else
        fail ("no cabinet file " + NativePaths::displayName (file.getFullPathName())
              + inBrackets (FileFaults::whyNotOpened (file)));
    // The reader's log line would be a second one: its reason goes into the failure.
    struct QuietLog : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    } quiet;
    auto* const log = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&quiet);
    const auto cabinet = CabFiles::readAnyCab (path);
    juce::Logger::setCurrentLogger (log);
    if (cabinet.problem.isNotEmpty() || cabinet.impulseResponse.getNumSamples() == 0)
        fail ("not a cabinet the loader plays: " + NativePaths::displayName (path) + inBrackets (cabinet.problem));
    return path;
}

// Serves what is queued for the message thread now, without waiting for more: a marker goes
// to the end of the queue and everything before it is dispatched.
void serveMessages()
{
    auto done = std::make_shared<bool> (false);
    if (! juce::MessageManager::callAsync ([done] { *done = true; }))
        return;
    auto* messages = juce::MessageManager::getInstance();
    while (! *done)
        if (! messages->runDispatchLoopUntil (0))
            break;
}

// Serves the message loop until no work of the processor runs off the audio thread (loads,
// rebuilds, engine builds, timers that collect or deliver). Fails after a generous time.
void waitForWorkOffAudioThread (Vessimov2AudioProcessor& processor)
{
    serveMessages();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 300000.0;
    auto* messages = juce::MessageManager::getInstance();
    while (processor.getPendingWork().offAudioThread)
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            fail ("loads did not finish within 300 s");
        messages->runDispatchLoopUntil (2);
    }
}

// Lets everything the processor has pending finish before the first written block: work off the
// audio thread while the message loop is served, work for the audio thread (swaps, hand-overs,
// cross-overs, fade-ins) in silent blocks that are not written. A silent block runs only once no
// other thread works, so their count, and with it the output, is the same on every run.
void settle (Vessimov2AudioProcessor& processor, int blockSize)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer noMidi;
    const auto limit = (juce::int64) (processor.getSampleRate() * 60.0);
    for (juce::int64 played = 0;; played += blockSize)
    {
        waitForWorkOffAudioThread (processor);
        if (! processor.getPendingWork().awaitingBlocks)
            return;
        if (played > limit)
            fail ("the rig did not settle within 60 s of silence");
        silence.clear();
        processor.processBlock (silence, noMidi);
    }
}

// The file stream under the WAV reader, noting reads that come back short: the header then
// promised more frames than the file holds.
class CheckedInput : public juce::InputStream
{
public:
    explicit CheckedInput (const juce::File& file) : in (file) {}

    bool openedOk() const { return in.openedOk(); }
    bool wasShort() const { return shortRead; }
    void forgetShortReads() { shortRead = false; }

    juce::int64 getTotalLength() override { return in.getTotalLength(); }
    bool isExhausted() override { return in.isExhausted(); }
    int read (void* dest, int numBytes) override
    {
        const int n = in.read (dest, numBytes);
        shortRead = shortRead || n < numBytes;
        return n;
    }
    juce::int64 getPosition() override { return in.getPosition(); }
    bool setPosition (juce::int64 position) override { return in.setPosition (position); }

private:
    juce::FileInputStream in;
    bool shortRead = false;
};

// Deletes the temporary output unless it was moved into place.
struct TemporaryOutput
{
    juce::File file;
    ~TemporaryOutput() { file.deleteFile(); }
};

// The RIFF chunks up to the data chunk lie inside the file and a data chunk is there. The
// reader itself skips a chunk that runs past the end and then finds no audio at all.
void checkWavChunks (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        fail ("cannot read audio file " + file.getFullPathName());
    char id[4] = {};
    if (in.read (id, 4) != 4 || std::memcmp (id, "RIFF", 4) != 0)
        return; // not RIFF (RF64 or no WAV): the reader decides
    const auto fileLength = in.getTotalLength();
    in.skipNextBytes (8); // RIFF size and "WAVE"
    for (int chunks = 0; chunks < 100000; ++chunks)
    {
        const auto start = in.getPosition();
        if (in.read (id, 4) != 4)
            break;
        const auto size = (juce::int64) (juce::uint32) in.readInt();
        const auto name = juce::String (id, 4).trimEnd();
        if (std::memcmp (id, "data", 4) == 0)
            return;
        if (start + 8 + size > fileLength)
            fail ("WAV chunk \"" + name + "\" claims " + juce::String (size)
                  + " bytes, more than the file holds: " + file.getFullPathName());
        in.setPosition (start + 8 + size + (size & 1));
    }
    fail ("no data chunk in WAV file " + file.getFullPathName());
}

int run (const juce::StringArray& args)
{
    juce::File inFile, outFile, stateFile, midiFile;
    int blockSize = 512, bits = 32;
    juce::StringArray assignments;
    const auto here = juce::File::getCurrentWorkingDirectory();

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
                fail ("missing value after " + a);
            return args[++i];
        };
        if (a == "--help" || a == "-h")
        {
            juce::String folders;
            for (const auto& folder : Vessimov2AudioProcessor::cabinetFolders())
                folders << "  " << NativePaths::displayName (folder.getFullPathName()) << "\n";
            std::printf ("%s\n%s\n", usage, juce::String (help).replace ("%FOLDERS%", folders).toRawUTF8());
            return 0;
        }
        if (a == "--in")
            inFile = here.getChildFile (value());
        else if (a == "--out")
            outFile = here.getChildFile (value());
        else if (a == "--state")
            stateFile = here.getChildFile (value());
        else if (a == "--midi")
            midiFile = here.getChildFile (value());
        else if (a == "--block")
            blockSize = parseWholeNumber (value(), 1, 65536, "--block");
        else if (a == "--bits")
        {
            bits = parseWholeNumber (value(), 16, 32, "--bits");
            if (bits != 16 && bits != 24 && bits != 32)
                fail ("--bits must be 16, 24 or 32 (32: floating point)");
        }
        else if (a.startsWith ("--"))
            fail ("unknown option " + a);
        else if (a.contains ("="))
            assignments.add (a);
        else
            fail ("unexpected argument " + a);
    }
    if (inFile == juce::File() || outFile == juce::File())
        fail (usage);
    if (outFile.isDirectory())
        fail ("--out names a folder: " + outFile.getFullPathName());
    if (! outFile.getParentDirectory().isDirectory())
        fail ("no folder for " + outFile.getFullPathName());

    // The input is read block by block: nothing is sized from its header.
    if (inFile.existsAsFile())
        checkWavChunks (inFile);
    auto* input = new CheckedInput (inFile);
    if (! input->openedOk() || ! inFile.existsAsFile())
    {
        delete input;
        fail ("cannot read audio file " + inFile.getFullPathName());
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (input, true));
    if (reader == nullptr)
        fail ("not a readable WAV file: " + inFile.getFullPathName());
    input->forgetShortReads(); // the header's own reading
    if (reader->usesFloatingPointData ? reader->bitsPerSample != 32
                                      : reader->bitsPerSample != 8 && reader->bitsPerSample != 16
                                            && reader->bitsPerSample != 24 && reader->bitsPerSample != 32)
        fail ("unsupported WAV sample format (" + juce::String (reader->bitsPerSample)
              + " bits): " + inFile.getFullPathName());
    if (reader->numChannels < 1 || reader->numChannels > 2)
        fail ("input must have one or two channels");
    if (reader->sampleRate < 8000 || reader->sampleRate > 384000)
        fail ("unsupported sample rate " + juce::String (reader->sampleRate));
    if (reader->lengthInSamples > (juce::int64) reader->sampleRate * 3600)
        fail ("input longer than an hour");

    const double rate = reader->sampleRate;
    const int inChannels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;
    auto failIfShort = [&]
    {
        if (input->wasShort())
            fail ("truncated WAV file: the header claims " + juce::String (length)
                  + " frames, fewer are there: " + inFile.getFullPathName());
    };
    juce::AudioBuffer<float> in (inChannels, blockSize);
    if (length > 0)
    {
        // The last frame first: a header that claims more than the file holds fails at once.
        reader->read (&in, 0, 1, length - 1, true, true);
        failIfShort();
    }

    // Cabinets chosen by argument are found and read before anything else runs (the paths by
    // assignment, empty for other assignments).
    juce::StringArray cabinetPaths;
    for (auto& a : assignments)
    {
        const auto key = a.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = a.fromFirstOccurrenceOf ("=", false, false).trim();
        const bool isCabinet = Vessimov2AudioProcessor::slotNames().contains (key) && value.startsWith (cabinetPrefix);
        if (isCabinet && GearRegistry::slotRowOf (key) != SlotRows::cab)
            fail (cabinetPrefix + " chooses the cabinet of cab0 or cab1, not of " + key);
        cabinetPaths.add (isCabinet ? chosenCabinet (value.substring (cabinetPrefix.length()), here) : juce::String());
    }

    Vessimov2AudioProcessor processor;
    processor.setPlayConfigDetails (inChannels, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    if (stateFile != juce::File())
    {
        juce::MemoryBlock data;
        if (const auto why = PresetFiles::readPresetFile (stateFile, data); why.isNotEmpty())
            fail ("cannot read state file " + stateFile.getFullPathName() + inBrackets (why));
        if (! processor.presetManager.readState (data.getData(), (int) data.getSize(), {}, {}))
            fail ("not a state the processor loads: " + stateFile.getFullPathName());
    }

    juce::MidiMessageSequence midiEvents;
    if (midiFile != juce::File())
    {
        juce::FileInputStream in (midiFile);
        juce::MidiFile mf;
        if (! in.openedOk() || midiFile.getSize() > 64 * 1024 * 1024 || ! mf.readFrom (in))
            fail ("cannot read MIDI file " + midiFile.getFullPathName());
        mf.convertTimestampTicksToSeconds();
        for (int t = 0; t < mf.getNumTracks(); ++t)
            midiEvents.addSequence (*mf.getTrack (t), 0.0);
        midiEvents.updateMatchedPairs();
    }

    // Gear first, then parameters (gear parameters need their gear). A slot name that is also
    // a processor parameter ("amp") given a number sets the parameter: no model id is a number.
    auto isGearChoice = [&] (const juce::String& key, const juce::String& value)
    {
        double number = 0.0;
        return Vessimov2AudioProcessor::slotNames().contains (key)
               && ! (processor.parameters.valueTreeState.getParameter (key) != nullptr && parseNumber (value, number));
    };
    std::vector<std::pair<juce::String, juce::String>> chosenCaptures; // slot, file
    for (int i = 0; i < assignments.size(); ++i)
    {
        const auto& a = assignments[i];
        const auto key = a.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = a.fromFirstOccurrenceOf ("=", false, false).trim();
        if (! isGearChoice (key, value))
            continue;
        const bool isCapture = value.startsWith (capturePrefix), isCabinet = cabinetPaths[i].isNotEmpty();
        const auto modelId = isCapture ? juce::String (capturePlayerId) : isCabinet ? cabinetLoaderId : value;
        if (! GearRegistry::fitsSlot (modelId, key))
            fail ("model \"" + modelId + "\" does not go in slot " + key);
        auto* slot = processor.getSlot (key);
        if (isCabinet)
        {
            // The slot's gear takes the cabinet only when it is the cabinet loader.
            if (dynamic_cast<CabLoaderProcessor*> (slot->getNewestGear()) == nullptr)
                slot->setGear (modelId, nullptr, false);
            slot->setGear (cabinetPrefix + cabinetPaths[i], nullptr, false);
            continue;
        }
        slot->setGear (modelId, nullptr, false);
        if (isCapture)
        {
            const auto choice = value.substring (capturePrefix.length());
            if (choice.isEmpty())
                fail ("no capture file after " + capturePrefix);
            const auto file = here.getChildFile (choice);
            auto* player = dynamic_cast<SnapshotProcessor*> (slot->getNewestGear());
            const auto why = FileFaults::whyNotOpened (file);
            if (player == nullptr || why.isNotEmpty())
                fail ("cannot read capture file " + NativePaths::displayName (file.getFullPathName())
                      + inBrackets (why));
            // As the player's browser chooses it.
            const auto row = ProfilingPlayerGUI::CaptureRowData::read (file);
            player->core->loadCallback (row.filePath, row.picture, row.description);
            chosenCaptures.push_back ({ key, row.filePath });
        }
        if (! isEmptyGearId (value) && slot->getGearType().isEmpty())
            fail ("unknown model id \"" + value + "\" for " + key);
    }
    for (auto& a : assignments)
    {
        const auto key = a.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = a.fromFirstOccurrenceOf ("=", false, false).trim();
        if (isGearChoice (key, value))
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
            setParameter (manager->valueTreeState, id, value, "slot " + slotName);
        }
        else
            setParameter (processor.parameters.valueTreeState, key, value, "the processor");
    }
    settle (processor, blockSize);
    for (auto& [slotName, path] : chosenCaptures)
        if (auto* player = dynamic_cast<SnapshotProcessor*> (processor.getSlot (slotName)->getNewestGear());
            player != nullptr && player->core->currentFile == path && player->core->holder.getLastError().isNotEmpty())
            fail ("capture refused for " + slotName + ": " + player->core->holder.getLastError());

    TemporaryOutput temp { DataFolders::hiddenTemporaryFileFor (outFile) };
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* output = nullptr; // owned by the writer
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.file);
        if (! stream->openedOk())
            fail ("cannot write " + outFile.getFullPathName());
        writer.reset (wav.createWriterFor (stream.get(), rate, 2, bits, {}, 0));
        if (writer == nullptr)
            fail ("cannot write " + outFile.getFullPathName());
        output = stream.release();
    }

    juce::AudioBuffer<float> block (2, blockSize);
    int midiIndex = 0;

    for (juce::int64 start = 0; start < length; start += blockSize)
    {
        const int n = (int) juce::jmin ((juce::int64) blockSize, length - start);
        reader->read (&in, 0, n, start, true, true);
        failIfShort(); // the file may still shrink while it is read

        block.setSize (2, n, false, false, true);
        block.clear();
        for (int ch = 0; ch < inChannels; ++ch)
            block.copyFrom (ch, 0, in, ch, 0, n);

        juce::MidiBuffer midi;
        const double blockEnd = (double) (start + n) / rate;
        while (midiIndex < midiEvents.getNumEvents()
               && midiEvents.getEventPointer (midiIndex)->message.getTimeStamp() < blockEnd)
        {
            const auto& m = midiEvents.getEventPointer (midiIndex)->message;
            const int offset = juce::jlimit (0, n - 1, (int) (m.getTimeStamp() * rate - (double) start));
            midi.addEvent (m, offset);
            ++midiIndex;
        }

        processor.processBlock (block, midi);
        if (! writer->writeFromAudioSampleBuffer (block, 0, n))
            fail ("writing " + outFile.getFullPathName() + " failed");

        // Scene loads and parameter changes that MIDI asked for, and other message-thread work,
        // before the next block; loads they start finish first, so each run plays the same.
        processor.midiManager.serveSceneRequests();
        waitForWorkOffAudioThread (processor);
    }

    if (! writer->flush())
        fail ("writing " + outFile.getFullPathName() + " failed");
    output->flush();
    if (output->getStatus().failed())
        fail ("writing " + outFile.getFullPathName() + " failed: " + output->getStatus().getErrorMessage());
    writer.reset();
    if (! DataFolders::moveOver (temp.file, outFile))
        fail ("cannot replace " + outFile.getFullPathName());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Before anything reads or keeps the user's files.
    DataFolders::leaveUserFoldersAlone();
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (NativePaths::pathFromBytes (argv[i])); // file names of any bytes
    try
    {
        return run (args);
    }
    catch (const Failure& f)
    {
        std::fprintf (stderr, "rig_render: %s\n", f.message.replaceCharacters ("\r\n", "  ").toRawUTF8());
        return 1;
    }
}
