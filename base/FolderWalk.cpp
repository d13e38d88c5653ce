/*
 * Walks a folder tree depth first for forEachFile and listFiles. Each folder's names are read in
 * full and sorted, and each path is looked at with lstat and then stat. Regular files go to the
 * callback, and folders are entered recursively. One Walk object holds the counts, the root's
 * canonical path and the set of canonical folders already read, and all of these are shared across
 * the whole recursion. The limits and the stop checks end the walk.
 */
#include "base/FolderWalk.h"
#include "base/NativePaths.h"
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
std::string canonicalPath (const std::string& path)
{
    char buffer[PATH_MAX];
    // A null result (gone, dangling, looping or too long) becomes an empty string, which every
    // caller treats as unresolvable.
    if (::realpath (path.c_str(), buffer) == nullptr)
        return {};
    return buffer;
}

// True when folder is root or holds it.
bool holdsPath (const std::string& folder, const std::string& root)
{
    if (folder == "/" || folder == root)
        return true;
    // The separator check means "/a/b" holds "/a/b/c" but does not hold "/a/bc".
    return root.size() > folder.size() && root.compare (0, folder.size(), folder) == 0 && root[folder.size()] == '/';
}

class Walk
{
public:
    // Holds the caller's options and functions by reference, so they must outlive the walk;
    // forEachFile's own parameters do.
    Walk (const FolderWalk::Options& o, const std::function<void (const juce::File&)>& f,
          const std::function<bool()>& k)
        : options (o),
          found (f),
          keepGoing (k)
    {
    }

    bool run (const juce::File& root)
    {
        const auto rootBytes = NativePaths::bytesOf (root.getFullPathName());
        rootCanonical = canonicalPath (rootBytes);
        // A root that does not resolve reports nothing. The result is still false when a stop was
        // asked for.
        if (rootCanonical.empty())
            return ! shouldStop();
        visited.insert (rootCanonical);
        return readFolder (rootBytes, 0);
    }

private:
    bool shouldStop() const { return (keepGoing && ! keepGoing()) || FolderWalk::currentWorkShouldExit(); }

    std::vector<std::string> namesIn (const std::string& folder)
    {
        std::vector<std::string> names;
        if (auto* dir = ::opendir (folder.c_str()))
        {
            while (auto* entry = ::readdir (dir))
            {
                const std::string name (entry->d_name);
                if (name == "." || name == "..")
                    continue;
                // The count spans the whole walk and includes hidden names. Once it passes the
                // limit, the rest of this folder is not listed.
                if (++entries > options.limits.maxEntries)
                    break;
                if (options.skipHidden && name[0] == '.')
                    continue;
                names.push_back (name);
            }
            ::closedir (dir);
        }
        // Sorting by bytes gives the same report order on every run, whatever order the file
        // system returns.
        std::sort (names.begin(), names.end());
        return names;
    }

    // False when stopped.
    bool readFolder (const std::string& folder, int depth)
    {
        // Past the folder limit nothing more is read, but true is returned, because a limit is not
        // a stop.
        if (++folders > options.limits.maxFolders)
            return true;
        const auto prefix = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
        for (const auto& name : namesIn (folder))
        {
            if (shouldStop())
                return false;
            const auto path = prefix + name;
            struct stat info;
            if (::lstat (path.c_str(), &info) != 0)
                continue;
            const bool isLink = S_ISLNK (info.st_mode);
            if (isLink && ::stat (path.c_str(), &info) != 0)
                continue; // dangling
            if (S_ISREG (info.st_mode))
            {
                found (juce::File (NativePaths::pathFromBytes (path)));
                continue;
            }
            if (! S_ISDIR (info.st_mode) || depth >= options.limits.maxDepth)
                continue;
            const auto canonical = canonicalPath (path);
            // Skipping every folder whose real path holds the root, the root included, stops links
            // that lead back up. The visited set stops a second read of a folder reached through
            // another link.
            if (canonical.empty() || holdsPath (canonical, rootCanonical) || ! visited.insert (canonical).second)
                continue;
            if (! readFolder (path, depth + 1))
                return false;
            // After a child walk hits a limit, each level returns at once, so the walk ends
            // instead of moving on to siblings.
            if (folders > options.limits.maxFolders || entries > options.limits.maxEntries)
                return true;
        }
        return true;
    }

    const FolderWalk::Options& options;
    const std::function<void (const juce::File&)>& found;
    const std::function<bool()>& keepGoing;
    std::string rootCanonical;
    std::set<std::string> visited;
    int folders = 0;
    int entries = 0;
};
} // namespace

namespace FolderWalk
{
juce::String realPath (const juce::File& file)
{
    const auto path = canonicalPath (NativePaths::bytesOf (file.getFullPathName()));
    return path.empty() ? juce::String() : NativePaths::pathFromBytes (path);
}

bool currentWorkShouldExit()
{
    if (juce::Thread::currentThreadShouldExit())
        return true;
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}

bool forEachFile (const juce::File& root, const Options& options, const std::function<void (const juce::File&)>& found,
                  const std::function<bool()>& keepGoing)
{
    Walk walk (options, found, keepGoing);
    return walk.run (root);
}

juce::Array<juce::File> listFiles (const juce::File& root, const Options& options,
                                   const std::function<bool (const juce::File&)>& wanted,
                                   const std::function<bool()>& keepGoing)
{
    juce::Array<juce::File> files;
    // The walk's result is dropped, so a stopped walk still returns the files found before it
    // stopped.
    forEachFile (
        root, options,
        [&] (const juce::File& file)
        {
            if (wanted (file))
                files.add (file);
        },
        keepGoing);
    return files;
}
} // namespace FolderWalk
