#include "players/Mirabold.h"
#include "players/MiraboldEditor.h"
#include "base/DataFolders.h"
#include "base/FileFaults.h"
#include "base/NativePaths.h"
#include "base/SafeText.h"
#include "toolkit/EmbeddedResources.h"

namespace ProfilingPlayerGUI
{
namespace
{
// A character of a path shown as text: a byte that is not UTF-8 as U+FFFD, control characters as
// "\xNN", line separators and direction marks, embeddings and isolates (U+061C, U+200E/F,
// U+202A-202E, U+2066-2069) as "\uNNNN".
juce::String shownCharacter (juce::juce_wchar c)
{
    const auto code = (juce::uint32) c;
    if (code < 0x20 || (code >= 0x7f && code <= 0x9f))
        return "\\x" + juce::String::toHexString ((int) code).toUpperCase().paddedLeft ('0', 2);
    const bool shownAsCode = code == 0x061c || (code >= 0x200e && code <= 0x200f) || (code >= 0x2028 && code <= 0x202e)
                             || (code >= 0x2066 && code <= 0x2069);
    if (shownAsCode)
        return "\\u" + juce::String::toHexString ((int) code).toUpperCase().paddedLeft ('0', 4);
    return NativePaths::displayName (juce::String::charToString (c));
}

// The state's knob values: tone knobs in knob units 0..10, the level in dB.
using K = AmpPlayerGUI::KnobState;
constexpr std::pair<int, const char*> storedKnobs[] = { { K::gainKnob, "gain" },     { K::bassKnob, "bass" },
                                                        { K::midKnob, "mid" },       { K::trebleKnob, "treble" },
                                                        { K::masterKnob, "master" }, { K::levelKnob, "level" } };

// A stored name as text to read: control characters escaped, at most maxChars characters (the
// middle left out). Linear in the name's length.
juce::String shownLine (const juce::String& name, int maxChars)
{
    const auto* raw = name.toRawUTF8();
    const auto size = std::strlen (raw);
    const auto text = NativePaths::isPathUtf8 (raw, size) ? name : SafeText::textFromUtf8 (raw, size);
    const auto chars = text.toUTF32();
    const int count = (int) chars.length();
    juce::StringArray head, tail;
    int used = 0, front = 0, back = count;
    // Characters from both ends in turn while they fit; one place is left for the ellipsis.
    for (bool fromFront = true; front < back; fromFront = ! fromFront)
    {
        const auto piece = shownCharacter (chars[fromFront ? front : back - 1]);
        const int room = maxChars - used - (back - front > 1 ? 1 : 0);
        if (piece.length() > room)
            break;
        used += piece.length();
        if (fromFront)
        {
            head.add (piece);
            ++front;
        }
        else
        {
            tail.insert (0, piece);
            --back;
        }
    }
    const juce::String gap = front < back ? juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")) : juce::String();
    return head.joinIntoString ({}) + gap + tail.joinIntoString ({});
}
} // namespace

//==============================================================================
RealPlayerProcessor::RealPlayerProcessor (bool rig, const juce::MemoryBlock* captureImage) : rigMode (rig)
{
    loadCallback = [this] (juce::String path, juce::Image image, ProfilingPlayer::DescriptionHolder d)
    {
        if (infoPanel != nullptr)
        {
            infoPanel->setDescription (d, image);
            infoPanel->buildSnapshotDescription();
            juce::Component::SafePointer<ProfileInfoViewer> info (infoPanel.get());
            juce::MessageManager::callAsync (
                [info]
                {
                    if (info != nullptr)
                        info->repaint();
                });
        }
        description = d;
        picture = image;
        setMissingCapture ({});
        keptReference.reset();
        isHead = d.isHead();
        reportHead (isHead.load());
        currentFile = path;
        holder.loadSnapshotFile (&captureFlags, juce::File (path),
                                 [this, serial = restoreCount] (float g, float b, float m, float t, float master)
                                 { updateAmp (g, b, m, t, master, serial); });
    };

    for (const auto& folder : { captureFolder(), captureIRFolder() })
        DataFolders::createFolder (folder);

    if (captureImage != nullptr && holder.getState() == 0)
    {
        holder.loadFromMemory (&captureFlags, *captureImage, description, picture,
                               [this, serial = restoreCount] (float g, float b, float m, float t, float master)
                               { updateAmp (g, b, m, t, master, serial); });
        isHead = description.isHead();
        reportHead (isHead.load());
    }
    knobs.onChange = [this]
    {
        if (panel != nullptr)
            panel->refresh();
    };
    startTimer (20);
}

AmpPlayerGUI::AmpControlWidget& RealPlayerProcessor::getPanel()
{
    if (panel == nullptr)
        panel = std::make_unique<AmpPlayerGUI::AmpControlWidget> (knobs);
    return *panel;
}

ProfileInfoViewer& RealPlayerProcessor::getInfoPanel()
{
    if (infoPanel == nullptr)
    {
        infoPanel = std::make_unique<ProfileInfoViewer>();
        infoPanel->setDescription (description, picture);
        infoPanel->notice = missingNotice();
        infoPanel->buildSnapshotDescription();
    }
    return *infoPanel;
}

RealPlayerProcessor::~RealPlayerProcessor()
{
    stopTimer();
}

void RealPlayerProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    holder.prepare (spec);
}

void RealPlayerProcessor::processBlock (juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    holder.process (context);
    // In rig mode the impulse-response stage never sounds.
    context.getOutputBlock().multiplyBy (0.5f);
}

void RealPlayerProcessor::reportDeactivated() noexcept
{
    headPending.store (1);
}

void RealPlayerProcessor::reportHead (bool value)
{
    headPending.store (value ? 1 : 0);
    deliverHeadReport();
}

void RealPlayerProcessor::deliverHeadReport()
{
    if (! headCallback)
        return;
    const int due = headPending.exchange (-1);
    if (due >= 0)
        headCallback (due == 1);
}

void RealPlayerProcessor::timerCallback()
{
    // Reports due from the audio thread reach the rig from here, on the message thread.
    deliverHeadReport();
}

void RealPlayerProcessor::updateAmp (float gain, float bass, float mid, float treble, float master, int loadSerial)
{
    juce::WeakReference<RealPlayerProcessor> self (this);
    const auto flags = captureFlags;
    juce::MessageManager::callAsync (
        [self, flags, gain, bass, mid, treble, master, loadSerial]
        {
            if (self == nullptr)
                return;
            auto& k = self->knobs;
            k.activeFlags.clearQuick();
            for (bool f : { flags[0], flags[1], flags[1], flags[1], flags[2] })
                k.activeFlags.add (f);
            const float values[] = { gain, bass, mid, treble, master };
            if (loadSerial == self->restoreCount)
                for (int i = 0; i < AmpPlayerGUI::KnobState::masterKnob; ++i)
                    k.setValue (i, values[i], false);
            else
                k.resendToneKnobs();
            for (int i = 0; i <= AmpPlayerGUI::KnobState::masterKnob; ++i)
                k.doubleClickValues[(size_t) i] = values[i];
            k.changed();
        });
}

juce::String RealPlayerProcessor::missingNotice() const
{
    // The name starts a line of its own; the info panel wraps it.
    if (missingCapture.isEmpty())
        return {};
    if (captureRefusal.isEmpty())
        return "Snapshot not found:\n" + missingCapture;
    return "Snapshot could not be read:\n" + missingCapture + "\n(" + captureRefusal + ")";
}

void RealPlayerProcessor::setMissingCapture (const juce::String& name, const juce::String& refusal)
{
    // Shown as the user reads it, whatever bytes the stored name holds.
    missingCapture = shownLine (name, maxShownNameChars);
    captureRefusal = name.isEmpty() ? juce::String() : refusal;
    if (infoPanel != nullptr && infoPanel->notice != missingNotice())
    {
        infoPanel->notice = missingNotice();
        infoPanel->buildSnapshotDescription();
    }
}

void RealPlayerProcessor::getStateInformation (juce::MemoryBlock& data)
{
    juce::ValueTree state ("RealPlayer");
    // A name whose bytes are not UTF-8 is stored as text to show, and exactly in "profileFileBytes".
    // A capture that a restore could not find keeps its reference as stored.
    const auto name = savedCaptureName (currentFile);
    const auto shownName = NativePaths::displayName (name);
    state.setProperty ("profileFilename", keptReference ? keptReference->name : shownName, nullptr);
    // The knobs' values as shown (a restored value is written back as it was read).
    for (const auto& [knob, key] : storedKnobs)
        state.setProperty (key, knobs.getValue (knob), nullptr);
    state.setProperty ("lastIRPath", lastIRPath, nullptr);
    state.setProperty ("oversampling", holder.getOversampling(), nullptr);
    if (keptReference)
    {
        if (keptReference->bytes.isNotEmpty())
            state.setProperty ("profileFileBytes", keptReference->bytes, nullptr);
    }
    else if (shownName != name)
    {
        state.setProperty ("profileFileBytes", NativePaths::escapedText (name), nullptr);
    }
    juce::MemoryOutputStream out (data, false);
    state.writeToStream (out);
}

void RealPlayerProcessor::setStateInformation (const void* data, int size)
{
    const auto state = juce::ValueTree::readFromData (data, (size_t) juce::jmax (0, size));
    if (! state.isValid() || ! state.hasType ("RealPlayer"))
        return;
    // Kept as well-formed text (as every state read from XML holds it) for the next save.
    auto storedText = [&state] (const char* key)
    {
        const auto text = state[key].toString();
        const auto* raw = text.toRawUTF8();
        return SafeText::textFromUtf8 (raw, std::strlen (raw));
    };
    const KeptReference reference { storedText ("profileFilename"), storedText ("profileFileBytes") };
    // The exact bytes win; bytes that cannot be read back are named as stored and found nowhere.
    auto name = state["profileFilename"].toString();
    bool readable = true;
    if (auto exact = NativePaths::pathFromEscapedText (reference.bytes); exact && exact->isNotEmpty())
    {
        name = *exact;
    }
    else if (name.isEmpty())
    {
        name = reference.bytes;
        readable = false;
    }
    // An empty name is the default capture: it stays, and the stored settings below apply to it.
    holder.setOversampling ((int) state.getProperty ("oversampling", 0));
    // A missing or unreadable number reads as 0.
    auto number = [&state] (const char* key)
    {
        const auto value = (double) state.getProperty (key, 0.0);
        return std::isfinite (value) ? value : 0.0;
    };

    if (name.isNotEmpty())
    {
        const auto file = readable ? resolveSavedCapture (name) : juce::File();
        const auto refusal = file != juce::File() ? ProfilingPlayer::ProfilePlayerHolder::refusalOf (file)
                                                  : juce::String (FileFaults::notThere);
        if (refusal.isNotEmpty())
        {
            // The gear keeps what it plays with the stored settings, says which capture it could not
            // find or read (a folder in its place is there, and is not read) and keeps the
            // reference for the next save.
            setMissingCapture (name, refusal == FileFaults::notThere ? juce::String() : refusal);
            keptReference = reference;
        }
        else
        {
            const auto row = CaptureRowData::read (file);
            loadCallback (row.filePath, row.picture, row.description);
        }
    }
    // The stored values are the knobs' values from now on, whatever becomes of the load: counted
    // after the load began, so its report (now, after a wait, or never) leaves them.
    ++restoreCount;
    for (const auto& [knob, key] : storedKnobs)
        knobs.setValue (knob, number (key), true);
    knobs.changed();

    const auto ir = state["lastIRPath"].toString();
    if (ir == "Disabled")
    {
        lastIRPath = ir;
        irDisabled = true;
    }
    else if (ir.isNotEmpty() && ir != "Default IR" && juce::File::isAbsolutePath (ir) && juce::File (ir).existsAsFile())
    {
        lastIRPath = ir;
    }
}

//==============================================================================
SnapshotHolder::SnapshotHolder (RealPlayerProcessor& c)
    : core (c),
      content (std::make_unique<RealPlayerEditor> (c)),
      browser (content->browser)
{
    setSize (922, 518);
    addAndMakeVisible (*content);
}

SnapshotHolder::~SnapshotHolder() = default;

void SnapshotHolder::resized()
{
    content->setBounds (0, 64, 922, 382);
}
} // namespace ProfilingPlayerGUI

//==============================================================================
SnapshotProcessor::SnapshotProcessor()
    : parameterXml (
        R"(<Parameters><parameter id="power" type="int" min="0" max="1" default="1" label="Pawerewrameter 2"/></Parameters>)"),
      defaultCapture (
          []
          {
              const auto entry = EmbeddedResources::findByFilename ("DefaultCapture.KVSnapshot");
              return entry.first != nullptr ? juce::MemoryBlock (entry.first, (size_t) entry.second)
                                            : juce::MemoryBlock();
          }()),
      core (std::make_unique<ProfilingPlayerGUI::RealPlayerProcessor> (true, &defaultCapture)),
      parameters (*this, "Mirabold", parameterXml)
{
    for (const auto& id : parameters.parameterIds)
        parameters.valueTreeState.addParameterListener (id, this);
    core->headCallback = [this] (bool head)
    {
        juce::NamedValueSet info;
        info.set ("isHead", head);
        reportGearInfo (info);
    };
}

SnapshotProcessor::~SnapshotProcessor()
{
    // A report of the last deactivation must reach the rig before the gear goes.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        core->deliverHeadReport();
    for (const auto& id : parameters.parameterIds)
        parameters.valueTreeState.removeParameterListener (id, this);
    editor.reset();
}

juce::String SnapshotProcessor::getLayoutXml()
{
    return R"(<Components><background id="AmpPanel" image="" x="0" y="0" w="922.0" h="518.0"/>)"
           R"(<container id="SnapshotContainer" x="0" y="60" w="922.0" h="388.0" background="AmpPanel"/></Components>)";
}

juce::Component* SnapshotProcessor::getCustomEditor()
{
    return editor.get ([this] { return new ProfilingPlayerGUI::SnapshotHolder (*core); });
}

void SnapshotProcessor::customEditorDeleted()
{
    editor.slotDeleted();
}

void SnapshotProcessor::saveFileState()
{
    juce::MemoryBlock data;
    core->getStateInformation (data);
    const auto tree = juce::ValueTree::readFromData (data.getData(), data.getSize());
    parameters.valueTreeState.state.setProperty ("data", tree.toXmlString(), nullptr);
}

void SnapshotProcessor::loadFileState()
{
    const auto text = parameters.valueTreeState.state.getProperty ("data").toString();
    if (text.isEmpty())
        return;
    const auto tree = SafeText::treeFromXml (text);
    if (! tree.isValid())
        return;
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    core->setStateInformation (out.getData(), (int) out.getDataSize());
}

void SnapshotProcessor::parameterChanged (const juce::String& parameterId, float value)
{
    if (parameterId == "power")
        power.store (value >= 0.5f);
}

PendingWork SnapshotProcessor::getPendingWork()
{
    PendingWork work;
    // A load waiting for the fade-out is moved on by blocks; after the swap the timer reads it.
    const bool loadDue = core->holder.hasWaitingLoad() && ! core->holder.isFadingOut();
    work.offAudioThread = loadDue || core->hasHeadReportDue();
    work.awaitingBlocks = core->holder.isInTransition();
    return work;
}
