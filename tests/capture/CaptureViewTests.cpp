// The capture browser, the knob and info panels and the gear's editor, with a screenshot.
#include "toolkit/NativeTheme.h"
#include "players/Mirabold.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <unistd.h>
#include <vector>

using namespace ProfilingPlayerGUI;

namespace
{
juce::File shotFolder()
{
    // Screenshots go into a "screenshots" folder next to the test program.
    return testkit::programFile().getParentDirectory().getChildFile ("screenshots");
}

// Sets the fields that the browser shows and searches: name, author, amp, mic, kind and category.
// The amp field is the name with "Amp " in front.
capturetest::Spec described (const juce::String& name, const juce::String& author, const juce::String& mic,
                             const juce::String& kind)
{
    capturetest::Spec s;
    s.info = { { "name", name }, { "author", author }, { "amp", "Amp " + name },
               { "mic", mic },   { "kind", kind },     { "cat", "Crunch" } };
    return s;
}

struct BrowserRig
{
    // Only a path: the "Snapshots" folder does not exist until a test writes a file into it, and
    // the missing-folder test relies on this.
    juce::File folder = testkit::freshFolder ("browser").getChildFile ("Snapshots");
    juce::ComboBox group;
    juce::TextEditor search;
    std::vector<juce::String> loaded;
    // Records each path the browser asks to load, so tests can check that loads happened and in
    // what order.
    LoadCallback callback = [this] (juce::String path, juce::Image, ProfilingPlayer::DescriptionHolder)
    { loaded.push_back (path); };
    std::unique_ptr<ProfileComponentViewer> browser;

    void open()
    {
        // The browser gets the group box and the search box, and fills the group choices itself
        // during the scan.
        browser = std::make_unique<ProfileComponentViewer> (&callback, folder.getFullPathName(), &group, &search);
        browser->setBounds (0, 0, 600, 300);
        // These handlers wire the boxes to the browser's filters, as the editor would. A search
        // filters by text, and a group change filters again with the current text.
        search.onTextChange = [this] { browser->applyFilter (search.getText()); };
        group.onChange = [this] { browser->reapplyFilter(); };
        // The scan runs off the message thread. `pumpUntil` processes messages until it ends, so
        // row counts are final afterwards.
        ASSERT_TRUE (testkit::pumpUntil ([this] { return ! browser->isScanning(); }));
    }

    int visibleRows()
    {
        int n = 0;
        for (int i = 0; i < browser->getNumRows(); ++i)
            n += browser->getRow (i).isVisible() ? 1 : 0;
        return n;
    }

    // A synchronous notification runs `group.onChange` before this returns.
    void chooseGroup (const juce::String& name) { group.setText (name, juce::sendNotificationSync); }
};
} // namespace

TEST (CaptureBrowser, ScansGroupsAndSearches)
{
    BrowserRig rig;
    auto put = [&rig] (const juce::String& rel, const capturetest::Spec& s)
    { capturetest::writeFile (rig.folder.getChildFile (rel), capturetest::make (s)); };
    put ("Loose.KVSnapshot", described ("Loose", "Ann", "Ribbon 160", "Amp + Cab"));
    put ("Blues 1.2/One.kvsnapshot", described ("One", "Bob", "Dynamic 57V", "Amp Head"));
    put ("Blues 1.7/Two.KVSNAPSHOT", described ("Two", "Bob", "Condenser 87", "Amp + Cab"));
    put ("Deep/Blues 1/Three.KVSnapshot", described ("Three", "Cy", "Dynamic 57V", "Amp + Cab"));
    put ("Deep/snapshots/Four.KVSnapshot", described ("Four", "Cy", "", "Amp + Cab"));
    put ("Other/notes.txt", {});
    // The file carries the capture extension but holds junk content.
    rig.folder.getChildFile ("Broken.KVSnapshot").replaceWithText ("junk");
    // A link back to the top must not make the scan loop.
    ASSERT_EQ (symlink (rig.folder.getFullPathName().toRawUTF8(),
                        rig.folder.getChildFile ("Deep/loop").getFullPathName().toRawUTF8()),
               0);

    rig.open();
    // The six rows are the six files with the capture extension in any letter case, including the
    // junk file. notes.txt is left out, and the link adds no duplicates.
    EXPECT_EQ (rig.browser->getNumRows(), 6);
    // Folders are named up to their last dot; "snapshots" in any case forms no group.
    EXPECT_EQ (rig.browser->folderNames, juce::StringArray ("Blues 1"));
    // The top group is named after the root folder, and choosing it shows every row.
    EXPECT_EQ (rig.group.getText(), "Snapshots");
    EXPECT_EQ (rig.visibleRows(), 6);
    // The content is one row taller than the visible rows.
    EXPECT_EQ (rig.browser->getContent().getHeight(), 7 * 53);

    rig.chooseGroup ("Blues 1");
    // "Blues 1" shows One, Two and Three.
    EXPECT_EQ (rig.visibleRows(), 3);
    rig.chooseGroup ("Snapshots");
    EXPECT_EQ (rig.visibleRows(), 6);

    // Searches ignore case and look across author, mic, kind and the other fields. Blank text
    // shows all rows. "mp" matches the five described captures, each with an "Amp ..." field, but
    // not the junk file.
    const std::pair<const char*, int> searches[] = { { "   ", 6 },      { "bob", 2 }, { "57v", 2 }, { "RIBBON", 1 },
                                                     { "amp head", 1 }, { "mp", 5 },  { "zzz", 0 } };
    for (auto [text, count] : searches)
    {
        rig.search.setText (text, true);
        testkit::drainMessages();
        EXPECT_EQ (rig.visibleRows(), count) << text;
    }
    rig.chooseGroup ("Blues 1");
    rig.search.setText ("bob", true);
    testkit::drainMessages();
    // The group and the search combine: within "Blues 1", "bob" keeps One and Two.
    EXPECT_EQ (rig.visibleRows(), 2);

    // The "+" menu puts a value into the search box; "Clear" empties it.
    rig.browser->setSearch ("Cy");
    testkit::drainMessages();
    EXPECT_EQ (rig.search.getText(), "Cy");
    // The first list of values was built from the scanned captures, so it holds authors that were
    // found, such as Ann, and no others.
    EXPECT_TRUE (rig.browser->values[0].contains ("Ann"));
    EXPECT_FALSE (rig.browser->values[0].contains ("Nobody"));

    // A double click hands the row's file to the load callback.
    auto& row = rig.browser->getRow (0);
    // A juce::MouseEvent with a click count of 2, aimed at the row itself.
    row.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                            &row, &row, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(),
                                            2, false));
    ASSERT_EQ (rig.loaded.size(), 1u);
    EXPECT_EQ (rig.loaded[0], row.data.filePath);
}

TEST (CaptureBrowser, MissingFolderGivesOnlyTheTopGroup)
{
    BrowserRig rig;
    rig.open();
    EXPECT_EQ (rig.browser->getNumRows(), 0);
    // Even with no folder on disk, the group box still offers the top "Snapshots" group, and the
    // browser has no rows.
    EXPECT_EQ (rig.group.getNumItems(), 1);
    EXPECT_EQ (rig.group.getItemText (0), "Snapshots");
}

TEST (CapturePanel, LayoutAndDescription)
{
    ProfilingPlayer::ProfilePlayerHolder holder;
    AmpPlayerGUI::KnobState knobs (holder);
    AmpPlayerGUI::AmpControlWidget panel (knobs);
    panel.setSize (360, 82);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (panel.getKnob (i).getBounds(), juce::Rectangle<int> (60 * i + 8, 20, 44, 48)) << i;
    testkit::drainMessages();
    EXPECT_FLOAT_EQ (holder.getLevelDb(), 6.0f);
    // Knob 5 drives the holder's level in dB, so -12 gives a gain of about 0.251.
    panel.getKnob (5).setValue (-12.0, juce::sendNotificationSync);
    EXPECT_NEAR (holder.getLevelGain(), 0.251f, 0.001f);

    ProfileInfoViewer info;
    ProfilingPlayer::DescriptionHolder d;
    d.author = "Ann";
    d.kind = "Amp Head";
    // An extra description of whitespace only is left out: the text then ends at the kind line.
    d.extra = "   ";
    info.setDescription (d, {});
    info.buildSnapshotDescription();
    EXPECT_TRUE (info.description.endsWith ("Type Of Snapshot : Amp Head\n\n"));
    d.extra = "More";
    info.setDescription (d, {});
    info.buildSnapshotDescription();
    EXPECT_TRUE (info.description.endsWith ("*** Extra Description *** \n\nMore"));
    info.setSize (297, 203);
    // At 203 pixels high there is no room left for the text box.
    EXPECT_EQ (info.textBox.getHeight(), 0);
    info.setSize (297, 372);
    // The box keeps an 8-pixel margin on each side: 281 = 297 - 16, and 195 + 169 = 364 = 372 - 8.
    EXPECT_EQ (info.textBox.getBounds(), juce::Rectangle<int> (8, 195, 281, 169));
}

TEST (CaptureEditor, ScreenshotShowsBrowserPanelsAndCapture)
{
    NativeGUI::NativeTheme theme;
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);
    {
        // Three captures of the base pack in the capture folder.
        for (auto* name : { "Base Clean 1", "Base Drive 2", "Base Lead 3" })
            capturetest::writeFile (captureFolder().getChildFile (juce::String ("Base Pack/") + name + ".KVSnapshot"),
                                    capturetest::make (described (name, "Rigmora", "Dynamic 57V", "Amp + Cab")));
        // The inner braces destroy the processor and editor before the default look-and-feel is
        // reset, so nothing is still using the theme when it changes.
        SnapshotProcessor gear;
        gear.prepare ({ 48000.0, 128, 2 });
        auto* editor = gear.getCustomEditor();
        ASSERT_NE (editor, nullptr);
        editor->setBounds (0, 0, 922, 518);
        auto* holder = dynamic_cast<SnapshotHolder*> (editor);
        ASSERT_NE (holder, nullptr);
        ASSERT_TRUE (testkit::pumpUntil ([holder] { return ! holder->browser.isScanning(); }));
        testkit::drainMessages();
        EXPECT_EQ (holder->browser.getNumRows(), 3);
        // The editor shows the browser and the processor's knob panel side by side.
        EXPECT_TRUE (holder->browser.isVisible() && gear.core->getPanel().isVisible());

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        shotFolder().createDirectory();
        juce::FileOutputStream out (shotFolder().getChildFile ("mirabold-editor.png"));
        // `juce::FileOutputStream` continues at the end of an existing file. Rewinding and
        // truncating it replaces the previous screenshot.
        out.setPosition (0);
        out.truncate();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

        // The info panel's accent bar and the browser's first row are drawn.
        const auto info = editor->getLocalArea (&gear.core->getInfoPanel(), gear.core->getInfoPanel().getLocalBounds());
        const auto list = editor->getLocalArea (&holder->browser, holder->browser.getLocalBounds());
        // The info panel's accent bar is drawn in the accent colour at 20 pixels in from the left
        // and 180 pixels down.
        EXPECT_EQ (image.getPixelAt (info.getX() + 20, info.getY() + 180), juce::Colour (accentColour));
        // A pixel in the first row must differ from one near the bottom of the list, so a first
        // row was drawn.
        EXPECT_NE (image.getPixelAt (list.getX() + 30, list.getY() + 30),
                   image.getPixelAt (list.getX() + 30, list.getBottom() - 10));
        // The processor is told the editor is going away before the editor is deleted.
        gear.customEditorDeleted();
        delete editor;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (CaptureBrowser, ClickSelectsDoubleClickLoadsAndMarksLongNamesEndInTheirColumn)
{
    BrowserRig rig;
    const juce::String longName = "A Very Long Capture Name Recorded Through The Whole Chain Twice";
    for (auto* name : { "First", "Second" })
        capturetest::writeFile (rig.folder.getChildFile (juce::String (name) + ".KVSnapshot"),
                                capturetest::make (
                                    described (juce::String (name) == "First" ? longName : juce::String (name), "Ann",
                                               "Ribbon", "Amp + Cab")));
    rig.open();
    ASSERT_EQ (rig.browser->getNumRows(), 2);
    auto event = [] (ProfileComponent& row, int clicks)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0, &row,
                                 &row, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), clicks, false);
    };
    auto& a = rig.browser->getRow (0);
    auto& b = rig.browser->getRow (1);

    // One click selects a row (and only that one) without loading it.
    a.mouseDown (event (a, 1));
    EXPECT_TRUE (a.selected);
    b.mouseDown (event (b, 1));
    EXPECT_FALSE (a.selected);
    EXPECT_TRUE (b.selected);
    EXPECT_TRUE (rig.loaded.empty());
    EXPECT_FALSE (a.loaded || b.loaded);

    // A double click loads the row and marks it as the loaded capture.
    b.mouseDoubleClick (event (b, 2));
    ASSERT_EQ (rig.loaded.size(), 1u);
    EXPECT_TRUE (b.loaded);
    EXPECT_FALSE (a.loaded);
    const auto marked = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
    // The loaded row carries an accent mark 6 pixels in from its left edge, at mid-height.
    EXPECT_EQ (marked.getPixelAt (6, b.getHeight() / 2), juce::Colour (accentColour));

    // The mark survives a rescan.
    rig.browser->browseFiles();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return ! rig.browser->isScanning() && rig.browser->getNumRows() == 2; }));
    int loadedRows = 0;
    for (int i = 0; i < 2; ++i)
        loadedRows += rig.browser->getRow (i).loaded && rig.browser->getRow (i).data.filePath == rig.loaded[0] ? 1 : 0;
    EXPECT_EQ (loadedRows, 1);

    // The long name ends before the next column: nothing is drawn in the gap.
    auto* longRow = &rig.browser->getRow (0);
    // The row order after the rescan is not assumed, so the long-named row is found by its name.
    if (longRow->data.description.name != longName)
        longRow = &rig.browser->getRow (1);
    // Hover, selection and the loaded mark are cleared, so only the name text can be bright.
    longRow->hovered = longRow->selected = longRow->loaded = false;
    const auto picture = longRow->createComponentSnapshot (longRow->getLocalBounds(), true, 1.0f);
    const auto area = longRow->columnAreas[0];
    ASSERT_GT (area.getWidth(), ProfileComponent::columnGap);
    int textPixels = 0, gapPixels = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // Pixels with a brightness above 0.6 count as text. Those in the last `columnGap`
            // pixels of column 0 are counted separately, and there must be none.
            const bool bright = picture.getPixelAt (x, y).getPerceivedBrightness() > 0.6f;
            (x >= area.getRight() - ProfileComponent::columnGap ? gapPixels : textPixels) += bright ? 1 : 0;
        }
    EXPECT_GT (textPixels, 20);
    EXPECT_EQ (gapPixels, 0);
}

TEST (CaptureBrowser, ColumnTitlesStayReadableInEveryRowState)
{
    BrowserRig rig;
    capturetest::writeFile (rig.folder.getChildFile ("Row.KVSnapshot"),
                            capturetest::make (described ("Row", "Ann", "Ribbon", "Amp + Cab")));
    rig.open();
    ASSERT_EQ (rig.browser->getNumRows(), 1);
    auto& row = rig.browser->getRow (0);
    ASSERT_GT (row.getWidth(), 0);

    struct State
    {
        bool hovered, loaded, selected;
    };
    // Six states: plain, each flag alone, and selected together with hover or with the loaded
    // mark.
    for (const auto s : { State { false, false, false }, State { true, false, false }, State { false, true, false },
                          State { false, false, true }, State { true, false, true }, State { false, true, true } })
    {
        SCOPED_TRACE (juce::String ("hovered ") + (s.hovered ? "1" : "0") + " loaded " + (s.loaded ? "1" : "0")
                      + " selected " + (s.selected ? "1" : "0"));
        row.hovered = s.hovered;
        row.loaded = s.loaded;
        row.selected = s.selected;
        // The row as the user sees it, over the player's dark panel.
        juce::Image picture (juce::Image::RGB, row.getWidth(), row.getHeight(), true);
        {
            juce::Graphics g (picture);
            // The row is drawn over the player's dark background, not over transparency, so its
            // brightness matches what the user sees.
            g.fillAll (juce::Colour (0xff282628));
            row.paintEntireComponent (g, true);
        }
        // The "Author" title: its text against the band behind it (most of the area's pixels).
        const auto title = row.columnAreas[1].withY (8);
        std::vector<float> levels;
        for (int y = title.getY(); y < title.getBottom(); ++y)
            for (int x = title.getX(); x < title.getRight(); ++x)
                levels.push_back (picture.getPixelAt (x, y).getPerceivedBrightness());
        ASSERT_FALSE (levels.empty());
        if (s.selected && ! s.hovered && ! s.loaded)
        {
            shotFolder().createDirectory();
            auto file = shotFolder().getChildFile ("mirabold-selected-row.png");
            // The old file is deleted first, so the stream writes a new file instead of appending
            // to the old one.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
        }
        std::sort (levels.begin(), levels.end());
        // Most pixels belong to the band behind the title, so the median gives the band's
        // brightness and the brightest pixel gives the text. The text must be at least 0.3
        // brighter than the band.
        const float band = levels[levels.size() / 2], text = levels.back();
        EXPECT_GT (text - band, 0.3f) << "band " << band << ", text " << text;
    }
}
