/*
 * Lists the capture snapshot files of one folder as clickable rows, each with a picture and six
 * description columns. CaptureRowData::read takes the path, folder name, picture and description
 * from a file's header. ProfileComponent draws one row and reports clicks through onSelect, onLoad
 * and the shared load callback. ProfileComponentViewer scans the folder on a pool thread after its
 * first timer tick and hands the rows to the message thread through callAsync, guarded by the
 * shared alive flag, a SafePointer and a scan generation. Installed rows feed the group box, the
 * filter menu and the search filter, which sets visibility before layoutRows stacks the visible
 * rows.
 */
#include "players/capture/CaptureBrowser.h"
#include "players/capture/CapturePanel.h"
#include "base/FolderWalk.h"
#include "base/NativePaths.h"
#include "toolkit/ImageDecoding.h"

namespace ProfilingPlayerGUI
{
CaptureRowData CaptureRowData::read (const juce::File& file)
{
    // The path and folder name are set before any reading, so a file that cannot be opened still
    // gives a row with them and an empty picture and description.
    CaptureRowData row;
    row.filePath = file.getFullPathName();
    row.folderName = NativePaths::displayName (file.getParentDirectory().getFileNameWithoutExtension());
    auto in = NativePaths::openRegularFile (file);
    if (in == nullptr)
        return row;
    // read does not catch what the header reading throws; the scan catches it for each file.
    auto header = ProfilingPlayer::CaptureFormat::readHeader (*in);
    row.picture = ImageLimits::decodeBounded (header.pictureBytes.getData(), header.pictureBytes.getSize());
    row.description.readFrom (header.info);
    return row;
}

//==============================================================================
ProfileComponent::ProfileComponent (const juce::File& file, const LoadCallback* callback)
    : ProfileComponent (CaptureRowData::read (file), callback)
{
}

// Only the pointer to the callback is kept, so the callback it points to must outlive the row.
ProfileComponent::ProfileComponent (CaptureRowData rowData, const LoadCallback* callback)
    : data (std::move (rowData)),
      loadCallback (callback)
{
}

void ProfileComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ProfileComponent::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

// A single press only selects; loading takes a double click.
void ProfileComponent::mouseDown (const juce::MouseEvent&)
{
    if (onSelect)
        onSelect (*this);
}

void ProfileComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // The shared callback runs only when both the pointer and the function it holds are set, and
    // it gets a copy of the picture; onLoad then lets the viewer mark this row as loaded.
    if (loadCallback != nullptr && *loadCallback)
        (*loadCallback) (data.filePath, data.picture.createCopy(), data.description);
    if (onLoad)
        onLoad (*this);
}

void ProfileComponent::resized()
{
    // The picture is a square of side H - 16 at (8, 8), and the width right of H - 4 is split into
    // six equal columns on the lower half. E.g. W 600 and H 60 give a 44x44 picture and columns 89
    // wide from x 60, with top 34 and height 22.
    const int W = std::max (8, getWidth()), H = getHeight();
    pictureArea = H < 16 ? juce::Rectangle<int> (8, 8, 0, 0) : juce::Rectangle<int> (8, 8, H - 16, H - 16);
    const int c = W - H - 4 < 6 ? 0 : (W - H - 4) / 6;
    const int top = (H - 8) / 2 + 8;
    for (int k = 0; k < 6; ++k)
        columnAreas[(size_t) k] = { H + k * c, top, c, std::max (0, H - top - 4) };
}

void ProfileComponent::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().reduced (4).toFloat();
    // Layers in order: a base shade, then the hover or loaded tint (hover wins), then the loaded
    // bar and the selection outline, which can show together.
    g.setColour (juce::Colours::black.withAlpha (hovered ? 0.2f : 0.3f));
    g.fillRoundedRectangle (r, 4.0f);
    if (hovered)
    {
        g.setColour (juce::Colour (accentColour).withAlpha (0.7f));
        g.fillRoundedRectangle (r, 4.0f);
    }
    else if (loaded)
    {
        g.setColour (juce::Colour (accentColour).withAlpha (0.35f));
        g.fillRoundedRectangle (r, 4.0f);
    }
    if (loaded)
    {
        // The loaded capture: a bar along the left edge.
        g.setColour (juce::Colour (accentColour));
        g.fillRoundedRectangle (r.withWidth (4.0f), 2.0f);
    }
    if (selected)
    {
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.drawRoundedRectangle (r.reduced (0.75f), 4.0f, 1.5f);
    }
    // The band behind the column titles takes the row's state colour, never the selection's:
    // the white titles stay readable on it.
    g.setColour (loaded    ? juce::Colour (accentColour)
                 : hovered ? juce::Colour (accentColour).withAlpha (0.7f)
                           : juce::Colours::black.withAlpha (0.3f));
    // The band starts 4 pixels left of the first column and covers the upper half, where the
    // titles are drawn at y 8.
    const float bandX = (float) columnAreas[0].getX() - 4.0f;
    g.fillRoundedRectangle (bandX, 6.0f, std::max (0.0f, r.getRight() - 2.0f - bandX), (float) ((getHeight() - 8) / 2),
                            4.0f);

    if (data.picture.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImage (data.picture, pictureArea.toFloat());
    }

    // Six title and text pairs in column order; the texts point into data.description, so each
    // paint reads the current values.
    const std::pair<const char*, const juce::String*> columns[] = {
        { "Name", &data.description.name },    { "Author", &data.description.author },
        { "Category", &data.description.cat }, { "Amp", &data.description.amp },
        { "Cab", &data.description.cab },      { "Type", &data.description.kind },
    };
    g.setColour (juce::Colours::white);
    for (size_t k = 0; k < 6; ++k)
    {
        // A gap before the next column; longer texts end in an ellipsis.
        const auto area = columnAreas[k].withTrimmedRight (juce::jmin (columnGap, columnAreas[k].getWidth()));
        g.drawText (columns[k].first, area.withY (8), juce::Justification::centredLeft, true);
        g.drawText (*columns[k].second, area, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
struct ProfileComponentViewer::ScanResult
{
    // Filled on the pool thread and handed whole to the message thread.
    std::vector<CaptureRowData> rows;
    juce::StringArray folderNames;
};

ProfileComponentViewer::ProfileComponentViewer (const LoadCallback* callback, const juce::String& folder,
                                                juce::ComboBox* group, juce::TextEditor* search)
    : folderPath (folder),
      groupBox (group),
      searchBox (search),
      loadCallback (callback)
{
    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarThickness (7);
    viewport.setScrollBarsShown (true, false);
    viewport.getLookAndFeel().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (0.7f));
    // The first scan starts on the first tick rather than in the constructor.
    startTimer (300);
}

ProfileComponentViewer::~ProfileComponentViewer()
{
    // The alive flag goes false first, so a running walk stops and any queued callAsync does
    // nothing; the box pointers are cleared; then the pool waits up to 10 seconds for its jobs to
    // end.
    alive->store (false);
    groupBox = nullptr;
    searchBox = nullptr;
    stopTimer();
    pool.removeAllJobs (true, 10000);
}

void ProfileComponentViewer::timerCallback()
{
    // The timer keeps running, but only its first tick scans.
    if (! firstScanStarted)
    {
        firstScanStarted = true;
        browseFiles();
    }
}

void ProfileComponentViewer::browseFiles()
{
    scanning = true;
    repaint();
    // The old rows go before the scan starts, so the scanning message shows over an empty list.
    for (int i = rows.size(); --i >= 0;)
        rows.remove (i);
    // Each scan takes a new generation, and the results of an older scan that arrive later are
    // dropped.
    const int generation = ++scanGeneration;
    auto token = alive;
    const juce::File folder (folderPath);
    juce::Component::SafePointer<ProfileComponentViewer> self (this);

    pool.addJob (
        [token, folder, generation, self]
        {
            auto result = std::make_unique<ScanResult>();
            if (folder.isDirectory())
            {
                // Hidden folders hold pack installs in progress: never listed.
                FolderWalk::Options options;
                options.skipHidden = true;
                bool ended = true;
                try
                {
                    ended = FolderWalk::forEachFile (
                        folder, options,
                        [&result] (const juce::File& file)
                        {
                            // Only files whose extension is ".kvsnapshot", in any case, become
                            // rows.
                            if (file.getFileExtension().toUpperCase() != ".KVSNAPSHOT")
                                return;
                            CaptureRowData row;
                            try
                            {
                                // A file whose header cannot be read is still listed, with its
                                // path and folder name.
                                row = CaptureRowData::read (file);
                            }
                            catch (const std::exception&)
                            {
                                // Listed with what its path tells.
                                row.filePath = file.getFullPathName();
                                row.folderName =
                                    NativePaths::displayName (file.getParentDirectory().getFileNameWithoutExtension());
                            }
                            // A folder named "Snapshots" in any case is not added as a group, and
                            // repeated names are compared ignoring case.
                            if (row.folderName.toUpperCase() != "SNAPSHOTS"
                                && ! result->folderNames.contains (row.folderName, true))
                                result->folderNames.add (row.folderName);
                            result->rows.push_back (std::move (row));
                        },
                        [&token] { return token->load(); });
                }
                catch (const std::exception&)
                {
                    // The list shows what was read before.
                }
                // A walk that was stopped sends nothing; a path that is not a directory still
                // sends an empty result.
                if (! ended)
                    return;
            }
            if (! token->load())
                return;
            // The result crosses to the message thread as a raw pointer and is owned again at once
            // there, so it is freed even when the viewer is gone or the scan is stale.
            auto* raw = result.release();
            juce::MessageManager::callAsync (
                [token, self, generation, raw]
                {
                    std::unique_ptr<ScanResult> owned (raw);
                    if (token->load() && self != nullptr && self->scanGeneration == generation)
                        self->installScanResults (std::move (owned));
                });
        });
}

void ProfileComponentViewer::installScanResults (std::unique_ptr<ScanResult> result)
{
    // values is only added to here, never cleared, and each list gains a text only when it is not
    // already there, ignoring case.
    folderNames = result->folderNames;
    for (auto& row : result->rows)
    {
        const auto& d = row.description;
        // Same order as the titles in rebuildMenus: author, amp, channel, cab, mic, type,
        // category.
        const juce::String* found[] = { &d.author, &d.amp, &d.channel, &d.cab, &d.mic, &d.kind, &d.cat };
        for (size_t k = 0; k < values.size(); ++k)
            if (! values[k].contains (*found[k], true))
                values[k].add (*found[k]);
        auto* component = rows.add (new ProfileComponent (std::move (row), loadCallback));
        // After a rescan, the row of the file already marked as loaded shows as loaded again.
        component->loaded = loadedFile.isNotEmpty() && component->data.filePath == loadedFile;
        component->onSelect = [this] (ProfileComponent& r) { selectRow (&r); };
        component->onLoad = [this] (ProfileComponent& r) { markLoaded (r.data.filePath); };
        content.addAndMakeVisible (component);
    }
    rebuildMenus();
    scanning = false;

    // "Snapshots" gets item id 1 and folder i gets id i + 2. The text is reset to "Snapshots"
    // without a notification, so reapplyFilter then shows all groups.
    if (groupBox != nullptr)
    {
        groupBox->clear (juce::dontSendNotification);
        groupBox->addItem ("Snapshots", 1);
        groupBox->addSeparator();
        for (int i = 0; i < folderNames.size(); ++i)
            groupBox->addItem (folderNames[i], i + 2);
        groupBox->setText ("Snapshots", juce::dontSendNotification);
    }
    reapplyFilter();
    repaint();
}

void ProfileComponentViewer::selectRow (ProfileComponent* row)
{
    // Only rows whose selected state changes are repainted.
    for (auto* r : rows)
        if (r->selected != (r == row))
        {
            r->selected = r == row;
            r->repaint();
        }
}

void ProfileComponentViewer::markLoaded (const juce::String& path)
{
    loadedFile = path;
    for (auto* r : rows)
        if (r->loaded != (path.isNotEmpty() && r->data.filePath == path))
        {
            r->loaded = ! r->loaded;
            r->repaint();
        }
}

void ProfileComponentViewer::rebuildMenus()
{
    filterMenu.clear();
    const char* titles[] = { "Author", "Amp", "Channel", "Cab", "Mic", "Type Of Snapshot", "Category" };
    std::array<juce::PopupMenu, 7> menus;
    // Blank values get no menu item, and each item puts its value into the search.
    for (size_t k = 0; k < values.size(); ++k)
        for (const auto& value : values[k])
            if (value.trim().isNotEmpty())
                menus[k].addItem (value, [this, value] { setSearch (value); });

    filterMenu.addItem ("Clear", [this] { setSearch ({}); });
    filterMenu.addSeparator();
    // The first five menus come in order, then category, then type last, each group behind a
    // separator.
    for (size_t k = 0; k < 5; ++k)
        filterMenu.addSubMenu (titles[k], menus[k]);
    filterMenu.addSeparator();
    filterMenu.addSubMenu (titles[6], menus[6]);
    filterMenu.addSeparator();
    filterMenu.addSubMenu (titles[5], menus[5]);
}

void ProfileComponentViewer::setSearch (const juce::String& text)
{
    // The change is made in a later message-thread call and is dropped if the viewer is gone by
    // then.
    if (! alive->load())
        return;
    auto token = alive;
    juce::Component::SafePointer<ProfileComponentViewer> self (this);
    juce::MessageManager::callAsync (
        [token, self, text]
        {
            if (! token->load() || self == nullptr)
                return;
            // With a search box, its text is set with a notification; without one, the filter runs
            // directly.
            if (self->searchBox != nullptr)
                self->searchBox->setText (text, true);
            else
                self->applyFilter (text);
        });
}

void ProfileComponentViewer::applyFilter (const juce::String& text)
{
    searchText = text;
    const auto g = groupBox != nullptr ? groupBox->getText() : juce::String();
    // An empty group, or "Snapshots" in any case, means rows from all folders.
    const bool allGroups = g.isEmpty() || g.toUpperCase() == "SNAPSHOTS";
    const auto t = text.toUpperCase().trim();
    for (auto* row : rows)
    {
        bool show;
        // With no search text only the group decides. Otherwise a row shows when any of its
        // description texts contains the trimmed text, ignoring case, and its folder fits the
        // group; e.g. " lead " matches "Clean Lead".
        if (t.isEmpty())
        {
            show = allGroups || row->data.folderName == g;
        }
        else
        {
            bool matches = false;
            for (int i = 0; i < ProfilingPlayer::DescriptionHolder::numTexts && ! matches; ++i)
                matches = row->data.description.text (i).toUpperCase().contains (t);
            show = matches && (allGroups || row->data.folderName == g);
        }
        row->setVisible (show);
    }
    layoutRows();
}

void ProfileComponentViewer::reapplyFilter()
{
    // Runs the last search again, as after new rows arrive.
    applyFilter (juce::String (searchText));
}

void ProfileComponentViewer::layoutRows()
{
    const int W = getWidth();
    // Rows are W - 12 wide, or zero when W is 12 or less. Hidden rows take no space, and the
    // content is one row taller than the visible rows.
    const int rowWidth = W < 13 ? 0 : W - 12;
    int y = 0;
    for (auto* row : rows)
    {
        if (! row->isVisible())
            continue;
        row->setBounds (0, y, rowWidth, ProfileComponent::rowHeight);
        y += ProfileComponent::rowHeight;
    }
    content.setBounds (0, 0, rowWidth, y + ProfileComponent::rowHeight);
}

void ProfileComponentViewer::resized()
{
    viewport.setBounds (getLocalBounds().reduced (4));
    layoutRows();
}

void ProfileComponentViewer::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}

void ProfileComponentViewer::paintOverChildren (juce::Graphics& g)
{
    // The message shows only while scanning is set, from browseFiles until installScanResults.
    if (! scanning)
        return;
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.drawText ("Scanning for Snapshots ...", getLocalBounds(), juce::Justification::centred, true);
}
} // namespace ProfilingPlayerGUI
