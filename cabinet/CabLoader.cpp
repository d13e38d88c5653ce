/*
 * Runs the Cab Loader gear's processing. A parameter listener updates the 3-D cabinet model, and
 * cabinet files are read on a one-thread load pool, or on the first prepare when no load is
 * queued. The audio thread posts a model rebuild only after more than 2048 samples since the last
 * post, runs the convolver and tail per channel, then fades the output in. loadsInFlight counts
 * queued jobs for waitForLoads and getPendingWork, and headerText is shared by the load and
 * message threads under headerLock. Saving stores the cabinet path relative to its folder, and
 * loading resolves it back through the user folder and then the factory folder, preferring
 * converted new-format packs.
 */
#include "cabinet/CabLoader.h"
#include "cabinet/Cab3DComponent.h"
#include "base/DataFolders.h"
#include "base/MessageWaker.h"

namespace
{
// The fixed model parameters come first, then the tail's elements spliced in, then "legacy" last;
// room and distance run 0 to 100 and are scaled to 0 to 1 in parameterChanged.
juce::String parameterDocument()
{
    return R"(<Parameters>
  <parameter id="x" label="x" type="float" min="0" max="1" default="0.25" interval="0.00001"/>
  <parameter id="y" label="y" type="float" min="0" max="1" default="0.25" interval="0.00001"/>
  <parameter id="mic" label="mic" type="int" min="0" max="10" default="1"/>
  <parameter id="is45" label="is45" type="int" min="0" max="1" default="0"/>
  <parameter id="roomalgo" label="roomalgo" type="int" min="0" max="7" default="0"/>
  <parameter id="room" label="Room" type="float" min="0" max="100" default="0" interval="0.01"/>
  <parameter id="distance" label="Distance" type="float" min="0" max="100" default="0" interval="0.01"/>
)" + juce::String (CabinetTail::parameterElements)
           + R"(  <parameter id="legacy" label="legacy" type="int" min="0" max="1" default="0"/>
</Parameters>)";
}

// At 48 kHz, 2048 samples is about 43 ms between rebuild posts.
constexpr int samplesBetweenRebuilds = 2048;

// A relative path becomes an empty File here, so it falls through to resolveCabPath, which names a
// pack member or returns defaultName.
juce::String nameFor (const juce::String& path, const juce::String& defaultName)
{
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    if (file != juce::File() && file.existsAsFile())
        return file.getFileNameWithoutExtension();
    return CabFiles::resolveCabPath (path, defaultName);
}

// Ends in a separator so a cabinet name can be appended directly.
juce::String factoryCabFolder()
{
    const juce::File folder (getSharedDataFolder() + "/Cabs/");
    DataFolders::createFolder (folder);
    return folder.getFullPathName() + "/";
}

juce::String userCabFolder()
{
    const juce::File folder (getUserDataFolder() + "Cabs/");
    DataFolders::createFolder (folder);
    return folder.getFullPathName() + "/";
}
} // namespace

namespace Cab3DDSP
{
// Decrements loadsInFlight only after load has applied the cabinet, so a count of zero means every
// queued result is already in the model.
class Cab3DInternalProcessor::LoadJob final : public juce::ThreadPoolJob
{
public:
    LoadJob (Cab3DInternalProcessor& o, const juce::String& p)
        : juce::ThreadPoolJob ("Cabinet load"),
          owner (o),
          path (p)
    {
    }
    JobStatus runJob() override
    {
        owner.load (path);
        --owner.loadsInFlight;
        return jobHasFinished;
    }

private:
    Cab3DInternalProcessor& owner;
    const juce::String path;
};

Cab3DInternalProcessor::Cab3DInternalProcessor (juce::AudioProcessor& owner) : parameters (owner, *this)
{
    parameters.attach ("CabLoader", parameterDocument());
}

Cab3DInternalProcessor::~Cab3DInternalProcessor()
{
    // Waits with no time limit for any running load, because a job writes into model, headerText
    // and parameters.
    loadPool.removeAllJobs (true, -1);
    parameters.detach();
}

// x and y are kept as an atomic pair, so each update writes both micX and micY from the latest
// values. Every id handled here recomputes distances and raises changed; any other id goes to the
// tail and does not mark the model changed.
void Cab3DInternalProcessor::parameterChanged (const juce::String& id, float value)
{
    if (id == "x" || id == "y")
    {
        (id == "x" ? listenerX : listenerY) = value;
        model.micX = listenerX.load();
        model.micY = listenerY.load();
    }
    else if (id == "mic")
        model.micIndex = (int) value;
    else if (id == "is45")
        model.angled45 = (int) value == 1;
    else if (id == "room")
        model.roomAmount = value / 100.0f;
    else if (id == "distance")
        model.distanceAmount = value / 100.0f;
    else if (id == "roomalgo")
        model.roomAlgorithm = (int) value;
    else if (id == "legacy")
        model.legacyMode = (int) value == 1;
    else
    {
        tail.setParameter (id, value);
        return;
    }
    model.updateDistances();
    model.changed = true;
}

void Cab3DInternalProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    model.convolver.prepare (spec);
    model.changed = true;
    outputGain.reset (spec.sampleRate, 0.2);
    // The first cabinet fades in from silence, whether its load ended before this first prepare
    // or after it; later prepares keep the gain where the cabinet has it.
    outputGain.setCurrentAndTargetValue (prepared.load() ? outputTarget.load() : 0.0f);
    outputGain.setTargetValue (outputTarget.load());
    // Mirrors the current gain so getPendingWork can compare it with the target before any block
    // has run.
    outputGainReached = outputGain.getCurrentValue();
    prepared = true;
    tail.prepare (spec);
    dualMono.prepare (spec.sampleRate);

    // The first prepare reads the cabinet here unless a queued load will apply one.
    if (! cabLoaded.load() && ! loadStarted.load() && loadsInFlight.load() == 0)
    {
        // Reads synchronously on this thread; loadStarted keeps any later prepare from reading
        // again.
        cabName = nameFor (cabPath, defaultCabName);
        loadStarted = true;
        juce::String header;
        model.applyCab (CabFiles::readAnyCab (reader, cabPath, header));
        {
            const juce::ScopedLock scope (headerLock);
            headerText = header;
        }
        cabLoaded = true;
        model.viewRefresh = true;
        KorvaneBase::MessageWaker::post();
        // Starts the fade-in from the 0 set above on the first prepare.
        outputTarget = 1.0f;
    }
}

void Cab3DInternalProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    // With the tail off, the block passes through untouched: no convolution, no gain, and
    // samplesSincePost does not advance.
    if (! tail.isOn())
        return;

    // A change seen while a rebuild is pending stays raised: the next free block posts it.
    if (model.changed.load() && model.samplesSincePost > samplesBetweenRebuilds && model.irAvailable.load()
        && ! model.pending.load())
    {
        // pending blocks further posts until the rebuild clears it. changed is cleared before
        // posting, so a parameter change arriving during the rebuild raises it again and is posted
        // later.
        model.samplesSincePost = 0;
        model.changed = false;
        model.pending = true;
        model.postRebuild();
    }

    tail.applySettings();
    dualMono.process (context,
                      [this] (const juce::dsp::ProcessContextReplacing<float>& c)
                      {
                          model.convolver.process (c);
                          tail.processPerChannel (c);
                      });
    model.samplesSincePost += (int) context.getOutputBlock().getNumSamples();
    tail.processOutput (context);

    auto& block = context.getOutputBlock();
    // The target is read once per block; a new target starts a fresh ramp from the current gain.
    if (const float target = outputTarget.load(); target != outputGain.getTargetValue())
        outputGain.setTargetValue (target);
    if (outputGain.isSmoothing())
    {
        // Ramps per sample across all channels. Once the target is reached, a steady gain other
        // than 1 (0 before the first cabinet) scales the whole block, and a gain of 1 skips the
        // work.
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const float g = outputGain.getNextValue();
            for (size_t c = 0; c < block.getNumChannels(); ++c)
                block.getChannelPointer (c)[i] *= g;
        }
    }
    else if (const float g = outputGain.getCurrentValue(); g != 1.0f)
    {
        block.multiplyBy (g);
    }
    outputGainReached.store (outputGain.getCurrentValue(), std::memory_order_relaxed);
}

void Cab3DInternalProcessor::changeCab (const juce::File& cabinet)
{
    // The path and name are set at once, so the display and any saved state show the new cabinet
    // before its read finishes.
    cabPath = cabinet.getFullPathName();
    cabName = nameFor (cabPath, defaultCabName);
    // Incremented before the job is queued, so waitForLoads never sees zero while a job is
    // pending.
    ++loadsInFlight;
    loadPool.addJob (new LoadJob (*this, cabPath), true);
}

bool Cab3DInternalProcessor::waitForLoads (int timeoutMs) const
{
    // Polls every 2 ms. With timeoutMs 500, it returns false once the counter passes start plus
    // 500 while a load is still counted.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (loadsInFlight.load() > 0)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

PendingWork Cab3DInternalProcessor::getPendingWork()
{
    PendingWork work;
    // A rebuild clears its flag after handing its response to the convolver: read before it.
    work.offAudioThread = loadsInFlight.load() > 0 || model.pending.load();
    // With the tail off, process does nothing, so only load and rebuild work is reported.
    if (tail.isOn())
    {
        work |= model.convolver.getPendingWork();
        if ((model.changed.load() && model.irAvailable.load()) || outputGainReached.load() != outputTarget.load())
            work.awaitingBlocks = true;
    }
    return work;
}

juce::String Cab3DInternalProcessor::getHeaderText() const
{
    const juce::ScopedLock scope (headerLock);
    return headerText;
}

void Cab3DInternalProcessor::load (const juce::String& path)
{
    // Load thread: reads without the message-thread lock, so a destructor waiting for this
    // job never waits on a job that waits for it.
    juce::String header;
    // Seeds the header with the current text, because readAnyCab keeps it for a new pack's member.
    const juce::String before = getHeaderText();
    header = before;
    auto cab = CabFiles::readAnyCab (reader, path, header);
    {
        const juce::ScopedLock scope (headerLock);
        headerText = header;
    }
    model.applyCab (std::move (cab));
    // Runs after applyCab so the new cabinet's speaker count decides where the microphone goes.
    moveMicrophone (model.getSpeakerCount());
    cabLoaded = true;
    model.viewRefresh = true;
    KorvaneBase::MessageWaker::post();
    outputTarget = 1.0f;
}

// Moves the microphone by 0.5 into the lower half for cabinets with fewer speakers, and remembers
// the move to undo it later. For example, y 0.75 with 2 speakers becomes 0.25 with yShifted set; a
// later 4-speaker load restores 0.75. Likewise, x 0.6 with 1 or 3 speakers becomes 0.1. Both
// values are read once, before any change.
void Cab3DInternalProcessor::moveMicrophone (int n)
{
    const float x = parameters.read ("x", 0.0f), y = parameters.read ("y", 0.0f);
    auto setParameter = [this] (const char* id, float value) { GearParameters::set (parameters.find (id), value); };

    if (n == 3 || n == 4)
    {
        if (yShifted)
        {
            setParameter ("y", y + 0.5f);
            yShifted = false;
        }
    }
    else if (y >= 0.5f && (n == 2 || n == 1))
    {
        setParameter ("y", y - 0.5f);
        yShifted = true;
    }

    if (n == 4 || n == 2)
    {
        if (xShifted)
        {
            setParameter ("x", x + 0.5f);
            xShifted = false;
        }
    }
    else if (x >= 0.5f && n == 1)
    {
        setParameter ("x", x - 0.5f);
        xShifted = true;
    }

    if (x >= 0.5f && n == 3)
    {
        setParameter ("x", x - 0.5f);
        xShifted = true;
    }
}
} // namespace Cab3DDSP

//==============================================================================
CabLoaderProcessor::CabLoaderProcessor() = default;

juce::Component* CabLoaderProcessor::getCustomEditor()
{
    // The holder makes the panel at the first request and returns the same one afterwards.
    return customEditor.get ([this] { return new Cab3DComponent (internal); });
}

void CabLoaderProcessor::customEditorDeleted()
{
    customEditor.slotDeleted();
}

juce::String CabLoaderProcessor::getLayoutXml()
{
    return R"(<Components><background id="AmpPanel" image="" x="0" y="0" w="922.0" h="518.0"/></Components>)";
}

void CabLoaderProcessor::saveFileState()
{
    auto& state = getParameterManager()->valueTreeState.state;
    const auto& path = internal.cabPath;
    // The parent folder with a trailing separator; a relative path resolves against "/".
    const auto folder =
        juce::File (juce::File::isAbsolutePath (path) ? path : "/").getParentDirectory().getFullPathName() + "/";
    const auto factory = factoryCabFolder();
    state.setProperty ("factory", path.isEmpty() || folder.contains (factory),
                       nullptr); // the embedded default is a factory cabinet
    // The embedded default is saved by its file name: a state without a cabinet file comes
    // back as a fresh gear, which would lose the settings made on the default cabinet.
    state.setProperty ("cabfile", path.isEmpty() ? juce::String (CabFiles::defaultCabFile) : path.replace (folder, {}),
                       nullptr);
    state.setProperty ("newcabdata", internal.getHeaderText(), nullptr);
}

void CabLoaderProcessor::loadFileState()
{
    // An empty resolution loads nothing and keeps the current cabinet.
    const auto s = getParameterManager()->valueTreeState.state.getProperty ("cabfile").toString();
    const auto path = CabLoaderState::resolveStateCabFile (s, userCabFolder(), factoryCabFolder());
    if (path.isNotEmpty())
        loadFactoryCab (path);
}

namespace CabLoaderState
{
juce::String resolveStateCabFile (const juce::String& s, const juce::String& userFolder,
                                  const juce::String& factoryFolder)
{
    if (s.isEmpty())
        return {};
    // The text after the last separator of either kind.
    const auto namePart = s.substring (juce::jmax (s.lastIndexOfChar ('/'), s.lastIndexOfChar ('\\')) + 1);
    auto exists = [] (const juce::String& path)
    { return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile(); };
    // Prefers the user folder and falls back to the factory folder without checking that the file
    // exists there.
    auto inFolders = [&] (const juce::String& name)
    { return exists (userFolder + name) ? userFolder + name : factoryFolder + name; };

    // A pack path by the same rule as the readers: the first token names the pack.
    const auto packPath = CabFiles::parsePackPath (s);
    if (packPath.kind != CabFiles::PackPath::Kind::none)
    {
        const auto& member = packPath.member;
        const auto pack = packPath.packFile.substring (
            juce::jmax (packPath.packFile.lastIndexOfChar ('/'), packPath.packFile.lastIndexOfChar ('\\')) + 1);
        if (packPath.kind == CabFiles::PackPath::Kind::oldPack)
        {
            // Drops the 10 characters of ".kvcabpack", so "Set.kvcabpack" becomes
            // "Set.kvcabpacknew" and the same member is looked up in the converted pack.
            const auto newPack = pack.dropLastCharacters (10) + ".kvcabpacknew";
            if (exists (userFolder + newPack))
                return userFolder + newPack + "_" + member;
            if (exists (factoryFolder + newPack))
                return factoryFolder + newPack + "_" + member;
        }
        return inFolders (pack) + "_" + member;
    }
    // Turns "A.kvcab" into "A.kvcabnew". The contains check stops an already-new name from
    // becoming ".kvcabnewnew". The full text is tried in each folder before falling back to the
    // bare name part.
    const auto s2 = s.contains (".kvcabnew") ? s : s.replace (".kvcab", ".kvcabnew");
    if (exists (userFolder + s2))
        return userFolder + s2;
    if (exists (factoryFolder + s2))
        return factoryFolder + s2;
    return inFolders (namePart);
}
} // namespace CabLoaderState
