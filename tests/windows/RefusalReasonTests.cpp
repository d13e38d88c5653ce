// What a user is told of a file that does not load, for every kind of file and every fault of
// one, through the load the user takes: the capture player's info panel, the message boxes of the
// gear and whole-rig presets, the IR loader, the cabinet pack install and the MIDI window, and the
// cabinet loader's log line (on stderr).
#include "tests/windows/WindowsKit.h"
#include "base/FileFaults.h"
#include "cabinet/CabFiles.h"
#include "cabinet/IRLoaderView.h"
#include "editor/MidiMenu.h"
#include "players/Mirabold.h"
#include "players/capture/CaptureFolder.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/testkit/PendingWork.h"
#include <array>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace windows;

namespace
{
// A kind of file: a name for it, a file of the kind that loads, the same with a size that reaches
// far past its data (empty where the kind holds no sizes), the load a user takes, and the words
// that load shows for a reason.
struct Kind
{
    const char* name;
    juce::File file;
    juce::MemoryBlock good, hostile;
    // What the user is told after loading the file (empty: nothing).
    std::function<juce::String (const juce::File&)> load;
    // The words shown for a reason.
    std::function<juce::String (const char* reason)> shown;
};

enum KindIndex { capture, gearPreset, preset, ir, cabinet, pack, midiMap, scene, kindCount };

// A file fault and what each kind tells of it: a reason, nullptr where the file loads (or the
// kind's fallback plays) and nothing is said, skip where the fault does not apply.
const char* const skip = "(no such file of this kind)";
struct Row
{
    const char* fault;
    std::function<void (const juce::File&, const Kind&)> put;
    std::array<const char*, kindCount> told;
};

void write (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    // (JUCE deletes the file for no data.)
    ASSERT_TRUE (size > 0 ? file.replaceWithData (data, size) : file.deleteFile() && file.create().wasOk())
        << file.getFullPathName();
}

void write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    write (file, bytes.getData(), bytes.getSize());
}

// The part of a block before `end` (counted from its start, or from its end when negative).
juce::MemoryBlock cut (const juce::MemoryBlock& bytes, juce::int64 end)
{
    const auto size = (juce::int64) bytes.getSize();
    return juce::MemoryBlock (bytes.getData(),
                              (size_t) juce::jlimit ((juce::int64) 0, size, end < 0 ? size + end : end));
}

// A sentence as the message boxes make a reason into one.
juce::String sentence (const char* reason)
{
    const juce::String r (reason);
    return r.substring (0, 1).toUpperCase() + r.substring (1) + ".";
}

juce::MemoryBlock wavOf (int frames)
{
    juce::AudioBuffer<float> response (1, frames);
    for (int i = 0; i < frames; ++i)
        response.setSample (0, i, std::exp (-(float) i / 200.0f) * (i % 2 == 0 ? 0.5f : -0.5f));
    juce::MemoryBlock data;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::MemoryOutputStream (data, false), 48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (response, 0, frames);
    }
    return data;
}

// The block with a little-endian value written over it at `at`.
template <typename Value>
juce::MemoryBlock patched (juce::MemoryBlock bytes, size_t at, Value value)
{
    bytes.copyFrom (&value, (int) at, sizeof (value));
    return bytes;
}

// The lines logged while it lives (the cabinet loader's, on stderr).
struct LogLines : juce::Logger
{
    LogLines() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogLines() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::Logger* previous;
    juce::StringArray lines;
};
} // namespace

// Run as a child of the test below, so that an unreadable file is unreadable under root too.
TEST (RefusalReasonsTable, DISABLED_EveryFileFaultIsToldInPlainWordsThroughEveryLoad)
{
    FakeUser user;
    Rig rig;
    rig.open();
    auto& manager = rig.processor->presetManager;
    const auto folder = testkit::freshFolder ("reasons");

    // What the last message box said ("title|text"), none when there was none.
    auto lastBox = [&user] (int before)
    { return user.messages.size() > before ? user.messages[user.messages.size() - 1] : juce::String(); };
    auto box = [] (const juce::String& title, const juce::String& what)
    { return [title, what] (const char* reason) { return title + "|" + what + ":\n" + sentence (reason); }; };

    std::array<Kind, kindCount> kinds;

    // The gear that loads the files (a whole-rig preset that loads brings the same gear anew).
    auto& pedal = *manager.preSlots[0];
    auto& cabSlot = *manager.cabSlots[0];
    auto& irSlot = *manager.cabSlots[1];
    manager.ampSlot.setGear ("Mirabold", nullptr, false);
    pedal.setGear ("TollickDistortion", nullptr, false);
    cabSlot.setGear ("CabLoader", nullptr, false);
    irSlot.setGear ("IRLoader", nullptr, false);
    rig.settle();

    // A capture a stored player state names: the player's info panel.
    const auto captureFile = ProfilingPlayerGUI::captureFolder().getChildFile ("Faults/Bad.KVSnapshot");
    const auto goodCapture = capturetest::make();
    // The count of kernel values, before the one pair of values.
    const auto hostileCapture = patched (goodCapture, goodCapture.getSize() - 12, (juce::int32) 0x7ffffffe);
    kinds[capture] = {
        "capture",
        captureFile,
        goodCapture,
        hostileCapture,
        [&] (const juce::File&)
        {
            auto* player = dynamic_cast<SnapshotProcessor*> (manager.ampSlot.getNewestGear());
            if (player == nullptr)
                return juce::String ("no capture player");
            player->getParameterManager()->valueTreeState.state.setProperty (
                "data", capturetest::playerState ("Faults/Bad.KVSnapshot", "Disabled", 0).toXmlString(), nullptr);
            player->loadFileState();
            testkit::settle (*rig.processor);
            auto& info = player->core->getInfoPanel();
            info.setBounds (0, 0, 297, 372);
            info.timerCallback();
            const auto text = info.textBox.getText();
            return text.startsWith ("Snapshot") ? text.upToFirstOccurrenceOf ("\n\n", false, false) : juce::String();
        },
        [] (const char* reason)
        {
            if (juce::String (reason) == FileFaults::notThere)
                return juce::String ("Snapshot not found:\nFaults/Bad.KVSnapshot");
            return "Snapshot could not be read:\nFaults/Bad.KVSnapshot\n(" + juce::String (reason) + ")";
        },
    };

    // A gear preset chosen in "Load <gear> Preset ..." of pedal slot 1.
    const auto goodGearPreset = folder.getChildFile ("good gear.kvpreset");
    ASSERT_TRUE (PresetManager::saveModulePreset (pedal, goodGearPreset));
    kinds[gearPreset] = { "gear preset",
                          folder.getChildFile ("Bad Gear.kvpreset"),
                          {},
                          {},
                          [&] (const juce::File& file)
                          {
                              const int before = user.messages.size();
                              user.answers.add (file.getFullPathName());
                              manager.doAction (&pedal, 1);
                              testkit::drainMessages();
                              return lastBox (before);
                          },
                          box ("Preset Not Loaded", "\"Bad Gear.kvpreset\" was not loaded into pedal slot 1") };
    ASSERT_TRUE (goodGearPreset.loadFileAsData (kinds[gearPreset].good));

    // A whole-rig preset opened in the preset browser.
    juce::MemoryBlock goodPreset;
    manager.writeState (goodPreset, "Good");
    kinds[preset] = { "preset",
                      folder.getChildFile ("Bad Rig.kvpreset"),
                      goodPreset,
                      {},
                      [&] (const juce::File& file)
                      {
                          const int before = user.messages.size();
                          rig.menu().presetBrowser->openEntry (file);
                          testkit::drainMessages();
                          rig.settle();
                          return lastBox (before);
                      },
                      box ("Preset Not Loaded", "\"Bad Rig.kvpreset\" was not loaded") };

    // An impulse response chosen in the IR loader's file list (cab slot 2).
    const auto goodWav = wavOf (4800);
    // A format chunk claiming 2 GB.
    juce::MemoryOutputStream hostileWav;
    hostileWav.write ("RIFF", 4);
    hostileWav.writeInt (36);
    hostileWav.write ("WAVEfmt ", 8);
    hostileWav.writeInt (0x7fffffff);
    hostileWav.writeRepeatedByte (1, 16);
    kinds[ir] = { "IR",
                  folder.getChildFile ("Bad IR.wav"),
                  goodWav,
                  hostileWav.getMemoryBlock(),
                  [&] (const juce::File& file)
                  {
                      auto* gear = irSlot.getNewestGear();
                      auto* view =
                          gear != nullptr ? dynamic_cast<IRLoaderComponent*> (gear->getCustomEditor()) : nullptr;
                      if (view == nullptr)
                          return juce::String ("no IR loader");
                      const int before = user.messages.size();
                      view->fileBrowser.onFileChosen (file);
                      testkit::drainMessages();
                      return lastBox (before);
                  },
                  box ("IR Not Loaded", "\"Bad IR.wav\" was not loaded") };

    // A cabinet file played by the cabinet loader of cab slot 1: its log line.
    CabData goodCab;
    goodCab.impulseResponse = juce::AudioBuffer<float> (1, 2400);
    goodCab.impulseResponse.clear();
    goodCab.impulseResponse.setSample (0, 0, 1.0f);
    goodCab.irRate = 48000.0f;
    goodCab.speakerCount = 1;
    goodCab.picture = juce::Image (juce::Image::RGB, 32, 32, true);
    const auto goodCabinet = CabFiles::writeCabNew (goodCab, "Bad Cab", "Bad Cab.kvcabnew");
    // The thumbnail's length, after the header's zero byte.
    const auto headerEnd = (size_t) std::strlen (static_cast<const char*> (goodCabinet.getData())) + 1;
    kinds[cabinet] = { "cabinet",
                       folder.getChildFile ("Bad Cab.kvcabnew"),
                       goodCabinet,
                       patched (goodCabinet, headerEnd, (juce::int64) 1 << 62),
                       [&] (const juce::File& file)
                       {
                           LogLines log;
                           cabSlot.setGear ("CAB:" + file.getFullPathName(), nullptr, false);
                           EXPECT_TRUE (testkit::settle (*rig.processor));
                           // "Cabinet not read: " or "Cabinet incomplete: " (what plays), then the file and why.
                           return log.lines.joinIntoString ("\n").fromFirstOccurrenceOf (": ", false, false);
                       },
                       [path = folder.getChildFile ("Bad Cab.kvcabnew").getFullPathName()] (const char* reason)
                       { return path + " (" + reason + ")"; } };

    // A cabinet pack installed from the cab view (a dropped file or "Install Cab Pack").
    kinds[pack] = { "cabinet pack",
                    folder.getChildFile ("Bad Pack.kvcabpack"),
                    testkit::zipOf ({ { "Room.kvcab", goodCabinet } }),
                    {},
                    [&] (const juce::File& file)
                    {
                        const int before = user.messages.size();
                        rig.editor->installFile (file.getFullPathName());
                        testkit::drainMessages();
                        return lastBox (before);
                    },
                    box ("Cab Pack Not Installed", "\"Bad Pack.kvcabpack\" was not installed") };

    // MIDI and scene presets chosen in the MIDI window's menu.
    auto& midiWindow = *rig.menu().midiMenu;
    auto listLoad = [&] (int action)
    {
        return [&, action] (const juce::File& file)
        {
            const int before = user.messages.size();
            user.answers.add (file.getFullPathName());
            midiWindow.menuAction (action);
            testkit::drainMessages();
            return lastBox (before);
        };
    };
    const juce::String goodMap ("Cab Mix;21;Routing;3;");
    kinds[midiMap] = { "Midi preset",
                       folder.getChildFile ("Bad Map.kvmidi"),
                       juce::MemoryBlock (goodMap.toRawUTF8(), goodMap.getNumBytesAsUTF8()),
                       {},
                       listLoad (0),
                       box ("Midi Preset Not Loaded", "\"Bad Map.kvmidi\" was not loaded") };
    // Two scenes: a file cut in half still names the first.
    const auto goodScenes = goodGearPreset.getFullPathName() + ";5;" + goodGearPreset.getFullPathName() + ";6;";
    // A scene file that is refused leaves the user's scenes as they were.
    auto& midiManager = rig.processor->midiManager;
    kinds[scene] = { "scene preset",
                     folder.getChildFile ("Bad Scenes.kvscene"),
                     juce::MemoryBlock (goodScenes.toRawUTF8(), goodScenes.getNumBytesAsUTF8()),
                     {},
                     [&, load = listLoad (1)] (const juce::File& file)
                     {
                         midiManager.loadScenes (goodGearPreset.getFullPathName() + ";9;");
                         const auto before = midiManager.scenesToText();
                         const auto told = load (file);
                         if (told.isNotEmpty() && midiManager.scenesToText() != before)
                             return "the scene list changed: " + told;
                         return told;
                     },
                     box ("Scene Preset Not Loaded", "\"Bad Scenes.kvscene\" was not loaded") };

    // The reasons, by kind: capture, gear preset, preset, IR, cabinet, cabinet pack, Midi preset, scene preset;
    // nullptr: the file loads, or the kind's fallback plays (the default cabinet for one not
    // there), or the browser opens the folder; an empty scene file empties the scene list.
    const auto notThere = FileFaults::notThere, folderThere = FileFaults::folder, empty = FileFaults::empty,
               damaged = FileFaults::cutShort;
    const auto denied = FileFaults::couldNotRead (EACCES), notACapture = FileFaults::notA ("capture"),
               notAudio = FileFaults::notA ("WAV, AIFF or FLAC"), notACabinet = FileFaults::notA ("cabinet"),
               notAPack = FileFaults::notA ("cabinet pack"), notAScene = FileFaults::notA ("scene");
    const char* const notAPreset = "it is not a preset (or it is cut short)";
    const char* const notAGearPreset = "it is not a gear preset (or it is cut short)";
    const char* const notAMap = "it is not a Midi preset (or it names no control of this rig)";
    const juce::String tooLarge[] = { FileFaults::tooLarge ("capture"),     FileFaults::tooLarge ("preset"),
                                      FileFaults::tooLarge ("preset"),      FileFaults::tooLarge ("impulse response"),
                                      FileFaults::tooLarge ("cabinet"),     FileFaults::tooLarge ("cabinet pack"),
                                      FileFaults::tooLarge ("Midi preset"), FileFaults::tooLarge ("scene preset") };
    const std::array<const char*, kindCount> notOfTheKind {
        notACapture.toRawUTF8(), notAGearPreset,       notAPreset, notAudio.toRawUTF8(),
        notACabinet.toRawUTF8(), notAPack.toRawUTF8(), notAMap,    notAScene.toRawUTF8()
    };
    // A Midi preset where another kind is expected (a scene file it is not).
    auto notOfTheKindButAMap = notOfTheKind;
    notOfTheKindButAMap[midiMap] = nullptr;
    auto every = [] (const juce::String& reason)
    {
        std::array<const char*, kindCount> told;
        told.fill (reason.toRawUTF8());
        return told;
    };
    juce::Random random (64);
    juce::MemoryBlock garbage (4096);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    static_cast<char*> (garbage.getData())[0] = 'x';
    const auto picture = capturetest::picturePng();

    const Row rows[] = {
        { "missing",
          [] (const juce::File& f, const Kind&) { f.deleteRecursively(); },
          { notThere, notThere, notThere, notThere, nullptr, notThere, notThere, notThere } },
        { "a folder in its place",
          [] (const juce::File& f, const Kind&) { f.createDirectory(); },
          { folderThere, folderThere, nullptr, folderThere, nullptr, folderThere, folderThere, folderThere } },
        { "unreadable (mode 000)",
          [] (const juce::File& f, const Kind& k)
          {
              write (f, k.good);
              ::chmod (f.getFullPathName().toRawUTF8(), 0);
          },
          every (denied) },
        { "empty",
          [] (const juce::File& f, const Kind&) { write (f, nullptr, 0); },
          { empty, empty, empty, empty, empty, empty, nullptr, nullptr } },
        { "cut in half",
          [] (const juce::File& f, const Kind& k) { write (f, cut (k.good, (juce::int64) k.good.getSize() / 2)); },
          { damaged, notAGearPreset, notAPreset, nullptr, damaged, damaged, nullptr, nullptr } },
        { "cut 16 bytes in",
          [] (const juce::File& f, const Kind& k) { write (f, cut (k.good, 16)); },
          { damaged, notAGearPreset, notAPreset, damaged, damaged, damaged, nullptr, notAScene.toRawUTF8() } },
        { "one byte short",
          [] (const juce::File& f, const Kind& k) { write (f, cut (k.good, -1)); },
          { damaged, nullptr, notAPreset, nullptr, damaged, nullptr, nullptr, nullptr } },
        { "a picture in its place", [&] (const juce::File& f, const Kind&) { write (f, picture); }, notOfTheKind },
        { "random bytes", [&] (const juce::File& f, const Kind&) { write (f, garbage); }, notOfTheKind },
        { "a Midi preset in its place", [&] (const juce::File& f, const Kind&) { write (f, kinds[midiMap].good); },
          notOfTheKindButAMap },
        { "a size far past its data",
          [] (const juce::File& f, const Kind& k) { write (f, k.hostile); },
          { damaged, skip, skip, damaged, damaged, skip, skip, skip } },
        { "far larger than any such file",
          [] (const juce::File& f, const Kind&)
          {
              write (f, nullptr, 0);
              ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) 1 << 30), 0);
          },
          { tooLarge[0].toRawUTF8(), tooLarge[1].toRawUTF8(), tooLarge[2].toRawUTF8(), tooLarge[3].toRawUTF8(),
            tooLarge[4].toRawUTF8(), tooLarge[5].toRawUTF8(), tooLarge[6].toRawUTF8(), tooLarge[7].toRawUTF8() } },
    };

    for (int k = 0; k < kindCount; ++k)
    {
        const auto& kind = kinds[(size_t) k];
        // The kind's good file loads without a word.
        write (kind.file, kind.good);
        EXPECT_EQ (kind.load (kind.file), "") << kind.name << ": a good file";
        for (const auto& row : rows)
        {
            const auto* reason = row.told[(size_t) k];
            if (reason == skip)
                continue;
            SCOPED_TRACE (juce::String (kind.name) + ", " + row.fault);
            if (kind.file.existsAsFile())
                ::chmod (kind.file.getFullPathName().toRawUTF8(), 0644);
            kind.file.deleteRecursively();
            row.put (kind.file, kind);
            const auto told = kind.load (kind.file);
            if (reason == nullptr)
                EXPECT_EQ (told, "");
            else
                EXPECT_EQ (told, kind.shown (reason));
        }
        if (kind.file.existsAsFile())
            ::chmod (kind.file.getFullPathName().toRawUTF8(), 0644);
        kind.file.deleteRecursively();
    }
}

TEST (RefusalReasons, EveryFileFaultIsToldInPlainWordsThroughEveryLoad)
{
    const auto output =
        testkit::runCase ("RefusalReasonsTable.DISABLED_EveryFileFaultIsToldInPlainWordsThroughEveryLoad",
                          testkit::preloading (RIG_ROOT_HONOURS_FOLDER_MODES));
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}
