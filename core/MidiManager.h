#pragma once
#include "base/ParameterManager.h"
#include <array>
#include <atomic>
#include <functional>
#include <memory>

// A full preset that a MIDI number loads.
struct MidiScene
{
    juce::File presetFile;
    int programNumber = -1; // -1: none
};

// A fixed number of atomics, sized once: read and written from any thread without locks, and
// never reallocated. Indexes outside the array read as the fallback and are not written.
template <typename T>
class AtomicArray
{
public:
    AtomicArray (int count, T initial) : numItems (juce::jmax (0, count)), items (new std::atomic<T>[(size_t) numItems])
    {
        for (int i = 0; i < numItems; ++i)
            items[(size_t) i].store (initial);
    }

    int size() const noexcept { return numItems; }
    T get (int index, T fallback) const noexcept
    {
        return juce::isPositiveAndBelow (index, numItems) ? items[(size_t) index].load() : fallback;
    }
    void set (int index, T value) noexcept
    {
        if (juce::isPositiveAndBelow (index, numItems))
            items[(size_t) index].store (value);
    }

private:
    int numItems;
    std::unique_ptr<std::atomic<T>[]> items;
};

// The MIDI map of the processor's own parameters (one MIDI number per parameter, keyed by its
// label), MIDI learn, and the scene list that binds MIDI numbers to full presets.
//
// Threads: the map arrays and the learn state are atomics that the audio thread reads and
// learns into. The scene list belongs to the message thread; the audio thread never touches it:
// it posts scene requests and learned scene numbers into a fixed queue that the message thread
// serves as soon as it wakes for them (or through serveSceneRequests).
class MidiManager : private KorvaneBase::MessageWaker::Client
{
public:
    explicit MidiManager (KorvaneBase::ParameterManager& parameters);
    ~MidiManager() override;

    // User data folder files and folders (created when missing).
    static juce::File getMidiIniFile();
    static juce::File getScenesIniFile();
    static juce::File getMidiFolder();
    static juce::File getSceneFolder();

    // Message thread.
    int setControllerForParameter (const juce::String& label, int number);
    // Merges a map text into the map ("label;number;" pairs, read two tokens at a time: a
    // label without its number, or a number without digits, gives 0; unknown labels change
    // nothing). True when some pair named a parameter.
    bool loadControllerMap (const juce::String& text);
    // Replaces the scene list by a scene text ("path;number;" pairs, read alike); a relative
    // path is taken from the user preset folder; pairs whose path, normalised as it is written
    // back, does not hold ".kvpreset" (or starts with "~") are skipped. True when some scene was
    // kept.
    bool loadScenes (const juce::String& text);
    juce::String controllerMapToText() const;
    juce::String scenesToText() const;

    // The MIDI window's file actions (".kvmidi", ".kvscene"). A file that cannot be read changes
    // nothing and the load says why (FileFaults' words); one that is read replaces the scene list,
    // or is merged into the map (a map text that names no parameter is refused, an empty one is
    // an empty map). A scene file that is not empty but names no preset (no pair whose path holds
    // ".kvpreset") is refused and the list kept; an empty one, as the save writes an empty list,
    // empties it.
    juce::Result saveControllerMapFile (const juce::File& file) const;
    juce::Result loadControllerMapFile (const juce::File& file);
    juce::Result saveScenesFile (const juce::File& file) const;
    juce::Result loadScenesFile (const juce::File& file);

    juce::String findScenePreset (int number) const;
    void setShown (const juce::String& label, bool shown);
    int setParameterChosen (const juce::String& label, bool chosen);
    void startLearn (const juce::String& label);
    void startSceneLearn (const MidiScene& scene);
    int indexOfScene (const MidiScene& scene) const;
    int selectScene (const MidiScene& scene);
    int getSceneNumber (const MidiScene& scene) const;

    // Serves the queued scene requests and learned scene numbers, in the order they came.
    void serveSceneRequests();

    // Whether a scene path may be loaded: an absolute path of an existing ".kvpreset" file.
    static bool isLoadableScenePreset (const juce::String& path);

    // Audio thread: no allocation, no lock.
    void learn (int number) noexcept;
    void requestScene (int number) noexcept;

    // Message thread: loads a scene's preset file; installed by the processor.
    std::function<void (const juce::File&)> onSceneLoad;

    // Set when the assignments changed; the MIDI window rebuilds its rows on the wake that
    // markChanged posts (any thread).
    std::atomic<bool> changed { false };
    void markChanged() noexcept
    {
        changed = true;
        KorvaneBase::MessageWaker::post();
    }
    KorvaneBase::ParameterManager& parameters;
    // -1 idle, 0 or more: index of the parameter being learned, -2: a scene is learned.
    std::atomic<int> learnTarget { -1 };
    std::atomic<int> learnScene { -1 };
    const juce::StringArray parameterLabels;
    const juce::StringArray parameterIds;
    AtomicArray<int> midiNumbers;
    AtomicArray<bool> shownFlags;
    AtomicArray<bool> learningFlags;
    juce::Array<MidiScene> scenes; // message thread only

private:
    enum class RequestKind { loadScene, learnedScene };
    struct SceneRequest
    {
        RequestKind kind = RequestKind::loadScene;
        int number = -1;
        int sceneIndex = -1;
    };
    static constexpr int queueSize = 256;

    bool post (const SceneRequest& request) noexcept;
    void handleWake() override { serveSceneRequests(); }

    juce::AbstractFifo queue { queueSize };
    std::array<SceneRequest, (size_t) queueSize> requests {};

    // Set when the file could not be read at start: it is then not overwritten with an
    // empty list at the end.
    bool midiIniUnreadable = false;
    bool scenesIniUnreadable = false;
    // The files' texts as read at start: unchanged ones are not written back.
    juce::String mapTextAtStart, scenesTextAtStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiManager)
};
