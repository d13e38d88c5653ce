// The user folder lists of the impulse-response and neural-model views: file format, menu,
// add, remove, change tracking and bad list files.
#include "base/DataFolders.h"
#include "toolkit/UserFolderBrowser.h"
#include "tests/browsers/BrowserKit.h"
#include "tests/testkit/TestKit.h"
#include <cstring>
#include <sys/stat.h>

using namespace browsers;

namespace
{
// A browser of the kind over a fresh list file, and a folder with three sub-folders.
struct ListRig
{
    // The old list file is deleted before the browser is made, so the browser creates its own
    // empty one. "Cabs.v2" holds a dot so tests can see that the entry's name drops only the last
    // extension ("Cabs") while choosing it gives the full path.
    explicit ListRig (const UserFolderKind& kind)
    {
        UserFolderList::listFileFor (kind.listFileName).deleteFile();
        browser = std::make_unique<UserFolderBrowser> (kind);
        root = testkit::freshFolder (kind.listFileName);
        for (auto name : { "Amps", "Cabs.v2", "Other" })
            root.getChildFile (name).createDirectory();
        browser->onFolderChosen = [this] (juce::String path) { chosen.add (path); };
    }

    // Builds the menu again, finds the item by text in the menu or its submenus, and calls its
    // action. A missing item or an item without an action fails the test and returns without
    // calling anything.
    void run (const juce::String& text)
    {
        browser->generateMenu();
        auto* item = findItem (browser->menu, text);
        ASSERT_NE (item, nullptr) << text.toStdString();
        ASSERT_TRUE (item->action != nullptr);
        item->action();
    }

    juce::File folder (const char* name) const { return root.getChildFile (name); }

    std::unique_ptr<UserFolderBrowser> browser;
    juce::File root;
    juce::StringArray chosen;
};

// Both kinds, so the tests that loop over this array check each list file, caption and factory
// folder.
const UserFolderKind* const kinds[] = { &UserFolderKinds::impulseResponses, &UserFolderKinds::neuralModels };
} // namespace

TEST (UserFolderList, FileIsCreatedAndWrittenWithCrLfAndReadWithEitherLineEnd)
{
    for (auto* kind : kinds)
    {
        SCOPED_TRACE (kind->listFileName);
        ListRig rig (*kind);
        // The list file is the user data folder joined with the kind's file name.
        EXPECT_EQ (rig.browser->listFile, juce::File (getUserDataFolder() + kind->listFileName));
        EXPECT_TRUE (rig.browser->listFile.existsAsFile()) << "made empty at construction";
        EXPECT_EQ (rig.browser->caption, kind->caption);

        // Two adds are stored in the order they were made, Cabs.v2 first.
        rig.browser->reloadFolders (rig.folder ("Cabs.v2"));
        rig.browser->reloadFolders (rig.folder ("Amps"));
        const auto text = rig.browser->listFile.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        // Once every CR LF pair is removed no lone CR or LF is left, so every line end is CR LF.
        EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));
        EXPECT_TRUE (text.contains ("<IR name=\"Cabs\" path=\"" + rig.folder ("Cabs.v2").getFullPathName() + "\"/>"));
        // The write leaves no hidden temporary file beside the list.
        EXPECT_FALSE (DataFolders::hiddenTemporaryFileFor (rig.browser->listFile).exists());
        const juce::Array<juce::File> expected { rig.folder ("Cabs.v2"), rig.folder ("Amps") };
        EXPECT_EQ (UserFolderList::read (rig.browser->listFile), expected);

        // Edited by hand with LF line ends: read the same, written back with CR LF.
        rig.browser->listFile.replaceWithText (text.replace ("\r\n", "\n"));
        EXPECT_EQ (UserFolderList::read (rig.browser->listFile), expected);
        // An add after a hand edit with LF line ends writes the whole file back with CR LF and
        // keeps all three entries.
        rig.browser->reloadFolders (rig.folder ("Other"));
        EXPECT_FALSE (rig.browser->listFile.loadFileAsString().replace ("\r\n", "").containsAnyOf ("\r\n"));
        EXPECT_EQ (UserFolderList::read (rig.browser->listFile).size(), 3);
    }
}

TEST (UserFolderList, BadListFilesGiveTheListReadBefore)
{
    ListRig rig (UserFolderKinds::impulseResponses);
    const auto file = rig.browser->listFile;
    const auto good = rig.folder ("Amps").getFullPathName();
    // One child with a foreign tag, one good entry, one entry without a path and one with a
    // relative path.
    file.replaceWithText ("<Folders><Skip path=\"/y\"/><IR path=\"" + good
                          + "\"/><IR name=\"n\"/><IR path=\"relative/x\"/></Folders>");
    rig.browser->generateMenu();
    // Other children skipped; a missing or relative path gives an entry with an empty path.
    EXPECT_EQ (rig.browser->userFolders, (juce::Array<juce::File> { juce::File (good), juce::File(), juce::File() }));

    // Zeroed and larger than the bound; the "zero bytes" case writes only its first 64 bytes.
    juce::MemoryBlock huge;
    huge.setSize ((size_t) UserFolderList::maxFileBytes + 100, true);
    // Each entry is 15 bytes, so 70000 of them come to about 1,050,000 bytes; the check after the
    // loop makes sure this really passes the bound.
    const juce::String oversized =
        "<Folders>" + juce::String::repeatedString ("<IR path=\"/a\"/>", 70000) + "</Folders>";
    struct Case
    {
        const char* what;
        std::function<void()> write;
    };
    const Case cases[] = {
        { "foreign root", [&] { file.replaceWithText ("<Other><IR path=\"/x\"/></Other>"); } },
        { "not XML", [&] { file.replaceWithData ("garbage \xff\xfe<", 11); } },
        { "empty", [&] { file.replaceWithText (""); } },
        { "truncated", [&] { file.replaceWithText ("<Folders><IR path=\"/x\""); } },
        { "entity declarations",
          [&] { file.replaceWithText ("<!DOCTYPE a [<!ENTITY x \"y\">]><Folders><IR path=\"&x;\"/></Folders>"); } },
        { "deep nesting",
          [&] { file.replaceWithText ("<Folders>" + juce::String::repeatedString ("<a>", 5000) + "</Folders>"); } },
        { "zero bytes", [&] { file.replaceWithData (huge.getData(), 64); } },
        { "over the size bound", [&] { file.replaceWithText (oversized); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.write();
        // Cleared so the click reads the file again; otherwise the menu built before would stay.
        // Each bad file must leave the three folders read before.
        rig.browser->menuBuilt = false;
        rig.browser->generateMenu();
        EXPECT_EQ (rig.browser->userFolders.size(), 3) << "the list read before stays";
        // The static reader gives an empty list for every one of these files.
        EXPECT_TRUE (UserFolderList::read (file).isEmpty());
    }
    ASSERT_GT (oversized.getNumBytesAsUTF8(), (size_t) UserFolderList::maxFileBytes);

    // A fresh browser over a bad file starts empty.
    UserFolderBrowser fresh (UserFolderKinds::impulseResponses);
    fresh.generateMenu();
    EXPECT_TRUE (fresh.userFolders.isEmpty());
}

TEST (UserFolderList, MenuOffersAddCurrentOnlyWithUserFoldersAndACurrentFolder)
{
    for (auto* kind : kinds)
    {
        SCOPED_TRACE (kind->listFileName);
        ListRig rig (*kind);
        auto& b = *rig.browser;
        const juce::String sub = "Add/Remove User Folders";

        b.generateMenu();
        // With no user folders the top menu ends at the submenu, and the submenu only offers to
        // add.
        EXPECT_EQ (menuTexts (b.menu), (juce::StringArray { kind->caption, "-", sub + ">" }));
        EXPECT_EQ (menuTexts (*subMenu (b.menu, sub)), (juce::StringArray { kind->addItem }));

        // Showing a folder sets the caption to its name and makes it the current folder.
        b.showFolder (rig.folder ("Other").getFullPathName());
        EXPECT_EQ (b.caption, "Other");
        b.generateMenu();
        EXPECT_EQ (menuTexts (*subMenu (b.menu, sub)), (juce::StringArray { kind->addItem })) << "no user folder yet";

        b.reloadFolders (rig.folder ("Cabs.v2"));
        // A user folder now exists, but with no current folder there is still no "Add Current
        // Folder". Remove items are named by the entry's name.
        b.currentFolder = {};
        b.generateMenu();
        EXPECT_EQ (menuTexts (*subMenu (b.menu, sub)), (juce::StringArray { kind->addItem, "-", "Remove Cabs" }));

        // Both conditions now hold. The top menu lists the user folders after a second separator.
        b.showFolder (rig.folder ("Amps").getFullPathName());
        b.generateMenu();
        EXPECT_EQ (menuTexts (*subMenu (b.menu, sub)),
                   (juce::StringArray { kind->addItem, "Add Current Folder", "-", "Remove Cabs" }));
        EXPECT_EQ (menuTexts (b.menu), (juce::StringArray { kind->caption, "-", sub + ">", "-", "Cabs" }));

        // Appends the current folder, Amps, after the entry already listed.
        rig.run ("Add Current Folder");
        EXPECT_EQ (UserFolderList::read (b.listFile),
                   (juce::Array<juce::File> { rig.folder ("Cabs.v2"), rig.folder ("Amps") }));

        // Choosing: the factory folder, a dotted folder by its full path.
        rig.run (kind->caption);
        // Choosing "Cabs" reports the full path of Cabs.v2, not the entry's name.
        rig.run ("Cabs");
        EXPECT_EQ (rig.chosen, (juce::StringArray { b.factoryFolder().getFullPathName(),
                                                    rig.folder ("Cabs.v2").getFullPathName() }));
        // The factory folder lies under the shared data folder and ends with the kind's subfolder
        // minus its last character.
        EXPECT_TRUE (b.factoryFolder().getFullPathName().startsWith (getSharedDataFolder()));
        EXPECT_TRUE (b.factoryFolder().getFullPathName().endsWith (
            juce::String (kind->factorySubfolder).dropLastCharacters (1)));
        // Showing the factory folder gives back the kind's caption rather than the folder's own
        // name.
        b.showFolder (b.factoryFolder().getFullPathName());
        EXPECT_EQ (b.caption, kind->caption);

        // Without a receiver a choice does nothing.
        b.onFolderChosen = nullptr;
        // Nothing is added to the two choices recorded before.
        rig.run ("Cabs");
        EXPECT_EQ (rig.chosen.size(), 2);
    }
}

TEST (UserFolderList, DuplicatesListTwiceAndOneRemoveTakesOne)
{
    ListRig rig (UserFolderKinds::neuralModels);
    auto& b = *rig.browser;
    b.reloadFolders (rig.folder ("Amps"));
    b.reloadFolders (rig.folder ("Other"));
    // The same folder added twice is listed twice, in the order the adds were made.
    b.reloadFolders (rig.folder ("Amps"));
    b.generateMenu();
    EXPECT_EQ (menuTexts (b.menu).joinIntoString ("|"),
               juce::String ("Factory NAMs|-|Add/Remove User Folders>|-|Amps|Other|Amps"));

    // findItem returns the first match, and one remove takes a single entry, leaving Other and the
    // second Amps. It also clears menuBuilt, so the next click reads the file again.
    rig.run ("Remove Amps");
    EXPECT_EQ (UserFolderList::read (b.listFile),
               (juce::Array<juce::File> { rig.folder ("Other"), rig.folder ("Amps") }));
    EXPECT_FALSE (b.menuBuilt);

    // Paths compare without regard to case; a folder no longer listed removes nothing.
    b.generateMenu();
    // The action is captured before the list changes under it.
    auto* remove = findItem (b.menu, "Remove Other");
    ASSERT_NE (remove, nullptr);
    auto action = remove->action;
    // The file and the browser's folders are replaced by a path that differs from Other's only in
    // case; the captured action still removes it.
    UserFolderList::write (b.listFile, { juce::File (rig.folder ("Other").getFullPathName().toUpperCase()) });
    b.readFolderFile();
    b.userFolders = UserFolderList::foldersOf (b.folders);
    action();
    EXPECT_TRUE (UserFolderList::read (b.listFile).isEmpty());
    // After the rebuild Other is no longer listed. Running the old action again leaves the file's
    // time unchanged and keeps menuBuilt set.
    b.generateMenu();
    const auto before = b.listFile.getLastModificationTime();
    action();
    EXPECT_EQ (b.listFile.getLastModificationTime(), before);
    EXPECT_TRUE (b.menuBuilt) << "nothing removed, nothing written";
}

TEST (UserFolderList, ClickReReadsOnlyAfterAChange)
{
    ListRig rig (UserFolderKinds::impulseResponses);
    auto& b = *rig.browser;
    b.reloadFolders (rig.folder ("Amps"));
    b.generateMenu();
    EXPECT_TRUE (b.menuBuilt);

    // Edited behind the button's back: the menu stays until something changes.
    UserFolderList::write (b.listFile, { rig.folder ("Amps"), rig.folder ("Other") });
    b.generateMenu();
    EXPECT_EQ (b.userFolders.size(), 1);
    // Showing another folder counts as a change, so this click reads the two folders now in the
    // file.
    b.showFolder (rig.folder ("Other").getFullPathName()); // the view opened another folder
    b.generateMenu();
    EXPECT_EQ (b.userFolders.size(), 2);

    // No change follows this write, so the click still shows two folders.
    UserFolderList::write (b.listFile, { rig.folder ("Amps") });
    b.generateMenu();
    EXPECT_EQ (b.userFolders.size(), 2);
    // The remove is a change, so the next click reads the file again and shows Amps alone.
    rig.run ("Remove Other"); // a change: the next click reads the file again
    b.generateMenu();
    EXPECT_EQ (b.userFolders, (juce::Array<juce::File> { rig.folder ("Amps") }));
}

TEST (UserFolderList, MissingFoldersStayListedDimmedAndCanBeChosen)
{
    ListRig rig (UserFolderKinds::impulseResponses);
    auto& b = *rig.browser;
    b.reloadFolders (rig.folder ("Amps"));
    b.reloadFolders (rig.folder ("Cabs.v2"));
    // A deleted folder is still listed, with the missing suffix and colour; a present folder keeps
    // the default colour.
    rig.folder ("Cabs.v2").deleteRecursively();
    b.generateMenu();
    EXPECT_EQ (menuTexts (b.menu).joinIntoString ("|"),
               "Factory IRs|-|Add/Remove User Folders>|-|Amps|Cabs" + juce::String (UserFolderBrowser::missingSuffix));
    auto* missing = findItem (b.menu, "Cabs" + juce::String (UserFolderBrowser::missingSuffix));
    ASSERT_NE (missing, nullptr);
    EXPECT_EQ (missing->colour, juce::Colour (UserFolderBrowser::missingColour));
    EXPECT_EQ (findItem (b.menu, "Amps")->colour, juce::Colour());
    // Choosing the missing folder still reports its path, and it can still be removed.
    missing->action();
    EXPECT_EQ (rig.chosen, (juce::StringArray { rig.folder ("Cabs.v2").getFullPathName() }));
    EXPECT_NE (findItem (b.menu, "Remove Cabs"), nullptr);
    EXPECT_EQ (UserFolderList::read (b.listFile).size(), 2) << "not dropped from the file";
}

TEST (UserFolderList, AListThatDidNotLoadIsKeptAsideNotOverwritten)
{
    ListRig rig (UserFolderKinds::impulseResponses);
    const auto file = rig.browser->listFile;
    // The name of the copy an unreadable list is moved to, beside the list file.
    const auto aside = file.getSiblingFile ("UserIRFolders (unread).xml");
    juce::MemoryOutputStream manyText;
    manyText << "<Folders>";
    // 13000 entries of about 90 bytes each, checked just below to pass the size bound.
    for (int i = 0; i < 13000; ++i)
        manyText << "<IR name=\"Folder " << i << "\" path=\"/home/player/Impulse Responses/Collected Rooms/Folder " << i
                 << "\"/>\r\n";
    manyText << "</Folders>";
    const auto many = manyText.toString();
    ASSERT_GT (many.getNumBytesAsUTF8(), (size_t) UserFolderList::maxFileBytes);

    struct Case
    {
        const char* what;
        juce::String text;
        bool keptAside;
    };
    // Files that are not read as a list are kept aside. Empty or blank text counts as an empty
    // list, so nothing is kept aside and no problem is shown.
    const Case cases[] = {
        { "document type line",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE Folders>\n<Folders><IR path=\"/a\"/><IR path=\"/b\"/></Folders>", true },
        { "over the size bound", many, true },
        { "foreign root", "<Other><IR path=\"/x\"/></Other>", true },
        { "not XML", "garbage <", true },
        { "empty", "", false },
        { "blank", " \r\n\t", false },
    };
    juce::StringArray problems;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        aside.deleteFile();
        problems.clear();
        // The exact bytes written, so the copy kept aside can be compared byte for byte.
        const juce::MemoryBlock bytes (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        // A fresh browser: nothing read before.
        UserFolderBrowser browser (UserFolderKinds::impulseResponses);
        browser.showProblem = [&] (const juce::String& text) { problems.add (text); };
        // The add on a list that did not load writes a new file holding only Amps. A file that was
        // not read is first kept aside, and one problem naming the kept copy is shown.
        browser.reloadFolders (rig.folder ("Amps"));

        EXPECT_EQ (UserFolderList::read (file), juce::Array<juce::File> { rig.folder ("Amps") });
        EXPECT_EQ (aside.existsAsFile(), c.keptAside);
        if (c.keptAside)
        {
            juce::MemoryBlock kept;
            aside.loadFileAsData (kept);
            EXPECT_TRUE (kept == bytes) << "the unread list is kept whole";
            ASSERT_EQ (problems.size(), 1);
            EXPECT_TRUE (problems[0].contains (aside.getFullPathName()));
        }
        else
        {
            EXPECT_TRUE (problems.isEmpty());
        }
        // The list now loads: the next add keeps nothing aside.
        aside.deleteFile();
        browser.reloadFolders (rig.folder ("Other"));
        EXPECT_FALSE (aside.exists());
        EXPECT_EQ (UserFolderList::read (file).size(), 2);
        EXPECT_EQ (problems.size(), c.keptAside ? 1 : 0);
    }

    // A list kept aside before is not replaced by the next one: that gets a numbered name.
    rig.browser->showProblem = [] (const juce::String&) {};
    // The name is taken, so the next unread list goes to a numbered name and "first" stays
    // untouched.
    aside.replaceWithText ("first");
    file.replaceWithText ("second <");
    rig.browser->reloadFolders (rig.folder ("Amps"));
    EXPECT_EQ (aside.loadFileAsString(), "first");
    EXPECT_EQ (file.getSiblingFile ("UserIRFolders (unread)(2).xml").loadFileAsString(), "second <");
}

TEST (UserFolderList, PathsThatAreNotUtf8KeepTheirBytes)
{
    ListRig rig (UserFolderKinds::neuralModels);
    const auto file = rig.browser->listFile;
    // A folder named in Latin-1 ("caf" and e acute as one byte), and one whose name holds the
    // UTF-8 bytes of a character of the range that stands for single bytes.
    const std::string root = rig.root.getFullPathName().toStdString();
    const std::string latin1 = root + "/caf\xe9", high = root + "/x\xf4\x8f\xbe\x80y";
    for (const auto& path : { latin1, high })
        ASSERT_EQ (::mkdir (path.c_str(), 0755), 0);

    // Written by hand with a blank line and two-space indentation, as raw bytes.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Folders>\r\n  <IR name=\"caf\xe9\" path=\"" + latin1
        + "\"/>\r\n  <IR name=\"x\xf4\x8f\xbe\x80y\" path=\"" + high + "\"/>\r\n</Folders>\r\n";
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    EXPECT_EQ (UserFolderList::read (file).size(), 2);

    // Any problem fails the test, so this list must load rather than be kept aside.
    rig.browser->showProblem = [] (const juce::String& problem) { ADD_FAILURE() << problem; };
    rig.browser->reloadFolders (rig.folder ("Amps"));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    const std::string after (static_cast<const char*> (written.getData()), written.getSize());
    // The first two entries are the bytes they were; the added one follows.
    EXPECT_EQ (after.substr (0, text.size() - std::strlen ("</Folders>\r\n")),
               text.substr (0, text.size() - std::strlen ("</Folders>\r\n")));
    EXPECT_NE (after.find ("path=\"" + rig.folder ("Amps").getFullPathName().toStdString() + "\""), std::string::npos);

    // The paths written still name their folders.
    for (const auto& path : { latin1, high })
    {
        const auto at = after.find ("path=\"" + path + "\"");
        ASSERT_NE (at, std::string::npos);
        struct stat info
        {};
        // Six bytes skip `path="`; stat on the raw bytes that follow proves the written path still
        // names a directory.
        EXPECT_EQ (::stat (after.substr (at + 6, path.size()).c_str(), &info), 0);
        EXPECT_TRUE (S_ISDIR (info.st_mode));
    }

    // Read and written again, the file stays byte for byte; a UTF-8 list keeps the framework's form.
    rig.browser->reloadFolders (rig.folder ("Other"));
    UserFolderList::write (file, UserFolderList::read (file));
    juce::MemoryBlock again;
    file.loadFileAsData (again);
    // A path given as a string from UTF-8 is written as a character reference and reads back
    // equal.
    const juce::Array<juce::File> plain { juce::File (rig.root.getFullPathName()
                                                      + juce::String::fromUTF8 ("/Caf\xc3\xa9")) };
    const auto plainFile = rig.root.getChildFile ("plain.xml");
    UserFolderList::write (plainFile, plain);
    EXPECT_TRUE (plainFile.loadFileAsString().contains ("Caf&#233;"));
    EXPECT_EQ (UserFolderList::read (plainFile), plain);
    UserFolderList::write (file, UserFolderList::read (file));
    juce::MemoryBlock third;
    file.loadFileAsData (third);
    EXPECT_TRUE (again == third);
    // The two entries written by hand, Amps and Other.
    EXPECT_EQ (UserFolderList::read (file).size(), 4);
}
