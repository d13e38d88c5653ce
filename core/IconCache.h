#pragma once
#include "base/PatientThreadPool.h"
#include <juce_graphics/juce_graphics.h>
#include <atomic>

// The lists of the icon cache file. Index i of the four entry lists describes one entry.
struct IconCacheLists
{
    juce::StringArray entryNames;
    juce::StringArray entryTexts;
    juce::Array<int> entryNumbers;
    juce::Array<juce::MemoryBlock> entryImages; // encoded images
    juce::StringArray namesAtLoad;              // the entry names as the file held them
    juce::StringArray groupKeys;
    juce::Array<juce::StringArray> groupMembers; // one list per key, same order as groupKeys
    juce::StringArray extraList;
};

// Icons of gear and cabinets kept in "cabCache.cac" in the shared data folder.
// The file is loaded on the cache's own one-thread pool from construction on; readers
// (message thread) use the lists only once `loaded` is true.
//
// File layout (strings are UTF-8 ending with a zero byte, integers little-endian):
//   version "cachev4" ("cachev3" is read too: it has no extra list)
//   group table: per key  key ":" members joined with "," ";"
//   extra list joined with ","             (version 4 only)
//   int32 entry count, then per entry: name, text, int32 number, int64 image size, image bytes
class IconCache : public IconCacheLists
{
public:
    static constexpr const char* fileName = "cabCache.cac";
    // Larger files are not a cache this system wrote: they load nothing.
    static constexpr juce::int64 maxFileBytes = 32 * 1024 * 1024;
    static constexpr int iconSize = 46;

    // Uses the shared data folder's cache file.
    IconCache();
    explicit IconCache (const juce::File& cacheFile);
    ~IconCache();

    // Reads the file into the lists (pool thread).
    void load();

    // Rewrites the file when the entry list changed since the load (message thread).
    void save();

    // The entry's image at 46 x 46 pixels, decoded once and then served from juce::ImageCache;
    // invalid when no entry has that name, the load has not ended or the image does not decode.
    juce::Image getIcon (const juce::String& name);

    // Parses a cache file image into the lists. Every count, size and string is bounded by
    // the bytes present; stops between steps when keepReading turns false.
    static void readFileImage (const void* data, size_t numBytes, IconCacheLists& lists,
                               const std::atomic<bool>& keepReading);

    const juce::File& getFile() const noexcept { return file; }

    std::atomic<bool> alive { true };
    std::atomic<bool> loaded { false };
    bool saveForced = false; // write even when the entry count is as loaded

private:
    juce::MemoryBlock buildFileImage();

    const juce::File file;
    const juce::int64 cacheKeyBase;
    PatientThreadPool pool { 1 };
};
