/*
 * Runs the guitar rig as an audio processor. The constructor registers parameter listeners, reads
 * the settings file, hands slots the graphics store and queues one background job that clears
 * stale temporary files, recovers pack installs and scans the preset and cabinet lists.
 * processBlock copies the host's audio into chainBuffer in pieces no longer than the prepared
 * block. processPiece plays each piece through routing, calibration, double tracker, input stage,
 * meters, pre slots, amp, cab section, post slots and output stage. parameterChanged copies
 * parameter values into atomics that processPiece reads, and the destructor stops the job before
 * the lists it writes go.
 */
#include "core/PluginProcessor.h"
#include "base/DataFolders.h"
#include "base/NativePaths.h"
#include "base/SafeValueTree.h"
#include "core/CabinetScan.h"
#include "players/capture/CaptureFolder.h"
#include "players/capture/CapturePack.h"
#include <cmath>
#include <functional>
#include <utility>

// The parameter definitions read by the parameter manager. The on/off switches are ints 0 or 1
// that parameterChanged compares with 1.0f. Routing's 0 to 4 selects the channel handling in
// processPiece. Cabmix from -100 to 100 becomes the cab section's 0 to 1 mix. The header's atomics
// start at the same defaults (routing 3, sections on, double tracker off) until a change arrives.
const char* const Vessimov2AudioProcessor::parameterDocument = R"(<Parameters>
  <parameter id="inVolume" unit="dB" label="Input Volume" type="float" min="-70" max="26" default="0" interval="0.01" centre="0"/>
  <parameter id="outVolume" unit="dB" label="Output Volume" type="float" min="-70" max="16" default="0" interval="0.01" centre="0"/>
  <parameter id="gate" unit="dB" label="Gate Threshold" type="float" min="-150" max="0" default="-150" interval="0.01"/>
  <parameter id="doubleTracker" label="Double Tracker" type="int" min="0" max="1" default="0"/>
  <parameter id="routing" label="Routing" type="int" min="0" max="4" default="3"/>
  <parameter id="amp" label="Amp Power" type="int" min="0" max="1" default="1"/>
  <parameter id="pre" label="Pre Section Power" type="int" min="0" max="1" default="1"/>
  <parameter id="post" label="Post Section Power" type="int" min="0" max="1" default="1"/>
  <parameter id="cab" label="Cab Section Power" type="int" min="0" max="1" default="1"/>
  <parameter id="cabmix" label="Cab Mix" type="float" min="-100" max="100" default="-0" interval="0.01"/>
</Parameters>)";

// Empty unless set elsewhere; createEditor then falls back to JUCE's generic editor.
std::function<juce::AudioProcessorEditor*(Vessimov2AudioProcessor&)> Vessimov2AudioProcessor::editorFactory;

Vessimov2AudioProcessor::Vessimov2AudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, "Vessimov2", parameterDocument)
{
    // The meters' timing is fixed here; their sample rate comes only in prepareToPlay.
    setUpMeter (inputMeter);
    setUpMeter (outputMeter);

    // Every parameter reports to parameterChanged, which keeps the atomics the audio thread reads
    // in step with the parameter values; the destructor removes the same listeners.
    for (auto& id : parameters.parameterIds)
        parameters.valueTreeState.addParameterListener (id, this);

    // Reads bpm from the settings before any block runs, so playback starts at the saved tempo
    // unless the host states one.
    loadSettings();

    // The amp's gear reports whether it is a head; onAmpInfo switches the cab section to match.
    ampSlot.gearInfoCallback = [this] (juce::NamedValueSet info) { onAmpInfo (std::move (info)); };

    // Panels of the amp, pre and post slots draw from the graphics archive; cab slots do not.
    ampSlot.graphics = &graphics;
    for (auto* slot : preSlots)
        slot->graphics = &graphics;
    for (auto* slot : postSlots)
        slot->graphics = &graphics;
    // A MIDI scene change loads a whole preset file with no keep options, so every parameter comes
    // from the file.
    midiManager.onSceneLoad = [this] (const juce::File& file) { presetManager.loadPresetFile (file, {}); };
    // A save refreshes the preset list; before the start-up scan has handed its lists over, the
    // rescan only marks that a new scan is wanted.
    presetManager.onPresetSaved = [this] { rescanPresetFolders (*this); };

    // Queued on the same pool the slots were given; the job reads running first, so a processor
    // destroyed right after construction skips all of the work.
    pool.addJob (
        [this]
        {
            if (! running.load())
                return;
            // Saves that a killed process left half-done (the cabinet conversion writes below the
            // shared "Cabs/" folder too).
            // A step that throws leaves the next ones, and the scans' reports, to run.
            const std::function<void()> steps[] = {
                [] {
                    DataFolders::removeStaleTemporaryFiles (juce::File (getSharedDataFolder()).getChildFile ("Cabs"),
                                                            true);
                },
                [] { DataFolders::removeStaleTemporaryFiles (juce::File (getUserDataFolder()), true); },
                [] { DataFolders::removeStaleTemporaryFiles (juce::File (getSharedDataFolder()), false); },
                []
                {
                    // Pack installs are recovered only where the capture folder may be changed; a
                    // folder that may not change is left as found.
                    if (DataFolders::mayChange (ProfilingPlayerGUI::captureFolder()))
                        ProfilingPlayerGUI::recoverPackInstalls (ProfilingPlayerGUI::captureFolder());
                },
                [this] { scanPresetFolders (*this); },
                [this] { scanCabinets(); },
            };
            // Steps run in the listed order, so temporary files are gone and packs recovered
            // before the scans read the folders. Only std::exception is caught; any other thrown
            // type leaves the loop.
            for (const auto& step : steps)
            {
                try
                {
                    step();
                }
                catch (const std::exception&)
                {
                }
            }
        });
}

Vessimov2AudioProcessor::~Vessimov2AudioProcessor()
{
    // Set first, so the scans the job runs see it and end early instead of finishing a full walk.
    running = false;
    // The amp slot outlives the members below: a report its gear gives on going finds no rig.
    ampSlot.gearInfoCallback = nullptr;
    // Cleared so a late MIDI scene or preset save cannot call back into this processor while it is
    // torn down.
    midiManager.onSceneLoad = nullptr;
    presetManager.onPresetSaved = nullptr;
    // The scan job writes the lists below: it must have ended before they go (it stops soon
    // once running is false).
    pool.removeAllJobs (true, -1);
    // Written after the job has ended, with the tempo in use at this moment.
    saveSettings();
    for (auto& id : parameters.parameterIds)
        parameters.valueTreeState.removeParameterListener (id, this);
}

juce::File Vessimov2AudioProcessor::getSettingsFile()
{
    // The user data folder's text is joined with no separator, so it must already end in one;
    // cabinetFolders joins it the same way.
    return juce::File (getUserDataFolder() + "settings.ini");
}

// Example: width 1280.9 and height 720 give (1280, 720); a width given as the string "1280", a
// width of 150 or a missing height give the defaults for both.
juce::Point<int> Vessimov2AudioProcessor::editorSizeFromSettings (const juce::ValueTree& settings,
                                                                  juce::Point<int> defaults)
{
    // Checked as a double first: converting a value beyond int's range to int is undefined.
    auto within = [] (const juce::var& value, double minimum, double maximum)
    {
        // Strings and bools count as no number even where they would convert; a non-number becomes
        // 0, which fails both lower limits.
        const bool isNumber = value.isInt() || value.isInt64() || value.isDouble();
        const double number = isNumber ? (double) value : 0.0;
        return std::isfinite (number) && number >= minimum && number <= maximum;
    };
    const auto width = settings.getProperty ("width"), height = settings.getProperty ("height");
    // Both values must pass, otherwise neither is taken.
    if (! within (width, 200.0, 8000.0) || ! within (height, 100.0, 8000.0))
        return defaults;
    // The cast truncates toward zero, so 1280.9 gives 1280.
    return { (int) (double) width, (int) (double) height };
}

void Vessimov2AudioProcessor::loadSettings()
{
    // Reset first: any early return or failed read leaves an empty settings tree, and saveSettings
    // then writes only what this run sets.
    settings = juce::ValueTree ("settings");
    juce::MemoryBlock data;
    auto file = getSettingsFile();
    // Settings that are not saved back are not taken either: such a run starts at the defaults.
    if (! DataFolders::mayChange (file))
        return;
    // Files up to 16 MiB minus one byte are read; an empty file or a failed read keeps the empty
    // tree.
    if (NativePaths::readRegularFile (file, 16 * 1024 * 1024 - 1, data) && ! data.isEmpty())
    {
        auto tree = readValueTreeChecked (data.getData(), data.getSize());
        // A tree of another type or a broken stream is dropped rather than merged.
        if (tree.isValid() && tree.hasType ("settings"))
            settings = tree;
    }
    // The current bpm (120 at construction) is the fallback when the file gives no valid tempo.
    bpm = tempoFromSettings (settings, bpm.load());
}

// Example: 95.9 gives 95 and 30 gives 30, while 29.5, 301, NaN or a string give the fallback.
int Vessimov2AudioProcessor::tempoFromSettings (const juce::ValueTree& settings, int fallback)
{
    const auto value = settings.getProperty ("bpm");
    if (! value.isInt() && ! value.isInt64() && ! value.isDouble())
        return fallback;
    const double tempo = value;
    return std::isfinite (tempo) && tempo >= 30.0 && tempo <= 300.0 ? (int) tempo : fallback;
}

// The bpm is put into the tree just before writing; a failed replace goes to reportFailedSave
// rather than being thrown.
void Vessimov2AudioProcessor::saveSettings()
{
    settings.setProperty ("bpm", bpm.load(), nullptr);
    juce::MemoryOutputStream out;
    settings.writeToStream (out);
    DataFolders::reportFailedSave (getSettingsFile(), DataFolders::replaceFileSafely (getSettingsFile(), out.getData(),
                                                                                      out.getDataSize()));
}

// The fixed timings of both meters; prepareMeter later sets the sample rate and recomputes both
// coefficients.
void Vessimov2AudioProcessor::setUpMeter (EnvelopeFollower& meter)
{
    meter.attackMs = 0.0f;
    meter.holdMs = 0.0f;
    meter.releaseMs = 30.0f;
    meter.timeFactor = -0.43533394f;
    meter.mode = 0;
    meter.recomputeCoefficients();
    meter.rmsCoeff = 0.014146566f;
}

// Called from prepareToPlay on every prepare; reset comes after both recomputes, so the follower
// restarts at the new rate.
void Vessimov2AudioProcessor::prepareMeter (EnvelopeFollower& meter, double sampleRate)
{
    meter.sampleRate = (float) sampleRate;
    meter.rmsSampleRate = (float) sampleRate;
    meter.recomputeCoefficients();
    meter.recomputeRmsCoefficient();
    meter.reset();
}

// Every slot gets the same pool; draggable is true for the pre and post rows and false for the cab
// row.
juce::OwnedArray<Vessimov2::Vessimo> Vessimov2AudioProcessor::makeSlots (juce::ThreadPool& slotPool, int count,
                                                                         bool draggable)
{
    juce::OwnedArray<Vessimov2::Vessimo> slots;
    for (int i = 0; i < count; ++i)
        slots.add (new Vessimov2::Vessimo (&slotPool, draggable));
    return slots;
}

// Names follow slotNames: "amp", "pedal0" to "pedal4", "fx0" to "fx4", "cab0" and "cab1". Any
// other name, such as "pedal5", gives nullptr.
Vessimov2::Vessimo* Vessimov2AudioProcessor::getSlot (const juce::String& slotName)
{
    if (slotName == "amp")
        return &ampSlot;
    for (int i = 0; i < 5; ++i)
    {
        if (slotName == "pedal" + juce::String (i))
            return preSlots[i];
        if (slotName == "fx" + juce::String (i))
            return postSlots[i];
    }
    for (int i = 0; i < 2; ++i)
        if (slotName == "cab" + juce::String (i))
            return cabSlots[i];
    return nullptr;
}

// Each slot's work is merged with |=. Example: with preOn false, a pedal whose only work is
// waiting for blocks adds nothing, since processPiece never calls it and the wait would never end;
// its loads on other threads still count.
PendingWork Vessimov2AudioProcessor::getPendingWork()
{
    PendingWork work;
    auto add = [&work] (const Vessimov2::Vessimo& slot, bool played)
    {
        auto slotWork = slot.getPendingWork();
        if (! played)
            slotWork.awaitingBlocks = false;
        work |= slotWork;
    };
    for (auto* slot : preSlots)
        add (*slot, preOn.load());
    add (ampSlot, ampOn.load());
    // The cab section skips a cab slot switched off.
    for (auto* slot : cabSlots)
        add (*slot, cabOn.load() && slot->isOn.load());
    for (auto* slot : postSlots)
        add (*slot, postOn.load());
    return work;
}

const juce::StringArray& Vessimov2AudioProcessor::slotNames()
{
    static const juce::StringArray names { "pedal0", "pedal1", "pedal2", "pedal3", "pedal4", "amp", "fx0",
                                           "fx1",    "fx2",    "fx3",    "fx4",    "cab0",   "cab1" };
    return names;
}

// Accepted pairs are mono in to mono out and mono or stereo in to stereo out; every other pair,
// stereo in to mono out included, is refused.
bool Vessimov2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    if (out == juce::AudioChannelSet::mono())
        return in == juce::AudioChannelSet::mono();
    if (out == juce::AudioChannelSet::stereo())
        return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
    return false;
}

void Vessimov2AudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Block size and channel count are clamped to at least 1, so no stage is prepared for zero.
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock),
                                        (juce::uint32) juce::jmax (1, getTotalNumOutputChannels()) };
    lastSpec = spec;
    // At least two channels even for mono, so the mono-to-stereo copy and the routings that copy
    // between channels always find a second channel; its length is the prepared block, which no
    // piece exceeds.
    chainBuffer.setSize (juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels()),
                         (int) spec.maximumBlockSize, false, true, false);

    pitchDetector.prepare ((float) sampleRate);
    inputStage.prepare (spec);
    for (auto* slot : preSlots)
        slot->prepare (spec);
    for (auto* slot : postSlots)
        slot->prepare (spec);
    for (auto* slot : cabSlots)
        slot->prepare (spec);
    cabSection.prepare (spec);
    ampSlot.prepare (spec);
    doubleTracker.prepare (spec);

    prepareMeter (inputMeter, sampleRate);
    prepareMeter (outputMeter, sampleRate);
    calibrator.prepare (sampleRate);

    // Run after the slots are prepared, so default gear goes into slots already set to this spec.
    fillEmptySlots();
}

// Only empty slots change, and a slot filled by state or a preset keeps its gear. The amp gets the
// default amp gear and each cab slot gets "CabLoader".
void Vessimov2AudioProcessor::fillEmptySlots()
{
    if (! ampSlot.isFilled())
        ampSlot.setGear ("QuenlowHaldrun", nullptr, false);
    for (auto* slot : cabSlots)
        if (! slot->isFilled())
            slot->setGear ("CabLoader", nullptr, false);
}

void Vessimov2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    // A standalone player with one input and a stereo output is put on routing 3 at every block,
    // whatever the routing parameter holds.
    if (wrapperType == wrapperType_Standalone && numIn == 1 && numOut >= 2)
        routing = 3;

    // Only a tempo the host states replaces the current one: the standalone player's play head
    // knows none, and there the editor's tempo control sets it.
    if (auto* head = getPlayHead())
        if (auto position = head->getPosition())
            if (auto b = position->getBpm())
                if (*b > 10.0)
                    bpm = (int) *b;

    juce::ScopedNoDenormals noDenormals;

    // Read once for the whole block; every piece is then zeroed instead of copied.
    const bool cleared = buffer.hasBeenCleared();
    const int chainChannels = juce::jmin (channels, chainBuffer.getNumChannels());

    // A block longer than the prepared one is played in prepared-size pieces: every stage
    // was prepared for that size and must not grow its buffers here.
    const int pieceLength =
        juce::jmin ((int) juce::jmax ((juce::uint32) 1, lastSpec.maximumBlockSize), chainBuffer.getNumSamples());
    // Example: a prepared size of 512 and a host block of 1200 give pieces of 512, 512 and 176
    // samples.
    for (int start = 0; start < n; start += pieceLength)
    {
        const int length = juce::jmin (pieceLength, n - start);
        // The piece refers to chainBuffer's memory rather than holding its own, so the chain's
        // output sits in chainBuffer when it returns.
        juce::AudioBuffer<float> piece (chainBuffer.getArrayOfWritePointers(), chainChannels, length);
        if (cleared)
            piece.clear();
        else
        {
            // Chain channels beyond the host's inputs are zeroed, so no audio left from an earlier
            // piece is played.
            for (int ch = 0; ch < chainChannels; ++ch)
                if (ch < numIn)
                    piece.copyFrom (ch, 0, buffer, ch, start, length);
                else
                    piece.clear (ch, 0, length);
            InputStage::cleanInput (piece, numIn, length);
        }
        // For mono input to stereo output the left channel is doubled before the chain, so
        // routings that read the right input still find the guitar.
        if (numIn == 1 && numOut == 2 && chainChannels >= 2)
            piece.copyFrom (1, 0, piece, 0, 0, length);

        processPiece (piece, cleared);

        // Host channels the chain did not cover are silenced.
        for (int ch = 0; ch < channels; ++ch)
            if (ch < chainChannels)
                buffer.copyFrom (ch, start, piece, ch, 0, length);
            else
                buffer.clear (ch, start, length);
    }

    // MIDI is handled once for the whole block, after the audio, with the block's full sample
    // count.
    midiProcessor.processMidi (midi, midiManager, parameters, presetManager, (float) getSampleRate(), n);
}

void Vessimov2AudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, bool cleared)
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    const int mode = routing.load();
    // Calibration takes samples only while armed and not yet finished, before any stage touches
    // the piece.
    if (calibrator.armed.load() && ! calibrator.finished.load() && channels > 0)
    {
        // The input the guitar is plugged into: the one the routing plays, in stereo the louder
        // of the two at each sample (a silent second input must not halve the level).
        const float* l = buffer.getReadPointer (0);
        const float* r = channels >= 2 ? buffer.getReadPointer (1) : nullptr;
        // Routings 1 and 4 play the right input, so it is read in place of the left.
        if (r != nullptr && (mode == 1 || mode == 4))
            std::swap (l, r);
        // Only routing 2 plays both inputs, so only there the louder sample of each pair is taken.
        const bool stereo = r != nullptr && mode == 2;
        for (int i = 0; i < n; ++i)
            calibrator.process (stereo && std::abs (r[i]) > std::abs (l[i]) ? r[i] : l[i]);
    }

    const bool canCopy = n > 0 && ! cleared && channels >= 2;
    // Routings 0 and 3 copy left onto right, 1 and 4 copy right onto left, and 2 keeps both;
    // nothing is copied into a cleared or one-channel piece.
    if (canCopy && (mode == 0 || mode == 3))
        buffer.copyFrom (1, 0, buffer, 0, 0, n);
    else if (canCopy && (mode == 1 || mode == 4))
        buffer.copyFrom (0, 0, buffer, 1, 0, n);

    // Routings 0 and 1 run the chain on channel 0 alone and copy the result to channel 1 at the
    // end; other routings run every channel. Example: routing 1 in stereo copies right to left,
    // processes one channel, then duplicates it.
    const int chainChannels = (channels >= 2 && (mode == 0 || mode == 1)) ? 1 : channels;
    if (chainChannels == 0)
        return;
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) chainChannels, (size_t) n);
    juce::dsp::ProcessContextReplacing<float> context (block);

    // Pitch is read from the piece as it enters, before the double tracker or the input stage
    // change it.
    pitchDetector.ReadPitch (context);

    // Only routings 2 to 4 keep two chain channels; in routings 0 and 1 the chain holds one.
    if (doubleTrackerOn.load() && mode >= 2)
        doubleTracker.process (context);

    inputStage.process (context);

    // An empty piece keeps the previous level, which the watch still checks.
    auto meterBlock = [&] (EnvelopeFollower& meter, std::atomic<float>& level, KorvaneBase::LevelWatch& watch)
    {
        const float* l = block.getChannelPointer (0);
        const float* r = block.getNumChannels() >= 2 ? block.getChannelPointer (1) : nullptr;
        float value = level.load (std::memory_order_relaxed);
        if (n > 0)
            value = meter.processMean (l, r, n);
        level.store (value);
        watch.check (value);
    };
    // The input meter reads after the input stage has processed the piece.
    meterBlock (inputMeter, inputLevel, inputWatch);

    const int tempo = bpm.load();
    if (preOn.load())
        for (auto* slot : preSlots)
        {
            // The tempo is written only when it differs, so an unchanged tempo costs no atomic
            // store per slot and block.
            if (slot->bpm.load() != tempo)
                slot->bpm = tempo;
            slot->process (context);
        }

    if (ampOn.load())
        ampSlot.process (context);

    if (cabOn.load())
        cabSection.process (context);

    if (postOn.load())
        for (auto* slot : postSlots)
        {
            if (slot->bpm.load() != tempo)
                slot->bpm = tempo;
            slot->process (context);
        }

    // The output stage runs after the post slots, last in the chain.
    inputStage.processOutput (context);

    // Routings 0 and 1 send the one-channel result to both outputs.
    if ((mode == 0 || mode == 1) && channels >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    // The output meter reads the finished piece.
    meterBlock (outputMeter, outputLevel, outputWatch);
}

namespace
{
// The N of "Automation" followed by N (1 to 18, no leading zero), else 0. Allocates nothing:
// MIDI changes parameters on the audio thread.
int automationSlotOf (const juce::String& id)
{
    // Compares character by character with "Automation"; a mismatch, or an id that ends sooner,
    // returns 0 at the first differing character.
    auto p = id.getCharPointer();
    for (const char* c = "Automation"; *c != 0; ++c, ++p)
        if (*p != (juce::juce_wchar) *c)
            return 0;
    // A leading zero is refused, so "Automation07" gives 0 while "Automation7" gives 7.
    if (*p == '0')
        return 0;
    int number = 0;
    for (int digits = 0; p.isDigit(); ++digits, ++p)
    {
        // A third digit ends with 0, so "Automation123" gives 0.
        if (digits == 2)
            return 0;
        number = number * 10 + (int) (*p - '0');
    }
    // Anything after the digits, no digits at all ("Automation" leaves number at 0), or a number
    // above numAutomationSlots gives 0.
    return ! p.isEmpty() || number > KorvaneBase::ParameterManager::numAutomationSlots ? 0 : number;
}
} // namespace

// Each test stands alone, and values arrive in the parameter's own range, such as decibels for the
// volumes and the gate.
void Vessimov2AudioProcessor::parameterChanged (const juce::String& id, float value)
{
    if (id == "routing")
        routing = (int) value;
    if (id == "inVolume")
        inputStage.setInputGainDecibels (value);
    if (id == "outVolume")
        inputStage.setOutputGainDecibels (value);
    if (id == "gate")
        inputStage.setGateThreshold (value);
    if (id == "doubleTracker")
        doubleTrackerOn = value == 1.0f;
    if (id == "amp")
        ampOn = value == 1.0f;
    if (id == "pre")
        preOn = value == 1.0f;
    if (id == "post")
        postOn = value == 1.0f;
    if (id == "cab")
        cabOn = value == 1.0f;
    if (id == "cabmix")
        cabSection.mix = (100.0f + value) / 200.0f;

    // The prefix test keeps all other ids out of the character parse.
    if (id.startsWith ("Automation"))
    {
        const int number = automationSlotOf (id);
        if (number == 0)
            return;
        // Only a slot's newest gear receives the value, and a slot without gear is skipped; every
        // pre, post and cab slot and then the amp get the same number and value.
        auto dispatch = [number, value] (Vessimov2::Vessimo* slot)
        {
            if (auto* gear = slot->getNewestGear())
                gear->setAutomationValue (number, value);
        };
        for (auto* slot : preSlots)
            dispatch (slot);
        for (auto* slot : postSlots)
            dispatch (slot);
        for (auto* slot : cabSlots)
            dispatch (slot);
        dispatch (&ampSlot);
    }
}

// Info without "isHead" changes nothing. A head switches the cab parameter and section on, and
// anything else switches them off. The host is notified only when the state changes, and cabOn is
// set here too, so it holds even without a "cab" parameter.
void Vessimov2AudioProcessor::onAmpInfo (juce::NamedValueSet info)
{
    if (! info.contains ("isHead"))
        return;
    const bool isHead = (bool) info["isHead"];
    auto* cab = parameters.valueTreeState.getParameter ("cab");
    if (isHead && ! cabOn.load())
    {
        if (cab != nullptr)
            cab->setValueNotifyingHost (1.0f);
        cabOn = true;
    }
    else if (! isHead && cabOn.load())
    {
        if (cab != nullptr)
            cab->setValueNotifyingHost (0.0f);
        cabOn = false;
    }
}

// The shared folder's text gets "/" added, while the user folder's text is joined directly, as in
// getSettingsFile.
juce::Array<juce::File> Vessimov2AudioProcessor::cabinetFolders()
{
    return { juce::File (getSharedDataFolder() + "/" + "Cabs/"), juce::File (getUserDataFolder() + "Cabs/") };
}

void Vessimov2AudioProcessor::scanCabinets()
{
    // The scan gets running, so it can stop early once destruction begins.
    auto list = scanCabinetFolders (cabinetFolders(), running);
    // A scan cut short is dropped rather than published.
    if (! running.load())
        return;
    // The flag is stored after the swap, so a reader that sees it true finds the whole list.
    cabList.swapWith (list);
    cabListReady = true;
}

void Vessimov2AudioProcessor::loadGraphicsOnce()
{
    // The exchange lets only the first caller load; later calls return at once.
    if (graphicsLoaded.exchange (true))
        return;
    graphics.load (juce::File (getSharedDataFolder() + "/" + "newgfx.dat"));
}

juce::AudioProcessorEditor* Vessimov2AudioProcessor::createEditor()
{
    // Loading here means a processor that never opens an editor never reads the archive.
    loadGraphicsOnce();
    // Without an audio device nothing is prepared: the editor still shows the default rig.
    fillEmptySlots();
    if (editorFactory)
        return editorFactory (*this);
    // JUCE's generic parameter editor is used when no factory is set.
    return new juce::GenericAudioProcessorEditor (*this);
}

void Vessimov2AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Host state is written with an empty name, so the shown preset name stays as it is.
    presetManager.writeState (destData, {});
}

void Vessimov2AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Host state loads without keep options, so every parameter comes from the data.
    presetManager.readState (data, sizeInBytes, {}, {});
}

// JUCE's plug-in wrappers call this to create each instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Vessimov2AudioProcessor();
}
