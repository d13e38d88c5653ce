// A disk that takes only part of a save: every writer leaves the previous file byte for byte
// and no stray file, and says that it failed; with room, the same save goes through. Files whose
// content did not change are not written at all. Every rewrite keeps the file's permission bits,
// and a file reached through a symbolic link is written where the link points, the link staying.
// The files saved at quit (the host's Rigmora.settings, written as JUCE writes it, and
// settings.ini) tell a failed save on stderr with its reason, and claim a kept previous file only
// where there is one.
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "base/DataFolders.h"
#include "cabinet/CabConvert.h"
#include "players/capture/CaptureFolder.h"
#include "players/capture/CapturePack.h"
#include "toolkit/UserFolderList.h"
#include "tests/testkit/TestKit.h"
#include <juce_data_structures/juce_data_structures.h>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{
// Less than any of the files below.
constexpr juce::uint64 roomLeft = 8;

// Reads the whole file. The load's result is not checked, so a missing file gives the empty block
// it started with and compares equal only to another empty one.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Lists every file and folder below `folder` by its relative path, sorted case-sensitively so that
// two listings compare equal whatever order the file system returns. A temporary file left beside
// a target shows up as an extra name.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    // No flag to skip hidden entries is passed, so dot-named leftovers are listed too.
    for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        names.add (f.getRelativePathFrom (folder));
    names.sort (false);
    return names;
}

// The inode the name resolves to, following links, or 0 when stat fails. A file replaced by rename
// gets a new inode; one left alone keeps its own.
ino_t inodeOf (const juce::File& file)
{
    struct stat info
    {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

// The permission bits, and whether the name itself is a symbolic link.
int modeOf (const juce::File& file)
{
    struct stat info
    {};
    // stat follows a link, so this is the mode of the file at the link's end. The 07777 mask keeps
    // the set-id and sticky bits with the rwx bits; -1 means nothing could be stat'ed.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

// The text stored in a symbolic link, or an empty string when the name is not a link or does not
// exist. Comparing it before and after a save tells whether a link stayed the same link and a
// plain file stayed plain.
juce::String linkText (const juce::File& file)
{
    char bytes[4096];
    const auto length = ::readlink (file.getFullPathName().toRawUTF8(), bytes, sizeof (bytes));
    // readlink writes no terminator, so the returned length bounds the string.
    return length < 0 ? juce::String() : juce::String::fromUTF8 (bytes, (int) length);
}

// Ten digits repeated 400 times give over 4000 bytes, far above roomLeft (8). A save cut short by
// the nearly full disk therefore cannot leave the same bytes behind.
juce::String oldText (const juce::String& what)
{
    return "old " + what + " " + juce::String::repeatedString ("0123456789", 400);
}

// Builds an in-memory pack: the name with its terminating NUL, the 64-bit value 1, the member's
// byte length as a 64-bit value, then the member's bytes without a terminator.
juce::MemoryBlock capturePack (const juce::String& name, const juce::String& member)
{
    juce::MemoryOutputStream out;
    // The +1 writes the name's NUL terminator.
    out.write (name.toRawUTF8(), name.getNumBytesAsUTF8() + 1);
    out.writeInt64 (1);
    out.writeInt64 ((juce::int64) member.getNumBytesAsUTF8());
    out.write (member.toRawUTF8(), member.getNumBytesAsUTF8());
    return out.getMemoryBlock();
}

// A writer: `arm` makes the previous file (with room) and returns the save, which tells whether
// it reported success.
struct Writer
{
    const char* name;
    // Called anew each time a test needs the path, so targets built on testkit::freshFolder call
    // it again on each call.
    std::function<juce::File()> target;
    // The round changes what is saved, for example bpm 100 versus 101. Each arm first rewrites the
    // previous file.
    std::function<std::function<bool()> (const juce::File& target, int round)> arm;
};

std::vector<Writer> writers()
{
    // Gives each writer a previous file of oldText size, creating its folder first so the write
    // can succeed.
    auto oldFile = [] (const juce::File& target, const char* what)
    {
        target.getParentDirectory().createDirectory();
        EXPECT_TRUE (target.replaceWithText (oldText (what)));
    };
    // Turns a change to a processor into an arm for files the processor writes when it is
    // destroyed. The processor is built and changed while armed, and the save only destroys it.
    auto atQuit = [] (std::function<void (Vessimov2AudioProcessor&, int)> change)
    {
        return [change] (const juce::File&, int round) -> std::function<bool()>
        {
            // Held by shared_ptr so the returned std::function stays copyable and keeps the
            // processor alive until the save runs.
            auto processor = std::make_shared<Vessimov2AudioProcessor>();
            change (*processor, round);
            return [processor]() mutable
            {
                // Destroying the processor is what writes its files. The lambda is mutable because
                // reset changes the captured pointer.
                processor.reset();
                return true; // told on stderr only
            };
        };
    };
    // Each call runs testkit::freshFolder again rather than once when the list is built.
    auto folder = [] { return testkit::freshFolder ("full-disk"); };
    return {
        { "full preset", [] { return juce::File (getUserPresetFolder()).getChildFile ("Keep.kvpreset"); },
          [oldFile] (const juce::File& target, int round) -> std::function<bool()>
          {
              oldFile (target, "preset");
              auto processor = std::make_shared<Vessimov2AudioProcessor>();
              // Makes round 1's preset differ from round 0's.
              processor->bpm = 100 + round;
              // The save is deferred into the returned lambda so that only it, not the arming,
              // runs under the nearly full disk.
              return [processor, target] { return processor->presetManager.savePresetFile (target).wasOk(); };
          } },
        { "module preset", [folder] { return folder().getChildFile ("Amp.kvpreset"); },
          [oldFile] (const juce::File& target, int) -> std::function<bool()>
          {
              oldFile (target, "module preset");
              auto processor = std::make_shared<Vessimov2AudioProcessor>();
              processor->ampSlot.setGear ("_Torbek", nullptr, false);
              // Saves the amp slot alone. The round is unused, so round 1 differs from the
              // previous file only because arm rewrote the old text.
              return [processor, target]
              { return PresetManager::saveModulePreset (processor->presetManager.ampSlot, target).wasOk(); };
          } },
        { "settings.ini at quit", [] { return Vessimov2AudioProcessor::getSettingsFile(); },
          [oldFile, atQuit] (const juce::File& target, int round)
          {
              oldFile (target, "settings");
              // bpm 90 + round gives settings.ini something to write when the processor is
              // destroyed.
              return atQuit ([] (Vessimov2AudioProcessor& p, int r) { p.bpm = 90 + r; }) (target, round);
          } },
        { "midi.ini at quit", [] { return MidiManager::getMidiIniFile(); },
          [oldFile, atQuit] (const juce::File& target, int round)
          {
              oldFile (target, "midi");
              return atQuit (
                  [] (Vessimov2AudioProcessor& p, int r) {
                      // Assigns controller 20 + round to the first parameter label, so midi.ini
                      // holds a changed mapping.
                      p.midiManager.setControllerForParameter (p.parameters.parameterLabels[0], 20 + r);
                  }) (target, round);
          } },
        { "scenes.ini at quit", [] { return MidiManager::getScenesIniFile(); },
          [oldFile, atQuit] (const juce::File& target, int round)
          {
              oldFile (target, "scenes");
              return atQuit (
                  [] (Vessimov2AudioProcessor& p, int r)
                  {
                      // A scene list naming a preset under the user preset folder, so scenes.ini
                      // has content to save at destruction.
                      p.midiManager.loadScenes (juce::File (getUserPresetFolder()).getFullPathName() + "/Lead.kvpreset;"
                                                + juce::String (r + 1) + ";");
                  }) (target, round);
          } },
        { "JUCE settings file", [folder] { return folder().getChildFile ("Rigmora.settings"); },
          [oldFile] (const juce::File& target, int round) -> std::function<bool()>
          {
              oldFile (target, "properties");
              juce::PropertiesFile::Options options;
              // Stored as XML, the format the host uses.
              options.storageFormat = juce::PropertiesFile::storeAsXML;
              auto properties = std::make_shared<juce::PropertiesFile> (target, options);
              // 50 + round repetitions of "state" make each round's content different.
              properties->setValue ("filterState", juce::String::repeatedString ("state", 50 + round));
              // saveIfNeeded returns false when the write fails, which the test expects under the
              // full disk.
              return [properties] { return properties->saveIfNeeded(); };
          } },
        { "JUCE settings file, quit save", [folder] { return folder().getChildFile ("Rigmora.settings"); },
          [oldFile] (const juce::File& target, int round) -> std::function<bool()>
          {
              oldFile (target, "properties");
              // Default options this time. Its save goes through the quit path, and since the name
              // does not end in "at quit", its wasOk result must still be false on a full disk.
              auto properties = std::make_shared<juce::PropertiesFile> (target, juce::PropertiesFile::Options());
              properties->setValue ("filterState", juce::String::repeatedString ("state", 50 + round));
              return [properties] { return DataFolders::savePropertiesAtQuit (*properties).wasOk(); };
          } },
        { "cabinet response", [folder] { return folder().getChildFile ("Room.wav"); },
          [oldFile] (const juce::File& target, int round) -> std::function<bool()>
          {
              oldFile (target, "response");
              return [target, round]
              {
                  // One channel of 256 samples with a single unit impulse at sample `round`, so
                  // rounds 0 and 1 write different files.
                  juce::AudioBuffer<float> response (1, 256);
                  // Clears the buffer so every sample but the impulse is zero.
                  response.clear();
                  response.setSample (0, round, 1.0f);
                  return CabFiles::writeResponseWav (target, response, 48000.0).wasOk();
              };
          } },
        { "cab pack install", [] { return juce::File (getUserDataFolder() + "Cabs/Room.kvcabpack"); },
          [oldFile] (const juce::File& target, int round) -> std::function<bool()>
          {
              oldFile (target, "cab pack");
              // The download is built while armed, with room, so only the install runs under the
              // limit.
              const auto pack = testkit::freshFolder ("download").getChildFile ("Room.kvcabpack");
              // The round number and the long old text make the packed content differ per round.
              const auto text = "new pack " + juce::String (round) + oldText ("x");
              const auto zip =
                  testkit::zipOf ({ { "Room.kvcab", juce::MemoryBlock (text.toRawUTF8(), text.length()) } }, 0);
              EXPECT_TRUE (pack.replaceWithData (zip.getData(), zip.getSize()));
              // Installs into the target's folder, where the previous pack file lies.
              return [pack, target] { return CabConvert::installCabPack (pack, target.getParentDirectory()).wasOk(); };
          } },
        { "capture pack install",
          [] { return ProfilingPlayerGUI::captureFolder().getChildFile ("Fuzz/Fuzz0.KVSnapshot"); },
          [oldFile] (const juce::File& target, int round) -> std::function<bool()>
          {
              oldFile (target, "capture");
              return [round]
              {
                  // The pack is built inside the save itself and installed into the capture folder
                  // under the name "Fuzz".
                  const auto pack = capturePack ("Fuzz", "new capture " + juce::String (round) + oldText ("x"));
                  juce::MemoryInputStream in (pack, false);
                  return ProfilingPlayerGUI::installSnapshotPack (in, ProfilingPlayerGUI::captureFolder()).installed;
              };
          } },
        { "user folder list", [folder] { return folder().getChildFile ("UserIRFolders.xml"); },
          [] (const juce::File& target, int round) -> std::function<bool()>
          {
              // This writer's previous file is a real list naming one folder, written with room,
              // not oldText.
              const auto listed = target.getParentDirectory().getChildFile ("IRs");
              EXPECT_TRUE (UserFolderList::write (target, { listed }));
              // Adds a sibling folder named with the round, so the rewritten list always differs
              // from the previous one.
              return [target, listed, round] {
                  return UserFolderList::write (target,
                                                { listed, listed.getSiblingFile ("More" + juce::String (round)) });
              };
          } },
    };
}
} // namespace

// For each writer, a save under a nearly full disk must leave the target's bytes and its folder's
// names as they were and report failure. Afterwards, the same save with room must change the file.
TEST (NearlyFullDisk, EveryWriterKeepsThePreviousFileWhole)
{
    juce::Array<juce::File> targets;
    for (const auto& writer : writers())
    {
        SCOPED_TRACE (writer.name);
        const auto target = writer.target();
        targets.add (target);
        const auto folder = target.getParentDirectory();
        auto save = writer.arm (target, 0);
        const auto before = bytesOf (target);
        const auto namesBefore = namesIn (folder);
        // A previous file no larger than the room left could be rewritten whole, so nothing would
        // be tested.
        ASSERT_GT (before.getSize(), roomLeft);
        bool reported = true;
        {
            // Only the save runs while this object lives; leaving the scope ends the limit before
            // the checks.
            testkit::NearlyFullDisk disk (roomLeft);
            reported = save();
        }
        EXPECT_TRUE (bytesOf (target) == before);
        EXPECT_EQ (namesIn (folder), namesBefore);
        // The checks above come first, because releasing the save destroys what it captured, and
        // destroying a processor or properties file may write now that there is room.
        save = nullptr;
        // At-quit writers return no result and write only when destroyed, so there is neither a
        // report to check nor a second round.
        if (juce::String (writer.name).endsWith ("at quit"))
            continue; // told on stderr
        EXPECT_FALSE (reported);

        // With room, the same save replaces the file.
        save = writer.arm (target, 1);
        const auto previous = bytesOf (target);
        EXPECT_TRUE (save());
        save = nullptr;
        EXPECT_FALSE (bytesOf (target) == previous);
    }
    // The other tests of this program share the user folders.
    for (const auto& file : targets)
        file.deleteFile();
}

TEST (NearlyFullDisk, UnchangedFilesAreNotWritten)
{
    // The first write creates the file, so its inode is recorded for the checks below.
    const auto folder = testkit::freshFolder ("unchanged");
    const auto target = folder.getChildFile ("list.ini");
    ASSERT_TRUE (DataFolders::replaceFileSafely (target, juce::String ("a=1")));
    const auto inode = inodeOf (target);
    {
        // Nothing is written: not even a full disk fails it.
        testkit::NearlyFullDisk disk (0);
        // With no room at all, success is possible only if identical content leads to no write.
        EXPECT_TRUE (DataFolders::replaceFileSafely (target, juce::String ("a=1")));
    }
    EXPECT_EQ (inodeOf (target), inode);
    EXPECT_TRUE (DataFolders::replaceFileSafely (target, juce::String ("a=2")));
    // Changed content arrives as a different inode rather than being rewritten in place.
    EXPECT_NE (inodeOf (target), inode);

    // An instance that changed nothing leaves another one's edits of the MIDI lists alone.
    const auto midi = MidiManager::getMidiIniFile(), scenes = MidiManager::getScenesIniFile();
    {
        // `first` is built before `second` and destroyed after it, holding the lists as they were
        // before second's edits.
        Vessimov2AudioProcessor first;
        {
            Vessimov2AudioProcessor second;
            second.midiManager.setControllerForParameter (second.parameters.parameterLabels[0], 33);
            second.midiManager.loadScenes (juce::File (getUserPresetFolder()).getFullPathName() + "/Lead.kvpreset;4;");
        }
        // `second` wrote both lists when destroyed.
        ASSERT_TRUE (midi.loadFileAsString().contains ("33"));
        ASSERT_TRUE (scenes.loadFileAsString().contains ("Lead.kvpreset"));
    }
    // Destroying `first`, which changed nothing, must not overwrite them with its older lists.
    EXPECT_TRUE (midi.loadFileAsString().contains ("33"));
    EXPECT_TRUE (scenes.loadFileAsString().contains ("Lead.kvpreset"));
}

// The previous file as the user left it: a private mode, reached through a link or a broken one.
TEST (NearlyFullDisk, EveryRewriteKeepsTheModeAndTheLink)
{
    // plain: an ordinary file; link: a relative link to a file elsewhere; danglingLink: a link
    // whose end is deleted; linkLoop: two links naming each other.
    enum class Kind { plain, link, danglingLink, linkLoop };
    const struct
    {
        const char* what;
        int mode;
        Kind kind;
    } cases[] = {
        { "mode 600", 0600, Kind::plain },
        { "mode 640", 0640, Kind::plain },
        { "through a link, mode 640", 0640, Kind::link },
        { "link to nothing", 0600, Kind::danglingLink },
        { "link loop", 0600, Kind::linkLoop },
    };
    // Collected for the deletion at the end, since the targets lie in user folders shared with
    // other tests.
    juce::Array<juce::File> targets;
    for (const auto& writer : writers())
    {
        if (juce::String (writer.name) == "capture pack install")
            continue; // replaces the pack's folder: no user file is rewritten in place
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (writer.name) + ", " + c.what);
            const auto target = writer.target();
            targets.add (target);
            const auto folder = target.getParentDirectory();
            // Armed before any link is made, so the previous file is written as a plain file and
            // then moved.
            auto save = writer.arm (target, 0);
            // The file the link ends at lies in a folder of its own, named relative to the link.
            const auto elsewhere = testkit::freshFolder ("link-ends").getChildFile (target.getFileName());
            // The path whose bytes and mode are checked: the link's end for link kinds, otherwise
            // the target.
            auto file = target;
            if (c.kind == Kind::link || c.kind == Kind::danglingLink)
            {
                ASSERT_TRUE (target.moveFileTo (elsewhere));
                // A relative link text resolves from the link's own folder, so a writer must
                // resolve it there and not from the working directory.
                const auto relative = elsewhere.getRelativePathFrom (folder);
                ASSERT_EQ (::symlink (relative.toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
                file = elsewhere;
                // The link now points at nothing; a writer must not create the missing end.
                if (c.kind == Kind::danglingLink)
                    ASSERT_TRUE (elsewhere.deleteFile());
            }
            if (c.kind == Kind::linkLoop)
            {
                // The target names `other` and `other` names the target, so resolving either never
                // ends.
                const auto other = target.getSiblingFile ("loop " + target.getFileName());
                ASSERT_TRUE (target.deleteFile());
                ASSERT_EQ (::symlink (other.getFileName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
                ASSERT_EQ (::symlink (target.getFileName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);
            }
            // Only plain and link cases still have a file to chmod.
            if (file.existsAsFile())
                ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), (mode_t) c.mode), 0);
            const auto link = linkText (target);
            const auto before = bytesOf (file);
            // Both the link's folder and the end's folder must gain no leftover names.
            const auto namesBefore = namesIn (folder), namesElsewhere = namesIn (elsewhere.getParentDirectory());

            const bool reported = save();
            // Releasing right away runs at-quit saves and drops captured objects before the
            // checks.
            save = nullptr;

            EXPECT_EQ (linkText (target), link) << "a link stays the same link, a file stays a file";
            EXPECT_EQ (namesIn (folder), namesBefore);
            EXPECT_EQ (namesIn (elsewhere.getParentDirectory()), namesElsewhere);
            // With a reachable file the save must succeed, keep the mode set above, and write
            // through the link, so the target reads the same bytes as its end.
            if (c.kind == Kind::plain || c.kind == Kind::link)
            {
                EXPECT_TRUE (reported);
                EXPECT_EQ (modeOf (file), c.mode);
                EXPECT_FALSE (bytesOf (file) == before);
                EXPECT_TRUE (bytesOf (target) == bytesOf (file));
            }
            else
            {
                // Nothing written anywhere, and a failure told (on stderr at quit).
                EXPECT_FALSE (elsewhere.exists());
                // At-quit writers always return true, so their failure can only be seen on stderr.
                if (! juce::String (writer.name).endsWith ("at quit"))
                    EXPECT_FALSE (reported);
            }
            // A plain file again, as the other writers' processors expect at quit.
            if (c.kind != Kind::plain)
            {
                ::unlink (target.getFullPathName().toRawUTF8());
                ::unlink (target.getSiblingFile ("loop " + target.getFileName()).getFullPathName().toRawUTF8());
                target.replaceWithText (oldText ("again"));
            }
        }
    }
    for (const auto& file : targets)
        file.deleteFile();
}

namespace
{
// What the standalone host keeps, changed in each round.
void setHostValues (juce::PropertiesFile& properties, int round)
{
    // Varies with the round, so rounds 0 and 3 leave different values.
    properties.setValue ("filterState", juce::String::repeatedString ("U3RhdGU=", 40 + round));
    // An XML string holding an escaped ampersand, so the file must escape text that is already
    // escaped.
    properties.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Card &amp; "
                                           + juce::String (round) + "\" audioDeviceRate=\"48000.0\"/>");
    // A boolean that alternates with the round's parity.
    properties.setValue ("shouldMuteInput", round % 2 == 0);
    // Quotes, angle brackets, a two-byte UTF-8 sequence, a tab and a newline, all of which the
    // file must escape and read back unchanged.
    properties.setValue ("note",
                         juce::String::fromUTF8 ("\"quoted\" <not xml> \xc3\xa9\ttab\nline ") + juce::String (round));
}

juce::PropertiesFile::Options hostOptions()
{
    juce::PropertiesFile::Options options; // as the application's: XML
    // A negative delay disables timed saves in JUCE, so the file is written only by explicit save
    // calls.
    options.millisecondsBeforeSaving = -1;
    return options;
}

juce::String reasonOf (int error)
{
    // The C library's message for an errno value, used to build the stderr lines the test expects.
    return std::generic_category().message (error);
}

// A file saved at quit, and the save of its changes since `arm` (made with room).
struct QuitWriter
{
    const char* name;
    // Makes the previous state with room and returns the quit save.
    std::function<std::function<void()> (const juce::File& target)> arm;
};

const QuitWriter quitWriters[] = {
    { "Rigmora.settings",
      [] (const juce::File& target) -> std::function<void()>
      {
          // The shared_ptr keeps the file alive inside the copyable std::function.
          std::shared_ptr<juce::PropertiesFile> properties =
              std::make_unique<juce::PropertiesFile> (target, hostOptions());
          setHostValues (*properties, 1);
          return [properties]() mutable
          {
              // The result is ignored; failures are told on stderr. reset then destroys the
              // properties file.
              DataFolders::savePropertiesAtQuit (*properties);
              properties.reset();
          };
      } },
    { "settings.ini",
      [] (const juce::File&) -> std::function<void()>
      {
          std::shared_ptr<Vessimov2AudioProcessor> processor = std::make_unique<Vessimov2AudioProcessor>();
          // A changed bpm gives settings.ini something to save at destruction.
          processor->bpm = 97;
          // Its start-up scans (which make the cabinet folder) are over.
          EXPECT_TRUE (testkit::pumpUntil ([&] { return processor->cabListReady.load(); }));
          // Destroying the processor is its quit save.
          return [processor]() mutable { processor.reset(); };
      } },
};
} // namespace

// Saves the same values through the quit path and through JUCE's own save. The two files must
// match byte for byte, read back alike, and leave no other names in the folder.
TEST (SettingsAtQuit, TheHostsFileIsWrittenAsJuceWritesItAndReadsBack)
{
    const auto folder = testkit::freshFolder ("host-settings");
    const auto ours = folder.getChildFile ("Rigmora.settings"), juces = folder.getChildFile ("Juce.settings");
    {
        juce::PropertiesFile mine (ours, hostOptions()), theirs (juces, hostOptions());
        for (int round : { 0, 3 })
        {
            setHostValues (mine, round);
            setHostValues (theirs, round);
        }
        testkit::StderrCapture stderrText;
        EXPECT_TRUE (DataFolders::savePropertiesAtQuit (mine).wasOk());
        EXPECT_FALSE (mine.needsToBeSaved());
        ASSERT_TRUE (theirs.save());
        // A successful save prints nothing.
        EXPECT_EQ (stderrText.text(), "");
        // On a mismatch, the message shows the file that was written.
        EXPECT_TRUE (bytesOf (ours) == bytesOf (juces)) << ours.loadFileAsString();
    }
    juce::PropertiesFile again (ours, hostOptions()), expected (juces, hostOptions());
    EXPECT_EQ (again.getAllProperties().getDescription(), expected.getAllProperties().getDescription());
    EXPECT_EQ (again.getValue ("note"), juce::String::fromUTF8 ("\"quoted\" <not xml> \xc3\xa9\ttab\nline 3"));
    EXPECT_EQ (namesIn (folder), juce::StringArray ({ "Juce.settings", "Rigmora.settings" }));

    // Unchanged since: not written again.
    const auto written = ours.getLastModificationTime();
    // Backdating the file by an hour makes any rewrite visible as a changed modification time.
    ASSERT_TRUE (ours.setLastModificationTime (written - juce::RelativeTime::hours (1)));
    EXPECT_TRUE (DataFolders::savePropertiesAtQuit (again).wasOk());
    // The time is still the backdated one, so the unchanged properties were not written.
    EXPECT_EQ (ours.getLastModificationTime(), written - juce::RelativeTime::hours (1));
}

// Run by the next test in a child process that, under root, meets folder modes as other users do.
// Each case has the user data folder of its own.
TEST (SettingsAtQuit, DISABLED_FailedSavesAreToldWithTheirReason)
{
    // The enum order must match the reason[] array below, which is indexed by (int) c.way.
    enum class Way { fullDisk, readOnlyFolder, linkToNothing, linkLoop };
    const struct
    {
        const char* what;
        Way way;
        // previous: a file exists before the save; throughLink: the target is a relative link to a
        // file in another folder.
        bool previous, throughLink;
    } cases[] = {
        { "full disk, a previous file", Way::fullDisk, true, false },
        { "full disk, no previous file", Way::fullDisk, false, false },
        { "full disk, a previous file through a link", Way::fullDisk, true, true },
        { "read-only folder, a previous file", Way::readOnlyFolder, true, false },
        { "read-only folder, no previous file", Way::readOnlyFolder, false, false },
        { "link to nothing", Way::linkToNothing, false, true },
        { "link loop", Way::linkLoop, false, false },
    };
    for (const auto& writer : quitWriters)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (writer.name) + ", " + c.what);
            const auto home = testkit::freshFolder ("quit-home");
            // Overwrites the previous case's value, since the last argument is 1.
            setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
            const juce::File folder (getUserDataFolder());
            getUserPresetFolder(); // which a processor makes on its way out
            const auto target = folder.getChildFile (writer.name);
            ASSERT_TRUE (folder.isDirectory());
            // The file a link ends at lies in a folder of its own, named relative to the link.
            const auto end = testkit::freshFolder ("quit-link-end").getChildFile (writer.name);
            // The file the save should leave alone: the link's end when there is a link.
            const auto file = c.throughLink ? end : target;
            if (c.previous)
                ASSERT_TRUE (file.replaceWithText ("previous"));
            if (c.throughLink)
                ASSERT_EQ (::symlink (end.getRelativePathFrom (folder).toRawUTF8(),
                                      target.getFullPathName().toRawUTF8()),
                           0);
            if (c.way == Way::linkLoop)
            {
                ASSERT_EQ (::symlink ("loop", target.getFullPathName().toRawUTF8()), 0);
                // "loop" names the target and the target names "loop", so neither resolves.
                ASSERT_EQ (::symlink (writer.name, target.getSiblingFile ("loop").getFullPathName().toRawUTF8()), 0);
            }

            // Armed before the folder becomes read-only, so construction and start-up scans run
            // with a writable folder.
            auto save = writer.arm (target);
            const auto namesBefore = namesIn (folder), namesAtEnd = namesIn (end.getParentDirectory());
            if (c.way == Way::readOnlyFolder)
                ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
            juce::String told;
            {
                testkit::StderrCapture stderrText;
                {
                    // The limit is set only for the full-disk way.
                    std::unique_ptr<testkit::NearlyFullDisk> disk;
                    if (c.way == Way::fullDisk)
                        disk = std::make_unique<testkit::NearlyFullDisk> (roomLeft);
                    save();
                    // Released inside both scopes, so whatever destruction writes is limited and
                    // its stderr captured.
                    save = nullptr;
                }
                told = stderrText.text();
            }
            ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

            // Each way's expected reason, in Way order.
            const juce::String reason[] = { "could not write: " + reasonOf (EFBIG),
                                            "could not create the file: " + reasonOf (EACCES),
                                            "the link points at \"" + end.getFullPathName()
                                                + "\", which does not exist",
                                            "could not follow the link: " + reasonOf (ELOOP) };
            // One line per failure. The kept-file clause appears only when a previous file
            // existed.
            EXPECT_EQ (told, "Rigmora: " + target.getFullPathName() + " was not saved (" + reason[(int) c.way] + ")"
                                 + (c.previous ? "; the previous file is kept" : "") + ".\n");
            // Nothing written, nothing left beside it.
            EXPECT_EQ (namesIn (folder).joinIntoString (", "), namesBefore.joinIntoString (", "));
            // Nothing is created beside the link's end either.
            EXPECT_EQ (namesIn (end.getParentDirectory()).joinIntoString (", "), namesAtEnd.joinIntoString (", "));
            if (c.previous)
                EXPECT_EQ (file.loadFileAsString(), "previous");
            // existsAsFile follows links, so this holds only when a previous file was there.
            EXPECT_EQ (target.existsAsFile(), c.previous);
        }
}

TEST (SettingsAtQuit, AFailedSaveIsToldWithItsReasonAndOnlyAKeptFileIsClaimed)
{
    // Runs the disabled test alone in a child process with the given preload.
    const auto output = testkit::runCase ("SettingsAtQuit.DISABLED_FailedSavesAreToldWithTheirReason",
                                          testkit::preloading (RIG_ROOT_HONOURS_FOLDER_MODES));
    // The child must report its one test passed; the full output is shown otherwise.
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}
