/*
 * Tests the graphics archive reader and the bounded picture decoder. The GraphicsStore tests build
 * archives in memory with appendRecord, load them from a file, and then check the names and byte
 * blocks kept, lookups by name, the shared decode cache, and that hostile or cut-short archives
 * give only the bytes that are present. The ImageLimits tests check that picture sizes are read
 * from PNG, GIF and JPEG headers, that oversized or malformed pictures are refused before
 * decoding, and that valid pictures decode to the expected pixels. That includes GIF frames
 * written with giflib: offset, interlaced, or with a transparent colour. Random corruption and
 * every truncation are run only to show that nothing crashes.
 */
#include "tests/toolkit/ToolkitTestKit.h"
#include "toolkit/GraphicsStore.h"
#include <gif_lib.h>
#include <vector>

using namespace toolkittest;

namespace
{
// A w by h picture filled with one colour and PNG-encoded. It is ARGB, so an alpha below full
// survives.
juce::MemoryBlock pngOf (juce::Colour colour, int w = 4, int h = 4)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return encodePng (image);
}

// Builds a block with one byte per value, taken from the first byte of each int's storage.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock b;
    for (int v : values)
        b.append (&v, 1);
    return b;
}

// Loads through writeFile and load, the path a stored archive takes.
std::unique_ptr<GraphicsStore> loadBytes (const juce::MemoryBlock& archive)
{
    auto store = std::make_unique<GraphicsStore>();
    store->load (writeFile (archive));
    return store;
}

// One record the store must hold after loading: its name and the size of its byte block, in load
// order.
struct ExpectedRecord
{
    juce::String name;
    size_t size;
};

// A named case: make builds the archive bytes, and records lists exactly what the store must hold
// afterwards.
struct HostileCase
{
    const char* what;
    std::function<juce::MemoryBlock()> make;
    std::vector<ExpectedRecord> records;
};
} // namespace

TEST (GraphicsArchive, HostileFilesLoadWhatIsThereAndNoMore)
{
    const auto red = pngOf (juce::Colours::red);
    const auto redSize = red.getSize();

    // The cases cover an empty file, a cut at each field of a record, size fields too large or
    // negative, an overlong name and a non-ASCII name.
    const std::vector<HostileCase> cases = {
        { "zero-byte file", [] { return juce::MemoryBlock(); }, {} },
        { "two plain records",
          [&]
          {
              juce::MemoryOutputStream out;
              appendRecord (out, "a.png", red);
              appendRecord (out, "b.png", bytes ({ 1, 2, 3 }));
              return out.getMemoryBlock();
          },
          { { "a.png", redSize }, { "b.png", 3 } } },
        { "truncated last record keeps the bytes that are there",
          [&]
          {
              juce::MemoryOutputStream out;
              appendRecord (out, "a.png", red);
              // The record claims 1000 bytes but only 4 follow, so the store keeps those 4 bytes
              // instead of failing.
              appendRecord (out, "cut.png", 1000, bytes ({ 9, 9, 9, 9 }));
              return out.getMemoryBlock();
          },
          { { "a.png", redSize }, { "cut.png", 4 } } },
        { "oversized size reads only what remains",
          []
          {
              juce::MemoryOutputStream out;
              // The largest int64 size: the reader must take the 5 remaining bytes and not try to
              // hold the claimed amount.
              appendRecord (out, "huge.png", std::numeric_limits<juce::int64>::max(), bytes ({ 1, 2, 3, 4, 5 }));
              return out.getMemoryBlock();
          },
          { { "huge.png", 5 } } },
        { "negative size takes the rest of the file",
          []
          {
              juce::MemoryOutputStream out;
              appendRecord (out, "neg.png", -5, bytes ({ 1, 2, 3, 4, 5, 6, 7 }));
              return out.getMemoryBlock();
          },
          { { "neg.png", 7 } } },
        { "most negative size",
          []
          {
              juce::MemoryOutputStream out;
              // The most negative int64 cannot be negated without overflow, yet it must still give
              // the one remaining byte.
              appendRecord (out, "min.png", std::numeric_limits<juce::int64>::min(), bytes ({ 1 }));
              return out.getMemoryBlock();
          },
          { { "min.png", 1 } } },
        { "name without end makes one empty record",
          []
          {
              juce::MemoryOutputStream out;
              // Nine bytes with no zero byte after them: the name runs to the end of the file.
              out.write ("noend.png", 9);
              return out.getMemoryBlock();
          },
          { { "noend.png", 0 } } },
        { "size cut short reads as 0",
          []
          {
              juce::MemoryOutputStream out;
              out.write ("short.png", 10); // with its zero byte
              // Only 3 bytes follow the name, too few for the size field.
              out.write ("\x05\x00\x00", 3);
              return out.getMemoryBlock();
          },
          { { "short.png", 0 } } },
        { "record of size 0 stays in the lists",
          [&]
          {
              juce::MemoryOutputStream out;
              appendRecord (out, "empty.png", juce::MemoryBlock());
              appendRecord (out, "a.png", red);
              return out.getMemoryBlock();
          },
          { { "empty.png", 0 }, { "a.png", redSize } } },
        { "overlong name ends the load, earlier records stay",
          [&]
          {
              juce::MemoryOutputStream out;
              appendRecord (out, "a.png", red);
              // A name 10 bytes past GraphicsStore::maxNameBytes with no end after it; a.png, read
              // before it, must stay.
              out.write (juce::String::repeatedString ("x", GraphicsStore::maxNameBytes + 10).toRawUTF8(),
                         (size_t) GraphicsStore::maxNameBytes + 10);
              return out.getMemoryBlock();
          },
          { { "a.png", redSize } } },
        { "UTF-8 names",
          []
          {
              juce::MemoryOutputStream out;
              // The name's bytes are UTF-8 and must come back as the same juce::String.
              appendRecord (out, juce::String (juce::CharPointer_UTF8 ("K\xc3\xb6nig.png")), bytes ({ 7 }));
              return out.getMemoryBlock();
          },
          { { juce::String (juce::CharPointer_UTF8 ("K\xc3\xb6nig.png")), 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto store = loadBytes (c.make());
        // Names and data are parallel lists. Both sizes are asserted before indexing, so a short
        // list stops the case instead of reading past its end.
        ASSERT_EQ (store->imageNames.size(), (int) c.records.size());
        ASSERT_EQ (store->imageData.size(), (int) c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i)
        {
            EXPECT_EQ (store->imageNames[(int) i], c.records[i].name);
            EXPECT_EQ (store->imageData[(int) i].getSize(), c.records[i].size);
        }
    }
}

TEST (GraphicsArchive, MissingFileLeavesTheStoreEmpty)
{
    GraphicsStore store;
    // A path that does not exist and a default File must both leave the store empty.
    store.load (juce::File ("/nonexistent/folder/newgfx.dat"));
    store.load (juce::File());
    EXPECT_TRUE (store.imageNames.isEmpty());
    EXPECT_FALSE (store.getImage ("anything.png").isValid());
}

TEST (GraphicsArchive, LookupByFileNamePartFirstRecordWinsCaseSensitive)
{
    juce::MemoryOutputStream out;
    // Two records share a name; lookups must return the first one, the red picture.
    appendRecord (out, "PelliardBG.png", pngOf (juce::Colours::red));
    appendRecord (out, "PelliardBG.png", pngOf (juce::Colours::blue));
    // An empty name, reached only through a lookup path that ends in '/'.
    appendRecord (out, "", pngOf (juce::Colours::green));
    // A PNG signature followed by junk: found by name but not decodable, so the lookup gives an
    // invalid image.
    appendRecord (out, "broken.png", bytes ({ 0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6 }));
    // Too short for any picture header.
    appendRecord (out, "tiny.png", bytes ({ 1, 2, 3, 4 }));
    appendRecord (out, "Folder/Inside.png", pngOf (juce::Colours::white));
    const auto store = loadBytes (out.getMemoryBlock());

    const auto first = store->getImage ("PelliardBG.png");
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getPixelAt (1, 1), juce::Colours::red);

    // The lookup uses only the part after the last '/', so folder prefixes still find the first
    // record.
    const auto viaFolders = store->getImage ("@Graphics/Amps/Pelliard/PelliardBG.png");
    ASSERT_TRUE (viaFolders.isValid());
    EXPECT_EQ (viaFolders.getPixelAt (1, 1), juce::Colours::red);

    // Matching is exact: a change of case or a leading space makes the lookup miss.
    EXPECT_FALSE (store->getImage ("pelliardbg.png").isValid());
    EXPECT_FALSE (store->getImage (" PelliardBG.png").isValid());

    // A name ending in "/" looks up the empty name.
    const auto emptyName = store->getImage ("@Graphics/");
    ASSERT_TRUE (emptyName.isValid());
    EXPECT_EQ (emptyName.getPixelAt (0, 0), juce::Colours::green);

    EXPECT_FALSE (store->getImage ("broken.png").isValid());
    EXPECT_FALSE (store->getImage ("tiny.png").isValid());
    // A record whose name holds "/" can never be found.
    EXPECT_FALSE (store->getImage ("Folder/Inside.png").isValid());
}

TEST (GraphicsArchive, DecodedPicturesAreSharedAndStoresDoNotMix)
{
    juce::MemoryOutputStream out1, out2;
    appendRecord (out1, "same.png", pngOf (juce::Colours::red));
    appendRecord (out2, "same.png", pngOf (juce::Colours::blue));
    const auto storeA = loadBytes (out1.getMemoryBlock());
    const auto storeB = loadBytes (out2.getMemoryBlock());

    const auto a1 = storeA->getImage ("same.png");
    const auto a2 = storeA->getImage ("same.png");
    // The same pixel data pointer shows that the second lookup reused the first decode.
    EXPECT_EQ (a1.getPixelData(), a2.getPixelData()); // decoded once, shared through the cache
    EXPECT_EQ (storeB->getImage ("same.png").getPixelAt (0, 0), juce::Colours::blue);
    // Cache keys differ between stores, so equal names in two archives never share a cached
    // picture.
    EXPECT_NE (storeA->cacheKeyFor (0), storeB->cacheKeyFor (0));
}

TEST (GraphicsArchive, HostilePictureSizesAreRefusedBeforeDecoding)
{
    // A valid PNG whose header is rewritten to claim a huge size.
    auto png = pngOf (juce::Colours::red);
    auto* d = static_cast<juce::uint8*> (png.getData());
    const juce::uint8 huge[] = { 0x00, 0x01, 0x86, 0xa0 }; // 100000
    // Width and height both become 100000, so the header claims ten billion pixels while the data
    // still encodes 4 by 4.
    memcpy (d + 16, huge, 4);
    memcpy (d + 20, huge, 4);

    juce::MemoryBlock gif;
    gif.append ("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13);

    juce::MemoryBlock jpeg (bytes ({ 0xff, 0xd8, 0xff, 0xc0, 0x00, 0x11, 0x08, 0xff, 0xff, 0xff, 0xff, 0x03 }));

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        bool readable;
        int w, h;
    };
    // Readable cases must report the claimed size and still fail isWithinLimits; unreadable ones
    // fail both checks. Every case must give an invalid image when stored and looked up.
    const Case cases[] = {
        { "png claiming 100000 x 100000", png, true, 100000, 100000 },
        { "gif claiming 65535 x 65535", gif, true, 65535, 65535 },
        { "jpeg claiming 65535 x 65535", jpeg, true, 65535, 65535 },
        { "jpeg without a frame header", bytes ({ 0xff, 0xd8, 0xff, 0xd9, 0, 0 }), false, 0, 0 },
        { "jpeg segment running past the end", bytes ({ 0xff, 0xd8, 0xff, 0xe0, 0xff, 0xff, 1, 2 }), false, 0, 0 },
        { "png signature without IHDR",
          bytes ({ 0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 'X', 'X', 'X', 'X', 0, 0, 0, 1, 0, 0, 0, 1 }), false, 0,
          0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int w = 0, h = 0;
        // readImageSize reports whether a size could be read at all; w and h are compared only
        // when it could.
        EXPECT_EQ (ImageLimits::readImageSize (c.data.getData(), c.data.getSize(), w, h), c.readable);
        if (c.readable)
        {
            EXPECT_EQ (w, c.w);
            EXPECT_EQ (h, c.h);
        }
        EXPECT_FALSE (ImageLimits::isWithinLimits (c.data.getData(), c.data.getSize()));

        juce::MemoryOutputStream out;
        appendRecord (out, "hostile.png", c.data);
        // The same refusal must hold through the store's lookup, not only in ImageLimits called
        // directly.
        EXPECT_FALSE (loadBytes (out.getMemoryBlock())->getImage ("hostile.png").isValid());
    }

    // A normal 300 by 7 PNG reads its true size, so the cases above are refused for their sizes
    // and not for their format.
    const auto fine = pngOf (juce::Colours::red, 300, 7);
    int w = 0, h = 0;
    ASSERT_TRUE (ImageLimits::readImageSize (fine.getData(), fine.getSize(), w, h));
    EXPECT_EQ (w, 300);
    EXPECT_EQ (h, 7);
}

TEST (GraphicsArchive, EveryPrefixOfAnArchiveLoadsWithoutHarm)
{
    juce::MemoryOutputStream out;
    appendRecord (out, "one.png", pngOf (juce::Colours::red));
    appendRecord (out, "two.png", pngOf (juce::Colours::blue));
    const auto whole = out.getMemoryBlock();

    // Every cut from 0 bytes up to the whole archive, both ends included.
    for (size_t cut = 0; cut <= whole.getSize(); ++cut)
    {
        juce::MemoryBlock prefix (whole.getData(), cut);
        const auto store = loadBytes (prefix);
        // Whatever the cut, names and data stay paired, no more than two records appear, and the
        // data held never exceeds the bytes given.
        ASSERT_EQ (store->imageNames.size(), store->imageData.size());
        ASSERT_LE (store->imageNames.size(), 2);
        size_t total = 0;
        for (auto& block : store->imageData)
            total += block.getSize();
        ASSERT_LE (total, cut);
        // Lookups on a partial archive only have to return; their results are not checked.
        store->getImage ("one.png");
        store->getImage ("two.png");
    }
}

namespace
{
juce::MemoryBlock jpegOf (juce::Colour colour, int w, int h)
{
    // RGB, because JPEG has no alpha channel.
    juce::Image image (juce::Image::RGB, w, h, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryBlock block;
    // false writes from the start of block instead of appending to its contents; the flush comes
    // before block is returned.
    juce::MemoryOutputStream out (block, false);
    juce::JPEGImageFormat().writeImageToStream (image, out);
    out.flush();
    return block;
}

// A 2 x 1 GIF: red and blue pixels.
juce::MemoryBlock smallGif()
{
    const juce::uint8 gif[] = { 'G',  'I', 'F',  '8',  '9', 'a',  2, 0, 1, 0, 0x80, 0, 0, // header, 2-colour table
                                0xff, 0,   0,    0,    0,   0xff,                         // red, blue
                                0x2c, 0,   0,    0,    0,   2,    0, 1, 0, 0,             // image descriptor
                                2,    2,   0x44, 0x0a, 0,                                 // LZW data: clear, 0, 1, end
                                0x3b };
    return juce::MemoryBlock (gif, sizeof (gif));
}
} // namespace

TEST (PictureDecoding, ValidPicturesOfEachFormat)
{
    // Alpha 0x80 red, to check that partial transparency survives the decode.
    const auto png = pngOf (juce::Colour (0x80ff0000), 5, 3);
    const auto fromPng = ImageLimits::decodeBounded (png.getData(), png.getSize());
    ASSERT_TRUE (fromPng.isValid());
    EXPECT_EQ (fromPng.getWidth(), 5);
    EXPECT_EQ (fromPng.getHeight(), 3);
    EXPECT_EQ (fromPng.getPixelAt (2, 1).getAlpha(), 0x80);
    EXPECT_NEAR (fromPng.getPixelAt (2, 1).getRed(), 0xff, 4); // stored premultiplied
    EXPECT_EQ (fromPng.getPixelAt (2, 1).getGreen(), 0);

    const auto jpeg = jpegOf (juce::Colours::blue, 16, 8);
    const auto fromJpeg = ImageLimits::decodeBounded (jpeg.getData(), jpeg.getSize());
    ASSERT_TRUE (fromJpeg.isValid());
    EXPECT_EQ (fromJpeg.getWidth(), 16);
    // JPEG is lossy, so the blue at the centre pixel is checked by range instead of exactly.
    EXPECT_GT (fromJpeg.getPixelAt (8, 4).getBlue(), 200);
    EXPECT_LT (fromJpeg.getPixelAt (8, 4).getRed(), 50);

    const auto gif = smallGif();
    int w = 0, h = 0;
    ASSERT_TRUE (ImageLimits::readImageSize (gif.getData(), gif.getSize(), w, h));
    EXPECT_EQ (w, 2);
    EXPECT_EQ (h, 1);
    const auto fromGif = ImageLimits::decodeBounded (gif.getData(), gif.getSize());
    ASSERT_TRUE (fromGif.isValid());
    EXPECT_EQ (fromGif.getPixelAt (0, 0), juce::Colours::red);
    EXPECT_EQ (fromGif.getPixelAt (1, 0), juce::Colour (0xff0000ff));
}

namespace
{
// The one frame gifOf writes: its rectangle inside the picture, whether its rows are stored
// interlaced, and the palette index drawn as transparent.
struct GifFrame
{
    juce::Rectangle<int> area; // the frame within the picture
    bool interlaced = false;
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

// giflib's output callback. UserData is the stream given to EGifOpen, and returning size reports
// every byte as written.
int writeGifBytes (GifFileType* gif, const GifByteType* data, int size)
{
    static_cast<juce::MemoryOutputStream*> (gif->UserData)->write (data, (size_t) size);
    return size;
}

// A GIF of four colours (red, green, blue, white) written with giflib; frame pixel (x, y) has
// colour (x + 2 y) % 4.
juce::MemoryBlock gifOf (int width, int height, const GifFrame& frame)
{
    juce::MemoryOutputStream out;
    int error = 0;
    auto* gif = EGifOpen (&out, writeGifBytes, &error);
    GifColorType colours[] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
    // Four colours; the colour resolution of 2 passed with the screen descriptor matches them.
    auto* map = GifMakeMapObject (4, colours);
    // true selects GIF89, the version that carries the graphics control extension.
    EGifSetGifVersion (gif, true);
    EGifPutScreenDesc (gif, width, height, 2, 0, map);
    // The transparency is written as a graphics control extension ahead of the image descriptor,
    // so it applies to the frame that follows.
    if (frame.transparentIndex != NO_TRANSPARENT_COLOR)
    {
        GraphicsControlBlock control {};
        control.TransparentColor = frame.transparentIndex;
        GifByteType extension[4];
        const auto length = EGifGCBToExtension (&control, extension);
        EGifPutExtension (gif, GRAPHICS_EXT_FUNC_CODE, (int) length, extension);
    }
    const auto& a = frame.area;
    EGifPutImageDesc (gif, a.getX(), a.getY(), a.getWidth(), a.getHeight(), frame.interlaced, nullptr);
    std::vector<int> rows;
    // Interlaced rows go out in GIF pass order: every 8th row from 0, every 8th from 4, every 4th
    // from 2, then every 2nd from 1. For 19 rows that is 0, 8, 16, 4, 12, 2, 6, 10, 14, 18, then
    // the odd rows.
    if (frame.interlaced)
        for (auto [start, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } })
            for (int y = start; y < a.getHeight(); y += step)
                rows.push_back (y);
    else
        for (int y = 0; y < a.getHeight(); ++y)
            rows.push_back (y);
    std::vector<GifPixelType> line ((size_t) a.getWidth());
    for (int y : rows)
    {
        for (int x = 0; x < a.getWidth(); ++x)
            line[(size_t) x] = (GifPixelType) ((x + 2 * y) % 4);
        EGifPutLine (gif, line.data(), a.getWidth());
    }
    EGifCloseFile (gif, &error);
    GifFreeMapObject (map);
    return out.getMemoryBlock();
}
} // namespace

TEST (PictureDecoding, GifFramesDecodeInPlace)
{
    // In gifOf's palette order. Colour (0xff00ff00) is full green, unlike juce::Colours::green.
    const juce::Colour palette[] = { juce::Colours::red, juce::Colour (0xff00ff00), juce::Colour (0xff0000ff),
                                     juce::Colours::white };
    struct Case
    {
        const char* what;
        int width, height;
        GifFrame frame;
    };
    // Frame areas are x, y, width and height; the last case makes index 3, white, transparent.
    const Case cases[] = {
        { "plain", 7, 5, { { 0, 0, 7, 5 } } },
        { "interlaced", 6, 19, { { 0, 0, 6, 19 }, true } },
        { "frame inside the picture", 9, 8, { { 2, 3, 4, 4 } } },
        { "transparent colour", 5, 4, { { 0, 0, 5, 4 }, false, 3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto data = gifOf (c.width, c.height, c.frame);
        const auto image = ImageLimits::decodeBounded (data.getData(), data.getSize());
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), c.width);
        ASSERT_EQ (image.getHeight(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const auto inFrame = c.frame.area.contains (x, y);
                // The index is measured from the frame's origin, as gifOf wrote it. For example,
                // at (3, 4) in the frame-inside case: (3 − 2 + 2 × (4 − 3)) % 4 = 3, white.
                const int index = (x - c.frame.area.getX() + 2 * (y - c.frame.area.getY())) % 4;
                // Outside the frame, and wherever the transparent index falls, the pixel must be
                // juce::Colour(), fully transparent black.
                const auto expected = ! inFrame || index == c.frame.transparentIndex ? juce::Colour() : palette[index];
                ASSERT_EQ (image.getPixelAt (x, y).getARGB(), expected.getARGB()) << x << ", " << y;
            }
    }

    // A frame reaching past the picture, or a picture beyond the limits, decodes to nothing.
    for (const auto& data : { gifOf (4, 4, { { 2, 2, 4, 4 } }), gifOf (ImageLimits::maxSide, 300, { { 0, 0, 2, 2 } }) })
        EXPECT_FALSE (ImageLimits::decodeBounded (data.getData(), data.getSize()).isValid());
}

TEST (PictureDecoding, TruncatedAndCorruptedPicturesNeverCrash)
{
    const juce::MemoryBlock pictures[] = { pngOf (juce::Colours::red, 6, 6), jpegOf (juce::Colours::green, 8, 8),
                                           smallGif() };
    for (const auto& whole : pictures)
    {
        // Every truncation from empty up to one byte short; results are ignored, and only
        // finishing matters.
        for (size_t cut = 0; cut < whole.getSize(); ++cut)
            ImageLimits::decodeBounded (whole.getData(), cut);

        // A fixed seed, so the damaged inputs are the same on every run.
        juce::Random random (1234);
        for (int trial = 0; trial < 200; ++trial)
        {
            juce::MemoryBlock damaged (whole);
            // One to four random positions are overwritten per trial, since nextInt (4) gives 0 to
            // 3; a byte may receive its old value.
            for (int flips = 1 + random.nextInt (4); --flips >= 0;)
                damaged[random.nextInt ((int) damaged.getSize())] = (char) random.nextInt (256);
            ImageLimits::decodeBounded (damaged.getData(), damaged.getSize());
        }
    }
}
