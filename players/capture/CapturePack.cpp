#include "players/capture/CapturePack.h"

#include <algorithm>
#include <vector>

namespace ProfilingPlayerGUI
{
namespace
{
constexpr int maxNameBytes = 200; // keeps "<name><index>.KVSnapshot" within a file name's limit

// Fewer than 8 bytes left read as 0 (and use up what is left).
juce::int64 readSize (juce::InputStream& in)
{
    char bytes[8] = {};
    if (in.read (bytes, 8) < 8)
        return 0;
    return (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes);
}

bool dataLeft (juce::InputStream& in)
{
    const auto remaining = in.getNumBytesRemaining();
    return remaining < 0 ? ! in.isExhausted() : remaining > 0;
}

juce::String checkName (const juce::String& name)
{
    if (name == "." || name == "..")
        return "the pack name \"" + name + "\" is not a folder name";
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '/' || *p == '\\' || *p < 0x20 || *p == 0x7f)
            return "the pack name holds a path separator or control character";
    return {};
}

struct MemberAction
{
    juce::int64 index = 0;
    juce::File staged; // the new content, or none: the member file is deleted
    bool movedOld = false, movedNew = false;
};

juce::String memberName (const juce::String& packName, juce::int64 index)
{
    return packName + juce::String (index) + ".KVSnapshot";
}

// Member files of index first .. count - 1 present in the pack folder (those an install of
// empty members past the end of the data deletes).
std::vector<juce::int64> existingMembersFrom (const juce::File& packFolder, const juce::String& packName, juce::int64 first,
                                              juce::int64 count)
{
    std::vector<juce::int64> found;
    for (const auto& f : packFolder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                                    "*.KVSnapshot"))
    {
        const auto name = f.getFileName();
        if (! name.startsWith (packName) || ! name.endsWith (".KVSnapshot"))
            continue;
        const auto digits = name.substring (packName.length(), name.length() - 11);
        if (digits.isEmpty() || digits.length() > 18 || ! digits.containsOnly ("0123456789")
            || (digits.length() > 1 && digits[0] == '0'))
            continue;
        const auto index = digits.getLargeIntValue();
        if (index >= first && index < count)
            found.push_back (index);
    }
    std::sort (found.begin(), found.end());
    return found;
}
} // namespace

bool isSnapshotPackPath (const juce::String& path)
{
    return path.toUpperCase().contains (".SNAPSHOTPACK");
}

PackInstallResult installSnapshotPack (juce::InputStream& in, const juce::File& captureFolder)
{
    PackInstallResult result;

    juce::MemoryOutputStream nameBytes;
    for (;;)
    {
        char c = 0;
        if (in.read (&c, 1) < 1 || c == 0)
            break;
        if (nameBytes.getDataSize() >= (size_t) maxNameBytes)
        {
            result.error = "the pack name is too long";
            return result;
        }
        nameBytes.writeByte (c);
    }
    const auto name = juce::String::fromUTF8 ((const char*) nameBytes.getData(), (int) nameBytes.getDataSize());
    result.packName = name;
    if (const auto problem = checkName (name); problem.isNotEmpty())
    {
        result.error = problem;
        return result;
    }

    const auto packFolder = name.isEmpty() ? captureFolder : captureFolder.getChildFile (name);
    if (name.isNotEmpty() && packFolder.getParentDirectory() != captureFolder)
    {
        result.error = "the pack name leaves the capture folder";
        return result;
    }
    if (packFolder.isSymbolicLink() || (packFolder.exists() && ! packFolder.isDirectory()))
    {
        result.error = "the pack folder is a link or a file";
        return result;
    }
    const auto count = readSize (in);

    if (! captureFolder.createDirectory())
    {
        result.error = "the capture folder cannot be made";
        return result;
    }
    const auto staging = captureFolder.getNonexistentChildFile (".pack-install", "", false);
    if (! staging.createDirectory())
    {
        result.error = "no room to stage the pack";
        return result;
    }

    std::vector<MemberAction> actions;
    bool madeFolder = false;
    auto fail = [&] (const juce::String& why) {
        // Undo in reverse order: take the new files out, put the old ones back.
        for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        {
            const auto target = packFolder.getChildFile (memberName (name, it->index));
            if (it->movedNew)
                target.deleteFile();
            if (it->movedOld)
                staging.getChildFile (juce::String (it->index) + ".old").moveFileTo (target);
        }
        if (madeFolder)
            packFolder.deleteRecursively();
        staging.deleteRecursively();
        result = {};
        result.packName = name;
        result.error = why;
        return result;
    };

    // Stage every member; each consumes at least its 8 size bytes, so the loop is bounded by the data.
    juce::int64 index = 0;
    for (; index < count && dataLeft (in); ++index)
    {
        const auto size = readSize (in);
        const auto remaining = in.getNumBytesRemaining();
        juce::int64 want = size < 0 ? remaining : (remaining >= 0 ? juce::jmin (size, remaining) : size);
        MemberAction action;
        action.index = index;
        if (want > 0)
        {
            action.staged = staging.getChildFile (juce::String (index) + ".new");
            juce::int64 copied = 0;
            {
                juce::FileOutputStream out (action.staged);
                if (! out.openedOk())
                    return fail ("a member cannot be staged");
                copied = out.writeFromInputStream (in, want);
                out.flush();
                if (out.getStatus().failed())
                    return fail ("a member cannot be staged");
            }
            if (copied <= 0)
            {
                action.staged.deleteFile();
                action.staged = juce::File();
            }
        }
        actions.push_back (action);
    }
    // Members past the end of the data are empty: they delete files of their index.
    if (index < count)
        for (auto i : existingMembersFrom (packFolder, name, index, count))
            actions.push_back ({ i, {} });

    madeFolder = ! packFolder.isDirectory();
    if (! packFolder.createDirectory())
        return fail ("the pack folder cannot be made");

    for (auto& action : actions)
    {
        const auto target = packFolder.getChildFile (memberName (name, action.index));
        if (target.isDirectory())
            return fail ("a member file's place is taken by a folder");
        if (target.existsAsFile() || target.isSymbolicLink())
        {
            if (! target.moveFileTo (staging.getChildFile (juce::String (action.index) + ".old")))
                return fail ("a member file cannot be replaced");
            action.movedOld = true;
        }
        if (action.staged != juce::File())
        {
            if (! action.staged.moveFileTo (target))
                return fail ("a member file cannot be written");
            action.movedNew = true;
        }
    }

    for (const auto& action : actions)
    {
        if (action.staged != juce::File())
            ++result.written;
        else if (action.movedOld)
            ++result.deleted;
    }
    staging.deleteRecursively();
    result.installed = true;
    return result;
}
} // namespace ProfilingPlayerGUI
