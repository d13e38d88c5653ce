/*
 * Deterministic drawing helpers for the asset generators: PNG encoding into memory, a string hash
 * that drives seeded colours, a seeded number generator, lazily loaded fonts with fitted text, and
 * a file writer that leaves identical files alone. The typefaces live in one singleton, created on
 * first use and deleted by JUCE at shutdown, so font() needs JUCE initialised first.
 */
#include "tools/artkit/ArtKit.h"

namespace artkit
{
juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::uint32 hashOf (const juce::String& text)
{
    juce::uint32 h = 2166136261u;
    // Hashes the UTF-8 bytes one at a time, xor then multiply, wrapping at 32 bits.
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        h ^= (juce::uint8) *p;
        h *= 16777619u;
    }
    return h;
}

juce::Colour colourFor (const juce::String& seed, float saturation, float brightness)
{
    const auto h = hashOf (seed);
    // The hash picks the hue in whole degrees: a hash of 1000 gives 1000 % 360 = 280, so hue
    // 280/360 ≈ 0.778; alpha is always opaque.
    return juce::Colour::fromHSV ((float) (h % 360u) / 360.0f, saturation, brightness, 1.0f);
}

namespace
{
juce::Typeface::Ptr loadTypeface (const char* path)
{
    juce::File file (path);
    juce::MemoryBlock data;
    // Yields null when the file is missing, unreadable or empty, and font() then falls back to the
    // default font.
    if (file.existsAsFile() && file.loadFileAsData (data) && data.getSize() > 0)
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    return nullptr;
}

// The two typefaces, loaded on first use and released when JUCE shuts down.
class Typefaces : private juce::DeletedAtShutdown
{
public:
    Typefaces()
        : regular (loadTypeface ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")),
          bold (loadTypeface ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))
    {
    }

    // Clears the singleton pointer as the object is deleted at shutdown, so a later getInstance()
    // makes a new one rather than returning the deleted one.
    ~Typefaces() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr regular, bold;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Typefaces)
};

JUCE_IMPLEMENT_SINGLETON (Typefaces)
} // namespace

juce::Font font (float height, bool bold)
{
    const auto* faces = Typefaces::getInstance();
    const auto& face = bold ? faces->bold : faces->regular;
    if (face != nullptr)
        return juce::Font (face).withHeight (height);
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::uint32 Random::nextInt()
{
    state = state * 1664525u + 1013904223u;
    return state;
}

float Random::nextFloat()
{
    // Keeps the top 24 bits, which a float holds exactly, giving 0 up to 16777215/16777216 and
    // never 1.
    return (float) (nextInt() >> 8) / (float) (1u << 24);
}

float Random::nextSigned()
{
    return nextFloat() * 2.0f - 1.0f;
}

void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height, bool bold,
                     juce::Colour colour)
{
    auto f = font (height, bold);
    // Shrinks by 8% per step until the text fits or the height reaches 4. For example, text 130
    // wide at height 20 in a 100-wide area needs four steps if width scales with height (130 ×
    // 0.92⁴ ≈ 93), ending near height 14.3.
    while (f.getHeight() > 4.0f && f.getStringWidthFloat (text) > area.getWidth())
        f = f.withHeight (f.getHeight() * 0.92f);
    g.setColour (colour);
    g.setFont (f);
    g.drawText (text, area, juce::Justification::centred, false);
}

bool saveIfChanged (const juce::File& file, const juce::MemoryBlock& data)
{
    file.getParentDirectory().createDirectory();
    if (file.existsAsFile())
    {
        juce::MemoryBlock old;
        // An identical file is not rewritten, so its modification time stays, and this counts as
        // success; a failed read falls through to a rewrite.
        if (file.loadFileAsData (old) && old == data)
            return true;
    }
    return file.replaceWithData (data.getData(), data.getSize());
}
} // namespace artkit
