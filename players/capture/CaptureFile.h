#pragma once
// Capture files (".KVSnapshot"): magic, the "Info" and "SnapshotSettings" XML texts, a picture,
// the kernel rate and the interleaved pre and post kernels. Parsing is a pure function of the
// bytes; every size, count and rate is checked against the data's length and sane limits
// before use, so a hostile file yields a refused capture with a reason.
#include "dsp/AmpStageKit.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

namespace ProfilingPlayer
{
// The nine description texts of a capture, in file order.
struct DescriptionHolder
{
    static constexpr int numTexts = 9;
    static const char* const keys[numTexts]; // "name", "author", ... "extra"

    juce::String name, author, amp, channel, cab, mic, kind, cat, extra;

    juce::String& text (int index);
    const juce::String& text (int index) const;
    // Copies the nine attributes of an "Info" tree (missing ones empty); false for another tree.
    bool readFrom (const juce::ValueTree& info);
    bool isHead() const { return kind == "Amp Head"; }
};

namespace CaptureFormat
{
constexpr const char* magic = "KVSnapshotv2";
constexpr const char* fileExtension = ".KVSnapshot";
constexpr int minRate = 8000, maxRate = 768000;
constexpr int maxKernelLength = 1 << 16; // samples per kernel
constexpr int maxTextBytes = 1 << 20;    // each XML text
constexpr int maxPictureBytes = 16 << 20;
// Largest magnitude of a kernel value (+60 dB): a larger one cannot be played, it would
// overflow the convolution or normalise the kernel to silence.
constexpr float maxKernelValue = 1000.0f;

// How many settings attributes a reader takes: the file reader ignores presence and depth.
enum class SettingsScope { all, withoutPresenceAndDepth };

// A switch attribute: a non-zero integer, or "true"/"yes" in any case (blanks ignored).
bool switchValue (const juce::String& text);

// The capture settings of a "SnapshotSettings" tree (defaults for missing attributes).
ModellingDSP::KorvaneDSP::AmpStageSettings readSettings (const juce::ValueTree& tree, SettingsScope scope);
// Named views of the shared settings record's owner values.
enum OwnerValue { bpos, mpos, tpos, powerampMax, powerampInit, powerampCap, compensation, presMax, depthMax };

struct ParsedCapture
{
    bool magicMatched = false;
    bool complete = false; // magic, kernels and rate all usable
    juce::String error;    // why the capture was refused (empty when complete)
    juce::ValueTree info, settingsTree;
    bool settingsValid = false; // the settings tree was a "SnapshotSettings" tree
    ModellingDSP::KorvaneDSP::AmpStageSettings settings;
    juce::MemoryBlock pictureBytes;
    int kernelRate = 0;
    juce::AudioBuffer<float> pre, post; // one channel each
};

// Parses a whole capture image. Never throws.
ParsedCapture parse (const void* data, size_t size, SettingsScope scope);

// The browser's read: the info tree and the picture bytes only (the magic is not compared).
struct Header
{
    juce::ValueTree info;
    juce::MemoryBlock pictureBytes;
};
Header readHeader (juce::InputStream& in);

// Writes a capture image (used by the generator tool and the tests).
juce::MemoryBlock write (const juce::ValueTree& info, const juce::ValueTree& settings, const juce::MemoryBlock& picture,
                         int kernelRate, const float* pre, const float* post, int length);
} // namespace CaptureFormat
} // namespace ProfilingPlayer
