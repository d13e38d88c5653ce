/*
 * Decodes PNG, JPEG and GIF data into a juce::Image only after the width and height have been read
 * from the header and checked against maxSide and maxPixels. decodeBounded asks isWithinLimits,
 * which uses kindOf and readImageSize. It then hands the header's size to the decoder for that
 * format. Each decoder refuses data whose library-reported size differs from the header's size.
 * Any library error gives a null image, so callers only need to test isValid.
 */
#include "toolkit/ImageDecoding.h"
#include <csetjmp>
#include <cstdio>
#include <gif_lib.h>
#include <vector>
#include <jpeglib.h>
#include <png.h>

namespace
{
// PNG and JPEG header fields are big-endian, while GIF's screen size is little-endian.
juce::uint32 bigEndian32 (const juce::uint8* p)
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
}

int bigEndian16 (const juce::uint8* p)
{
    return (p[0] << 8) | p[1];
}
int littleEndian16 (const juce::uint8* p)
{
    return p[0] | (p[1] << 8);
}

enum class Kind { none, png, jpeg, gif };

// The kind is recognised from the leading signature bytes only. A GIF also needs the ten bytes
// that reach the end of its screen size, which readImageSize reads without further checks.
Kind kindOf (const juce::uint8* d, size_t size)
{
    if (size >= 8 && memcmp (d, "\x89PNG\r\n\x1a\n", 8) == 0)
        return Kind::png;
    if (size >= 4 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff)
        return Kind::jpeg;
    if (size >= 10 && (memcmp (d, "GIF87a", 6) == 0 || memcmp (d, "GIF89a", 6) == 0))
        return Kind::gif;
    return Kind::none;
}

// Walks the JPEG segments from just after the start marker. Each segment is a 0xFF marker,
// possibly preceded by fill bytes, followed by a big-endian length that counts its own two bytes,
// so adding the length lands on the next marker. The walk stops at the first frame header.
bool readJpegSize (const juce::uint8* d, size_t size, int& width, int& height)
{
    size_t pos = 2;
    while (pos + 1 < size)
    {
        if (d[pos] != 0xff)
            return false;
        while (pos < size && d[pos] == 0xff)
            ++pos;
        if (pos >= size)
            return false;
        const int marker = d[pos++];
        // These markers carry no length field, so the scan moves straight on to the next marker.
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        // Reaching the end of the image or the start of the scan before any frame header means no
        // size is available. The two length bytes must also be present before they are read.
        if (marker == 0xd9 || marker == 0xda || pos + 2 > size)
            return false;
        const int length = bigEndian16 (d + pos);
        if (length < 2)
            return false;
        // Start-of-frame markers are C0..CF apart from C4, C8 and CC, which share that range but
        // are not frame headers.
        const bool isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (isFrame)
        {
            if (pos + 7 > size)
                return false;
            // After the marker come the length (2 bytes), the precision (1), the height (2) and
            // the width (2), which gives offsets 3 and 5 and the 7-byte bounds check.
            height = bigEndian16 (d + pos + 3);
            width = bigEndian16 (d + pos + 5);
            return true;
        }
        pos += (size_t) length;
    }
    return false;
}

juce::Image decodePng (const void* data, size_t size, int width, int height)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory (&png, data, size) == 0)
        return {};
    // libpng must agree with the header walk, so the buffer allocated below has exactly the size
    // that finish_read fills.
    if ((int) png.width != width || (int) png.height != height)
    {
        png_image_free (&png);
        return {};
    }

#if JUCE_LITTLE_ENDIAN
    png.format = PNG_FORMAT_BGRA; // the byte order of juce::PixelARGB
#else
    png.format = PNG_FORMAT_ARGB;
#endif

    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        // finish_read writes 4 bytes per pixel at the bitmap's line stride, so any other pixel
        // layout is refused instead of being overrun.
        if (pixels.pixelStride != 4
            || png_image_finish_read (&png, nullptr, pixels.data, pixels.lineStride, nullptr) == 0)
        {
            png_image_free (&png);
            return {};
        }
        // libpng delivers straight alpha while JUCE ARGB pixels are premultiplied, which is why
        // every pixel is converted here.
        for (int y = 0; y < height; ++y)
        {
            auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
            for (int x = 0; x < width; ++x)
                line[x].premultiply();
        }
    }
    return image;
}

// The jump buffer sits next to the error manager, so jpegFail can reach it through info->err,
// which points at base, the first member.
struct JpegErrors
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back into
// decodeJpegInto.
void jpegFail (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

// Warnings and trace messages are dropped instead of printed.
void jpegQuiet (j_common_ptr)
{
}

// Decodes into rgb (width x height x 3 bytes). Plain C state only: the error path jumps back here.
bool decodeJpegInto (const unsigned char* data, size_t size, int width, int height, unsigned char* rgb)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error (&errors.base);
    errors.base.error_exit = jpegFail;
    errors.base.output_message = jpegQuiet;

    // Control comes back here through longjmp after any libjpeg error, so the decompressor is
    // destroyed and the decode reports failure.
    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, const_cast<unsigned char*> (data), (unsigned long) size);
    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }
    // Forces three-byte RGB output, which the row arithmetic and the component check below assume.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);
    if ((int) info.output_width != width || (int) info.output_height != height || info.output_components != 3)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }
    // Rows are written one at a time at width x 3 bytes each, and a short read leaves the loop
    // early.
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = rgb + (size_t) info.output_scanline * (size_t) width * 3;
        if (jpeg_read_scanlines (&info, &row, 1) != 1)
            break;
    }
    // Only a full set of scanlines counts as success; a partial decode gives a null image.
    const bool complete = info.output_scanline == info.output_height;
    if (complete)
        jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return complete;
}

juce::Image decodeJpeg (const void* data, size_t size, int width, int height)
{
    // width x height is at most maxPixels here, so this buffer is at most 3 x 16,777,216 bytes.
    juce::HeapBlock<unsigned char> rgb ((size_t) width * (size_t) height * 3);
    if (! decodeJpegInto (static_cast<const unsigned char*> (data), size, width, height, rgb.get()))
        return {};

    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* src = rgb.get() + (size_t) y * (size_t) width * 3;
        for (int x = 0; x < width; ++x, src += 3)
            pixels.setPixelColour (x, y, juce::Colour (src[0], src[1], src[2]));
    }
    return image;
}
// Read cursor over the in-memory GIF, used by giflib's input callback.
struct GifSource
{
    const juce::uint8* data;
    size_t size, position;
};

int readGifBytes (GifFileType* gif, GifByteType* buffer, int wanted)
{
    auto* source = static_cast<GifSource*> (gif->UserData);
    // Hands out at most the bytes left after position, and a negative request reads nothing.
    const size_t n = juce::jmin ((size_t) juce::jmax (0, wanted), source->size - source->position);
    memcpy (buffer, source->data + source->position, n);
    source->position += n;
    return (int) n;
}

// Deleter for unique_ptr, so every early return from decodeGif closes the file and frees giflib's
// state.
struct GifCloser
{
    void operator() (GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile (gif, &error);
    }
};

// Skips an extension's data blocks, reading the transparent colour of a graphics control block.
bool readGifExtension (GifFileType* gif, int& transparentIndex)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension (gif, &code, &block) == GIF_ERROR)
        return false;
    // A graphics control block has four data bytes after its length byte; only then is it
    // converted to read the transparent colour index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4)
    {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB (block[0], block + 1, &control) == GIF_OK)
            transparentIndex = control.TransparentColor;
    }
    // Every remaining sub-block is consumed, so the next record type is read from the right place.
    while (block != nullptr)
        if (DGifGetExtensionNext (gif, &block) == GIF_ERROR)
            return false;
    return true;
}

// Decodes the first frame of a GIF (giflib's line-by-line reader, so nothing is allocated from
// a frame's declared size before it has been checked against the picture). Pixels outside the
// frame and of the transparent colour stay transparent.
juce::Image decodeGif (const void* data, size_t size, int width, int height)
{
    GifSource source { static_cast<const juce::uint8*> (data), size, 0 };
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif (DGifOpen (&source, readGifBytes, &error));
    // The logical screen size must equal the size read from the header earlier.
    if (gif == nullptr || gif->SWidth != width || gif->SHeight != height)
        return {};

    int transparentIndex = NO_TRANSPARENT_COLOR;
    // Extensions before the first image descriptor are skipped, with the last transparent index
    // kept. A terminator or any other record before the image gives a null image.
    for (;;)
    {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType (gif.get(), &type) == GIF_ERROR)
            return {};
        if (type == EXTENSION_RECORD_TYPE)
        {
            if (! readGifExtension (gif.get(), transparentIndex))
                return {};
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc (gif.get()) == GIF_ERROR)
            return {};
        break;
    }

    const auto& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    // The frame must lie fully inside the screen. It is checked by subtraction from width and
    // height, with Left and Top already known to be non-negative, so large declared values cannot
    // overflow an addition.
    if (colours == nullptr || colours->Colors == nullptr || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0
        || frame.Top < 0 || frame.Width > width - frame.Left || frame.Height > height - frame.Top)
        return {};

    // Cleared to transparent, so pixels outside the frame stay transparent.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    std::vector<GifPixelType> line ((size_t) frame.Width);

    // Interlaced frames store rows in four passes.
    static constexpr int passStart[] = { 0, 4, 2, 1 }, passStep[] = { 8, 8, 4, 2 };
    // Example of the pass order: an 8-row interlaced frame reads rows 0, 4, 2, 6, 1, 3, 5, 7.
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
    {
        const int start = frame.Interlace ? passStart[pass] : 0, step = frame.Interlace ? passStep[pass] : 1;
        for (int row = start; row < frame.Height; row += step)
        {
            // Each call reads exactly one frame-wide line, which the check above guarantees fits
            // from Left onward.
            if (DGifGetLine (gif.get(), line.data(), frame.Width) == GIF_ERROR)
                return {};
            auto* out = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (frame.Top + row)) + frame.Left;
            for (int x = 0; x < frame.Width; ++x)
            {
                const int index = line[(size_t) x];
                // Indices past the colour map are skipped like transparent ones, so a short map is
                // never read beyond its end.
                if (index == transparentIndex || index >= colours->ColorCount)
                    continue;
                const auto& c = colours->Colors[index];
                out[x].setARGB (255, c.Red, c.Green, c.Blue);
            }
        }
    }
    return image;
}
} // namespace

namespace ImageLimits
{
bool readImageSize (const void* data, size_t size, int& width, int& height)
{
    const auto* d = static_cast<const juce::uint8*> (data);
    if (d == nullptr)
        return false;

    switch (kindOf (d, size))
    {
        case Kind::png:
        {
            // IHDR follows the 8-byte signature and its 4-byte length, with width and height as
            // big-endian 32-bit values at offsets 16 and 20.
            if (size < 24 || memcmp (d + 12, "IHDR", 4) != 0)
                return false;
            const auto w = bigEndian32 (d + 16), h = bigEndian32 (d + 20);
            // Values above the int range are refused so that the conversion keeps them unchanged.
            if (w > (juce::uint32) std::numeric_limits<int>::max()
                || h > (juce::uint32) std::numeric_limits<int>::max())
                return false;
            width = (int) w;
            height = (int) h;
            return true;
        }
        case Kind::gif:
            // The GIF logical screen width and height follow the six-byte version tag, which
            // kindOf has already guaranteed are present.
            width = littleEndian16 (d + 6);
            height = littleEndian16 (d + 8);
            return true;
        case Kind::jpeg: return readJpegSize (d, size, width, height);
        case Kind::none: break;
    }
    return false;
}

bool isWithinLimits (const void* data, size_t size)
{
    int w = 0, h = 0;
    // Zero sizes are refused, and so is, for example, 5000 x 4000 = 20,000,000 pixels, which
    // exceeds maxPixels (16,777,216) even though each side is below maxSide.
    return data != nullptr && size > 4 && readImageSize (data, size, w, h) && w > 0 && h > 0 && w <= maxSide
           && h <= maxSide && (juce::int64) w * h <= maxPixels;
}

juce::Image decodeBounded (const void* data, size_t size)
{
    int w = 0, h = 0;
    // The size is read a second time because isWithinLimits does not pass it out.
    if (! isWithinLimits (data, size) || ! readImageSize (data, size, w, h))
        return {};

    switch (kindOf (static_cast<const juce::uint8*> (data), size))
    {
        case Kind::png: return decodePng (data, size, w, h);
        case Kind::jpeg: return decodeJpeg (data, size, w, h);
        case Kind::gif: return decodeGif (data, size, w, h);
        case Kind::none: break;
    }
    return {};
}
} // namespace ImageLimits
