#include "toolkit/FileBrowser.h"
#include "toolkit/GraphicsStore.h"

namespace
{
constexpr int rowHeight = 24;

// Ascending full paths, compared character by character in upper case.
struct UpperCasePathOrder
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase());
    }
};

// The text from the last dot of the name, the dot included; empty without one.
juce::String extensionOf (const juce::File& file)
{
    const auto name = file.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    return dot < 0 ? juce::String() : name.substring (dot);
}
} // namespace

FileBrowserItem::FileBrowserItem (const juce::File& entry, bool isStriped, bool backEntry)
    : file (backEntry ? entry.getParentDirectory() : entry),
      striped (isStriped),
      isBackEntry (backEntry)
{
    const char* iconName =
        backEntry ? "FolderBackIcon.png" : (file.isDirectory() ? "FolderIcon.png" : "FadersIcon.png");
    icon = resolveWidgetImage (iconName, {});
}

FileBrowserItem::~FileBrowserItem() = default;

void FileBrowserItem::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}
void FileBrowserItem::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void FileBrowserItem::mouseUp (const juce::MouseEvent&)
{
    if (onSelect)
        onSelect();
    selected = true;
    repaint();
}

void FileBrowserItem::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onSelect)
        onSelect();
    selected = true;
    repaint();
    if (onOpen)
        onOpen();
}

juce::Colour FileBrowserItem::fillColour() const
{
    if (selected)
        return juce::Colour (0xff1674da);
    auto c = juce::Colour (0xff282628);
    c = c.withMultipliedBrightness (1.12f);
    const float alpha = striped ? (hovered ? 0.9f : 0.7f) : 1.0f;
    c = c.withMultipliedBrightness (hovered ? 1.42f : 1.2f);
    return c.withAlpha ((juce::uint8) std::nearbyint (alpha * 255.0f));
}

void FileBrowserItem::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (fillColour());
    g.fillRoundedRectangle (getLocalBounds().reduced (2).toFloat(), 4.0f);

    const int textX = (int) (h * 1.5);
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    const auto text = isBackEntry ? juce::String() : file.getFileNameWithoutExtension();
    g.drawText (text, textX, 0, juce::jmax (0, w - textX), h, juce::Justification::centredLeft, true);

    if (icon.isValid())
        g.drawImageWithin (icon, 4, 4, juce::jmax (0, textX - 8), juce::jmax (0, h - 8),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

FileBrowser::FileBrowser (const juce::String& initialFolder, const juce::String& ext)
    : folder (initialFolder),
      extension (ext)
{
    for (auto* b : { &previousButton, &nextButton })
        b->setImage (b == &nextButton ? "ArrowF.png" : "ArrowB.png", {}, 1, 0, 0, 1.0f, 1);
    previousButton.onClick = [this] { selectPrevious(); };
    nextButton.onClick = [this] { selectNext(); };
    readFolder (initialFolder);
    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false, false, false);
}

FileBrowser::~FileBrowser() = default;

void FileBrowser::resized()
{
    viewport.setBounds (getLocalBounds());
    layoutItems();
}

void FileBrowser::readFolder (const juce::String& path)
{
    if (onFolderChanged)
        onFolderChanged (path);
    currentFolder = folder = path;
    items.clear();
    files.clearQuick();
    folders.clearQuick();

    // A relative path names no folder: it shows the parent row alone.
    const juce::File dir (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    list.addAndMakeVisible (items.add (new FileBrowserItem (dir, false, true)));

    if (dir != juce::File() && dir.isDirectory())
    {
        for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::yes))
        {
            const auto f = entry.getFile();
            if (entry.isDirectory())
                folders.add (f);
            else if (extension.containsChar ('*') || extensionOf (f) == extension)
                files.add (f);
        }
    }
    UpperCasePathOrder order;
    folders.sort (order);
    files.sort (order);

    bool striped = true;
    for (auto* group : { &folders, &files })
        for (auto& f : *group)
        {
            if (f.isHidden())
                continue;
            list.addAndMakeVisible (items.add (new FileBrowserItem (f, striped, false)));
            striped = ! striped;
        }

    for (auto* item : items)
    {
        item->onOpen = [this, item] { openEntry (item->file); };
        item->onSelect = [this, item]
        {
            for (auto* other : items)
                if (other != item)
                {
                    other->selected = false;
                    other->repaint();
                }
        };
    }
    layoutItems();
}

void FileBrowser::openEntry (const juce::File& entry)
{
    if (entry.isDirectory())
        readFolder (entry.getFullPathName());
    else if (onFileChosen)
        onFileChosen (entry);
}

bool FileBrowser::selectEntry (const juce::File& entry)
{
    for (auto* item : items)
        if (! item->isBackEntry && item->file == entry)
        {
            if (item->onSelect)
                item->onSelect();
            item->selected = true;
            item->repaint();
            if (item->getBottom() > viewport.getViewPositionY() + viewport.getHeight())
                viewport.setViewPosition (0, item->getBottom() - viewport.getHeight());
            return true;
        }
    return false;
}

void FileBrowser::layoutItems()
{
    // Rows fit the viewport (which is the whole browser unless a derived browser places it).
    const int width = juce::jmax (0, viewport.getWidth() - viewport.getScrollBarThickness() - 4);
    for (int i = 0; i < items.size(); ++i)
        items[i]->setBounds (0, rowHeight * i, width, rowHeight);
    list.setBounds (0, 0, viewport.getWidth(), (items.size() + 1) * rowHeight);
}

int FileBrowser::firstSelected() const
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->selected)
            return i;
    return -1;
}

void FileBrowser::selectRow (int index)
{
    auto* target = items[index];
    if (target == nullptr)
        return;
    if (target->onSelect)
        target->onSelect();
    target->selected = true;
    target->repaint();
    if (! target->file.isDirectory() && target->onOpen)
        target->onOpen(); // may read another folder: target is not used after this
}

void FileBrowser::selectNext()
{
    const int current = juce::jmax (0, firstSelected());
    const int index = current + 1 >= items.size() ? 0 : current + 1;
    auto* target = items[index];
    const int bottom = target != nullptr ? target->getBottom() : 0;
    selectRow (index);
    if (index == 0)
        viewport.setViewPosition (0, 0);
    else if (bottom > viewport.getViewPositionY() + viewport.getHeight())
        viewport.setViewPosition (0, bottom - viewport.getHeight());
}

void FileBrowser::selectPrevious()
{
    const int current = firstSelected();
    int index = current - 1;
    if (current <= 0)
    {
        index = items.size() - 1;
        viewport.setViewPosition (0, items.getLast()->getY() - viewport.getHeight() + rowHeight);
    }
    const int top = items[index] != nullptr ? items[index]->getY() : 0;
    selectRow (index);
    if (top < viewport.getViewPositionY())
        viewport.setViewPosition (0, top);
}
