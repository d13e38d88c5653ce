#pragma once
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "tests/testkit/QuietX.h"
#include "tests/testkit/TestKit.h"

// Helpers of the GUI tests that draw under an X server: pictures saved under the build folder,
// colour checks with a tolerance, a quiet X error handler.
namespace gallery
{
inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

using testkit::installQuietXErrorHandler;

// The folder the pictures go to: "screenshots" beside the test binary (inside the build folder).
inline juce::File pictureFolder()
{
    auto folder = testkit::programFile().getParentDirectory().getChildFile ("screenshots");
    folder.createDirectory();
    return folder;
}

inline juce::File savePicture (const juce::Image& image, const juce::String& name)
{
    auto file = pictureFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    if (colourDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not near "
                                         << expected.toDisplayString (true);
}

// An opaque stage of one colour that holds the component under test at (0, 0).
struct Stage : public juce::Component
{
    explicit Stage (juce::Colour c) : colour (c) { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
} // namespace gallery

#define REQUIRE_DISPLAY()                                                                                              \
    if (! gallery::hasDisplay())                                                                                       \
        GTEST_SKIP() << "no DISPLAY";
