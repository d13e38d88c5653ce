#pragma once
#include <gtest/gtest.h>
#include "base/GearProcessor.h"
#include "base/ParameterManager.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace toolkittest
{
// Encodes an image as PNG.
inline juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    juce::PNGImageFormat().writeImageToStream (image, out);
    out.flush();
    return block;
}

// A distinct opaque colour per frame.
inline juce::Colour frameColour (int frame)
{
    return juce::Colour::fromRGB ((juce::uint8) (frame * 4), (juce::uint8) (255 - frame * 4),
                                  (juce::uint8) ((frame * 37) % 256));
}

// A vertical strip of frames cells of the given size, cell i filled with frameColour (i).
inline juce::Image makeStrip (int frames, int cellWidth, int cellHeight)
{
    juce::Image image (juce::Image::ARGB, cellWidth, cellHeight * frames, true);
    juce::Graphics g (image);
    for (int i = 0; i < frames; ++i)
    {
        g.setColour (frameColour (i));
        g.fillRect (0, i * cellHeight, cellWidth, cellHeight);
    }
    return image;
}

// One archive record: name, zero byte, 64-bit little-endian size, data.
inline void appendRecord (juce::MemoryOutputStream& out, const juce::String& name, juce::int64 declaredSize,
                          const juce::MemoryBlock& data)
{
    out.write (name.toRawUTF8(), name.getNumBytesAsUTF8());
    out.writeByte (0);
    out.writeInt64 (declaredSize);
    out.write (data.getData(), data.getSize());
}

inline void appendRecord (juce::MemoryOutputStream& out, const juce::String& name, const juce::MemoryBlock& data)
{
    appendRecord (out, name, (juce::int64) data.getSize(), data);
}

inline juce::File writeFile (const juce::MemoryBlock& bytes, const juce::String& name = "newgfx.dat")
{
    auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("RIG_TEST_ROOT", "/tmp"))
                      .getChildFile ("toolkit")
                      .getNonexistentChildFile ("archive", "", false);
    folder.createDirectory();
    auto file = folder.getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// A processor with a parameter set of its own, as a gear has.
class TestGear : public ModellingDSP::ProcessorBase
{
public:
    explicit TestGear (const juce::String& document) : parameters (*this, "TestGear", document) {}
    KorvaneBase::ParameterManager parameters;

    void setReal (const juce::String& id, float value)
    {
        auto* p = parameters.valueTreeState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    float getReal (const juce::String& id)
    {
        auto* p = parameters.valueTreeState.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
};

inline const char* testParameterDocument =
    R"(<Parameters>
         <parameter id="gain" label="Gain" min="0" max="10" default="5" interval="0.01"/>
         <parameter id="power" label="Power" min="0" max="1" default="1" type="int"/>
         <parameter id="mode" label="Mode" min="0" max="2" default="0" type="int"/>
         <parameter id="voice" label="Voice" min="0" max="3" default="0" type="int"/>
         <parameter id="ghost" label="Ghost" type="bool"/>
       </Parameters>)";

// Texts of the items of a menu level, in order ("---" for separators, "[x]" prefix when ticked).
inline juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            items.add ("---");
        else
            items.add ((item.isTicked ? "[x]" : "") + item.text);
    }
    return items;
}

// A mouse event on c at position (c's own coordinates) with the given buttons.
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position, now, 1,
                             false);
}

inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}
} // namespace toolkittest
