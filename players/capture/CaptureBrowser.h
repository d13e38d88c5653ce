#pragma once
// The capture browser: the capture folder and its subfolders scanned on a one-thread pool,
// one row per capture file (picture and description), filtered by a folder group and a
// case-insensitive search over the nine description texts, with menus of the values found.
#include "base/PatientThreadPool.h"
#include "players/capture/CaptureFile.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ProfilingPlayerGUI
{
using LoadCallback = std::function<void (juce::String, juce::Image, ProfilingPlayer::DescriptionHolder)>;

// What a row shows of a file, read off the message thread.
struct CaptureRowData
{
    juce::String filePath, folderName;
    juce::Image picture;
    ProfilingPlayer::DescriptionHolder description;

    static CaptureRowData read (const juce::File& file);
};

class ProfileComponent : public juce::Component
{
public:
    static constexpr int rowHeight = 53;
    static constexpr int columnGap = 8; // between a column's text and the next column

    ProfileComponent (const juce::File& file, const LoadCallback* loadCallback);
    ProfileComponent (CaptureRowData data, const LoadCallback* loadCallback);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    CaptureRowData data;
    bool hovered = false;
    bool selected = false; // the row clicked last
    bool loaded = false;   // the row of the capture the player holds
    std::function<void (ProfileComponent&)> onSelect, onLoad;
    juce::Rectangle<int> pictureArea;
    std::array<juce::Rectangle<int>, 6> columnAreas;
    const LoadCallback* loadCallback;
};

class ProfileComponentViewer : public juce::Component, private juce::Timer
{
public:
    ProfileComponentViewer (const LoadCallback* loadCallback, const juce::String& folderPath, juce::ComboBox* groupBox,
                            juce::TextEditor* searchBox);
    ~ProfileComponentViewer() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void browseFiles();
    void setSearch (const juce::String& text);
    void applyFilter (const juce::String& text);
    void reapplyFilter();
    // Highlights one row (none for null); marks the rows of the capture file at path as loaded.
    void selectRow (ProfileComponent* row);
    void markLoaded (const juce::String& path);
    const juce::String& getLoadedFile() const { return loadedFile; }

    bool isScanning() const { return scanning; }
    int getNumRows() const { return rows.size(); }
    ProfileComponent& getRow (int index) { return *rows[index]; }
    juce::Component& getContent() { return content; }

    juce::String searchText;
    juce::StringArray folderNames;
    // Values met in the scanned files: author, amp, channel, cab, mic, kind, category.
    std::array<juce::StringArray, 7> values;
    juce::PopupMenu filterMenu;

private:
    struct ScanResult;
    void timerCallback() override;
    void installScanResults (std::unique_ptr<ScanResult> result);
    void rebuildMenus();
    void layoutRows();

    PatientThreadPool pool { 1 };
    const juce::String folderPath;
    juce::ComboBox* groupBox;
    juce::TextEditor* searchBox;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    bool firstScanStarted = false;
    juce::String loadedFile;
    bool scanning = true;
    int scanGeneration = 0;
    juce::OwnedArray<ProfileComponent> rows;
    juce::Viewport viewport { "" };
    juce::Component content;
    const LoadCallback* loadCallback;
};
} // namespace ProfilingPlayerGUI
