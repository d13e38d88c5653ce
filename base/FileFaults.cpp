/*
 * Words the reason a file was refused. readWhole opens the file through NativePaths and, only when
 * that open fails, asks whyNotOpened, which looks at what is at the path now (links followed) and
 * tries a read-only open.
 */
#include "base/FileFaults.h"
#include "base/NativePaths.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace FileFaults
{
juce::String couldNotRead (int errorNumber)
{
    return "it could not be read: " + juce::String (std::generic_category().message (errorNumber));
}

juce::String notA (const juce::String& kind)
{
    return "it is not a " + kind + " file";
}

juce::String tooLarge (const juce::String& kind)
{
    // The article follows the kind's first letter, so "impulse response" gives "an impulse
    // response" and "capture" gives "a capture". An empty kind reads a null character and takes
    // "a".
    const bool vowel = juce::String ("aeiouAEIOU").containsChar (kind[0]);
    return "the file is too large for " + juce::String (vowel ? "an " : "a ") + kind;
}

juce::String whyNotOpened (const juce::File& file)
{
    const auto path = NativePaths::bytesOf (file.getFullPathName());
    struct stat info
    {};
    if (::stat (path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? juce::String (notThere) : couldNotRead (errno);
    if (S_ISDIR (info.st_mode))
        return folder;
    if (! S_ISREG (info.st_mode))
        return notAFile;
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return couldNotRead (errno);
    ::close (fd);
    return {};
}

juce::String readWhole (const juce::File& file, juce::int64 maxBytes, const juce::String& kind, juce::MemoryBlock& data)
{
    data.reset();
    auto in = NativePaths::openRegularFile (file);
    if (in == nullptr)
    {
        // Changed between the open and the look: whatever it is now, it did not open.
        const auto why = whyNotOpened (file);
        return why.isNotEmpty() ? why : couldNotRead (EIO);
    }
    // At most one byte more than allowed is read, whatever the length says.
    if (in->getTotalLength() > maxBytes || in->readIntoMemoryBlock (data, (ssize_t) maxBytes + 1) > (size_t) maxBytes)
    {
        data.reset();
        return tooLarge (kind);
    }
    return {};
}
} // namespace FileFaults
