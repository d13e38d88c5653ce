/*
 * Lists one folder as clickable rows and steps through listed files across folders.
 * FolderListing::read gives a folder's sub-folders and then its files of one extension, each group
 * sorted by compareNames. FileBrowser::readFolder turns that listing into a parent row plus one
 * FileBrowserItem per entry inside a viewport, and wires each row's onSelect to clear the other
 * rows and its onOpen to openEntry. The arrow methods move that selection with wraparound and open
 * file rows. ListedFiles follows the same order across folders, reading each folder on first need
 * and caching it by full path: edgeFile descends depth-first, and step climbs back toward the root
 * and then moves on to the other roots.
 */
#include "toolkit/FileBrowser.h"
#include "toolkit/GraphicsStore.h"

namespace
{
// Every row is this tall: layoutItems places row i at rowHeight * i, and the arrow methods scroll
// by it.
constexpr int rowHeight = 24;

// Comparator for juce::Array::sort, which calls compareElements and reads its sign.
struct NameOrder
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        return FolderListing::compareNames (a.getFileName(), b.getFileName());
    }
};

// The text from the last dot of the name, the dot included; empty without one.
juce::String extensionOf (const juce::File& file)
{
    const auto name = file.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    // For example, "a.tar.wav" gives ".wav", "README" gives an empty string and ".hidden" gives
    // ".hidden".
    return dot < 0 ? juce::String() : name.substring (dot);
}
} // namespace

// The back row keeps the parent of the folder it is given, so opening it reads that parent; its
// icon is chosen before any directory check.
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

// onSelect clears the other rows' flags, so a click leaves one row selected.
void FileBrowserItem::mouseUp (const juce::MouseEvent&)
{
    if (onSelect)
        onSelect();
    selected = true;
    repaint();
}

// onOpen comes last: opening a folder rebuilds the rows, and this one goes with them.
void FileBrowserItem::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onSelect)
        onSelect();
    selected = true;
    repaint();
    if (onOpen)
        onOpen();
}

// A selected row is a fixed blue. Otherwise the grey is brightened by 1.12 and then by 1.2, or by
// 1.42 while hovered. Striped rows are translucent (alpha 0.7, or 0.9 while hovered) and the
// others are opaque.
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

    // The text starts 1.5 row heights in (36 px in a 24 px row); the icon fits the box to its
    // left, inset by 4 px (28 by 16 px there). The back row shows only its icon.
    const int textX = (int) (h * 1.5);
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    const auto text = isBackEntry ? juce::String() : file.getFileNameWithoutExtension();
    g.drawText (text, textX, 0, juce::jmax (0, w - textX), h, juce::Justification::centredLeft, true);

    if (icon.isValid())
        g.drawImageWithin (icon, 4, 4, juce::jmax (0, textX - 8), juce::jmax (0, h - 8),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

int FolderListing::compareNames (const juce::String& a, const juce::String& b)
{
    // Case is ignored first and the exact compare breaks ties, so two distinct names never compare
    // equal: "apple", "B", "b" sort in that order.
    const int c = a.toUpperCase().compare (b.toUpperCase());
    return c != 0 ? c : a.compare (b);
}

FolderListing FolderListing::read (const juce::File& dir, const juce::String& extension)
{
    FolderListing listing;
    // An empty File or a non-directory gives an empty listing.
    if (dir == juce::File() || ! dir.isDirectory())
        return listing;
    for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::yes))
    {
        const auto f = entry.getFile();
        if (f.isHidden())
            continue;
        // Folders are never filtered. A file matches only on its text from the last dot, case
        // included, so ".wav" takes "x.tar.wav" but not "x.WAV".
        if (entry.isDirectory())
            listing.folders.add (f);
        else if (extension.containsChar ('*') || extensionOf (f) == extension)
            listing.files.add (f);
    }
    NameOrder order;
    listing.folders.sort (order);
    listing.files.sort (order);
    return listing;
}

ListedFiles::ListedFiles (const juce::Array<juce::File>& folders, const juce::String& ext)
    : roots (folders),
      extension (ext)
{
}

const FolderListing& ListedFiles::listingOf (const juce::File& folder)
{
    const auto key = folder.getFullPathName();
    if (const auto known = listings.find (key); known != listings.end())
        return known->second;
    FolderListing listing;
    // Once maxFolders listings are cached or maxEntries entries have been read, a new folder is
    // cached empty and lists nothing for the rest of this object's life. References returned
    // earlier stay valid, because inserting into a std::map never moves its nodes.
    if ((int) listings.size() < limits.maxFolders && entriesRead < limits.maxEntries)
    {
        listing = FolderListing::read (folder, extension);
        entriesRead += listing.folders.size() + listing.files.size();
    }
    return listings.emplace (key, std::move (listing)).first->second;
}

juce::File ListedFiles::edgeFile (const juce::File& folder, int direction, juce::StringArray& held)
{
    const auto real = FolderWalk::realPath (folder);
    // `held` holds the real paths being descended. A folder already on it (a link back up), one
    // past maxDepth or one without a real path gives none. Each push is popped before return, so
    // `held` comes back unchanged.
    if (held.size() > limits.maxDepth || real.isEmpty() || held.contains (real))
        return {};
    held.add (real);
    const auto& listing = listingOf (folder);
    const int count = listing.folders.size();
    juce::File found;
    // Backward, the last file comes first because files follow all sub-folders; the sub-folders
    // are then tried from the last one.
    if (direction < 0 && ! listing.files.isEmpty())
        found = listing.files.getLast();
    for (int i = 0; found == juce::File() && i < count; ++i)
        found = edgeFile (listing.folders[direction > 0 ? i : count - 1 - i], direction, held);
    if (found == juce::File() && direction > 0 && ! listing.files.isEmpty())
        found = listing.files.getFirst();
    held.remove (held.size() - 1);
    return found;
}

juce::File ListedFiles::first (const juce::File& root)
{
    juce::StringArray held;
    return edgeFile (root, 1, held);
}

juce::File ListedFiles::step (const juce::File& from, int direction)
{
    // Any non-negative direction steps forward.
    const int d = direction < 0 ? -1 : 1;
    // The deepest root that holds the place; a place below none steps through its own folder.
    auto ring = roots;
    int r = -1;
    for (int i = 0; i < ring.size(); ++i)
        if (from.isAChildOf (ring.getReference (i)) && (r < 0 || ring.getReference (i).isAChildOf (ring[r])))
            r = i;
    // When no root holds the place, the ring is the folder it lies in alone, so stepping wraps
    // within that folder.
    if (r < 0)
    {
        ring = { from.getParentDirectory() };
        r = 0;
    }
    const auto root = ring[r];

    // The place: a name among the files or the sub-folders of a folder. Below a folder gone since,
    // the place is that folder's.
    auto folder = from.getParentDirectory();
    auto name = from.getFileName();
    bool isFolder = false;
    // For example, from /r/a/b/x.wav with b deleted: name becomes "b", isFolder becomes true and
    // folder becomes /r/a.
    while (folder != root && ! folder.isDirectory())
    {
        name = folder.getFileName();
        isFolder = true;
        folder = folder.getParentDirectory();
    }
    juce::StringArray held; // the real folders from the root down to folder
    // The chain is built upward with front inserts, so the root ends up first; it stops at
    // maxDepth + 1 entries if the root is never met.
    for (auto f = folder; held.size() <= limits.maxDepth; f = f.getParentDirectory())
    {
        held.insert (0, FolderWalk::realPath (f));
        if (f == root)
            break;
    }

    // The rest of each folder in the direction, then the rest of the folder above it, up to the root.
    auto beyond = [&] (const juce::File& entry)
    {
        const int c = FolderListing::compareNames (entry.getFileName(), name);
        return d > 0 ? c > 0 : c < 0;
    };
    for (;;)
    {
        const auto& listing = listingOf (folder);
        const int folders = listing.folders.size(), files = listing.files.size();
        juce::File found;
        // Forward from a folder, the later sub-folders are tried and then every file, since files
        // follow folders; forward from a file, only the later files are tried. Backward mirrors
        // this.
        if (d > 0)
        {
            for (int i = 0; found == juce::File() && isFolder && i < folders; ++i)
                if (beyond (listing.folders[i]))
                    found = edgeFile (listing.folders[i], d, held);
            for (int i = 0; found == juce::File() && i < files; ++i)
                if (isFolder || beyond (listing.files[i]))
                    found = listing.files[i];
        }
        else
        {
            for (int i = files - 1; found == juce::File() && ! isFolder && i >= 0; --i)
                if (beyond (listing.files[i]))
                    found = listing.files[i];
            for (int i = folders - 1; found == juce::File() && i >= 0; --i)
                if (! isFolder || beyond (listing.folders[i]))
                    found = edgeFile (listing.folders[i], d, held);
        }
        if (found != juce::File())
            return found;
        // The loop stops at the root or at the last held folder. Otherwise it climbs: this folder
        // becomes the place, as a folder within its parent.
        if (folder == root || held.size() <= 1)
            break;
        name = folder.getFileName();
        isFolder = true;
        folder = folder.getParentDirectory();
        held.remove (held.size() - 1);
    }

    // Past the root's end: the other roots in turn, then this one again from its other end.
    const int n = ring.size();
    // The roots are taken in the direction, wrapping both ways, e.g. n = 3, r = 0, d = -1 gives
    // roots 2, 1, 0; k == n reaches this root again from its other end.
    for (int k = 1; k <= n; ++k)
    {
        juce::StringArray none;
        if (const auto f = edgeFile (ring[((r + k * d) % n + n) % n], d, none); f != juce::File())
            return f;
    }
    return {};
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

void FileBrowser::readFolder (const juce::String& requested)
{
    // A copy: the text may be a row's path (an opened folder row), and the rows go below.
    const juce::String path (requested);
    // The listener hears the new path before the rows change.
    if (onFolderChanged)
        onFolderChanged (path);
    currentFolder = folder = path;
    items.clear();
    files.clearQuick();
    folders.clearQuick();

    // A relative path names no folder: it shows the parent row alone.
    const juce::File dir (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    // The back row is always at index 0, even for an invalid folder.
    list.addAndMakeVisible (items.add (new FileBrowserItem (dir, false, true)));

    auto listing = FolderListing::read (dir, extension);
    folders.swapWith (listing.folders);
    files.swapWith (listing.files);
    // The stripes alternate across folders and files together, from the first entry; the back row
    // is never striped.
    bool striped = true;
    for (auto* group : { &folders, &files })
        for (auto& f : *group)
        {
            list.addAndMakeVisible (items.add (new FileBrowserItem (f, striped, false)));
            striped = ! striped;
        }

    for (auto* item : items)
    {
        // For the back row, the file is the parent folder, so opening it goes up one level.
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

void FileBrowser::openEntry (const juce::File& row)
{
    const juce::File entry (row); // the row may go with the folder it lists
    // A folder is read in place; a file goes to onFileChosen, and nothing happens when no handler
    // is set.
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
            // This scrolls only downward, bringing the bottom of a row that lies below the view
            // into view.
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
    // -1 when no row is selected.
    return -1;
}

void FileBrowser::selectRow (int index)
{
    auto* target = items[index];
    // OwnedArray gives nullptr for an out-of-range index, so a bad index does nothing.
    if (target == nullptr)
        return;
    if (target->onSelect)
        target->onSelect();
    target->selected = true;
    target->repaint();
    // Folder rows and the back row are only selected; file rows are opened as well, which hands
    // them to onFileChosen.
    if (! target->file.isDirectory() && target->onOpen)
        target->onOpen(); // may read another folder: target is not used after this
}

void FileBrowser::selectNext()
{
    // With no selection, row 0 counts as current, so the first press selects row 1. Past the last
    // row it wraps to the back row and scrolls to the top. `bottom` is read before selectRow,
    // which may rebuild the rows.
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
    // With no selection, or on row 0, it wraps to the last row and first scrolls that row to the
    // view's bottom. Items is never empty here, because readFolder always adds the back row.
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
