// Names and texts that are not well-formed UTF-8: whatever loads must save and load again.
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "base/SafeText.h"
#include "base/SafeValueTree.h"
#include "tests/testkit/TestKit.h"
#include <algorithm>
#include <string>

namespace
{
// Byte sequences that are not well-formed UTF-8.
const char* const hostile[] = {
    "\xff",             // never a UTF-8 byte
    "a\x80z",           // stray continuation byte
    "ab\xc3",           // truncated at the end
    "\xe2\x82",         // truncated three-byte sequence
    "\xc0\xaf",         // overlong
    "\xed\xa0\x80",     // surrogate
    "\xf4\x90\x80\x80", // above U+10FFFF
    "\xf8\x88\x80\x80\x80",
};

// JUCE's tree stream, written by hand so that names and texts can hold any bytes.
struct StreamWriter
{
    juce::MemoryOutputStream out;

    void text (const char* bytes)
    {
        out.write (bytes, std::strlen (bytes));
        out.writeByte (0);
    }
    void stringValue (const char* bytes)
    {
        const auto length = std::strlen (bytes);
        out.writeCompressedInt ((int) length + 2);
        out.writeByte (5);
        out.write (bytes, length);
        out.writeByte (0);
    }
    void intValue (int value)
    {
        out.writeCompressedInt (5);
        out.writeByte (1);
        out.writeInt (value);
    }
};

// A settings-like tree with the hostile bytes in the places of the mask: 1 the root type,
// 2 a property name, 4 the text values, 8 a child's type.
juce::MemoryBlock hostileStream (const char* bytes, int places)
{
    auto at = [&] (int place, const char* normal) { return (places & place) != 0 ? bytes : normal; };
    StreamWriter w;
    w.text (at (1, "settings"));
    w.out.writeCompressedInt (3);
    w.text (at (2, "width"));
    w.intValue (800);
    w.text ("name");
    w.stringValue (at (4, "Clean"));
    w.text ("height");
    w.intValue (450);
    w.out.writeCompressedInt (1);
    w.text (at (8, "PARAM"));
    w.out.writeCompressedInt (1);
    w.text ("id");
    w.stringValue (at (4, "gain"));
    w.out.writeCompressedInt (0);
    return w.out.getMemoryBlock();
}

// The stream with `from` replaced by `to`, both of the same length (every size stays right).
juce::MemoryBlock patched (const juce::MemoryBlock& stream, const char* from, const std::string& to)
{
    const auto length = std::strlen (from);
    EXPECT_EQ (to.size(), length);
    auto copy = stream;
    auto* begin = static_cast<char*> (copy.getData());
    auto* found = std::search (begin, begin + copy.getSize(), from, from + length);
    EXPECT_NE (found, begin + copy.getSize());
    if (found != begin + copy.getSize())
        std::memcpy (found, to.data(), length);
    return copy;
}

// The hostile bytes padded in front to the given length.
std::string padded (const char* bytes, size_t length)
{
    return std::string (length - std::strlen (bytes), 'x') + bytes;
}

juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// Every name and text of the tree is well-formed UTF-8.
bool wellFormed (const juce::ValueTree& tree)
{
    auto ok = [] (const juce::String& s)
    { return SafeText::isWellFormedUtf8 (s.toRawUTF8(), std::strlen (s.toRawUTF8())); };
    if (! ok (tree.getType().toString()))
        return false;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (! ok (name.toString()) || ! ok (tree[name].toString()))
            return false;
    }
    for (const auto& child : tree)
        if (! wellFormed (child))
            return false;
    return true;
}
} // namespace

TEST (HostileNames, TreeStreamsRoundTrip)
{
    for (auto* bytes : hostile)
        for (int place : { 1, 2, 4, 8, 15 })
        {
            const auto where =
                juce::String::toHexString (bytes, (int) std::strlen (bytes)) + " at " + juce::String (place);
            const auto data = hostileStream (bytes, place);
            const auto tree = readValueTreeChecked (data.getData(), data.getSize());
            ASSERT_TRUE (tree.isValid()) << where;
            EXPECT_TRUE (wellFormed (tree)) << where;
            EXPECT_EQ ((int) tree["height"], 450) << where;
            EXPECT_EQ (tree.getNumChildren(), 1) << where;

            // What was read writes a stream that any reader, JUCE's own included, reads back alike.
            const auto written = streamOf (tree);
            const auto again = readValueTreeChecked (written.getData(), written.getSize());
            EXPECT_TRUE (again.isEquivalentTo (tree)) << where;
            EXPECT_TRUE (juce::ValueTree::readFromData (written.getData(), written.getSize()).isEquivalentTo (tree))
                << where;
            EXPECT_EQ (streamOf (again), written) << where;
        }
}

TEST (HostileNames, XmlTextsRoundTrip)
{
    auto folder = testkit::freshFolder ("hostile-xml");
    for (auto* bytes : hostile)
    {
        const std::string b (bytes);
        const std::string texts[] = {
            "<Gear" + b + " os=\"1\"/>",           "<Gear os" + b + "=\"1\"/>",
            "<Gear os=\"1\" name=\"" + b + "\"/>", "<Gear os=\"1\"><PARAM id=\"" + b + "\" value=\"2\"/></Gear>",
            "<Gear os=\"1\">" + b + "</Gear>",
        };
        for (int i = 0; i < (int) std::size (texts); ++i)
        {
            const auto where =
                juce::String::toHexString (bytes, (int) std::strlen (bytes)) + " in text " + juce::String (i);
            // Raw bytes from a file, and text that reached a string unchecked.
            const auto file = folder.getChildFile ("state" + juce::String (i) + ".xml");
            const auto raw = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + texts[i];
            ASSERT_TRUE (file.replaceWithData (raw.data(), raw.size()));
            juce::String fromFile;
            ASSERT_TRUE (PresetFiles::readTextFile (file, PresetFiles::maxPresetBytes, fromFile));

            for (const auto& text : { fromFile, juce::String::fromUTF8 (raw.data(), (int) raw.size()) })
            {
                const auto tree = SafeText::treeFromXml (text);
                if (! tree.isValid())
                    continue; // refused: fine
                EXPECT_TRUE (wellFormed (tree)) << where;
                EXPECT_EQ ((int) tree["os"], 1) << where;
                const auto written = tree.toXmlString();
                const auto again = SafeText::treeFromXml (written);
                EXPECT_TRUE (again.isEquivalentTo (tree)) << where;
                EXPECT_EQ (again.toXmlString(), written) << where;
            }
        }
    }
}

TEST (HostileNames, StatesAndSettingsSaveAndLoadAgain)
{
    for (auto* bytes : hostile)
    {
        const auto where = juce::String::toHexString (bytes, (int) std::strlen (bytes));
        // settings.ini with a hostile name and texts: read at construction, written at the end.
        {
            const auto data = hostileStream (bytes, 2 | 4 | 8);
            ASSERT_TRUE (Vessimov2AudioProcessor::getSettingsFile().replaceWithData (data.getData(), data.getSize()));
        }
        juce::MemoryBlock state;
        {
            Vessimov2AudioProcessor processor;
            EXPECT_EQ ((int) processor.settings["height"], 450) << where;
            processor.settings.setProperty ("width", 900, nullptr);

            // A host state with a hostile property name and preset name.
            juce::MemoryBlock good;
            processor.getStateInformation (good);
            auto tree = juce::ValueTree::readFromData (good.getData(), good.getSize());
            tree.setProperty ("marker", 1, nullptr);
            tree.setProperty ("presetName", "LeadTone", nullptr);
            auto stream =
                patched (patched (streamOf (tree), "marker", padded (bytes, 6)), "LeadTone", padded (bytes, 8));

            ASSERT_TRUE (processor.presetManager.readState (stream.getData(), (int) stream.getSize(), {}, {})) << where;
            processor.getStateInformation (state);
        }
        // The saved state and settings read back, by JUCE's own reader too.
        ASSERT_TRUE (isWellFormedValueTreeData (state.getData(), state.getSize())) << where;
        const auto saved = juce::ValueTree::readFromData (state.getData(), state.getSize());
        EXPECT_TRUE (wellFormed (saved)) << where;
        EXPECT_EQ (saved.getNumProperties(),
                   readValueTreeChecked (state.getData(), state.getSize()).getNumProperties());
        {
            Vessimov2AudioProcessor processor;
            EXPECT_TRUE (processor.presetManager.readState (state.getData(), (int) state.getSize(), {}, {})) << where;
            EXPECT_EQ ((int) processor.settings["width"], 900) << where;
            EXPECT_TRUE (wellFormed (processor.settings)) << where;
        }
        juce::MemoryBlock settings;
        ASSERT_TRUE (Vessimov2AudioProcessor::getSettingsFile().loadFileAsData (settings));
        const auto reread = juce::ValueTree::readFromData (settings.getData(), settings.getSize());
        EXPECT_TRUE (reread.hasType ("settings")) << where;
        EXPECT_EQ ((int) reread["width"], 900) << where;
    }
}
