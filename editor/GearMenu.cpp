/*
 * Gear selection popup for amp, pedal, rack and cabinet slots. reloadMenu fills the list once. A
 * thread-pool job gathers the rows, either from the built-in catalogue or by scanning the shared
 * and user Cabs folders after converting old-format cabinets, and posts them to the message
 * thread. There install builds a CustomAmpMenuItem per row and a CategorySelector per tab; later
 * calls only re-mark the current gear. The atomic alive flag stops a running job early and keeps
 * late callbacks away from a closing menu, and busy holds back a request made while a job runs.
 * Tab toggles and search text hide rows, layoutRows stacks the visible rows, and the arrows step
 * through visible rows, choosing each one.
 */
#include "editor/GearMenu.h"
#include "cabinet/CabConvert.h"
#include "cabinet/CabPackIndex.h"
#include "core/CabinetScan.h"
#include "base/DataFolders.h"
#include "base/FolderWalk.h"
#include "base/NativePaths.h"

namespace
{
juce::String withoutBlanks (const juce::String& s)
{
    return s.removeCharacters (" ");
}

juce::Font menuFont()
{
    return juce::Font (14.0f, juce::Font::plain);
}

// The cabinet row of a ".kvcabnew" file, when its header is a "Cab3D" tree.
bool readCabinetRow (const juce::File& file, GearCatalogueEntry& row)
{
    // With no stream there is no row, and the caller skips the file.
    auto stream = NativePaths::openRegularFile (file);
    if (stream == nullptr)
        return false;
    juce::BufferedInputStream in (*stream, 8192);
    // The thumbnail is read from the same buffered stream after the header, so the two reads keep
    // this order.
    const auto header = parseCabinetHeader (in);
    if (! header.isValid())
        return false;
    const auto name = header.getProperty ("name").toString();
    // The gear id is "CAB:" plus the full path. The search text is the lower-cased name, then
    // confx12 with "x12", then "default cabs", so the size tabs and the "Default Cabs" tab match.
    // Example: name "Room" with confx12 "4" gives "room4x12default cabs".
    row = { name, "CAB:" + file.getFullPathName(),
            name.toLowerCase() + header.getProperty ("confx12").toString() + "x12" + "default cabs", "#ICN",
            CabPackIndex::readThumbnail (in) };
    return true;
}
} // namespace

//==============================================================================
CategorySelector::CategorySelector (const juce::String& tabName) : name (tabName)
{
    // The keyboard stays where it is (the search box): a click on a tab only filters.
    setMouseClickGrabsKeyboardFocus (false);
}

void CategorySelector::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (selected ? juce::Colour (0xffdc8931) : juce::Colour (0x1AFFFFFFu));
    // jmax keeps the rounded rectangle from getting a negative size on a tiny component.
    g.fillRoundedRectangle (2.0f, 2.0f, (float) (juce::jmax (w, 4) - 4), (float) (juce::jmax (h, 4) - 4), 4.0f);
    g.setColour (selected ? juce::Colour (0xff161616) : juce::Colour (0xCCFFFFFFu));
    g.setFont (menuFont());
    // A caption, set only for cabinet-pack tabs, replaces the name on screen, while name stays the
    // key the tab filter reads.
    g.drawFittedText (caption.isNotEmpty() ? caption : name, getLocalBounds().reduced (4, 0),
                      juce::Justification::centred, 1, 0.75f);
}

void CategorySelector::mouseUp (const juce::MouseEvent&)
{
    // Each click flips the tab, several tabs can be on at once, and filterByTabs combines their
    // matches.
    selected = ! selected;
    if (onChange)
        onChange();
    repaint();
}

//==============================================================================
CustomAmpMenuItem::CustomAmpMenuItem (const juce::String& name, const juce::String& icon_, int width, int height,
                                      GraphicsStore* store)
    : juce::PopupMenu::CustomComponent (false),
      displayName (name),
      iconName (icon_),
      idealWidth (width),
      idealHeight (height)
{
    setPaintingIsUnclipped (true);
    icon = lookUpIcon (store, iconName);
}

juce::Image CustomAmpMenuItem::lookUpIcon (const GraphicsStore* store, const juce::String& iconName)
{
    // No store, an empty name, or "#ICN" (the entry carries its own icon) gives a null image;
    // otherwise the lower-cased name plus ".png" is looked up. Example: "Amp1" gives "amp1.png".
    if (store == nullptr || iconName.isEmpty() || iconName == "#ICN")
        return {};
    return store->getImage (iconName.toLowerCase() + ".png");
}

juce::Rectangle<int> CustomAmpMenuItem::iconBox (int h)
{
    // The box starts 6 px from the left and 2 px from the top; it is 1.25 times the row height
    // less 4 wide and the row height less 4 high. Example: h 50 gives 6, 2, 58, 46.
    return { 6, 2, juce::jmax (0, (int) (h * 1.25) - 4), juce::jmax (0, h - 4) };
}

void CustomAmpMenuItem::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // Either the item's own hover flag or the menu's highlight draws the hover band.
    if (hovered || isItemHighlighted())
    {
        g.setColour (juce::Colour (0x14FFFFFFu));
        g.fillRect (1, 1, juce::jmax (0, w - 2), juce::jmax (0, h - 2));
    }
    const auto box = iconBox (h);
    // The "None" row is never drawn as current.
    if (isCurrent && ! isNone())
    {
        g.setColour (juce::Colour (0x1EFFFFFFu));
        g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, juce::jmax (0, w - 8) - 2),
                                (float) juce::jmax (0, h - 2), 4.0f);
    }
    g.setColour (juce::Colours::white);
    if (isHeader())
    {
        g.setColour (juce::Colour (0x24FFFFFFu));
        g.fillRoundedRectangle (8.0f, 8.0f, (float) juce::jmax (0, w - 16), (float) juce::jmax (0, h - 16), 4.0f);
        g.setColour (juce::Colour (0x8CFFFFFFu));
    }
    if (icon.isValid() && ! box.isEmpty())
        g.drawImageWithin (icon, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    g.setFont (menuFont());
    // Header text starts at a fixed 16 px; other rows start 8 px after the icon box, whether or
    // not an icon is drawn.
    const int textX = isHeader() ? 16 : box.getRight() + 8;
    // A long name is squeezed or shortened before it reaches the item's right edge.
    g.drawFittedText (displayName, textX, 0, juce::jmax (0, w - textX - 6), h, juce::Justification::centredLeft, 1);
    // The None row gets a line along its bottom edge, setting it apart from the gear below.
    if (isNone())
    {
        g.setColour (juce::Colour (0x99FFFFFFu));
        g.fillRect (0, h - 1, w, 1);
    }
}

void CustomAmpMenuItem::mouseEnter (const juce::MouseEvent&)
{
    // Header rows ignore hovering and clicks, so they can never be chosen.
    if (isHeader())
        return;
    hovered = true;
    repaint();
}

void CustomAmpMenuItem::mouseExit (const juce::MouseEvent&)
{
    if (isHeader())
        return;
    hovered = false;
    repaint();
}

void CustomAmpMenuItem::mouseDown (const juce::MouseEvent&)
{
    if (isHeader())
        return;
    // Active popup menus close before the choice callback runs.
    juce::PopupMenu::dismissAllActiveMenus();
    if (onChosen)
        onChosen();
}

void CustomAmpMenuItem::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isHeader() && onDoubleClick)
        onDoubleClick();
}

void CustomAmpMenuItem::getIdealSize (int& width, int& height)
{
    // The size is fixed at construction; addItem passes 240 by 50.
    width = idealWidth;
    height = idealHeight;
}

//==============================================================================
AmpMenu::AmpMenu (IconCache& cache)
    : ampCategories (GearCatalogue::ampTabs()),
      ampArray (GearCatalogue::amps()),
      pedalCategories (GearCatalogue::pedalTabs()),
      pedalArray (GearCatalogue::pedals()),
      cabCategories (GearCatalogue::cabTabs()),
      fxArray (GearCatalogue::rack()),
      iconCache (cache),
      searchIcon (resolveWidgetImage ("SearchIcon.png", {}))
{
    // Every edit filters again; an emptied box falls back to the tab filter.
    searchBox.onTextChange = [this] { filterByText (searchBox.getText()); };
    // Escape reaches the menu's keyPressed, which closes it.
    searchBox.setEscapeAndReturnKeysConsumed (false);
    addChildComponent (progressBar); // shown while a list loads: its timer turns it while visible
    previousButton.setImage ("ArrowB.png", {}, 1, 0, 0, 1.0f, 1);
    nextButton.setImage ("ArrowF.png", {}, 1, 0, 0, 1.0f, 1);
    for (auto* b : { &previousButton, &nextButton })
    {
        // The arrows act as plain push buttons and never stay toggled.
        b->setClickingTogglesState (false);
        addAndMakeVisible (*b);
    }
    nextButton.onClick = [this] { nextItem(); };
    previousButton.onClick = [this] { previousItem(); };
}

AmpMenu::~AmpMenu()
{
    // Cleared first, so a running job stops at its next check and a completion posted late does
    // nothing.
    alive = false;
    iconCache.save();
    // A rebuild job still running stops at its next check; nothing is destroyed before it has.
    pool.removeAllJobs (true, -1);
    // Detaches the member lists from the viewports before the members are destroyed.
    tabViewport.setViewedComponent (nullptr, false);
    itemViewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void AmpMenu::reloadMenu (const juce::String& key, const juce::String& current)
{
    // Reset first: until markCurrent finds the current row, nextItem does nothing and previousItem
    // starts from the end.
    currentIndex = -1;
    currentGear = current;
    // A closing menu takes no new request.
    if (! alive)
        return;
    // The list is built only once; later openings only move the current mark and the scroll
    // position.
    if (menuLoaded)
    {
        markCurrent();
        return;
    }
    // A fresh list scrolls to the current row instead of to a saved position.
    savedScroll = 0.0f;
    // Recorded even while busy, so that install can tell whether the request differs from what the
    // job gathered.
    listKey = key;
    // While a job runs the request waits: the job's completion builds this list next when
    // it is not the one the job gathered.
    if (busy)
        return;

    // Normal layout first; doCabArray sets cabMode again when the cabinet list is gathered.
    cabMode = false;
    // Lays out again so that the progress bar sits centred over the item viewport.
    resized();
    progressBar.setVisible (true);
    itemList.removeAllChildren();
    tabList.removeAllChildren();
    items.clear();
    selectors.clear();

    busy = true;
    ++rebuilds;
    // The SafePointer lets the completion find out whether the menu still exists; the job itself
    // relies on the destructor waiting for it.
    juce::Component::SafePointer<AmpMenu> self (this);
    pool.addJob (
        [this, self, key]
        {
            // Everything the job touches is its own or constant; the destructor waits for it.
            auto gathered = std::make_shared<Gathered>();
            gathered->key = key;
            try
            {
                gathered->rows = gatherList (key, gathered->tabs, &gathered->captions);
            }
            catch (const std::exception&)
            {
                // The menu still gets its list, empty rather than never.
            }
            // A closing menu gets no completion.
            if (! alive)
                return;
            // Cleared before the completion is posted, so that the completion can start the
            // next rebuild; lists are only ever installed on the message thread, in order.
            busy = false;
            juce::MessageManager::callAsync (
                [self, gathered]
                {
                    if (auto* menu = self.getComponent())
                        menu->install (*gathered);
                });
        });
}

juce::Array<GearCatalogueEntry> AmpMenu::gatherList (const juce::String& key, juce::StringArray& tabs,
                                                     juce::StringArray* captions)
{
    juce::Array<GearCatalogueEntry> list;
    const GearCatalogueEntry none { "None", "None", {}, {}, {} };
    // An unknown key gives an empty list and leaves tabs as they were.
    if (key == "ampArray")
    {
        tabs = ampCategories;
        list = ampArray;
    }
    else if (key == "pedalArray" || key == "fxArray")
    {
        tabs = pedalCategories;
        const bool pedals = key == "pedalArray";
        list.add (none);
        list.addArray (pedals ? pedalArray : fxArray);
        list.add ({ pedals ? "FX Rack" : "Pedals", "info", {}, {}, {} });
        list.addArray (pedals ? fxArray : pedalArray);
    }
    else if (key == "cabArray")
        list = doCabArray (tabs, captions);

    // Icons are looked up here, off the message thread, so install needn't do it; "#ICN" rows keep
    // the icon their file gave them.
    for (auto& row : list)
    {
        if (! alive)
            break;
        if (row.iconName != "#ICN")
            row.icon = CustomAmpMenuItem::lookUpIcon (graphicsStore, row.iconName);
    }
    return list;
}

juce::Array<juce::File> AmpMenu::listCabinetFiles (const juce::File& folder, const juce::String& extension,
                                                   const std::function<bool()>& keepGoing)
{
    // The extension is matched ignoring case, and keepGoing lets a closing menu stop the walk;
    // sorting makes the cabinet order the same from run to run.
    auto found = FolderWalk::listFiles (
        folder, {},
        [&extension] (const juce::File& file) { return file.getFileExtension().equalsIgnoreCase (extension); },
        keepGoing);
    found.sort();
    return found;
}

juce::Array<GearCatalogueEntry> AmpMenu::doCabArray (juce::StringArray& tabs, juce::StringArray* captions)
{
    // Makes the next resized use the wider cabinet layout.
    cabMode = true;
    juce::Array<GearCatalogueEntry> list;
    if (! alive)
        return list;
    // The IR Loader row always comes first, ahead of the 3D cabinets.
    list.add ({ "IR Loader", "IRLoader", {}, "iricon", {} });
    list.add ({ "3D Cabs", "info", {}, {}, {} });

    const juce::File folders[] = { juce::File (getSharedDataFolder() + "/" + "Cabs/"),
                                   juce::File (getUserDataFolder() + "Cabs/") };
    // Old-format cabinets are converted first, so that this list already shows them.
    convertOldCabs (folders[0], folders[1]);
    juce::Array<juce::File> files;
    // Single files come before packs, each taken from the shared folder and then the user folder.
    // Each folder is created first, so a missing one lists as empty.
    for (const char* extension : { ".kvcabnew", ".kvcabpacknew" })
        for (const auto& folder : folders)
        {
            if (! alive)
                return list;
            folder.createDirectory();
            files.addArray (listCabinetFiles (folder, extension, [this] { return alive.load(); }));
        }

    // An early return above leaves tabs as they came in.
    tabs = cabCategories;
    for (const auto& file : files)
    {
        if (! alive)
            break;
        try
        {
            addCabinetRows (file, list, tabs, captions);
        }
        catch (const std::exception&)
        {
            // A file whose reading throws gives no row; the others are listed.
        }
    }
    return list;
}

void AmpMenu::addCabinetRows (const juce::File& file, juce::Array<GearCatalogueEntry>& list, juce::StringArray& tabs,
                              juce::StringArray* captions)
{
    // Files whose extension differs only in case are listed but give no row.
    const auto extension = file.getFileExtension();
    if (extension == ".kvcabnew")
    {
        GearCatalogueEntry row;
        if (readCabinetRow (file, row))
            list.add (row);
    }
    else if (extension == ".kvcabpacknew")
    {
        juce::String info;
        // info is the pack's tab name; when it is empty, the pack adds rows but no tab.
        const auto members = readCabPackIndex (file, info, true);
        if (info.isNotEmpty())
        {
            tabs.add (info);
            if (captions != nullptr)
            {
                // Pads captions with empty strings so that caption indices match tab indices.
                // Example: four fixed tabs and a first pack give four blanks, then the pack's
                // display name at index 4.
                while (captions->size() < tabs.size() - 1)
                    captions->add ({});
                captions->add (NativePaths::displayName (file.getFileNameWithoutExtension()));
            }
        }
        for (const auto& member : members)
        {
            // A member without valid info gives no row.
            if (! member.info.isValid())
                continue;
            const auto name = member.info.getProperty ("name").toString();
            // The gear id is "CAB:", the pack path, "_" and the member's original file name. The
            // search text is the pack's tab name and the member name, both lower-cased, then
            // confx12 with "x12".
            list.add (
                { name, "CAB:" + file.getFullPathName() + "_" + member.info.getProperty ("originalFilename").toString(),
                  info.toLowerCase() + name.toLowerCase() + member.info.getProperty ("confx12").toString() + "x12",
                  "#ICN", member.icon });
        }
    }
}

void AmpMenu::convertOldCabs (const juce::File& sharedCabs, const juce::File& userCabs)
{
    // Listings in the order they are converted and moved: shared files, user files, shared
    // packs, user packs.
    juce::Array<juce::File> lists[4];
    int index = 0;
    // index runs from 0 to 3 in the order given above.
    for (const char* extension : { ".kvcab", ".kvcabpack" })
        for (const auto* folder : { &sharedCabs, &userCabs })
        {
            for (const auto& file : listCabinetFiles (*folder, extension, [this] { return alive.load(); }))
                if (! failedConversions.contains (file))
                    lists[index].add (file);
            ++index;
        }
    // With nothing to convert, there is no alert and no reload.
    if (! alive || (lists[0].isEmpty() && lists[1].isEmpty() && lists[2].isEmpty() && lists[3].isEmpty()))
        return;

    // paint reads convertingCabs and the pack counters to show progress.
    convertingCabs = true;
    cabPacksDone = 0;
    // Only packs are counted, so single files convert without progress steps.
    cabPacksTotal = lists[2].size() + lists[3].size();
    auto self = jobSelf;
    juce::MessageManager::callAsync (
        [self]
        {
            if (auto* menu = self.getComponent())
            {
                menu->repaint();
                menu->showAlert ("Old Format Cabs",
                                 "You have cabs in the old format\n We are converting to the new format please wait\n\n"
                                 "You can close this alert, we will let you know when it's done");
            }
        });

    const juce::File oldFolder (getUserDataFolder() + "OldFormatCabs");
    oldFolder.createDirectory();
    // Failures are counted as the growth of failedConversions during this run.
    const int failedBefore = failedConversions.size();
    CabConvert::convertCabFiles (lists[0], oldFolder, failedConversions);
    CabConvert::convertCabFiles (lists[1], oldFolder, failedConversions);
    convertCabPacks (lists[2], oldFolder);
    convertCabPacks (lists[3], oldFolder);
    const int failed = failedConversions.size() - failedBefore;

    convertingCabs = false;
    juce::MessageManager::callAsync (
        [self, failed]
        {
            if (auto* menu = self.getComponent())
            {
                // menuLoaded is cleared so that reloadMenu rebuilds the list instead of only
                // re-marking it; if the gathering job is still busy, the request only records the
                // key.
                menu->menuLoaded = false;
                menu->setVisible (false);
                menu->resized();
                menu->reloadMenu ("cabArray", menu->currentGear);
                // Closes the first alert, and any other modal component, before the final one
                // appears.
                juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
                menu->repaint();
                juce::String text = "Cabs have been converted! \n\nPlease restart Rigmora to get\nArrow Button "
                                    "functionality in the cab section.";
                // One failure adds the singular sentence, and two or more add the plural one.
                if (failed > 0)
                    text << "\n\n"
                         << failed
                         << (failed == 1 ? " file could not be converted and stayed where it was."
                                         : " files could not be converted and stayed where they were.");
                menu->showAlert ("Old Format Cabs", text);
            }
        });
}

void AmpMenu::convertCabPacks (juce::Array<juce::File>& packs, const juce::File& oldFolder)
{
    auto self = jobSelf;
    // Every repaint is posted, because this runs in the job while paint reads the counters.
    const auto postRepaint = [self]
    {
        juce::MessageManager::callAsync (
            [self]
            {
                if (auto* menu = self.getComponent())
                    menu->repaint();
            });
    };
    postRepaint();
    for (const auto& pack : packs)
    {
        if (! alive)
            break;
        juce::String problem;
        // The original is moved only after a successful conversion. A failed conversion or a
        // failed move (a default File) lists the pack in failedConversions, so it is skipped next
        // time.
        if (! CabConvert::convertCabPack (pack, problem) || CabConvert::moveToFolder (pack, oldFolder) == juce::File())
        {
            DBG ("cabinet pack not converted: " << pack.getFullPathName() << ": " << problem);
            failedConversions.add (pack);
        }
        // Failures are counted too, so the displayed count advances for every pack handled.
        ++cabPacksDone;
        postRepaint();
    }
    packs.clear();
}

void AmpMenu::install (Gathered& gathered)
{
    if (! alive)
        return;
    // A slot never gets the rows of another kind of slot.
    if (gathered.key != listKey)
    {
        // While another job runs, its completion comes back here and retries; otherwise the list
        // now wanted is started.
        if (! busy)
            reloadMenu (listKey, currentGear);
        return;
    }
    items.clear();
    selectors.clear();
    addItems (gathered.rows);
    for (int t = 0; t < gathered.tabs.size(); ++t)
    {
        auto* selector = selectors.add (new CategorySelector (gathered.tabs[t]));
        // captions can be shorter than tabs; StringArray's [] gives an empty string past its end,
        // so those tabs show their name.
        selector->caption = gathered.captions[t];
        selector->onChange = [this]
        {
            filterByTabs();
            // After a tab toggles, the keyboard goes back to the search box.
            focusSearch();
        };
    }
    for (int i = 0; i < items.size(); ++i)
    {
        auto* row = items[i];
        row->index = i;
        // The index is captured by value; each install builds the rows with fresh callbacks.
        row->onChosen = [this, i] { chooseItem (i, false); };
        // A single click has already chosen the row, so a double click only closes the menu.
        row->onDoubleClick = [this] { setVisible (false); };
        itemList.addAndMakeVisible (row);
    }
    installLists();
    progressBar.setVisible (false);
    // From now on reloadMenu only re-marks the current gear.
    menuLoaded = true;
    repaint();
    resized();
    // Runs after resized, because it scrolls to the row's laid-out y.
    markCurrent();
    // The first list arrives after the menu opened: only now is there a search box to type in.
    if (isVisible())
        focusSearch();
}

void AmpMenu::addItems (juce::Array<GearCatalogueEntry> entries)
{
    for (auto& e : entries)
        addItem (std::move (e));
}

void AmpMenu::addItem (GearCatalogueEntry entry)
{
    // Icons were looked up by the rebuild job; the row takes the entry's.
    auto* row = items.add (new CustomAmpMenuItem (entry.displayName, entry.iconName, 240, 50, nullptr));
    row->icon = entry.icon;
    row->gearId = entry.gearId;
    // Both filters read this text: the catalogue search text followed by the lower-cased name.
    row->searchText = GearCatalogue::rowText (entry);
}

//==============================================================================
void AmpMenu::filterByTabs()
{
    juce::StringArray names;
    for (auto* s : selectors)
        if (s->selected)
            names.add (s->name);
    for (auto* row : items)
    {
        // With no tab selected, every row shows; otherwise a row shows when any selected tab's
        // name occurs in its text. Example: Clean and Bass selected shows rows that contain either
        // one.
        bool show = names.isEmpty();
        for (const auto& n : names)
            show = show || GearCatalogue::tabShows (n, row->searchText);
        row->setVisible (show);
    }
    // Filtering always scrolls back to the top.
    showFilteredRows();
}

void AmpMenu::filterByText (const juce::String& text)
{
    // Empty pieces (a trailing, leading or doubled blank or comma) match nothing: they would
    // show every row.
    auto words = juce::StringArray::fromTokens (text.replaceCharacter (',', ' ').toLowerCase(), " ", "");
    words.removeEmptyStrings();
    if (words.isEmpty())
    {
        // An empty query restores the tab filter instead of showing every row.
        filterByTabs();
        return;
    }
    for (auto* row : items)
    {
        bool show = false;
        for (const auto& w : words)
            if (row->searchText.contains (w))
            {
                show = true;
                break;
            }
        row->setVisible (show);
    }
    showFilteredRows();
}

void AmpMenu::showFilteredRows()
{
    layoutRows (false);
    itemViewport.setViewPosition (0, 0);
}

void AmpMenu::layoutRows (bool clearMarks)
{
    const int width = itemColumn.getWidth();
    int k = 0;
    for (auto* row : items)
    {
        // The None row stays visible under every filter.
        if (row->isNone())
            row->setVisible (true);
        // A hidden row takes the slot of the next visible row, and only visible rows advance k.
        // Example: visible, hidden, visible rows of height 50 get y 0, 50 and 50, with a list
        // height of 100.
        row->setBounds (0, rowHeight * k, width, rowHeight);
        if (row->isVisible())
            ++k;
    }
    itemList.setSize (width, rowHeight * k);
    if (clearMarks)
        highlightByName ({});
}

void AmpMenu::highlightByName (const juce::String& name)
{
    const auto wanted = withoutBlanks (name);
    for (auto* row : items)
    {
        // Names are compared with blanks removed and case kept; an empty name clears every mark.
        row->isCurrent = wanted.isNotEmpty() && withoutBlanks (row->displayName) == wanted;
        row->repaint();
    }
}

void AmpMenu::installLists()
{
    for (auto* v : { &tabViewport, &itemViewport })
    {
        addAndMakeVisible (*v);
        v->setScrollBarThickness (scrollBarThickness);
        // Only a vertical bar is shown; horizontal scrolling is off.
        v->setScrollBarsShown (true, false, true, false);
    }
    // false: the viewports do not own the member lists.
    tabViewport.setViewedComponent (&tabList, false);
    itemViewport.setViewedComponent (&itemList, false);
    layoutSelectors();
    layoutItems();

    addAndMakeVisible (searchBox);
    searchBox.setFont (menuFont());
    searchBox.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00FFFFFFu));
    searchBox.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x66FFFFFFu));
    searchBox.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00FFFFFFu));
    searchBox.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00FFFFFFu));
}

//==============================================================================
void AmpMenu::chooseItem (int index, bool keepOpen)
{
    // With no callback, or an index out of range such as -1, nothing is chosen.
    if (! onChoose || ! juce::isPositiveAndBelow (index, items.size()))
        return;
    auto* row = items[index];
    const auto id = row->gearId;
    lastChosenId = id;
    highlightByName (row->displayName);
    if (! keepOpen)
    {
        // The scroll position is saved on closing, so that the next markCurrent goes back to it
        // instead of jumping to the row.
        savedScroll = (float) itemViewport.getViewPositionY();
        setVisible (false);
    }
    onChoose (id); // last: the slot may answer at once
}

void AmpMenu::markCurrent()
{
    // Every row is marked anew: the list is shared by every slot of its kind.
    const auto lower = currentGear.toLowerCase();
    const auto wanted = withoutBlanks (lower);
    bool found = false;
    for (auto* row : items)
    {
        const auto name = row->displayName.toLowerCase();
        row->isCurrent = wanted.isNotEmpty() && withoutBlanks (name) == wanted;
        row->repaint();
        if (! found && wanted.isNotEmpty() && name == lower)
        {
            found = true;
            currentIndex = row->index;
            int y = row->getY();
            // A saved scroll position wins once and is then cleared; a saved 0 counts as none.
            if (savedScroll > 0.0f)
            {
                y = (int) savedScroll;
                savedScroll = 0.0f;
            }
            itemViewport.setViewPosition (0, y);
        }
    }
}

int AmpMenu::visibleRowFrom (int start, int end, int step) const
{
    // Goes upward to end, exclusive, when step is positive, and downward to end, inclusive,
    // otherwise; out-of-range items[i] gives null.
    for (int i = start; step > 0 ? i < end : i >= end; i += step)
        if (auto* row = items[i]; row != nullptr && row->isVisible())
            return i;
    return -1;
}

void AmpMenu::nextItem()
{
    if (currentIndex < 0)
        return;
    // Wraps round: it searches below the current row, then from the top down to it, and stays put
    // when no other row is visible.
    int i = visibleRowFrom (currentIndex + 1, items.size(), 1);
    if (i < 0)
        i = visibleRowFrom (0, currentIndex, 1);
    if (i < 0)
        i = currentIndex;
    // Landing on a header moves one row past it.
    if (auto* row = items[i]; row != nullptr && row->isHeader())
        ++i;
    stepTo (i);
}

void AmpMenu::previousItem()
{
    // With no current row, it starts from the last visible row; the wrap search stops at row 1, so
    // row 0 is reached only by stepping back from a later row.
    int i = currentIndex >= 0 ? visibleRowFrom (currentIndex - 1, 0, -1) : -1;
    if (i < 0)
        i = visibleRowFrom (items.size() - 1, 1, -1);
    if (i < 0)
        i = currentIndex;
    if (auto* row = items[i]; row != nullptr && row->isHeader())
        i = i == 0 ? 1 : i - 1;
    stepTo (i);
}

void AmpMenu::stepTo (int i)
{
    if (! juce::isPositiveAndBelow (i, items.size()))
        return;
    // Set before choosing, so that markCurrent marks and scrolls to the row while the menu stays
    // open.
    currentGear = items[i]->displayName;
    chooseItem (i, true);
    markCurrent();
    repaint();
}

//==============================================================================
void AmpMenu::resized()
{
    const int W = getWidth(), H = getHeight();
    const int dx = menuOffsetX, dy = menuOffsetY, dw = menuWidthAdjust;
    const bool cab = cabMode;

    // The tip sits at the middle of the width beyond 336 px, and the panel is as tall as the
    // height beyond 196 px. Example: W 736, H 596 and zero offsets give w0 400, h0 400, tip (368,
    // 538), pw 192, px 272 and py 118.
    const int w0 = W > 336 ? W - 336 : 0;
    const int h0 = H > 196 ? H - 196 : 0;
    arrowTip = { (float) (dx + 168 + w0 / 2 + dw), (float) (dy + 138 + h0) };

    int pw = juce::jmax (w0 / 2, 8) - 8;
    const int ph = h0;
    int px = (int) arrowTip.x - pw / 2;
    const int py = dy + 118;
    // A panel that overhangs an edge is moved 34 px back toward the middle.
    if (px < 0)
        px += 34;
    else if (px + pw > W)
        px -= 34;
    // Cabinet lists get a panel 120 px wider, grown by 60 px on each side.
    if (cab)
    {
        px -= 60;
        pw += 120;
    }
    // The nudge alone can leave a panel near an edge partly outside: it stays inside.
    if (px + pw > W - edgeMargin)
        px = W - edgeMargin - pw;
    // A panel too wide for the component sits at the margin, or at x 0 when even that does not
    // fit.
    if (px < edgeMargin)
        px = juce::jmin (edgeMargin, juce::jmax (0, W - pw));
    panelBounds = { px, py, pw, ph };
    const int cy = py + 2, ch = juce::jmax (ph - 4, 0);

    if (cab)
    {
        // In cab mode the tab column takes the left 40% of the panel. Example: px 212 and pw 312
        // give t 336, a column x of 214 and a width of 120.
        const int t = (int) (px + pw - 0.6 * pw);
        tabColumn = { juce::jmin (t, px) + 2, cy, juce::jmax (t - px - 4, 0), ch };
    }
    else
        tabColumn = { px + 2, cy, 116, ch };

    {
        const int x = tabColumn.getRight() + 4;
        if (cab)
        {
            const int cx = juce::jmin (x, px + pw);
            // In cab mode the item column fills the rest of the panel; otherwise it is 1.4 times
            // the tab width (162 for 116), and the third column gets whatever remains.
            itemColumn = { cx, cy, juce::jmax (px + pw - cx, 0), ch };
        }
        else
            itemColumn = { x, cy, juce::jmax ((int) (1.4 * tabColumn.getWidth()), 0), ch };
    }
    {
        const int start = itemColumn.getRight() + 4;
        thirdColumn = { juce::jmin (start, px + pw - 2), cy, cab ? 0 : juce::jmax (px + pw - 2 - start, 0), ch };
    }

    tabViewport.setBounds (tabColumn);
    // The item viewport starts 24 px below the column top.
    itemViewport.setBounds (itemColumn.getX(), cy + 24, itemColumn.getWidth(), juce::jmax (ch - 24, 0));
    layoutSelectors();
    layoutRows (false); // the current-gear mark survives a new layout

    panelPath.clear();
    const juce::Rectangle<float> tipArea (arrowTip.x, arrowTip.y, 1.0f, 1.0f);
    const auto panelArea = panelBounds.toFloat();
    // The bubble's allowed area includes the tip so that the arrow can reach it; an empty panel
    // leaves only the tip.
    const auto maximumArea = (pw > 0 && ph > 0) ? panelArea.getUnion (tipArea) : tipArea;
    // The half-pixel inset keeps the 1 px outline on pixel centres. The arrow base is at most 15
    // px and at most a fifth of either side.
    panelPath.addBubble ({ px + 0.5f, py + 0.5f, (float) juce::jmax (pw - 1, 0), (float) juce::jmax (ph - 1, 0) },
                         maximumArea, arrowTip, 5.0f, juce::jmin (0.2f * (float) pw, 0.2f * (float) ph, 15.0f));

    {
        auto b = tabViewport.getBounds();
        // For a tab viewport at least 58 px tall, this takes 26 px off the top for the search box
        // and 32 px off the bottom for the arrows. The tab column moves down 26 px to match, for
        // the background drawing.
        tabViewport.setBounds (b.getX(), juce::jmin (b.getY() + b.getHeight() - 58, b.getY()) + 26, b.getWidth(),
                               juce::jmax (b.getHeight() - 58, 0));
        tabColumn = { tabColumn.getX(), tabColumn.getY() + 26, tabColumn.getWidth(),
                      juce::jmax (tabColumn.getHeight() - 26, 0) };
    }
    // The search box is inset 24 px from the column's left edge, leaving room for the search icon.
    searchBox.setBounds (tabColumn.getX() + 24, py + 4, juce::jmax (tabColumn.getWidth() - 28, 0), 20);

    // 30 px below the panel are included, so that the arrow tip 20 px under it falls inside the
    // image.
    imageBounds = { px, py, pw, ph + 30 };
    if (pw > 0 && ph + 30 > 0)
    {
        // Rendered at double resolution; paint draws it scaled into imageBounds.
        background = juce::Image (juce::Image::ARGB, 2 * pw, 2 * (ph + 30), true);
        juce::Graphics g (background);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        renderBackground (g);
    }
    else
        background = {};

    const auto iv = itemViewport.getBounds();
    progressBar.setBounds (iv.getX() + iv.getWidth() / 2 - 30, iv.getY() + iv.getHeight() / 2 - 30, 60, 60);

    const auto tv = tabViewport.getBounds();
    const int half = tv.getWidth() / 2;
    // The arrows share the right half under the tab viewport. Example: width 116 gives half 58 and
    // q 29, so each button is 25 wide, at x+56 and x+85.
    const int q = (tv.getWidth() - half) / 2;
    const int bw = juce::jmax (q, 4) - 4;
    previousButton.setBounds (tv.getX() + half - 2, tv.getBottom() + 6, bw, 28);
    nextButton.setBounds (tv.getX() + half + q - 2, tv.getBottom() + 6, bw, 28);
}

void AmpMenu::clearFilters()
{
    // Setting the text sends no notification, so the filter runs once below, and only when
    // something was set.
    bool filtered = searchBox.getText().isNotEmpty();
    searchBox.setText ({}, false);
    for (auto* s : selectors)
        if (s->selected)
        {
            s->selected = false;
            s->repaint();
            filtered = true;
        }
    if (filtered)
        filterByTabs();
}

void AmpMenu::focusSearch()
{
    // Only a box that is showing can take the focus.
    if (searchBox.isShowing())
        searchBox.grabKeyboardFocus();
}

void AmpMenu::layoutSelectors()
{
    for (int i = 0; i < selectors.size(); ++i)
    {
        tabList.addAndMakeVisible (selectors[i]);
        // Tabs are as wide as the column less the scroll bar and 2 px, stacked at tabHeight.
        selectors[i]->setBounds (0, tabHeight * i, juce::jmax (0, tabColumn.getWidth() - 2 - scrollBarThickness),
                                 tabHeight);
    }
    // The list's height fits every tab, so the viewport scrolls when they overflow.
    tabList.setBounds (0, 0, tabColumn.getWidth(), tabHeight * selectors.size());
}

void AmpMenu::renderBackground (juce::Graphics& g)
{
    // Shifting the origin maps component coordinates onto the image, whose top-left corner is the
    // panel's.
    g.setOrigin (-panelBounds.getX(), -panelBounds.getY());
    panelShadow.drawForPath (g, panelPath);
    g.setColour (juce::Colour (0xff282628));
    g.fillPath (panelPath);
    g.setColour (juce::Colours::black);
    g.strokePath (panelPath, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRoundedRectangle (tabColumn.toFloat(), 4.0f);
    if (! thirdColumn.isEmpty())
        g.fillRoundedRectangle (thirdColumn.toFloat(), 4.0f);
    if (searchIcon.isValid())
    {
        g.setOpacity (1.0f);
        const int side = searchBox.getHeight();
        g.drawImage (searchIcon,
                     { (float) tabColumn.getX() + 2, (float) searchBox.getY() + 2, (float) side, (float) side });
    }
}

//==============================================================================
void AmpMenu::paint (juce::Graphics& g)
{
    // Nothing is drawn outside the panel and the strip for its arrow.
    g.reduceClipRegion (imageBounds);
    if (background.isValid())
        g.drawImage (background, imageBounds.toFloat());
    // While packs convert, the upper half shows packs done out of packs total, repainted by the
    // posted callbacks.
    if (convertingCabs)
    {
        g.setFont (menuFont());
        g.setColour (juce::Colours::white);
        const juce::String text = "Converting Old Cabs...\n\nDon't Close Rigmora\n\n"
                                  + juce::String (cabPacksDone.load()) + "/" + juce::String (cabPacksTotal.load());
        g.drawFittedText (text, imageBounds.withHeight (imageBounds.getHeight() / 2).reduced (8),
                          juce::Justification::centred, 10);
    }
}

void AmpMenu::mouseDown (const juce::MouseEvent& e)
{
    // A click on this component outside the panel closes the menu.
    if (! panelBounds.contains (e.getPosition()))
        setVisible (false);
}

bool AmpMenu::keyPressed (const juce::KeyPress& key)
{
    // Only Escape on a visible menu is consumed; other keys go on to the parent.
    if (key != juce::KeyPress::escapeKey || ! isVisible())
        return false;
    setVisible (false);
    return true;
}
