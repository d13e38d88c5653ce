#pragma once
#include <juce_graphics/juce_graphics.h>
#include <memory>

// The program's one custom typeface, shared by the processor and its editors. Made on first
// request from the font data compiled into the program and released with its last holder.
class MySharedData
{
public:
    // The live instance, or a new one when none is alive. Callable from any thread.
    static std::shared_ptr<MySharedData> getInstance();

    juce::Typeface::Ptr typeface;

    // The compiled-in TrueType data.
    static const void* getFontData();
    static size_t getFontDataSize();

private:
    MySharedData();
};
