/*
 * Tests the embedded resource table, the shared font data and widget-image lookup by file name.
 * The table test walks every entry, checking that each symbol is derived from its file name, that
 * lookups by symbol and by file name agree, and that names are case-sensitive. The shared-data
 * test checks that getInstance hands out one instance while a holder lives and a fresh one after
 * all holders are gone. The widget-image test skips when PowerIcon.png is not embedded.
 */
#include <gtest/gtest.h>
#include "toolkit/EmbeddedResources.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/SharedData.h"

namespace
{
// The symbol name the table derives from a file name (without the duplicate suffix).
juce::String symbolFor (const juce::String& fileName)
{
    // Spaces and dots become underscores and hyphens are dropped, so "Power Icon-1.png" gives
    // "Power_Icon1_png"; a name starting with a digit gets a leading underscore, so "1x.png" gives
    // "_1x_png".
    auto s = fileName.replaceCharacters (" .", "__").removeCharacters ("-");
    if (s.isNotEmpty() && juce::CharacterFunctions::isDigit (s[0]))
        s = "_" + s;
    return s;
}
} // namespace

TEST (EmbeddedResources, LookupsOfMissingNames)
{
    // Set to a nonzero value first so the checks below show that a failed lookup resets the size
    // to 0.
    int size = 7;
    EXPECT_EQ (EmbeddedResources::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    size = 7;
    EXPECT_EQ (EmbeddedResources::getNamedResource ("", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (EmbeddedResources::getOriginalFilename (nullptr), nullptr);
    EXPECT_EQ (EmbeddedResources::getOriginalFilename ("no_such_symbol"), nullptr);
    EXPECT_EQ (EmbeddedResources::getOriginalFilename ("in.wav"), nullptr); // file names are not symbol names
    const auto missing = EmbeddedResources::findByFilename ("no such file.png");
    EXPECT_EQ (missing.first, nullptr);
    EXPECT_EQ (missing.second, 0);
    EXPECT_FALSE (resolveWidgetImage ("no such file.png", "base/").isValid());
}

TEST (EmbeddedResources, TableIsConsistent)
{
    juce::StringArray seen;
    for (int i = 0; i < EmbeddedResources::resourceCount; ++i)
    {
        const juce::String symbol (EmbeddedResources::resourceNames[i]);
        const juce::String file (EmbeddedResources::fileNames[i]);
        SCOPED_TRACE (file.toStdString());

        auto expected = symbolFor (file);
        // Each further clash appends another "2", so a third file with the same derived name
        // expects a suffix of "22".
        while (seen.contains (expected))
            expected << "2";
        EXPECT_EQ (symbol, expected);
        seen.add (symbol);

        EXPECT_STREQ (EmbeddedResources::getOriginalFilename (symbol.toRawUTF8()), file.toRawUTF8());
        int size = -1;
        const char* data = EmbeddedResources::getNamedResource (symbol.toRawUTF8(), size);
        ASSERT_NE (data, nullptr);
        ASSERT_GE (size, 0);
        // Reading data[size] is in bounds only because the size was just asserted to be
        // non-negative.
        EXPECT_EQ (data[size], 0); // a zero byte follows the data

        // Lookup by file name finds the first entry of that name.
        int first = 0;
        // This loop always stops at or before entry i, since entry i itself has this file name.
        while (file != EmbeddedResources::fileNames[first])
            ++first;
        int firstSize = 0;
        const char* firstData =
            EmbeddedResources::getNamedResource (EmbeddedResources::resourceNames[first], firstSize);
        const auto found = EmbeddedResources::findByFilename (file);
        EXPECT_EQ (found.first, firstData);
        EXPECT_EQ (found.second, firstSize);

        // Names are case-sensitive.
        const auto flipped = symbol.substring (0, 1).toUpperCase() == symbol.substring (0, 1)
                                 ? symbol.substring (0, 1).toLowerCase() + symbol.substring (1)
                                 : symbol.substring (0, 1).toUpperCase() + symbol.substring (1);
        // Skipped when the first character has no case, or when the flipped name belongs to an
        // earlier entry that would rightly be found.
        if (flipped != symbol && ! seen.contains (flipped))
            EXPECT_EQ (EmbeddedResources::getOriginalFilename (flipped.toRawUTF8()), nullptr);
    }
}

TEST (SharedFont, OneInstanceWhileHeldAndANewOneAfter)
{
    std::weak_ptr<MySharedData> first;
    {
        auto a = MySharedData::getInstance();
        auto b = MySharedData::getInstance();
        EXPECT_EQ (a, b);
        ASSERT_NE (a->typeface, nullptr);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        a->typeface->getGlyphPositions ("Rig", glyphs, offsets);
        EXPECT_EQ (glyphs.size(), 3);
        EXPECT_GT (offsets.getLast(), 0.0f);
        // Only a weak reference is kept, so once a and b leave scope the instance is gone unless
        // something else still holds it.
        first = a;
    }
    EXPECT_TRUE (first.expired());
    auto again = MySharedData::getInstance();
    EXPECT_NE (again, nullptr);
    EXPECT_GT (MySharedData::getFontDataSize(), 1000u);
}

TEST (EmbeddedResources, WidgetImagesByFileName)
{
    if (EmbeddedResources::findByFilename ("PowerIcon.png").first == nullptr)
        GTEST_SKIP() << "PowerIcon.png is not embedded";

    const auto plain = resolveWidgetImage ("PowerIcon.png", {});
    ASSERT_TRUE (plain.isValid());
    EXPECT_TRUE (resolveWidgetImage ("PowerIcon.png", "base/").isValid());
    // An "@"-prefixed path resolves when a base is given and fails without one.
    EXPECT_TRUE (resolveWidgetImage ("@Graphics/Icons/PowerIcon.png", "base/").isValid());
    EXPECT_FALSE (resolveWidgetImage ("@Graphics/Icons/PowerIcon.png", {}).isValid());
    EXPECT_FALSE (resolveWidgetImage ("Graphics/Icons/PowerIcon.png", "base/").isValid()); // no "@": not cut
    // A lower-case spelling misses, because file-name lookup is case-sensitive.
    EXPECT_FALSE (resolveWidgetImage ("powericon.png", {}).isValid());
    // Shared through the image cache under the resource's address.
    EXPECT_EQ (resolveWidgetImage ("PowerIcon.png", {}).getPixelData(), plain.getPixelData());
}
