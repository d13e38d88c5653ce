/*
 * Finds cabinet files on disk and reads their names for the cabinet list. scanCabinetFolders walks
 * each folder and collects single-cabinet files and pack files into separate sorted groups. It
 * then opens each file: single files through readCabinetHeaderName and parseCabinetHeader, and
 * packs through readCabPackIndex, giving one entry per valid member. The shared running flag is
 * checked between folders, inside the walk and between files.
 */
#include "core/CabinetScan.h"
#include "core/PluginProcessor.h"
#include "cabinet/CabPackIndex.h"
#include "base/DataFolders.h"
#include "base/FolderWalk.h"
#include "base/NativePaths.h"

juce::ValueTree parseCabinetHeader (juce::InputStream& in)
{
    auto tree = CabPackIndex::readHeader (in);
    // A header whose root is not "Cab3D" gives an invalid tree, which readCabinetHeaderName turns
    // into false without writing name.
    return tree.hasType ("Cab3D") ? tree : juce::ValueTree();
}

bool readCabinetHeaderName (const juce::File& file, juce::String& name)
{
    auto in = NativePaths::openRegularFile (file);
    if (in == nullptr)
        return false;
    auto tree = parseCabinetHeader (*in);
    if (! tree.isValid())
        return false;
    name = tree.getProperty ("name").toString();
    return true;
}

juce::Array<CabListEntry> scanCabinetFolders (const juce::Array<juce::File>& folders, const std::atomic<bool>& running)
{
    juce::Array<juce::File> files;
    for (auto& folder : folders)
    {
        // A stop between folders returns an empty list; a stop during the file pass returns the
        // entries read so far.
        if (! running.load())
            return {};
        DataFolders::createFolder (folder);
        FolderWalk::Options options;
        options.skipHidden = true;
        // Group 0 holds single cabinets and group 1 holds packs, so within each folder the sorted
        // singles come before the sorted packs.
        juce::Array<juce::File> found[2];
        try
        {
            FolderWalk::forEachFile (
                folder, options,
                [&found] (const juce::File& f)
                {
                    const auto name = f.getFileName();
                    for (int i = 0; i < 2; ++i)
                        if (name.matchesWildcard (i == 0 ? "*.kvcabnew" : "*.kvcabpacknew",
                                                  ! juce::File::areFileNamesCaseSensitive()))
                            found[i].add (f);
                },
                [&running] { return running.load(); });
        }
        catch (const std::exception&)
        {
            // The files found before are listed.
        }
        for (auto& kind : found)
        {
            kind.sort();
            files.addArray (kind);
        }
    }

    juce::Array<CabListEntry> list;
    for (auto& file : files)
    {
        if (! running.load())
            return list;
        // A file whose reading throws is left out; the others are listed.
        try
        {
            const auto extension = file.getFileExtension();
            if (extension == ".kvcabnew")
            {
                juce::String name;
                if (readCabinetHeaderName (file, name))
                    list.add ({ name, "none", file.getFullPathName(), {} });
            }
            else if (extension == ".kvcabpacknew")
            {
                juce::String packName;
                for (auto& member : readCabPackIndex (file, packName))
                    if (member.info.isValid())
                        list.add ({ member.info.getProperty ("name").toString(), packName, file.getFullPathName(),
                                    member.name });
            }
        }
        catch (const std::exception&)
        {
        }
    }
    return list;
}
