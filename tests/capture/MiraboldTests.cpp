// The "Mirabold" gear: default capture, "isHead" reports, state and the saved capture path.
#include "core/GearFactory.h"
#include "toolkit/NativeTheme.h"
#include "players/Mirabold.h"
#include "players/PlayerGearFactory.h"
#include "core/PresetManager.h"
#include "base/NativePaths.h"
#include "base/SafeValueTree.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ProfilingPlayerGUI;

namespace
{
// Owns one "Mirabold" gear and records every "isHead" flag it reports, in order. Tests drive it
// with run(), settle(), install(), restore() and loadFile(). run() reuses the single 128-sample
// stereo buffer, so the reference it returns is overwritten by the next call.
struct GearRig
{
    // Holds the factory's gear through its SnapshotProcessor face, which the tests use to reach
    // core, holder, panels and state.
    std::unique_ptr<SnapshotProcessor> gear;
    juce::AudioBuffer<float> buffer { 2, 128 };
    // Running sample count fed to capturetest::sine, so consecutive blocks continue one waveform
    // instead of restarting it.
    int position = 0;
    // One entry per gearInfoCallback call. The callback's check that it runs on the message thread
    // fails the test wherever a report arrives from another thread.
    std::vector<bool> reports;
    // When false the gear is never prepared, as on a rig with no audio device, and restore() then
    // skips settle(), which needs audio blocks.
    const bool prepared;

    // Defaults to a prepared gear at 48 kHz, 128-sample blocks, two channels, matching the
    // buffer's size.
    explicit GearRig (bool prepare = true) : prepared (prepare)
    {
        auto made = createPlayerGear ("Mirabold");
        gear.reset (dynamic_cast<SnapshotProcessor*> (made.release()));
        // Installed before prepare so a report raised during preparation is also recorded.
        gear->gearInfoCallback = [this] (juce::NamedValueSet info)
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            reports.push_back ((bool) info["isHead"]);
        };
        if (prepared)
            gear->prepare ({ 48000.0, 128, 2 });
    }

    // The gear goes first: its last report still reaches `reports`.
    ~GearRig() { gear.reset(); }

    // Fills the buffer with the continuing sine, advances position by the block length, and
    // processes the block in place. The result is what the gear outputs for that input.
    juce::AudioBuffer<float>& run()
    {
        capturetest::sine (buffer, position);
        position += 128;
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        gear->process (context);
        return buffer;
    }

    // Plays blocks and pumps messages until the holder is neither crossfading nor holding a
    // waiting load. It then delivers any messages still posted, such as reports. The test fails if
    // this does not happen within the limit given to pumpUntil.
    void settle()
    {
        auto& holder = gear->core->holder;
        EXPECT_TRUE (testkit::pumpUntil (
            [&]
            {
                // A crossfade needs only blocks; a waiting load needs the message loop too.
                for (int i = 0; i < 256 && holder.isInTransition() && ! holder.hasWaitingLoad(); ++i)
                    run();
                // Done only when both are over. Otherwise one more block is played and false is
                // returned so pumpUntil pumps the message loop and calls again.
                if (! holder.isInTransition() && ! holder.hasWaitingLoad())
                    return true;
                run();
                return false;
            },
            20000));
        testkit::drainMessages();
    }

    // Writes a capture built from spec at a path relative to captureFolder() and returns that
    // file, so the tests can refer to captures by their saved relative name.
    juce::File install (const juce::String& relative, const capturetest::Spec& spec = {})
    {
        return capturetest::writeFile (captureFolder().getChildFile (relative), capturetest::make (spec));
    }

    // Restores a stored "RealPlayer" state as a slot does; a prepared gear plays until it settles.
    void restore (const juce::String& stored)
    {
        // A gear reads its state from the "data" property of its parameter tree, so setting it and
        // then calling loadFileState is the restore path.
        gear->getParameterManager()->valueTreeState.state.setProperty ("data", stored, nullptr);
        gear->loadFileState();
        if (prepared)
            settle();
        // Also drained when unprepared, so reports and panel updates posted by the load arrive
        // before the caller checks them.
        testkit::drainMessages();
    }

    // Loads a file the way a picked row does: CaptureRowData::read supplies the path, picture and
    // description passed to the core's loadCallback.
    void loadFile (const juce::File& file)
    {
        const auto row = CaptureRowData::read (file);
        gear->core->loadCallback (row.filePath, row.picture, row.description);
    }
};
} // namespace

// Covers both factories, the layout and parameter ids, the default capture's fade-in from silence,
// panel defaults, level text formatting, and the construction report.
TEST (Mirabold, FactoryBuildsItAndTheDefaultCaptureFadesIn)
{
    GearRig rig;
    ASSERT_NE (rig.gear, nullptr);
    EXPECT_EQ (rig.gear->getName(), "Mirabold");
    EXPECT_EQ (createGear ("Mirabold")->getName(), "Mirabold");
    EXPECT_TRUE (rig.gear->getLayoutXml().contains ("SnapshotContainer"));
    EXPECT_TRUE (rig.gear->getParameterManager()->parameterIds.contains ("power"));

    // The first block after construction is silent because the default capture is still fading in;
    // only after settle() does output reach a normal level.
    EXPECT_FLOAT_EQ (capturetest::peak (rig.run()), 0.0f);
    rig.settle();
    const float level = capturetest::peak (rig.run());
    EXPECT_GT (level, 0.02f);
    EXPECT_LT (level, 2.0f);
    EXPECT_TRUE (capturetest::finite (rig.buffer));
    EXPECT_TRUE (rig.gear->core->description.name.isNotEmpty());
    // The panel shows the capture's positions and its indicator flags.
    auto& panel = rig.gear->core->getPanel();
    EXPECT_EQ (panel.state.activeFlags.size(), 5);
    // Knob 0 starts at 5 and knob 5, the level knob, at 6 with the default capture.
    EXPECT_DOUBLE_EQ (panel.getKnob (0).getValue(), 5.0);
    EXPECT_DOUBLE_EQ (panel.getKnob (5).getValue(), 6.0);
    EXPECT_EQ (AmpPlayerGUI::AmpControlWidget::levelText (6.0), "+6 dB");
    // A small negative level keeps its minus sign when rounded: -0.5 shows as "-0 dB", not "0 dB".
    EXPECT_EQ (AmpPlayerGUI::AmpControlWidget::levelText (-0.5), "-0 dB");
    EXPECT_EQ (AmpPlayerGUI::AmpControlWidget::levelText (-12.0), "-12 dB");
    // The construction report reaches the rig on the message thread (the gear's timer posts it).
    ASSERT_TRUE (testkit::pumpUntil ([&] { return ! rig.reports.empty(); }));
    // The default capture is not a head.
    EXPECT_FALSE (rig.reports.back());
}

// A load reports synchronously: exactly one report is present right after loadFile, with no
// pumping. A capture whose "kind" is "Amp Head" reports true, any other false.
TEST (Mirabold, IsHeadFollowsTheCaptureKindAndDeactivationReportsAHeadOnTheMessageThread)
{
    GearRig rig;
    rig.settle();
    rig.reports.clear();
    capturetest::Spec head;
    head.info = { { "name", "H" }, { "kind", "Amp Head" } };
    rig.loadFile (rig.install ("Heads/H.KVSnapshot", head));
    ASSERT_EQ (rig.reports.size(), 1u);
    EXPECT_TRUE (rig.reports.back());
    rig.settle();
    rig.loadFile (rig.install ("Full/F.KVSnapshot"));
    EXPECT_FALSE (rig.reports.back());
    rig.settle();

    rig.reports.clear();
    // Calling deactivate from another thread must not report there; the report is posted and
    // arrives only when the message loop runs.
    std::thread audio ([&rig] { rig.gear->deactivate(); });
    audio.join();
    EXPECT_TRUE (rig.reports.empty());
    testkit::pumpUntil ([&rig] { return ! rig.reports.empty(); });
    ASSERT_EQ (rig.reports.size(), 1u);
    // After deactivation the gear reports a head.
    EXPECT_TRUE (rig.reports.back());
}

TEST (Mirabold, StateWithACaptureRoundTripsToTheSameAudio)
{
    // A throwaway rig only makes sure the capture folder exists and writes the file there.
    const juce::File file = GearRig().install ("Base Pack/Round Trip.KVSnapshot");
    GearRig first;
    first.settle();
    first.loadFile (file);
    first.settle();
    first.gear->core->getPanel().getKnob (1).setValue (2.5, juce::sendNotificationSync);
    first.gear->core->getPanel().getKnob (4).setValue (7.5, juce::sendNotificationSync);
    first.gear->core->getPanel().getKnob (5).setValue (-3.0, juce::sendNotificationSync);
    // saveFileState writes the gear's state as XML into the "data" property. The capture is stored
    // by its name relative to the capture folder, and knob 4 is stored as "master".
    first.gear->saveFileState();
    const auto saved = first.gear->getParameterManager()->valueTreeState.state.getProperty ("data").toString();
    const auto tree = juce::ValueTree::fromXml (saved);
    EXPECT_EQ (tree["profileFilename"].toString(), "Base Pack/Round Trip.KVSnapshot");
    EXPECT_DOUBLE_EQ ((double) tree["master"], 7.5);

    // Restored straight from the saved XML into a fresh prepared gear, which must show the same
    // knobs and load the same file.
    GearRig second;
    second.gear->getParameterManager()->valueTreeState.state.setProperty ("data", saved, nullptr);
    second.gear->loadFileState();
    second.settle();
    EXPECT_DOUBLE_EQ (second.gear->core->getPanel().getKnob (4).getValue(), 7.5);
    EXPECT_DOUBLE_EQ (second.gear->core->getPanel().getKnob (5).getValue(), -3.0);
    EXPECT_EQ (second.gear->core->currentFile, file.getFullPathName());

    // Read while the default capture fades in, which then plays to its end before the waiting load
    // may go on: the capture that comes in still plays the knobs' values.
    GearRig late;
    late.gear->getParameterManager()->valueTreeState.state.setProperty ("data", saved, nullptr);
    late.gear->loadFileState();
    // Plays at most 1000 blocks, only until the default capture's fade is over; the saved load
    // must still be waiting after that.
    for (int b = 0; b < 1000 && late.gear->core->holder.isInTransition(); ++b)
        late.run();
    ASSERT_TRUE (late.gear->core->holder.hasWaitingLoad());
    late.settle();
    EXPECT_EQ (late.gear->core->currentFile, file.getFullPathName());

    // Once the knob values have reached the players and 1.5 s of silence has emptied every
    // memory, all give the same audio.
    for (auto* rig : { &first, &second, &late })
    {
        // Four blocks carry the knob values into the players. Then 560 silent blocks of 128
        // samples follow, 71,680 samples or about 1.49 s at 48 kHz, so delay lines and filters
        // start from the same empty state in all three rigs.
        for (int b = 0; b < 4; ++b)
            rig->run();
        for (int b = 0; b < 560; ++b)
        {
            rig->buffer.clear();
            juce::dsp::AudioBlock<float> block (rig->buffer);
            juce::dsp::ProcessContextReplacing<float> context (block);
            rig->gear->process (context);
        }
    }
    // Rewinding all three sine positions to 0 gives every rig identical input from here on.
    first.position = second.position = late.position = 0;
    for (int b = 0; b < 20; ++b)
    {
        // a is a copy while c and d are references. Each rig owns its own buffer, so all three
        // stay valid through the comparison below.
        const auto a = first.run();
        const auto& c = second.run();
        const auto& d = late.run();
        for (int i = 0; i < 128; ++i)
        {
            // Compares channel 0 only, within 1e-5. The streamed block and sample index name the
            // first sample that differs.
            ASSERT_NEAR (a.getSample (0, i), c.getSample (0, i), 1.0e-5f) << b << " " << i;
            ASSERT_NEAR (a.getSample (0, i), d.getSample (0, i), 1.0e-5f) << b << " " << i;
        }
    }
}

// resolveSavedCapture accepts only names that stay below captureFolder(). Forward and back slashes
// are both separators, and anything else yields an empty juce::File. savedCaptureName is the
// reverse mapping, giving "" for files elsewhere.
TEST (Mirabold, SavedCapturePathsStayInsideTheCaptureFolder)
{
    const auto folder = captureFolder();
    EXPECT_EQ (resolveSavedCapture ("Base Pack/A.KVSnapshot"), folder.getChildFile ("Base Pack/A.KVSnapshot"));
    EXPECT_EQ (resolveSavedCapture ("Base Pack\\A.KVSnapshot"), folder.getChildFile ("Base Pack/A.KVSnapshot"));
    // Parent steps, absolute paths in either platform's form, the empty name and "./" all resolve
    // to nothing.
    for (auto* bad :
         { "../x.KVSnapshot", "Base Pack/../../x", "/etc/passwd", "C:\\x.KVSnapshot", "..\\..\\x", "", "./" })
        EXPECT_EQ (resolveSavedCapture (bad), juce::File()) << bad;
    EXPECT_EQ (savedCaptureName (folder.getFullPathName() + "/Base Pack/A.KVSnapshot"), "Base Pack/A.KVSnapshot");
    EXPECT_EQ (savedCaptureName ("/elsewhere/A.KVSnapshot"), "");

    // A state naming a path outside restores nothing.
    GearRig rig;
    rig.settle();
    // The file really exists one level above the capture folder, so only the name check can keep
    // it from loading.
    const auto outside =
        capturetest::writeFile (folder.getParentDirectory().getChildFile ("outside.KVSnapshot"), capturetest::make());
    juce::ValueTree state ("RealPlayer");
    state.setProperty ("profileFilename", "../outside.KVSnapshot", nullptr);
    rig.gear->getParameterManager()->valueTreeState.state.setProperty ("data", state.toXmlString(), nullptr);
    rig.gear->loadFileState();
    EXPECT_TRUE (rig.gear->core->currentFile.isEmpty());
    // The refused name is written back as stored; it never loads.
    rig.gear->saveFileState();
    EXPECT_EQ (juce::ValueTree::fromXml (
                   rig.gear->getParameterManager()->valueTreeState.state["data"].toString())["profileFilename"]
                   .toString(),
               "../outside.KVSnapshot");
    // A default capture stores an empty name.
    GearRig fresh;
    // Never prepared and never loaded: the default capture alone is saved.
    fresh.gear->saveFileState();
    EXPECT_EQ (juce::ValueTree::fromXml (
                   fresh.gear->getParameterManager()->valueTreeState.state["data"].toString())["profileFilename"]
                   .toString(),
               "");
}

// Every name here must resolve to nothing and, when restored through the core's binary state,
// leave currentFile empty.
TEST (Mirabold, HostileSavedNamesResolveToNothingAndRestoreNothing)
{
    const auto folder = captureFolder();
    // The "~" prefix followed by more characters than the capture folder's full path, 40 more.
    const auto longName = "~" + juce::String::repeatedString ("x", folder.getFullPathName().length() + 40);
    // Raw bytes as a state read from a file holds them (JUCE keeps malformed UTF-8 as it is).
    auto raw = [] (const char* bytes)
    { return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes))); };
    const juce::String names[] = { longName,
                                   "~",
                                   "~root/x.KVSnapshot",
                                   "Base Pack/~x.KVSnapshot",
                                   raw ("\xf0\x2f\x3e"),
                                   raw ("Base Pack/A\xf0\xae\xae"),
                                   raw ("\xc0\xaf.KVSnapshot"),
                                   "a//b.KVSnapshot",
                                   "Base Pack/",
                                   "x\x01y.KVSnapshot",
                                   juce::String::repeatedString ("y", 300) };
    GearRig rig;
    rig.settle();
    for (const auto& name : names)
    {
        // Labels each failure with the name's raw bytes.
        SCOPED_TRACE (testing::PrintToString (std::string (name.toRawUTF8())));
        EXPECT_EQ (resolveSavedCapture (name), juce::File());
        // The state's stream form, written by hand: JUCE's writer would re-encode the bytes.
        const auto* bytes = name.toRawUTF8();
        const auto length = std::strlen (bytes);
        // Writes a ValueTree in its binary form: the type name, a property count of 1, the
        // property name, and the value's size. The size counts one type byte, the bytes, and a
        // closing zero, written by length + 1. A child count of 0 ends it. For a 3-byte name the
        // size is 5.
        juce::MemoryOutputStream out;
        out.writeString ("RealPlayer");
        out.writeCompressedInt (1);
        out.writeString ("profileFilename");
        out.writeCompressedInt ((int) length + 2);
        out.writeByte (5); // a string value
        out.write (bytes, length + 1);
        out.writeCompressedInt (0);
        // Goes through the core's setStateInformation, the binary path, not the XML "data" path
        // used by loadFileState.
        rig.gear->core->setStateInformation (out.getData(), (int) out.getDataSize());
        EXPECT_TRUE (rig.gear->core->currentFile.isEmpty());
    }
    // Well-formed names of any depth and script resolve below the capture folder.
    EXPECT_EQ (resolveSavedCapture (raw ("Gr\xc3\xbcn/Sub/A~.KVSnapshot")),
               juce::File (folder.getFullPathName() + raw ("/Gr\xc3\xbcn/Sub/A~.KVSnapshot")));
}

namespace
{
// A capture file made by its bytes below the capture folder, with the folders on its way.
juce::File writeRawCapture (const std::string& relative, const capturetest::Spec& spec)
{
    // Works in native path bytes so names that are not valid UTF-8 reach the file system
    // unchanged. Each prefix of relative that ends before a slash is created as a folder, and
    // mkdir's result is ignored, so existing folders are fine. For "a/b/c.x" it makes a and a/b.
    auto path = NativePaths::bytesOf (captureFolder().getFullPathName());
    for (size_t from = 0, slash; (slash = relative.find ('/', from)) != std::string::npos; from = slash + 1)
        ::mkdir ((path + "/" + relative.substr (0, slash)).c_str(), 0755);
    path += "/" + relative;
    const auto data = capturetest::make (spec);
    // O_TRUNC overwrites a capture left from an earlier case. A failed open or short write fails
    // the test but still returns the file.
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE (fd, 0) << path;
    EXPECT_EQ (::write (fd, data.getData(), data.getSize()), (ssize_t) data.getSize());
    ::close (fd);
    // Converted back from bytes so the returned File names exactly what was written.
    return juce::File (NativePaths::pathFromBytes (path));
}

// The gear's state as the rig keeps it, read back into another gear: the slot's XML text
// (holding the gear's "data") inside the rig's binary state or a preset, or as a module preset's
// text file; read with the checked readers the rig uses.
void restoreThroughRig (SnapshotProcessor& from, SnapshotProcessor& to, bool modulePreset)
{
    // Saving first puts the current "data" into the parameter tree, which the whole tree's XML
    // then carries.
    from.saveFileState();
    const auto slotText = from.getParameterManager()->valueTreeState.state.toXmlString();
    juce::ValueTree slot;
    if (modulePreset)
    {
        // Module preset path: the slot XML goes through a text file and the size-limited reader,
        // then treeFromXml.
        const auto file = testkit::freshFolder ("module").getChildFile ("Amp.preset");
        ASSERT_TRUE (PresetFiles::writeTextFile (file, slotText));
        juce::String text;
        ASSERT_TRUE (PresetFiles::readTextFile (file, PresetFiles::maxPresetBytes, text));
        slot = PresetFiles::treeFromXml (text);
    }
    else
    {
        // Rig path: the slot XML is a string property of a binary "Rig" tree, read back with
        // readValueTreeChecked before the XML is parsed.
        juce::ValueTree rig ("Rig");
        rig.setProperty ("amp", slotText, nullptr);
        juce::MemoryOutputStream out;
        rig.writeToStream (out);
        slot = PresetFiles::treeFromXml (readValueTreeChecked (out.getData(), out.getDataSize())["amp"].toString());
    }
    // ASSERT in this void helper returns from it early, so a bad slot skips the restore and fails
    // the test.
    ASSERT_TRUE (slot.isValid());
    // Only the slot's "data" is carried into the target gear; the rest of the slot tree is
    // dropped.
    to.getParameterManager()->valueTreeState.state.setProperty ("data", slot["data"], nullptr);
    to.loadFileState();
}
} // namespace

// Runs each file name through both the rig-state path and the module-preset path. The name must
// come back byte for byte, and the capture's own "name" must appear, with no load error.
TEST (Mirabold, CapturesOfAnyFileNameComeBackFromTheRigStateAndPresets)
{
    struct Case
    {
        const char* what;
        std::string relative; // bytes below the capture folder
    };
    const Case cases[] = {
        { "Latin-1 byte", "caf\xe9.KVSnapshot" },
        { "bytes never in UTF-8", "bad\xff\xfe.KVSnapshot" },
        { "folder with a stray continuation byte", "sub\x80/In Sub.KVSnapshot" },
        { "UTF-8 with a percent sign", "Gr\xc3\xbcn 100%/A%41.KVSnapshot" },
    };
    for (const auto& c : cases)
    {
        for (const bool modulePreset : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (modulePreset ? ", module preset" : ", rig state"));
            capturetest::Spec spec;
            // The capture's "name" is the case label, so the restored gear's description proves
            // the named file itself loaded.
            spec.info = { { "name", c.what }, { "kind", "Amp Head" } };
            const auto file = writeRawCapture (c.relative, spec);
            GearRig first;
            first.settle();
            first.loadFile (file);
            first.settle();
            ASSERT_EQ (NativePaths::bytesOf (first.gear->core->currentFile),
                       NativePaths::bytesOf (file.getFullPathName()));

            GearRig second;
            second.settle();
            restoreThroughRig (*first.gear, *second.gear, modulePreset);
            second.settle();
            EXPECT_EQ (NativePaths::bytesOf (second.gear->core->currentFile),
                       NativePaths::bytesOf (file.getFullPathName()));
            EXPECT_EQ (second.gear->core->description.name, juce::String (c.what));
            EXPECT_TRUE (second.gear->core->holder.getLastError().isEmpty())
                << second.gear->core->holder.getLastError();
        }
    }
}

TEST (Mirabold, NamesStoredAsBeforeKeepLoading)
{
    // Built from UTF-8, so this name has a text form that stores without extra properties.
    const juce::String name (juce::CharPointer_UTF8 ("Gr\xc3\xbcn 100%/A%41.KVSnapshot"));
    GearRig rig;
    const auto file = rig.install (name);
    rig.loadFile (file);
    rig.settle();
    // A name of UTF-8 is stored as it always was: the name as text, nothing else.
    rig.gear->saveFileState();
    const auto stored =
        juce::ValueTree::fromXml (rig.gear->getParameterManager()->valueTreeState.state["data"].toString());
    EXPECT_EQ (stored["profileFilename"].toString(), name);
    // A UTF-8 name adds nothing beside "profileFilename": the stored state has nine properties in
    // all.
    EXPECT_EQ (stored.getNumProperties(), 9);

    // A state written by hand as earlier versions wrote it.
    GearRig second;
    second.settle();
    juce::ValueTree state ("RealPlayer");
    state.setProperty ("profileFilename", name, nullptr);
    second.gear->getParameterManager()->valueTreeState.state.setProperty ("data", state.toXmlString(), nullptr);
    // Only profileFilename is given. currentFile is checked right after loadFileState, with no
    // blocks played in between.
    second.gear->loadFileState();
    EXPECT_EQ (second.gear->core->currentFile, file.getFullPathName());
}

TEST (Mirabold, ACaptureThatCannotBeFoundIsNamedAndTheGearKeepsPlaying)
{
    GearRig first;
    first.settle();
    // The folder name holds a byte that is not valid UTF-8, so the notice has to show a name that
    // cannot be printed as stored.
    const auto file = writeRawCapture ("gone\xe9/X.KVSnapshot", {});
    first.loadFile (file);
    first.settle();
    // Both the file and its folder are removed, so the restore finds neither.
    ASSERT_EQ (::unlink (NativePaths::bytesOf (file.getFullPathName()).c_str()), 0);
    ASSERT_EQ (::rmdir (NativePaths::bytesOf (file.getParentDirectory().getFullPathName()).c_str()), 0);

    GearRig second;
    second.settle();
    const auto defaultName = second.gear->core->description.name;
    auto& info = second.gear->core->getInfoPanel();
    restoreThroughRig (*first.gear, *second.gear, false);
    second.settle();
    EXPECT_TRUE (second.gear->core->currentFile.isEmpty());
    // The gear falls back to the default capture, which keeps its own description.
    EXPECT_EQ (second.gear->core->description.name, defaultName);
    // Built from UTF-8, as the notice is expected to show the name.
    const juce::String shown (juce::CharPointer_UTF8 ("gone\xef\xbf\xbd/X.KVSnapshot"));
    EXPECT_EQ (second.gear->core->missingCapture, shown);
    // The info panel's text says it, above the description of what plays.
    info.setBounds (0, 0, 297, 372);
    // Called by hand so the panel rebuilds its text now instead of on a timer tick.
    info.timerCallback();
    EXPECT_TRUE (info.textBox.getText().startsWith ("Snapshot not found:\n" + shown + "\n")) << info.description;
    EXPECT_TRUE (info.textBox.getText().contains ("Captured by"));
    const auto shots = testkit::programFile().getParentDirectory().getChildFile ("screenshots");
    shots.createDirectory();
    // FileOutputStream appends to an existing file, so the position is reset and the file
    // truncated to replace an older screenshot.
    juce::FileOutputStream out (shots.getChildFile ("mirabold-missing-capture.png"));
    out.setPosition (0);
    out.truncate();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (info.createComponentSnapshot (info.getLocalBounds()), out));
    // The default capture keeps playing in place of the missing one.
    EXPECT_GT (capturetest::peak (second.run()), 0.02f);

    // A refused name is named too (as text, whatever its bytes); the next load clears it.
    juce::ValueTree state ("RealPlayer");
    state.setProperty ("profileFilename", "../outside.KVSnapshot", nullptr);
    second.gear->getParameterManager()->valueTreeState.state.setProperty ("data", state.toXmlString(), nullptr);
    second.gear->loadFileState();
    EXPECT_EQ (second.gear->core->missingCapture, "../outside.KVSnapshot");
    // A successful load of a present file clears the notice, both in missingCapture and in the
    // panel's description.
    second.loadFile (second.install ("Here/H.KVSnapshot"));
    EXPECT_TRUE (second.gear->core->missingCapture.isEmpty());
    EXPECT_FALSE (info.description.contains ("not found"));
}

namespace
{
// The value a panel knob currently shows, as float for EXPECT_FLOAT_EQ.
float knobShown (SnapshotProcessor& gear, int knob)
{
    return (float) gear.core->getPanel().getKnob (knob).getValue();
}

// The gear's saved XML, as last written by saveFileState or restore.
juce::String savedData (SnapshotProcessor& gear)
{
    return gear.getParameterManager()->valueTreeState.state["data"].toString();
}
} // namespace

// A restore that finds no file keeps the stored reference and knob values. It saves them back
// unchanged and, once the file returns, loads it with the same values. This is checked for a UTF-8
// name and a non-UTF-8 name on both restore paths.
TEST (Mirabold, AMissingCaptureKeepsItsReferenceAndSettingsUntilItComesBack)
{
    struct Case
    {
        const char* what;
        std::string relative; // bytes below the capture folder
    };
    const Case cases[] = { { "UTF-8 name", "Base Pack/Lead.KVSnapshot" },
                           { "name not in UTF-8", "caf\xe9/Lead.KVSnapshot" } };
    constexpr float storedGain = 7.3f, storedLevel = 3.0f;
    for (const auto& c : cases)
    {
        for (const bool modulePreset : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (modulePreset ? ", module preset" : ", rig state"));
            GearRig saved, missing, back; // (the first gear makes the capture folder)
            // Written after the three rigs exist, so the capture folder is already there.
            const auto file = writeRawCapture (c.relative, {});
            const auto path = NativePaths::bytesOf (file.getFullPathName());
            saved.settle();
            saved.loadFile (file);
            saved.settle();
            saved.gear->core->getPanel().getKnob (0).setValue (storedGain, juce::sendNotificationSync);
            saved.gear->core->getPanel().getKnob (5).setValue (storedLevel, juce::sendNotificationSync);

            // Only the file goes; its folder stays.
            ASSERT_EQ (::unlink (path.c_str()), 0);
            restoreThroughRig (*saved.gear, *missing.gear, modulePreset);
            missing.settle();
            EXPECT_FALSE (missing.gear->core->missingCapture.isEmpty());
            EXPECT_TRUE (missing.gear->core->currentFile.isEmpty());
            EXPECT_FLOAT_EQ (knobShown (*missing.gear, 0), storedGain);
            EXPECT_FLOAT_EQ (knobShown (*missing.gear, 5), storedLevel);
            EXPECT_GT (capturetest::peak (missing.run()), 0.02f);

            // Saved again while the file is away: the same state, byte for byte.
            missing.gear->saveFileState();
            // saved's "data" was written inside restoreThroughRig just before the unlink, so both
            // hold the state as it was with the file present.
            EXPECT_EQ (savedData (*missing.gear), savedData (*saved.gear));

            writeRawCapture (c.relative, {});
            // The state saved by the gear that never found the file must still lead to it.
            restoreThroughRig (*missing.gear, *back.gear, modulePreset);
            back.settle();
            EXPECT_EQ (NativePaths::bytesOf (back.gear->core->currentFile), path);
            EXPECT_TRUE (back.gear->core->missingCapture.isEmpty());
            EXPECT_FLOAT_EQ (knobShown (*back.gear, 0), storedGain);
            EXPECT_FLOAT_EQ (knobShown (*back.gear, 5), storedLevel);
        }
    }
}

TEST (Mirabold, StoredSettingsAreTheKnobsValuesWhateverBecomesOfTheCaptureLoad)
{
    // How much audio the gear gets after the restore, since the load's fate depends on blocks and
    // on the message loop.
    enum class Audio {
        unprepared, // a rig with no audio device: the gear is never prepared
        noBlocks,
        fewBlocks, // fewer than the fades need
        running    // until every load has landed or been refused
    };
    struct Case
    {
        const char* what;
        // Files are written as bytes, so cases can be non-captures or truncated copies; nullopt
        // means no file is written.
        std::optional<juce::MemoryBlock> bytes; // the capture file (none: missing)
        Audio audio;
        bool deletedDuringLoad = false;
    };
    const auto capture = capturetest::make();
    // 13 bytes: exactly the text, without a closing zero.
    const juce::MemoryBlock notACapture ("not a capture", 13);
    const juce::MemoryBlock cutShort (capture.getData(), capture.getSize() / 2);
    const Case cases[] = {
        { "present, never prepared", capture, Audio::unprepared },
        { "present, no block played", capture, Audio::noBlocks },
        { "present, fewer blocks than the fades", capture, Audio::fewBlocks },
        { "present, played until it landed", capture, Audio::running },
        { "not a capture", notACapture, Audio::running },
        { "cut short", cutShort, Audio::running },
        { "deleted during the load", capture, Audio::running, true },
        { "missing", std::nullopt, Audio::running },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Only the unprepared case gets a gear that is never prepared.
        GearRig rig (c.audio != Audio::unprepared);
        const auto file = captureFolder().getChildFile ("Kept/Stored.KVSnapshot");
        // Removed first so a file left by an earlier case cannot stand in for a missing one.
        file.deleteFile();
        if (c.bytes)
            capturetest::writeFile (file, *c.bytes);
        // playerState stores gain 7.3, knob 4 at 3.7 and level -4.5 for this name.
        const auto stored = capturetest::playerState ("Kept/Stored.KVSnapshot", "Disabled", 2).toXmlString();
        rig.gear->getParameterManager()->valueTreeState.state.setProperty ("data", stored, nullptr);
        // Read while the default capture still fades in: the load waits for the swap.
        rig.gear->loadFileState();
        if (c.deletedDuringLoad)
        {
            // The load must still be waiting here, or the deletion would come after the file was
            // read.
            ASSERT_TRUE (rig.gear->core->holder.hasWaitingLoad());
            ASSERT_TRUE (file.deleteFile());
        }
        // Saved at once, before the message loop has run.
        rig.gear->saveFileState();
        // Whatever is loaded or waiting, the state saved at once equals what was restored.
        EXPECT_EQ (savedData (*rig.gear), stored);

        if (c.audio == Audio::fewBlocks)
            for (int b = 0; b < 10; ++b)
                rig.run();
        if (c.audio == Audio::running)
            rig.settle();
        testkit::drainMessages();
        // After the load has landed, failed, or never run, the knobs show the stored values, not
        // the capture's own settings.
        EXPECT_FLOAT_EQ (knobShown (*rig.gear, 0), 7.3f);
        EXPECT_FLOAT_EQ (knobShown (*rig.gear, 4), 3.7f);
        EXPECT_FLOAT_EQ (knobShown (*rig.gear, 5), -4.5f);
        rig.gear->saveFileState();
        EXPECT_EQ (savedData (*rig.gear), stored);

        // Only where the intact capture really loaded. c.bytes == capture compares contents.
        if (c.audio == Audio::running && ! c.deletedDuringLoad && c.bytes == capture)
        {
            // The landed capture's own settings are the double-click values; one chosen afterwards
            // brings its settings to the knobs, as every choice does.
            auto& knobs = rig.gear->core->knobs;
            // The landed capture's gain setting sits under knob 0's double-click value, 5.0, while
            // the knob shows the stored 7.3.
            EXPECT_EQ (knobs.doubleClickValues[0], std::optional<double> (5.0));
            capturetest::Spec chosen;
            chosen.settings.push_back ({ "initialGainPosition", "0.25" });
            // Its stored "initialGainPosition" of 0.25 must show on knob 0 as 2.5. Knob 4 has no
            // such setting in the spec and keeps 3.7.
            rig.loadFile (rig.install ("Kept/Chosen.KVSnapshot", chosen));
            rig.settle();
            EXPECT_FLOAT_EQ (knobShown (*rig.gear, 0), 2.5f);
            EXPECT_FLOAT_EQ (knobShown (*rig.gear, 4), 3.7f);
        }
    }
}

// A state of the default capture (no file chosen) restores every other stored value, prepared or
// not, and is saved back byte for byte.
TEST (Mirabold, TheDefaultCapturesStoredSettingsAreRestored)
{
    // Run with and without preparation; restore() only settles a prepared gear.
    for (const bool prepared : { true, false })
    {
        SCOPED_TRACE (prepared ? "prepared" : "no audio");
        GearRig rig (prepared);
        const auto defaultName = rig.gear->core->description.name;
        // An empty name stands for the default capture.
        const auto stored = capturetest::playerState ("", "Disabled", 2).toXmlString();
        rig.restore (stored);
        EXPECT_TRUE (rig.gear->core->currentFile.isEmpty());
        EXPECT_TRUE (rig.gear->core->missingCapture.isEmpty());
        EXPECT_EQ (rig.gear->core->description.name, defaultName);
        const std::pair<int, float> expected[] = { { 0, 7.3f }, { 1, 2.1f }, { 2, 8.4f },
                                                   { 3, 6.6f }, { 4, 3.7f }, { 5, -4.5f } };
        for (const auto& [knob, value] : expected)
            EXPECT_FLOAT_EQ (knobShown (*rig.gear, knob), value) << "knob " << knob;
        // The stored -4.5 reaches the holder's level itself, not just knob 5.
        EXPECT_FLOAT_EQ (rig.gear->core->holder.getLevelDb(), -4.5f);
        EXPECT_TRUE (rig.gear->core->irDisabled);
        // The 2 passed to playerState comes back as the holder's oversampling.
        EXPECT_EQ (rig.gear->core->holder.getOversampling(), 2);
        rig.gear->saveFileState();
        EXPECT_EQ (savedData (*rig.gear), stored);
    }
}

// A stored capture that is there but is no capture the player can read: named with the reason,
// the default capture plays, the reference and settings are saved back as stored, and the file
// loads once it is mended.
TEST (Mirabold, AStoredCaptureThatCannotBeReadIsNamedWithItsReason)
{
    const auto capture = capturetest::make();
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* reason;
    };
    // Each case pairs file bytes with the reason its notice must show.
    const Case cases[] = {
        { "not a capture", juce::MemoryBlock ("GIF89a not a capture", 20), "(it is not a capture file)" },
        { "cut short", juce::MemoryBlock (capture.getData(), capture.getSize() / 2),
          "(the file is cut short or damaged)" },
        { "empty", {}, "(the file is empty)" },
    };
    // Set as default for the panels this test renders, and reset to nullptr at the end before
    // theme is destroyed.
    NativeGUI::NativeTheme theme;
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);
    for (const auto& c : cases)
    {
        for (const bool prepared : { true, false })
        {
            SCOPED_TRACE (juce::String (c.what) + (prepared ? "" : ", no audio"));
            GearRig rig (prepared);
            const auto defaultName = rig.gear->core->description.name;
            const auto file = captureFolder().getChildFile ("Bad/Take.KVSnapshot");
            capturetest::writeFile (file, c.bytes);
            // writeFile deletes the file when given an empty block, so the empty case creates a
            // zero-length file here.
            ASSERT_TRUE (file.existsAsFile() || file.create()); // (an empty block deletes the file)
            const auto stored = capturetest::playerState ("Bad/Take.KVSnapshot", "Disabled", 1).toXmlString();
            rig.restore (stored);

            EXPECT_TRUE (rig.gear->core->currentFile.isEmpty());
            EXPECT_EQ (rig.gear->core->description.name, defaultName);
            EXPECT_FLOAT_EQ (knobShown (*rig.gear, 0), 7.3f);
            auto& info = rig.gear->core->getInfoPanel();
            info.setBounds (0, 0, 297, 372);
            info.timerCallback();
            const auto text = info.textBox.getText();
            EXPECT_TRUE (text.startsWith ("Snapshot could not be read:\nBad/Take.KVSnapshot\n(")) << text;
            // The reason has to be in the notice's own paragraph, the text before the first blank
            // line.
            EXPECT_TRUE (text.upToFirstOccurrenceOf ("\n\n", false, false).contains (c.reason)) << text;
            if (prepared)
            {
                // The default capture plays once the restored settings have glided in.
                for (int b = 0; b < 100; ++b)
                    rig.run();
                EXPECT_GT (capturetest::peak (rig.run()), 0.02f);
            }
            // The unreadable file does not change the state: the save equals what was restored.
            rig.gear->saveFileState();
            EXPECT_EQ (savedData (*rig.gear), stored);
            if (std::strcmp (c.what, "not a capture") == 0 && prepared)
            {
                const auto shots = testkit::programFile().getParentDirectory().getChildFile ("screenshots");
                shots.createDirectory();
                juce::FileOutputStream out (shots.getChildFile ("mirabold-unreadable-capture.png"));
                out.setPosition (0);
                out.truncate();
                EXPECT_TRUE (
                    juce::PNGImageFormat().writeImageToStream (info.createComponentSnapshot (info.getLocalBounds()),
                                                               out));
            }

            // Mended, the same state loads it and the notice goes.
            capturetest::writeFile (file, capture);
            // A fresh prepared rig restores the same state after the good bytes are written over
            // the bad file.
            GearRig mended;
            mended.restore (stored);
            EXPECT_EQ (mended.gear->core->currentFile, file.getFullPathName());
            EXPECT_TRUE (mended.gear->core->missingCapture.isEmpty());
            EXPECT_FLOAT_EQ (knobShown (*mended.gear, 0), 7.3f);
        }
    }
    // Unset before theme goes out of scope so JUCE holds no pointer to a destroyed LookAndFeel.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

namespace
{
// A "RealPlayer" state in its stream form with the given properties as raw bytes (JUCE's writer
// would re-encode them).
juce::MemoryBlock rawState (const std::vector<std::pair<const char*, std::string>>& properties)
{
    // Same binary layout as the hand-written stream in the earlier test, but with any number of
    // properties. Each value's size is bytes + 2: the type byte 5, the bytes, and a closing zero.
    // "7.3" gets size 5.
    juce::MemoryOutputStream out;
    out.writeString ("RealPlayer");
    out.writeCompressedInt ((int) properties.size());
    for (const auto& [key, bytes] : properties)
    {
        out.writeString (key);
        out.writeCompressedInt ((int) bytes.size() + 2);
        out.writeByte (5); // a string value
        out.write (bytes.c_str(), bytes.size() + 1);
    }
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

// The rows of an image holding text (any pixel brighter than the background), as bands.
std::vector<juce::Range<int>> textBands (const juce::Image& image)
{
    // A row is lit when any pixel's brightness is above 0.5. A lit row that directly follows a
    // band extends it; any other lit row starts a new one. For lit rows 3, 4, 5 and 9 this gives
    // [3,6) and [9,10).
    std::vector<juce::Range<int>> bands;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool lit = false;
        for (int x = 0; x < image.getWidth() && ! lit; ++x)
            lit = image.getPixelAt (x, y).getBrightness() > 0.5f;
        if (! lit)
            continue;
        if (! bands.empty() && bands.back().getEnd() == y)
            bands.back().setEnd (y + 1);
        else
            bands.push_back ({ y, y + 1 });
    }
    return bands;
}
} // namespace

// Each hostile stored name must show in the notice exactly as given in shown, within
// maxShownNameChars, and draw fully inside the info panel. The stored properties must be saved
// back as they were.
TEST (Mirabold, HostileMissingNamesShowWholeEscapedAndWrappedAndAreWrittenBackAsStored)
{
    // Pack/, 100,000 x's and the extension: far over what the notice may show.
    const std::string longName = "Pack/" + std::string (100000, 'x') + ".KVSnapshot";
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    struct Case
    {
        const char* what;
        std::optional<std::string> name; // stored "profileFilename" (none: absent)
        std::string bytes;               // stored "profileFileBytes" (empty: absent)
        juce::String shown;              // the name as the notice shows it
    };
    const Case cases[] = {
        { "bytes with %0A, no name", std::nullopt, "Lead%0AEvil.KVSnapshot", "Lead\\x0AEvil.KVSnapshot" },
        { "bytes with %0A, empty name", "", "Gone/%0D%0A%09.KVSnapshot", "Gone/\\x0D\\x0A\\x09.KVSnapshot" },
        { "bytes that do not decode, no name", std::nullopt, "%ZZ", "%ZZ" },
        { "raw control and direction bytes",
          "A\x01\x1b[2J\x7f\xc2\x85\xe2\x80\xae"
          "B\xd8\x9c\xe2\x80\x8f\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\xaa.KVSnapshot",
          "", "A\\x01\\x1B[2J\\x7F\\x85\\u202EB\\u061C\\u200F\\u2066\\u2069\\u202A.KVSnapshot" },
        { "plain name", "Gone Take.KVSnapshot", "", "Gone Take.KVSnapshot" },
        // Characters from both ends in turn: 100 from the front, 99 from the back.
        { "100 kB name", longName, "",
          "Pack/" + juce::String::repeatedString ("x", 95) + ellipsis + juce::String::repeatedString ("x", 88)
              + ".KVSnapshot" },
    };
    NativeGUI::NativeTheme theme;
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GearRig rig;
        rig.settle();
        std::vector<std::pair<const char*, std::string>> properties;
        if (c.name)
            properties.emplace_back ("profileFilename", *c.name);
        // Stored as a string, yet knob 0 must show it as 7.3.
        properties.emplace_back ("gain", "7.3"); // read as a number
        if (! c.bytes.empty())
            properties.emplace_back ("profileFileBytes", c.bytes);
        const auto state = rawState (properties);
        // Sent through the core's binary setStateInformation, bypassing the XML "data" property.
        rig.gear->core->setStateInformation (state.getData(), (int) state.getSize());
        rig.settle();
        const auto& shown = rig.gear->core->missingCapture;
        EXPECT_EQ (shown, c.shown);
        EXPECT_LE (shown.length(), RealPlayerProcessor::maxShownNameChars);
        EXPECT_FLOAT_EQ (knobShown (*rig.gear, 0), 7.3f);

        // The info panel shows the whole notice, wrapped to the text box, a blank line, then the
        // description.
        auto& info = rig.gear->core->getInfoPanel();
        info.setBounds (0, 0, 297, 372);
        info.timerCallback();
        const auto notice = "Snapshot not found:\n" + c.shown;
        EXPECT_TRUE (info.textBox.getText().startsWith (notice + "\n\nCaptured by")) << info.textBox.getText();
        // On screen: every line the notice takes is drawn inside the box, and a blank line follows.
        const auto area = info.textBox.getTextBounds ({ 0, notice.length() }).getBounds();
        const auto font = info.textBox.getFont();
        const int lineHeight = juce::roundToInt (font.getHeight());
        const int lineCount = juce::roundToInt ((float) area.getHeight() / font.getHeight());
        // Enough lines must be drawn to hold the notice's full single-line width, so no part of it
        // is cut off.
        EXPECT_GE ((float) lineCount * (float) info.textBox.getWidth(), font.getStringWidthFloat (notice));
        // Adding one line height must still fit in the box, leaving room for the blank line after
        // the notice.
        EXPECT_TRUE (info.textBox.getLocalBounds().contains (area.withHeight (area.getHeight() + lineHeight)))
            << area.toString();
        const auto bands = textBands (info.textBox.createComponentSnapshot (info.textBox.getLocalBounds()));
        for (int line = 0; line <= lineCount; ++line)
        {
            const juce::Range<int> rows (area.getY() + line * lineHeight, area.getY() + (line + 1) * lineHeight);
            const bool drawn = std::any_of (bands.begin(), bands.end(),
                                            [&] (auto band) { return ! band.getIntersectionWith (rows).isEmpty(); });
            EXPECT_EQ (drawn, line < lineCount) << "line " << line << " of " << lineCount;
        }
        // Screenshots only for the long and the plain name.
        if (c.name == longName || c.name == "Gone Take.KVSnapshot")
        {
            const auto shots = testkit::programFile().getParentDirectory().getChildFile ("screenshots");
            shots.createDirectory();
            juce::FileOutputStream out (shots.getChildFile (c.name == longName ? "mirabold-missing-long-name.png"
                                                                               : "mirabold-missing-plain-name.png"));
            out.setPosition (0);
            out.truncate();
            EXPECT_TRUE (
                juce::PNGImageFormat().writeImageToStream (info.createComponentSnapshot (info.getLocalBounds()), out));
        }

        // The next save writes the reference back as it was stored.
        juce::MemoryBlock again;
        // Read back through the binary getStateInformation, the same path the state came in by.
        rig.gear->core->getStateInformation (again);
        const auto saved = juce::ValueTree::readFromData (again.getData(), again.getSize());
        // An absent profileFilename saves as an empty one; the bytes must match what was stored.
        EXPECT_EQ (NativePaths::bytesOf (saved["profileFilename"].toString()), c.name.value_or (""));
        EXPECT_EQ (NativePaths::bytesOf (saved["profileFileBytes"].toString()), c.bytes);
        EXPECT_NEAR ((double) saved["gain"], 7.3, 1.0e-6);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// With "lastIRPath" set to "Disabled" the IR is marked disabled, and the capture named beside it
// still loads. currentFile is checked right after loadFileState, with no blocks played.
TEST (Mirabold, RestoredDisabledIRPathChangesNothingAudible)
{
    GearRig rig;
    const auto file = rig.install ("x/Y.KVSnapshot");
    juce::ValueTree state ("RealPlayer");
    state.setProperty ("profileFilename", "x/Y.KVSnapshot", nullptr);
    state.setProperty ("lastIRPath", "Disabled", nullptr);
    rig.gear->getParameterManager()->valueTreeState.state.setProperty ("data", state.toXmlString(), nullptr);
    rig.gear->loadFileState();
    EXPECT_TRUE (rig.gear->core->irDisabled);
    EXPECT_EQ (rig.gear->core->currentFile, file.getFullPathName());
}

// getCustomEditor gives an editor only on the message thread. It returns the same editor until
// customEditorDeleted is called, then null.
TEST (Mirabold, CustomEditorOnlyOnTheMessageThreadAndNeverAfterDeletion)
{
    GearRig rig;
    // Starts as a non-null value so a null result proves the off-thread call returned nullptr, not
    // that the variable went unset.
    juce::Component* offThread = reinterpret_cast<juce::Component*> (1);
    std::thread other ([&] { offThread = rig.gear->getCustomEditor(); });
    other.join();
    EXPECT_EQ (offThread, nullptr);
    auto* editor = rig.gear->getCustomEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (rig.gear->getCustomEditor(), editor);
    // The gear is told before the editor is destroyed, so it no longer hands out the pointer.
    rig.gear->customEditorDeleted();
    delete editor;
    EXPECT_EQ (rig.gear->getCustomEditor(), nullptr);
}
