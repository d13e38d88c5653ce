/*
 * Converts between file names as byte strings and juce::String, keeping every byte: valid UTF-8
 * decodes as itself, and each byte outside a valid sequence becomes one character in
 * U+DC80..U+DCFF, which bytesOf turns back into that byte. validSequence is the single test of
 * validity used by pathFromBytes, isPathUtf8 and escapedText. escapedText and pathFromEscapedText
 * add a reversible '%'-escaped form that is always well-formed UTF-8. RegularFileStream opens a
 * path by its bytes, keeps the descriptor only when it is a regular file, and reads with pread
 * from its own position, never past the length taken at open.
 */
#include "base/NativePaths.h"
#include "base/FileFaults.h"
#include "base/SafeText.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A byte b of 0x80 or more maps to 0xdc80 + (b - 0x80), so 0xff becomes U+DCFF. These are
// surrogates, which validSequence rejects, so no decoded sequence can produce one.
constexpr juce::juce_wchar firstEscape = 0xdc80, lastEscape = 0xdcff;

// The length of the valid UTF-8 sequence at p (n bytes left) and its code point; 0 when the
// sequence is not valid (overlong, a surrogate, beyond U+10FFFF, cut short).
int validSequence (const unsigned char* p, size_t n, char32_t& code)
{
    const unsigned char b = p[0];
    int length = 0;
    char32_t c = 0, least = 0;
    // 0xc0 and 0xc1 are left out because they can only start overlong forms. 0xf5 and above are
    // left out because they would go beyond U+10FFFF.
    if (b >= 0xc2 && b <= 0xdf)
        length = 2, c = b & 0x1f, least = 0x80;
    else if (b >= 0xe0 && b <= 0xef)
        length = 3, c = b & 0x0f, least = 0x800;
    else if (b >= 0xf0 && b <= 0xf4)
        length = 4, c = b & 0x07, least = 0x10000;
    else
        return 0;
    if ((size_t) length > n)
        return 0;
    for (int i = 1; i < length; ++i)
    {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
        // For E2 82 AC: c starts at 2, becomes (2<<6)|2 = 0x82, then (0x82<<6)|0x2c = 0x20ac. That
        // is at least 0x800, so the result is length 3.
        c = (c << 6) | (p[i] & 0x3f);
    }
    // This catches what the lead byte cannot. E0 80 80 decodes to 0, below 0x800, and ED A0 80
    // decodes to the surrogate 0xd800.
    if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return 0;
    code = c;
    return length;
}

// A file opened only when it is a regular file: a device, pipe or folder never reaches a
// reader (reading /dev/zero or a pipe would never end).
class RegularFileStream final : public juce::InputStream
{
public:
    explicit RegularFileStream (const juce::File& file)
    {
        // O_NONBLOCK keeps the open from waiting on a pipe that has no writer.
        fd = ::open (NativePaths::bytesOf (file.getFullPathName()).c_str(),
                     O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat info
        {};
        // fstat checks the opened descriptor, not the name, so a name replaced after the open
        // cannot swap in a device.
        if (fd >= 0 && ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
        {
            length = (juce::int64) info.st_size;
        }
        else if (fd >= 0)
        {
            ::close (fd);
            fd = -1;
        }
    }

    ~RegularFileStream() override
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool openedOk() const { return fd >= 0; }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // The position is clamped into 0..length, and the call always reports success.
        position = juce::jlimit ((juce::int64) 0, length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        const auto wanted = juce::jmin ((juce::int64) maxBytes, length - position);
        if (fd < 0 || wanted <= 0)
            return 0;
        ssize_t n;
        do
            n = ::pread (fd, destination, (size_t) wanted, (off_t) position);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return 0;
        position += n;
        return (int) n;
    }

private:
    int fd = -1;
    juce::int64 length = 0;
    juce::int64 position = 0;
};
} // namespace

namespace NativePaths
{
juce::String pathFromBytes (const std::string& bytes)
{
    std::u32string text;
    text.reserve (bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    for (size_t i = 0; i < bytes.size();)
    {
        char32_t code = 0;
        if (p[i] < 0x80)
        {
            text.push_back (p[i++]);
        }
        else if (const int length = validSequence (p + i, bytes.size() - i, code); length > 0)
        {
            text.push_back (code);
            i += (size_t) length;
        }
        else
        {
            // Only the failing lead byte is escaped, and the next byte is examined afresh. So C3
            // 41 gives U+DC43 and then 'A'.
            text.push_back ((char32_t) firstEscape + (p[i++] - 0x80));
        }
    }
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (text.c_str())));
}

std::string bytesOf (const juce::String& path)
{
    std::string bytes;
    bytes.reserve ((size_t) path.getNumBytesAsUTF8());
    for (auto t = path.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        // An escape character goes back to its single byte, as pathFromBytes made it.
        if (c >= firstEscape && c <= lastEscape)
        {
            bytes.push_back ((char) (0x80 + (c - firstEscape)));
            continue;
        }
        char encoded[8] = {};
        juce::CharPointer_UTF8 out (encoded);
        // Any other character is written as UTF-8, which takes at most four bytes of the buffer.
        out.write (c);
        bytes.append (encoded, (size_t) (out.getAddress() - encoded));
    }
    return bytes;
}

juce::String displayName (const juce::String& name)
{
    juce::String shown;
    shown.preallocateBytes ((size_t) name.getNumBytesAsUTF8());
    for (auto t = name.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        shown += juce::String::charToString (c >= firstEscape && c <= lastEscape ? (juce::juce_wchar) 0xfffd : c);
    }
    return shown;
}

bool isPathUtf8 (const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size;)
    {
        char32_t code = 0;
        // A zero byte cannot occur in a path, so text holding one is refused.
        if (p[i] == 0)
            return false;
        if (p[i] < 0x80)
            ++i;
        else if (const int length = validSequence (p + i, size - i, code); length > 0)
            i += (size_t) length;
        // An escape character: ED B2 80 .. ED B3 BF.
        else if (p[i] == 0xed && size - i >= 3 && (p[i + 1] == 0xb2 || p[i + 1] == 0xb3) && (p[i + 2] & 0xc0) == 0x80)
            i += 3;
        else
            return false;
    }
    return true;
}

juce::String escapedText (const juce::String& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto bytes = bytesOf (path);
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    std::string text;
    text.reserve (bytes.size());
    for (size_t i = 0; i < bytes.size();)
    {
        char32_t code = 0;
        // ASCII always counts as length 1. A '%', or a byte outside a valid sequence, is escaped,
        // so 0xff gives "%FF" and '%' gives "%25".
        const int length = p[i] < 0x80 ? 1 : validSequence (p + i, bytes.size() - i, code);
        if (length > 0 && p[i] != '%')
        {
            text.append (bytes, i, (size_t) length);
            i += (size_t) length;
            continue;
        }
        text += '%';
        text += hex[p[i] >> 4];
        text += hex[p[i] & 15];
        ++i;
    }
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

std::optional<juce::String> pathFromEscapedText (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto size = std::strlen (raw);
    if (! SafeText::isWellFormedUtf8 (raw, size))
        return {};
    std::string bytes;
    bytes.reserve (size);
    for (size_t i = 0; i < size; ++i)
    {
        if (raw[i] != '%')
        {
            bytes += raw[i];
            continue;
        }
        // Both hex digits must be present. A trailing "%4" leaves high at -1, and the text is
        // refused.
        const int high = i + 2 < size ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) raw[i + 1]) : -1;
        const int low = high >= 0 ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) raw[i + 2]) : -1;
        // "%00" is refused because it would stand for a zero byte.
        if (low < 0 || high * 16 + low == 0)
            return {};
        bytes += (char) (high * 16 + low);
        i += 2;
    }
    // The decoded bytes pass through pathFromBytes, so "%FF" comes back as U+DCFF.
    return pathFromBytes (bytes);
}

bool isRegularFile (const juce::File& file)
{
    struct stat info
    {};
    // stat follows links, so a link to a regular file counts as one.
    return ::stat (bytesOf (file.getFullPathName()).c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file)
{
    auto stream = std::make_unique<RegularFileStream> (file);
    if (! stream->openedOk())
        return {};
    return stream;
}

bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    return FileFaults::readWhole (file, maxBytes, {}, data).isEmpty();
}
} // namespace NativePaths
