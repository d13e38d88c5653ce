// The capture file reader: layout, settings, description and hostile input.
#include "toolkit/EmbeddedResources.h"
#include "players/capture/CapturePlayer.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>

using namespace ProfilingPlayer;
using CaptureFormat::OwnerValue;
using CaptureFormat::SettingsScope;

namespace
{
// Parses a whole memory block with every setting read by default; tests pass
// withoutPresenceAndDepth to see what that scope drops.
CaptureFormat::ParsedCapture parse (const juce::MemoryBlock& b, SettingsScope scope = SettingsScope::all)
{
    return CaptureFormat::parse (b.getData(), b.getSize(), scope);
}
} // namespace

TEST (CaptureFile, PairsGivePreFrontToBackAndPostBackToFront)
{
    // Pairs (A, B) as stored: (0.1, 1.0), (0.2, 0.0), (0.3, 0.0).
    capturetest::Spec spec;
    spec.pre = { 1.0f, 0.0f, 0.0f };
    spec.post = { 0.3f, 0.2f, 0.1f };
    // The test kit writes one pair of floats per sample index, A from post and B from pre, and it
    // stores post in reverse order.
    const auto bytes = capturetest::make (spec);
    // The writer stores post back to front: check the raw pairs first.
    const auto p = parse (bytes);
    ASSERT_TRUE (p.complete) << p.error;
    const auto* tail = static_cast<const float*> (bytes.getData()) + 0; // silence unused warnings
    juce::ignoreUnused (tail);
    // The three pairs are the last 24 bytes (3 pairs of two 4-byte floats); raw[0] and raw[1] form
    // the first pair, while raw[2] and raw[4] are the A values of the second and third pairs.
    const float* raw =
        reinterpret_cast<const float*> (static_cast<const char*> (bytes.getData()) + bytes.getSize() - 24);
    EXPECT_FLOAT_EQ (raw[0], 0.1f);
    EXPECT_FLOAT_EQ (raw[1], 1.0f);
    EXPECT_FLOAT_EQ (raw[2], 0.2f);
    EXPECT_FLOAT_EQ (raw[4], 0.3f);
    // The parser undoes the reversal, so both buffers come back in the order the spec gave them.
    ASSERT_EQ (p.pre.getNumSamples(), 3);
    const float pre[] = { 1.0f, 0.0f, 0.0f }, post[] = { 0.3f, 0.2f, 0.1f };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (p.pre.getSample (0, i), pre[i]);
        EXPECT_FLOAT_EQ (p.post.getSample (0, i), post[i]);
    }
    // 44100 comes from the test kit's default, since this spec sets no rate.
    EXPECT_EQ (p.kernelRate, 44100);
}

TEST (CaptureFile, SwitchTexts)
{
    const std::pair<const char*, bool> cases[] = { { "1", true },    { "2", true },   { "-3", true },
                                                   { "true", true }, { "YES", true }, { " Yes ", true },
                                                   { "TrUe", true }, { "0", false },  { "no", false },
                                                   { "on", false },  { "", false } };
    // Any nonzero integer counts as on, negative ones included, as do "true" and "yes" in any case
    // and with surrounding spaces; "on", "0", "no" and the empty text are all off.
    for (auto [text, on] : cases)
        EXPECT_EQ (CaptureFormat::switchValue (text), on) << text;
}

TEST (CaptureFile, SettingsWithOnlyMaxGainKeepEveryOtherDefault)
{
    capturetest::Spec spec;
    // Only maxGain is given, so every other field must keep the parser's default, and all four
    // switches must stay off.
    spec.settings = { { "maxGain", "30" } };
    const auto p = parse (capturetest::make (spec));
    ASSERT_TRUE (p.complete);
    const auto& s = p.settings;
    EXPECT_FLOAT_EQ (s.maxGainDb, 30.0f);
    EXPECT_FLOAT_EQ (s.kneePosition, 0.5f);
    EXPECT_FLOAT_EQ (s.inputFilterCutoff, 15000.0f);
    EXPECT_FLOAT_EQ (s.ownerValues[OwnerValue::compensation], 1.0f);
    EXPECT_FLOAT_EQ (s.ownerValues[OwnerValue::powerampMax], 1.0f);
    EXPECT_FLOAT_EQ (s.ownerValues[OwnerValue::powerampCap], 22.0f);
    EXPECT_FLOAT_EQ (s.clipperDrive, 0.1f);
    EXPECT_FLOAT_EQ (s.highSplitCutoff, 12000.0f);
    EXPECT_FLOAT_EQ (s.lowSplitCutoff, 200.0f);
    EXPECT_FLOAT_EQ (s.negativeCurveDrive, 1.0f);
    EXPECT_FALSE (s.inputFilterOn || s.fullToneStack || s.powerSectionOn || s.bandSplitOn);
}

TEST (CaptureFile, FileScopeIgnoresPresenceAndDepth)
{
    capturetest::Spec spec;
    spec.settings = { { "hasPresenceAndDepth", "1" },
                      { "presFreq", "7000" },
                      { "depthFreq", "90" },
                      { "presMax", "9" },
                      { "depthMax", "3" },
                      { "powerampCap", "140" } };
    const auto bytes = capturetest::make (spec);
    // The same bytes are parsed twice: the full scope reads the presence and depth keys, while the
    // narrower scope leaves bandSplitOn off and the split cutoffs and depthMax at their defaults
    // of 12000, 200 and 6.
    const auto all = parse (bytes, SettingsScope::all);
    const auto file = parse (bytes, SettingsScope::withoutPresenceAndDepth);
    EXPECT_TRUE (all.settings.bandSplitOn);
    EXPECT_FLOAT_EQ (all.settings.highSplitCutoff, 7000.0f);
    EXPECT_FLOAT_EQ (all.settings.ownerValues[OwnerValue::presMax], 9.0f);
    EXPECT_FALSE (file.settings.bandSplitOn);
    EXPECT_FLOAT_EQ (file.settings.highSplitCutoff, 12000.0f);
    EXPECT_FLOAT_EQ (file.settings.lowSplitCutoff, 200.0f);
    EXPECT_FLOAT_EQ (file.settings.ownerValues[OwnerValue::depthMax], 6.0f);
    // The first fifteen agree.
    EXPECT_FLOAT_EQ (file.settings.ownerValues[OwnerValue::powerampCap], 140.0f);
}

TEST (CaptureFile, DescriptionFromInfoOrEmpty)
{
    capturetest::Spec head;
    head.info = { { "name", "H" }, { "kind", "Amp Head" }, { "extra", "x" } };
    DescriptionHolder d;
    // An info kind of "Amp Head" makes isHead true, and the extra key reaches the extra field.
    EXPECT_TRUE (d.readFrom (parse (capturetest::make (head)).info));
    EXPECT_TRUE (d.isHead());
    EXPECT_EQ (d.extra, "x");

    capturetest::Spec bare;
    bare.info = {};
    // Empty info still parses as complete, and readFrom succeeds with every text empty, so an
    // image without a description loads with a blank one.
    const auto p = parse (capturetest::make (bare));
    EXPECT_TRUE (p.complete);
    DescriptionHolder empty;
    EXPECT_TRUE (empty.readFrom (p.info));
    for (int i = 0; i < DescriptionHolder::numTexts; ++i)
        EXPECT_TRUE (empty.text (i).isEmpty());
}

TEST (CaptureFile, WrongMagicAndHostileSizesAreRefusedWithAReason)
{
    const auto good = capturetest::make();
    // Patches a 4-byte int into a copy of the good image: counting back from the end past the
    // 8-byte pair and the 8-byte rate-and-count header puts the rate at offset 0 and the count at
    // offset 4.
    auto withInt = [&good] (size_t offsetFromKernelHeader, int value)
    {
        // Kernel header: rate then count, just before the 8 bytes of the single pair.
        juce::MemoryBlock b (good);
        const size_t at = good.getSize() - 8 - 8 + offsetFromKernelHeader;
        std::memcpy (static_cast<char*> (b.getData()) + at, &value, 4);
        return b;
    };
    juce::MemoryBlock badMagic (good);
    // Overwrites byte 11, which the parser refuses as a wrong magic.
    static_cast<char*> (badMagic.getData())[11] = '3';

    juce::MemoryBlock hugePicture, negativePicture;
    {
        // A capture without info and settings texts: magic, "", "", picture size.
        for (int size : { 0x7fffffff, -5 })
        {
            // Both images share this layout and differ only in the picture size, which is either
            // far larger than the bytes that follow or negative.
            juce::MemoryOutputStream out;
            out.writeString (CaptureFormat::magic);
            out.writeString ({});
            out.writeString ({});
            out.writeInt (size);
            out.writeInt (44100);
            out.writeInt (2);
            out.writeFloat (0.0f);
            out.writeFloat (1.0f);
            (size > 0 ? hugePicture : negativePicture) = out.getMemoryBlock();
        }
    }

    // The good image holds a single pair, so a count of 4 claims more data than the file has; each
    // case is otherwise the good image.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "wrong magic", badMagic },
        { "rate 0", withInt (0, 0) },
        { "rate 7999", withInt (0, 7999) },
        { "rate 768001", withInt (0, 768001) },
        { "count 0", withInt (4, 0) },
        { "count -2", withInt (4, -2) },
        { "count beyond the file", withInt (4, 4) },
        { "count huge", withInt (4, 0x7ffffffe) },
        { "picture beyond the file", hugePicture },
        { "negative picture", negativePicture },
        { "empty", juce::MemoryBlock() },
    };
    for (const auto& [what, bytes] : cases)
    {
        // Every refusal must come with a reason and leave pre empty, so a caller never receives
        // half a kernel.
        const auto p = parse (bytes);
        EXPECT_FALSE (p.complete) << what;
        EXPECT_TRUE (p.error.isNotEmpty()) << what;
        EXPECT_EQ (p.pre.getNumSamples(), 0) << what;
    }
    // The rate bounds are inclusive: 8000 and 768000 load, while 7999 and 768001 are refused.
    EXPECT_TRUE (parse (withInt (0, 8000)).complete);
    EXPECT_TRUE (parse (withInt (0, 768000)).complete);

    // Every truncation of a good capture is refused without a crash.
    for (size_t n = 0; n < good.getSize(); ++n)
        EXPECT_FALSE (CaptureFormat::parse (good.getData(), n, SettingsScope::all).complete) << n;
}

TEST (CaptureFile, RefusedCaptureLeavesThePlayerUnloadedAndTheHeaderReadable)
{
    ProfilePlayer player;
    auto good = parse (capturetest::make());
    // load returns an empty text on success and the error text otherwise.
    EXPECT_TRUE (player.load (good, true).isEmpty());
    EXPECT_TRUE (player.isLoaded());

    juce::MemoryBlock bad (capturetest::make());
    static_cast<char*> (bad.getData())[11] = 'x';
    auto refused = parse (bad);
    // A failed load after a good one leaves the player unloaded rather than still holding the
    // earlier capture.
    EXPECT_FALSE (player.load (refused, true).isEmpty());
    EXPECT_FALSE (player.isLoaded());

    // The browser's header read does not compare the magic.
    juce::MemoryInputStream in (bad, false);
    // readHeader still reads the info and the picture from the bad-magic image, so such a file can
    // be listed even though it cannot be loaded.
    const auto header = CaptureFormat::readHeader (in);
    EXPECT_TRUE (header.info.hasType ("Info"));
    EXPECT_GT (header.pictureBytes.getSize(), 0u);
}

TEST (CaptureFile, GeneratedCapturesAllLoad)
{
    const auto pack = EmbeddedResources::findByFilename ("Base Pack.SnapshotPack");
    ASSERT_NE (pack.first, nullptr);
    // The pack holds its name, then an int64 member count, then each member as an int64 byte
    // length followed by that many bytes.
    juce::MemoryInputStream in (pack.first, (size_t) pack.second, false);
    EXPECT_EQ (in.readString(), "Base Pack");
    ASSERT_EQ (in.readInt64(), 20);
    int heads = 0;
    for (int i = 0; i < 20; ++i)
    {
        juce::MemoryBlock member;
        // Reads a length and then exactly that many bytes, so each pass consumes one member and
        // leaves the stream at the next.
        in.readIntoMemoryBlock (member, (ssize_t) in.readInt64());
        auto parsed = CaptureFormat::parse (member.getData(), member.getSize(), SettingsScope::all);
        ASSERT_TRUE (parsed.complete) << i << parsed.error;
        EXPECT_EQ (parsed.pre.getNumSamples(), 1024);
        DescriptionHolder d;
        EXPECT_TRUE (d.readFrom (parsed.info));
        EXPECT_TRUE (d.name.startsWith ("Base "));
        heads += d.isHead() ? 1 : 0;
    }
    // Five of the twenty members are heads, and the stream must end right after the last member,
    // with no trailing data.
    EXPECT_EQ (heads, 5);
    EXPECT_TRUE (in.isExhausted());

    // The embedded fallback capture must also parse as complete.
    const auto fallback = EmbeddedResources::findByFilename ("DefaultCapture.KVSnapshot");
    ASSERT_NE (fallback.first, nullptr);
    EXPECT_TRUE (CaptureFormat::parse (fallback.first, (size_t) fallback.second, SettingsScope::all).complete);
}

namespace
{
// A stream over bytes that reports a length of its own.
class WrongLengthStream final : public juce::InputStream
{
public:
    // Forwards every read and seek to a memory stream over the bytes but reports the claimed
    // length; isExhausted still follows the real data.
    WrongLengthStream (const juce::MemoryBlock& b, juce::int64 claimed) : in (b, false), length (claimed) {}
    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return in.isExhausted(); }
    int read (void* destination, int maxBytes) override { return in.read (destination, maxBytes); }
    juce::int64 getPosition() override { return in.getPosition(); }
    bool setPosition (juce::int64 p) override { return in.setPosition (p); }

private:
    juce::MemoryInputStream in;
    juce::int64 length;
};
} // namespace

TEST (CaptureFile, HeaderReadTrustsNoStreamLength)
{
    const auto image = capturetest::make();
    const auto pictureSize = capturetest::picturePng().getSize();

    // A file deleted after it was opened: JUCE's stream then reads its length as 0.
    {
        // The file is written, opened, then deleted while still open; readHeader must still yield
        // the name and the whole picture.
        const auto file = capturetest::writeFile (testkit::freshFolder ("gone").getChildFile ("a.KVSnapshot"), image);
        juce::FileInputStream in (file);
        ASSERT_TRUE (in.openedOk());
        ASSERT_TRUE (file.deleteFile());
        CaptureFormat::Header header;
        EXPECT_NO_THROW (header = CaptureFormat::readHeader (in));
        EXPECT_EQ (header.info.getProperty ("name").toString(), "Test");
        EXPECT_EQ (header.pictureBytes.getSize(), pictureSize);
    }

    // Streams whose length is unknown, short, or far beyond the data.
    for (juce::int64 claimed : { (juce::int64) -1, (juce::int64) 0, (juce::int64) 20, (juce::int64) 1 << 40 })
    {
        // Claims of -1, 0, 20 and 2^40 bytes must all give the same complete header, so readHeader
        // has to rely on what its reads return rather than on getTotalLength.
        WrongLengthStream in (image, claimed);
        CaptureFormat::Header header;
        EXPECT_NO_THROW (header = CaptureFormat::readHeader (in)) << claimed;
        EXPECT_EQ (header.info.getProperty ("name").toString(), "Test") << claimed;
        EXPECT_EQ (header.pictureBytes.getSize(), pictureSize) << claimed;
    }
}
