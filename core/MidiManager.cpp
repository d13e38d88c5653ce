#include "core/MidiManager.h"
#include "core/PresetManager.h"
#include "base/DataFolders.h"
#include "base/FileFaults.h"
#include <algorithm>

namespace
{
// A number token read as the lists read it: blanks, an optional sign, then the digits that
// follow; 0 when there are none. Beyond int's range it stays at the limit.
int numberOf (const juce::String& token)
{
    auto p = token.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative || *p == '+')
        ++p;
    juce::int64 value = 0;
    for (; p.isDigit(); ++p)
        value = juce::jmin ((juce::int64) std::numeric_limits<int>::max(), value * 10 + (int) (*p - '0'));
    return (int) (negative ? -value : value);
}

// A ";"-separated list of (text, number) pairs, taken two tokens at a time while the first of
// the pair exists: a final ";" leaves an empty last token, which starts no pair; a missing or
// digitless number is 0.
juce::Array<std::pair<juce::String, int>> pairsOf (const juce::String& text)
{
    const auto tokens = juce::StringArray::fromTokens (text.trim(), ";", "");
    juce::Array<std::pair<juce::String, int>> pairs;
    for (int i = 0; i < tokens.size(); i += 2)
        if (tokens[i].isNotEmpty())
            pairs.add ({ tokens[i], numberOf (tokens[i + 1]) });
    return pairs;
}

// An absolute path without ".", ".." or empty parts (".." at the root stays there, as the
// system reads it); empty for a path that does not start at the root.
juce::String normalisedAbsolutePath (const juce::String& path)
{
    if (! path.startsWithChar ('/'))
        return {};
    juce::StringArray parts;
    for (auto& part : juce::StringArray::fromTokens (path, "/", ""))
    {
        if (part == "..")
            parts.removeRange (parts.size() - 1, 1);
        else if (part.isNotEmpty() && part != ".")
            parts.add (part);
    }
    return "/" + parts.joinIntoString ("/");
}

bool isAbsolutePresetPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && ! path.startsWithChar ('~') && path.contains (".kvpreset");
}

juce::File userDataFile (const char* name)
{
    return juce::File (getUserDataFolder() + name);
}

juce::File userDataSubFolder (const char* name)
{
    auto folder = userDataFile (name);
    DataFolders::createFolder (folder);
    return folder;
}

juce::File existingFile (const juce::File& file)
{
    // A link that points at nothing is left as it is (its save then says so).
    if (! file.exists() && ! file.isSymbolicLink() && DataFolders::mayChange (file))
        file.create();
    return file;
}

// Reads a list file at start; false when it holds something of which nothing could be used.
bool readListFile (const juce::File& file, const std::function<bool (const juce::String&)>& load)
{
    juce::String text;
    if (! PresetFiles::readTextFile (file, PresetFiles::maxListBytes, text))
        return file.getSize() == 0;
    return text.trim().isEmpty() || load (text);
}
} // namespace

MidiManager::MidiManager (KorvaneBase::ParameterManager& p)
    : parameters (p),
      parameterLabels (p.parameterLabels),
      parameterIds (p.parameterIds),
      midiNumbers (p.parameterLabels.size(), -1),
      shownFlags (p.parameterLabels.size(), false),
      learningFlags (p.parameterLabels.size(), false)
{
    midiIniUnreadable =
        ! readListFile (getMidiIniFile(), [this] (const juce::String& t) { return loadControllerMap (t); });
    scenesIniUnreadable =
        ! readListFile (getScenesIniFile(), [this] (const juce::String& t) { return loadScenes (t); });
    mapTextAtStart = controllerMapToText();
    scenesTextAtStart = scenesToText();
    KorvaneBase::MessageWaker::attach (*this);
}

MidiManager::~MidiManager()
{
    KorvaneBase::MessageWaker::detach (*this);
    onSceneLoad = nullptr;

    // Written only when changed here: another instance's edits of the files stay otherwise.
    auto save = [] (const juce::File& file, const juce::String& text)
    { DataFolders::reportFailedSave (file, PresetFiles::writeTextFile (file, text)); };
    const auto map = controllerMapToText();
    if (map != mapTextAtStart && ! (midiIniUnreadable && map.isEmpty()))
        save (getMidiIniFile(), map);
    const auto sceneText = scenesToText();
    if (sceneText != scenesTextAtStart && ! (scenesIniUnreadable && sceneText.isEmpty()))
        save (getScenesIniFile(), sceneText);
}

juce::File MidiManager::getMidiIniFile()
{
    return existingFile (userDataFile ("midi.ini"));
}

juce::File MidiManager::getScenesIniFile()
{
    return existingFile (userDataFile ("scenes.ini"));
}

juce::File MidiManager::getMidiFolder()
{
    return userDataSubFolder ("Midi/");
}

juce::File MidiManager::getSceneFolder()
{
    return userDataSubFolder ("Scene/");
}

int MidiManager::setControllerForParameter (const juce::String& label, int number)
{
    const int index = parameterLabels.indexOf (label);
    if (index >= 0)
        midiNumbers.set (index, number);
    return index;
}

bool MidiManager::loadControllerMap (const juce::String& text)
{
    bool applied = false;
    for (auto& [label, number] : pairsOf (text))
        applied = setControllerForParameter (label, number) >= 0 || applied;
    markChanged();
    return applied;
}

bool MidiManager::loadScenes (const juce::String& text)
{
    scenes.clearQuick();
    for (auto& [path, number] : pairsOf (text))
    {
        // A relative path is read from the user preset folder. Judged in the form the scene is
        // written back in, so that it reads back alike.
        const bool relative = ! path.startsWithChar ('/') && ! path.startsWithChar ('~');
        const auto normalised = normalisedAbsolutePath (relative ? getUserPresetFolder() + "/" + path : path);
        if (isAbsolutePresetPath (normalised))
            scenes.add ({ juce::File (normalised), number });
    }
    markChanged();
    return ! scenes.isEmpty();
}

juce::String MidiManager::controllerMapToText() const
{
    juce::String text;
    for (int i = 0; i < parameterLabels.size(); ++i)
    {
        const int number = midiNumbers.get (i, 0);
        if (number >= 0)
            text << parameterLabels[i] << ";" << number << ";";
    }
    return text;
}

juce::String MidiManager::scenesToText() const
{
    juce::String text;
    for (auto& scene : scenes)
    {
        const auto path = scene.presetFile.getFullPathName();
        // A path holding the separator cannot be stored.
        if (scene.programNumber >= 0 && ! path.containsChar (';'))
            text << path << ";" << scene.programNumber << ";";
    }
    return text;
}

juce::Result MidiManager::saveControllerMapFile (const juce::File& file) const
{
    return PresetFiles::writeTextFile (file, controllerMapToText());
}

namespace
{
// The text of a MIDI or scene preset file and its size in bytes, or why it cannot be read. An
// empty file is an empty list, as the save writes one.
juce::String readListText (const juce::File& file, const juce::String& kind, juce::String& text, size_t& size)
{
    juce::MemoryBlock data;
    const auto why = FileFaults::readWhole (file, PresetFiles::maxListBytes, kind, data);
    text = PresetFiles::textFromBytes (data);
    size = data.getSize();
    return why;
}

bool namesAPreset (const juce::String& sceneText)
{
    const auto pairs = pairsOf (sceneText);
    return std::any_of (pairs.begin(), pairs.end(),
                        [] (const auto& pair) { return pair.first.contains (".kvpreset"); });
}
} // namespace

juce::Result MidiManager::loadControllerMapFile (const juce::File& file)
{
    juce::String text;
    size_t size = 0;
    if (const auto why = readListText (file, "Midi preset", text, size); why.isNotEmpty())
        return juce::Result::fail (why);
    if (text.trim().isNotEmpty() && ! loadControllerMap (text))
        return juce::Result::fail ("it is not a Midi preset (or it names no control of this rig)");
    return juce::Result::ok();
}

juce::Result MidiManager::saveScenesFile (const juce::File& file) const
{
    return PresetFiles::writeTextFile (file, scenesToText());
}

juce::Result MidiManager::loadScenesFile (const juce::File& file)
{
    juce::String text;
    size_t size = 0;
    if (const auto why = readListText (file, "scene preset", text, size); why.isNotEmpty())
        return juce::Result::fail (why);
    if (size > 0 && ! namesAPreset (text))
        return juce::Result::fail (FileFaults::notA ("scene"));
    // The presets it names replace the list, as the list files are read.
    loadScenes (text);
    return juce::Result::ok();
}

juce::String MidiManager::findScenePreset (int number) const
{
    for (auto& scene : scenes)
        if (scene.programNumber == number)
            return scene.presetFile.getFullPathName();
    return {};
}

bool MidiManager::isLoadableScenePreset (const juce::String& path)
{
    if (! isAbsolutePresetPath (path))
        return false;
    const juce::File file (path);
    return file.hasFileExtension (".kvpreset") && file.existsAsFile();
}

void MidiManager::setShown (const juce::String& label, bool shown)
{
    shownFlags.set (parameterLabels.indexOf (label), shown);
}

int MidiManager::setParameterChosen (const juce::String& label, bool chosen)
{
    const int index = parameterLabels.indexOf (label);
    shownFlags.set (index, chosen);
    return index;
}

void MidiManager::startLearn (const juce::String& label)
{
    learnTarget = -1;
    for (int i = 0; i < parameterLabels.size(); ++i)
    {
        const bool match = parameterLabels[i] == label;
        learningFlags.set (i, match);
        if (match)
            learnTarget = i;
    }
}

void MidiManager::startSceneLearn (const MidiScene& scene)
{
    for (int i = 0; i < learningFlags.size(); ++i)
        learningFlags.set (i, false);
    learnScene = indexOfScene (scene);
    learnTarget = -2;
}

int MidiManager::indexOfScene (const MidiScene& scene) const
{
    for (int i = 0; i < scenes.size(); ++i)
        if (scenes.getReference (i).presetFile == scene.presetFile)
            return i;
    return -1;
}

int MidiManager::selectScene (const MidiScene& scene)
{
    learnScene = indexOfScene (scene);
    return getSceneNumber (scene);
}

int MidiManager::getSceneNumber (const MidiScene& scene) const
{
    const int index = indexOfScene (scene);
    return index >= 0 ? scenes.getReference (index).programNumber : -1;
}

bool MidiManager::post (const SceneRequest& request) noexcept
{
    {
        const auto scope = queue.write (1);
        if (scope.blockSize1 < 1)
            return false;
        requests[(size_t) scope.startIndex1] = request;
    }
    // After the write is committed, so the woken message thread finds it.
    KorvaneBase::MessageWaker::post();
    return true;
}

void MidiManager::learn (int number) noexcept
{
    int target = learnTarget.load();
    if (target == -1)
        return;

    if (target >= 0)
    {
        midiNumbers.set (target, number);
        learningFlags.set (target, false);
        // A learn started meanwhile on the message thread stays armed.
        learnTarget.compare_exchange_strong (target, -1);
        return;
    }

    // A scene never takes a number that a parameter uses.
    for (int i = 0; i < midiNumbers.size(); ++i)
        if (midiNumbers.get (i, -1) == number)
            return;

    // The scene list is the message thread's: the number is stored there. When the queue is
    // full the scene stays armed for the next number.
    if (post ({ RequestKind::learnedScene, number, learnScene.load() }))
        learnTarget.compare_exchange_strong (target, -1);
}

void MidiManager::requestScene (int number) noexcept
{
    post ({ RequestKind::loadScene, number, -1 });
}

void MidiManager::serveSceneRequests()
{
    for (;;)
    {
        SceneRequest request;
        {
            const auto scope = queue.read (1);
            if (scope.blockSize1 < 1)
                return;
            request = requests[(size_t) scope.startIndex1];
        }

        if (request.kind == RequestKind::learnedScene)
        {
            if (request.sceneIndex >= 0)
            {
                auto scene = scenes[request.sceneIndex]; // an empty scene beyond the end
                scene.programNumber = request.number;
                scenes.set (request.sceneIndex, scene);
            }
            continue;
        }

        const auto path = findScenePreset (request.number);
        if (path.isNotEmpty() && isLoadableScenePreset (path) && onSceneLoad)
            onSceneLoad (juce::File (path));
    }
}
