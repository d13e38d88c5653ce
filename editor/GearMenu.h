#pragma once
#include "base/PatientThreadPool.h"
#include "core/IconCache.h"
#include "editor/GearCatalogue.h"
#include "toolkit/Buttons.h"
#include "toolkit/GraphicsStore.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <memory>

// A category tab of the gear menu: a click toggles it.
class CategorySelector : public juce::Component
{
public:
    explicit CategorySelector (const juce::String& tabName);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    juce::String name;    // the filter's key
    juce::String caption; // the text shown; the name when empty
    bool selected = false;
    std::function<void()> onChange;
};

// One row of the gear menu: icon and name; header rows (gear id "info") only show their title.
class CustomAmpMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    CustomAmpMenuItem (const juce::String& displayName, const juce::String& iconName, int idealWidth, int idealHeight,
                       GraphicsStore* graphicsStore);

    // The archive image of an icon name (the part after the last "/", lower-cased, ".png");
    // null when the store is missing or has no such image.
    static juce::Image lookUpIcon (const GraphicsStore* store, const juce::String& iconName);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void getIdealSize (int& width, int& height) override;

    bool isHeader() const { return gearId == "info"; }
    bool isNone() const { return displayName == "None"; }

    // The box the icon is drawn in for a row of the given height (46 x 36 for 40 px rows).
    static juce::Rectangle<int> iconBox (int rowHeight);

    juce::String displayName, iconName;
    bool hovered = false;
    juce::Image icon;
    juce::String searchText, gearId;
    int idealWidth, idealHeight;
    int index = -1;
    bool isCurrent = false;
    std::function<void()> onDoubleClick, onChosen;
};

// The gear catalogue menu: a speech-bubble panel over the editor with category tabs, a search
// field and the rows of one list (amps, pedals, rack effects or cabinets). Lists are gathered
// on the menu's own one-thread pool; rows become components on the message thread only.
class AmpMenu : public juce::Component
{
public:
    explicit AmpMenu (IconCache& iconCache);
    ~AmpMenu() override;

    // Shows the list named by key ("ampArray", "pedalArray", "fxArray", "cabArray") with the
    // rows called current marked, and no other (empty: none); rebuilds unless menuLoaded.
    void reloadMenu (const juce::String& key, const juce::String& current);

    void addItem (GearCatalogueEntry entry);
    void addItems (juce::Array<GearCatalogueEntry> entries);
    void filterByTabs();
    void filterByText (const juce::String& text);
    void layoutItems() { layoutRows (true); }
    void highlightByName (const juce::String& name);
    void installLists();
    void chooseItem (int index, bool keepOpen);
    void markCurrent();
    void nextItem();
    void previousItem();
    void layoutSelectors();
    void renderBackground (juce::Graphics& g);
    // Every opening starts unfiltered: an empty search field and no tab selected.
    void clearFilters();
    // The search field focused, so that typing searches (once the first list has put it in
    // the menu; the list's arrival focuses it when the menu is open).
    void focusSearch();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    // Escape closes the menu, from the search box or any other part of it.
    bool keyPressed (const juce::KeyPress& key) override;

    // The rows of a list as the rebuild gathers them (pool thread), icons resolved; stops
    // early, returning what it has, when alive turns false.
    // captions: the text each tab shows, parallel to tabs ("" where the tab shows its name).
    juce::Array<GearCatalogueEntry> gatherList (const juce::String& key, juce::StringArray& tabs,
                                                juce::StringArray* captions = nullptr);
    // The cabinet rows of the two "Cabs/" folders (pool thread).
    // A pack's tab filters by its info text and shows the pack's file name.
    juce::Array<GearCatalogueEntry> doCabArray (juce::StringArray& tabs, juce::StringArray* captions = nullptr);
    // The rows of one cabinet or cabinet pack file, its pack's tab and caption.
    static void addCabinetRows (const juce::File& file, juce::Array<GearCatalogueEntry>& list, juce::StringArray& tabs,
                                juce::StringArray* captions);
    // The regular files below a folder whose extension matches in any case, sub-folders
    // walked by FolderWalk (each real folder once); sorted. Stops early when keepGoing turns false.
    static juce::Array<juce::File> listCabinetFiles (const juce::File& folder, const juce::String& extension,
                                                     const std::function<bool()>& keepGoing = {});
    // Converts the old-format cabinets of the two "Cabs/" folders (shared first) into the new
    // formats and moves the converted ones to "OldFormatCabs/" of the user data folder, with a
    // message box before and after (pool thread). Files that failed stay where they are and are
    // not tried again while the program runs.
    void convertOldCabs (const juce::File& sharedCabs, const juce::File& userCabs);
    // Converts each ".kvcab" pack of the list, moving the converted ones to oldFolder and
    // counting progress; the list is emptied (pool thread).
    void convertCabPacks (juce::Array<juce::File>& packs, const juce::File& oldFolder);
    // Shows a conversion message box (message thread); by default an asynchronous alert
    // window with the warning icon.
    std::function<void (const juce::String& title, const juce::String& text)> showAlert =
        [] (const juce::String& title, const juce::String& text)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text); };
    // Old files whose conversion failed in this run (pool thread only).
    juce::Array<juce::File> failedConversions;

    GraphicsStore* graphicsStore = nullptr;
    const juce::StringArray ampCategories;
    const juce::Array<GearCatalogueEntry> ampArray;
    const juce::StringArray pedalCategories;
    const juce::Array<GearCatalogueEntry> pedalArray;
    const juce::StringArray cabCategories;
    const juce::Array<GearCatalogueEntry> fxArray;
    int menuOffsetX = 0, menuOffsetY = 0, menuWidthAdjust = 0;
    bool menuLoaded = false;
    std::atomic<bool> convertingCabs { false };
    IconCache& iconCache;
    std::atomic<bool> busy { false };
    std::atomic<bool> alive { true };
    juce::String currentGear;
    int currentIndex = -1;
    float savedScroll = 0.0f;
    double progress = 2.0;
    juce::ProgressBar progressBar { progress };
    std::atomic<bool> cabMode { false };
    PatientThreadPool pool { 1 };
    juce::Path panelPath;
    juce::Image searchIcon;
    juce::Image background;
    std::atomic<int> cabPacksTotal { 0 }, cabPacksDone { 0 };
    juce::String lastChosenId;
    std::function<void (const juce::String&)> onChoose;
    juce::DropShadow panelShadow { juce::Colour (0x66000000), 10, { 0, 2 } };
    juce::Rectangle<int> panelBounds, imageBounds, tabColumn, itemColumn, thirdColumn;
    juce::Point<float> arrowTip;
    juce::Component tabList;
    juce::Viewport tabViewport;
    juce::Component itemList;
    juce::Viewport itemViewport;
    juce::OwnedArray<CategorySelector> selectors;
    juce::OwnedArray<CustomAmpMenuItem> items;
    juce::TextEditor searchBox;
    KorvaneGUI::Widgets::Button nextButton, previousButton;

    // The menu as the pool's jobs post back to it (made on the message thread).
    juce::Component::SafePointer<AmpMenu> jobSelf { this };

    juce::String listKey; // the list asked for last; a job's list of another kind is not shown
    int rebuilds = 0;     // rebuild jobs started since construction

    static constexpr int rowHeight = 40;
    static constexpr int tabHeight = 26;
    static constexpr int scrollBarThickness = 6;
    static constexpr int edgeMargin = 2; // the panel keeps this far inside the menu's bounds

private:
    // A gathered list on its way from the pool to the message thread.
    struct Gathered
    {
        juce::String key;
        juce::Array<GearCatalogueEntry> rows;
        juce::StringArray tabs, captions;
    };
    void install (Gathered& gathered);
    void layoutRows (bool clearMarks);
    // After a change of the filter: the rows from the first one that shows, the loaded gear
    // still marked.
    void showFilteredRows();
    int visibleRowFrom (int start, int end, int step) const;
    void stepTo (int index); // chooses the row and keeps the menu open

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpMenu)
};
