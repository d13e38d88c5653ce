// However a session ends, the application ends as its own quit does: the window's close button,
// SIGTERM (a shutdown or a session manager), SIGHUP (the terminal closed), SIGINT (Ctrl+C) and the
// loss of its display save every file the quit saves and end the process, also while a menu, a
// dialog or a box is open, while further signals arrive during the save, and on a disk that takes
// nothing.
// Each case runs the real application on an X server of its own, turns the input knob and types
// a tempo as a user does, ends the session, and starts the application again: the settings are
// back.
#include <gtest/gtest.h>
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/TestKit.h"
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

extern char** environ;

#ifdef RIG_APP_BINARY
namespace
{
// What a case waits for at most (an X server's start, the application's window, its end) before
// it fails: a bound against a hang, not a pause.
constexpr int waitLimitMilliseconds = 180000;

// The editor's size on a first start, and the points of it a user clicks (editor coordinates).
constexpr int editorWidth = 922, editorHeight = 518;
const juce::Point<int> presetName { 461, 31 }, savePresetButton { 674, 392 };
// Areas the user watches: the input knob (turned), the tempo field (typed into) and the value
// popup that comes under the output knob when the pointer arrives on it (clear of the level
// meters, which draw on their own).
const juce::Rectangle<int> inputKnobArea { 42, 10, 47, 51 }, tempoFieldArea { 8, 484, 80, 26 },
    outputKnobArea { 857, 10, 47, 51 }, outputPopupArea { 835, 66, 70, 28 };
// The preset browser, which the preset name in the header opens, with its "Save Preset..." button.
const juce::Rectangle<int> presetBrowserArea { 188, 82, 546, 326 };
// A menu item under the pointer is filled with this colour (0xRRGGBB).
constexpr unsigned long menuItemLitColour = 0x1674da;
// The row of JUCE's file dialog with the file name field (dialog coordinates: its y counted up
// from the dialog's bottom edge, as wide as the dialog but for its margins).
const juce::Rectangle<int> fileRowArea { 10, 80, 0, 36 };

constexpr const char* typedTempo = "133";
// The files the quit saves, and every name the user data folder holds after a session here.
const juce::StringArray quitFiles { "Rigmora.settings", "midi.ini", "scenes.ini", "settings.ini" };
constexpr const char* sessionNames = "Cabs, midi.ini, Rigmora.settings, scenes.ini, settings.ini, User Presets";

int millisecondsLeft (juce::uint32 deadline)
{
    const auto now = juce::Time::getMillisecondCounter();
    return now >= deadline ? 0 : (int) (deadline - now);
}

// The file's bytes (JUCE's MemoryBlock passes a null pointer to memcpy for an empty file).
std::string bytesOf (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// The environment with these variables set or replaced.
std::vector<std::string> environmentWith (const std::map<std::string, std::string>& variables)
{
    std::vector<std::string> entries;
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        if (variables.count (text.substr (0, text.find ('='))) == 0)
            entries.push_back (text);
    }
    for (const auto& [name, value] : variables)
        entries.push_back (name + "=" + value);
    return entries;
}

pid_t spawn (const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             posix_spawn_file_actions_t& actions)
{
    std::vector<char*> argv, envp;
    for (auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    for (auto& e : environment)
        envp.push_back (const_cast<char*> (e.c_str()));
    envp.push_back (nullptr);
    pid_t pid = 0;
    return posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0 ? pid : 0;
}

// Whether the root window of the display has the property (a window manager announces itself
// with _NET_SUPPORTING_WM_CHECK once it manages windows).
bool rootHas (::Display* display, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* bytes = nullptr;
    const bool has = XGetWindowProperty (display, DefaultRootWindow (display), XInternAtom (display, property, False),
                                         0, 1, False, AnyPropertyType, &type, &format, &count, &left, &bytes)
                         == Success
                     && type != 0;
    if (bytes != nullptr)
        XFree (bytes);
    return has;
}

// An X server of the case's own, with a window manager (openbox) when asked: its loss is one way
// a session ends; the window manager frames the application's windows and passes its close on.
class OwnDisplay
{
public:
    explicit OwnDisplay (bool withWindowManager = false)
    {
        int ends[2];
        if (::pipe (ends) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addclose (&actions, ends[0]);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        // The server writes its display number to the pipe once it takes clients.
        serverPid = spawn ({ "Xvfb", "-displayfd", std::to_string (ends[1]), "-screen", "0", "1280x800x24", "-nolisten",
                             "tcp" },
                           environmentWith ({}), actions);
        ::close (ends[1]);
        std::string number;
        const auto deadline = juce::Time::getMillisecondCounter() + waitLimitMilliseconds;
        pollfd ready { ends[0], POLLIN, 0 };
        char c = 0;
        while (serverPid != 0 && ::poll (&ready, 1, millisecondsLeft (deadline)) > 0 && ::read (ends[0], &c, 1) == 1
               && c != '\n')
            number += c;
        ::close (ends[0]);
        if (c == '\n' && ! number.empty() && (! withWindowManager || startWindowManager (":" + number, actions)))
            name = ":" + number;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~OwnDisplay()
    {
        stop();
        end (managerPid);
    }

    // The server ends: every client's connection breaks (the window manager's too).
    void stop() { end (serverPid); }

    std::string name;

private:
    // Starts openbox on the display and waits until it manages windows.
    bool startWindowManager (const std::string& display, posix_spawn_file_actions_t& actions)
    {
        auto* connection = XOpenDisplay (display.c_str());
        if (connection == nullptr)
            return false;
        XSelectInput (connection, DefaultRootWindow (connection), PropertyChangeMask);
        XSync (connection, False);
        // Its log goes to a home of its own, not the user's.
        const auto home = testkit::freshFolder ("window-manager").getFullPathName().toStdString();
        managerPid =
            spawn ({ "openbox", "--sm-disable" },
                   environmentWith ({ { "DISPLAY", display }, { "HOME", home }, { "XDG_CACHE_HOME", home } }), actions);
        const auto deadline = juce::Time::getMillisecondCounter() + waitLimitMilliseconds;
        pollfd ready { ConnectionNumber (connection), POLLIN, 0 };
        bool managed = false;
        while (managerPid != 0 && ! (managed = rootHas (connection, "_NET_SUPPORTING_WM_CHECK"))
               && ::poll (&ready, 1, millisecondsLeft (deadline)) > 0)
            while (XPending (connection) > 0)
            {
                XEvent event;
                XNextEvent (connection, &event);
            }
        XCloseDisplay (connection);
        return managed;
    }

    static void end (pid_t& pid)
    {
        if (pid == 0)
            return;
        ::kill (pid, SIGTERM);
        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = 0;
    }

    pid_t serverPid = 0, managerPid = 0;
    JUCE_DECLARE_NON_COPYABLE (OwnDisplay)
};

// How a session is started.
struct Session
{
    juce::File home;
    std::map<std::string, std::string> variables {};
    bool starvedDisk = false; // no file of the application's can grow
    // A command that starts the application in its place: given the application's path last, it
    // ends by running it in its own process (exec), e.g. nohup.
    std::vector<std::string> launcher {};
    // Once the window is up, the reader of what the application writes goes (a `tee` that ended):
    // its writes go into a pipe nobody reads.
    bool outputGone = false;
    bool windowManager = false; // a window manager runs on the session's display
};

// The application started with its user data and shared data in the case's folder, on the given
// display; what it prints is kept (read while it runs, so that it never waits on a full pipe).
class RunningApp
{
public:
    RunningApp (const Session& session, const std::string& display)
    {
        auto variables = session.variables;
        variables["DISPLAY"] = display;
        variables["XDG_CONFIG_HOME"] = session.home.getChildFile ("config").getFullPathName().toStdString();
        variables["XDG_DATA_HOME"] = session.home.getChildFile ("data").getFullPathName().toStdString();
        // (The host's state dialogs start in the home's documents.)
        variables["HOME"] = session.home.getFullPathName().toStdString();
        int ends[2];
        if (::pipe2 (ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, ends[1], 1);
        posix_spawn_file_actions_adddup2 (&actions, ends[1], 2);
        auto arguments = session.launcher;
        arguments.push_back (RIG_APP_BINARY);
        {
            // The limit passes to the application only (the X server must write its keymap).
            std::unique_ptr<testkit::NearlyFullDisk> disk;
            if (session.starvedDisk)
                disk = std::make_unique<testkit::NearlyFullDisk> (0);
            pid = spawn (arguments, environmentWith (variables), actions);
        }
        posix_spawn_file_actions_destroy (&actions);
        ::close (ends[1]);
        output = ends[0];
        ::fcntl (output, F_SETFL, O_NONBLOCK);
        processHandle = pid != 0 ? (int) ::syscall (SYS_pidfd_open, pid, 0) : -1;
    }

    ~RunningApp()
    {
        if (! ended)
        {
            ::kill (pid, SIGKILL);
            int status = 0;
            ::waitpid (pid, &status, 0);
        }
        for (int fd : { output, processHandle })
            if (fd >= 0)
                ::close (fd);
    }

    bool started() const { return pid != 0 && processHandle >= 0; }

    // Stops reading what the application writes: its writes meet a pipe without a reader.
    void dropOutput()
    {
        if (output >= 0)
            ::close (std::exchange (output, -1));
    }
    void signal (int number) const { ::kill (pid, number); }

    // Whether the signal is ignored ("SigIgn") or caught by a handler ("SigCgt"), as the system
    // reports the running process.
    bool signalIs (const char* disposition, int number) const
    {
        std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
        const std::string prefix = std::string (disposition) + ":";
        for (std::string line; std::getline (status, line);)
            if (line.rfind (prefix, 0) == 0)
                return ((std::stoull (line.substr (prefix.size()), nullptr, 16) >> (number - 1)) & 1) != 0;
        return false;
    }

    // Reads what the application printed; true once it has ended (its status then kept).
    bool serve()
    {
        char bytes[4096];
        ssize_t n = 0;
        while ((n = ::read (output, bytes, sizeof (bytes))) > 0)
            printed.append (bytes, (size_t) n);
        if (! ended && ::waitpid (pid, &status, WNOHANG) == pid)
            ended = true;
        return ended;
    }

    // Waits for the end; false when it did not come in time.
    bool waitForEnd()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + waitLimitMilliseconds;
        while (! serve())
        {
            pollfd fds[] = { { processHandle, POLLIN, 0 }, { output, POLLIN, 0 } };
            if (::poll (fds, 2, millisecondsLeft (deadline)) <= 0)
                return false;
        }
        serve(); // what it printed last
        return true;
    }

    bool endedCleanly() const { return ended && WIFEXITED (status) && WEXITSTATUS (status) == 0; }
    juce::String text() const { return juce::String::fromUTF8 (printed.data(), (int) printed.size()); }

    int output = -1, processHandle = -1;

private:
    pid_t pid = 0;
    int status = 0;
    bool ended = false;
    std::string printed;
    JUCE_DECLARE_NON_COPYABLE (RunningApp)
};

// A user at the display: sees windows come up and go and what they show change, moves the
// pointer, clicks, turns a wheel, types, and closes windows through the window manager.
class User
{
public:
    explicit User (const std::string& displayName) : display (XOpenDisplay (displayName.c_str()))
    {
        if (display == nullptr)
            return;
        // A window may go before a request about it arrives: such errors are not the test's end.
        previousErrorHandler = XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
        XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
        // The close button's atoms, which a window manager makes: JUCE takes the window protocols
        // only when they exist as it starts.
        for (const auto* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW" })
            XInternAtom (display, atom, False);
        XSync (display, False);
        int error = 0, major = 1, minor = 1;
        hasDamage =
            XDamageQueryExtension (display, &damageEvent, &error) && XDamageQueryVersion (display, &major, &minor) != 0;
    }

    ~User()
    {
        if (display != nullptr)
            XCloseDisplay (display);
        XSetErrorHandler (previousErrorHandler);
    }

    bool ready() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display != nullptr && hasDamage && XTestQueryExtension (display, &event, &error, &major, &minor);
    }

    // Waits until a window of the application's that is mapped is one the test accepts (by
    // whether it bypasses the window manager, as menus do, and its title, which may come after
    // the window); 0 when the application ended first or nothing came in time. Only windows
    // mapped or retitled since the last wait are looked at.
    Window waitForWindow (RunningApp& app, const std::function<bool (bool, const juce::String&)>& accept,
                          Window other = 0)
    {
        Window found = 0;
        const auto check = [&]
        {
            for (auto window : changed)
                if (window != other && mapped.count (window) > 0 && classOf (window) == "Rigmora"
                    && accept (mapped[window], titleOf (window)))
                    found = window;
            changed.clear();
            return found != 0;
        };
        if (! check())
            serveUntil (&app, check);
        return found;
    }

    Window waitForWindowNamed (RunningApp& app, const juce::String& name)
    {
        return waitForWindow (app, [&] (bool, const juce::String& title) { return title == name; });
    }

    // A mapped window of the application's with this title, already shown or coming.
    Window shownWindowNamed (RunningApp& app, const juce::String& name)
    {
        for (const auto& [window, overrideRedirect] : mapped)
            if (classOf (window) == "Rigmora" && titleOf (window) == name)
                return window;
        return waitForWindowNamed (app, name);
    }

    // A menu, other than the one given (a submenu comes up beside its menu).
    Window waitForMenu (RunningApp& app, Window other = 0)
    {
        return waitForWindow (
            app, [] (bool overrideRedirect, const juce::String&) { return overrideRedirect; }, other);
    }

    // Waits until the window is no longer mapped; false when the application ended first or it
    // stayed in time.
    bool waitUntilUnmapped (RunningApp& app, Window window)
    {
        const auto gone = [&] { return mapped.count (window) == 0; };
        if (! gone())
            serveUntil (&app, gone);
        return gone();
    }

    // From here on, what the application draws into the window is seen.
    void watch (Window window) { XDamageCreate (display, window, XDamageReportRawRectangles); }

    // Forgets what was drawn so far: what comes next is the answer to what the user does next.
    void forgetDrawing()
    {
        XSync (display, False);
        serveUntil (nullptr, [] { return false; });
        drawn.clear();
    }

    // Waits until the application draws into the area of a watched window (window coordinates);
    // false when it ended first or nothing came in time.
    bool waitForDrawing (RunningApp& app, Window window, juce::Rectangle<int> area)
    {
        const auto hit = [&]
        {
            return std::any_of (drawn.begin(), drawn.end(),
                                [&] (const auto& d) { return d.first == window && d.second.intersects (area); });
        };
        serveUntil (&app, hit);
        const bool seen = hit();
        drawn.clear();
        return seen;
    }

    // Waits until the area of a watched window shows something (drawn before it was watched, or
    // since); false when the application ended first or nothing came in time.
    bool waitUntilShown (RunningApp& app, Window window, juce::Rectangle<int> area)
    {
        while (! showsSomething (window, area))
            if (! waitForDrawing (app, window, area))
                return false;
        return true;
    }

    // What the area of the window shows, a pixel a colour (0xRRGGBB), row by row.
    std::vector<unsigned long> pixelsOf (Window window, juce::Rectangle<int> area) const
    {
        std::vector<unsigned long> pixels;
        auto* image = XGetImage (display, window, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                 (unsigned) area.getHeight(), AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                pixels.push_back (XGetPixel (image, x, y));
        XDestroyImage (image);
        return pixels;
    }

    // Whether the area of the window shows something drawn: text or an edge, two colours far
    // apart (a background's gradient is not enough).
    bool showsSomething (Window window, juce::Rectangle<int> area) const
    {
        const auto pixels = pixelsOf (window, area);
        return std::any_of (pixels.begin(), pixels.end(),
                            [&] (unsigned long p) { return farApart (p, pixels.front()); });
    }

    // Whether a third of the area or more shows the colour (a menu item lit up).
    bool mostlyShows (Window window, juce::Rectangle<int> area, unsigned long colour) const
    {
        const auto pixels = pixelsOf (window, area);
        const auto count =
            std::count_if (pixels.begin(), pixels.end(), [&] (unsigned long p) { return ! farApart (p, colour); });
        return ! pixels.empty() && (size_t) count * 3 >= pixels.size();
    }

    static bool farApart (unsigned long a, unsigned long b)
    {
        constexpr int contrast = 48;
        for (int shift : { 0, 8, 16 })
            if (std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)) >= contrast)
                return true;
        return false;
    }

    // What the screen shows, saved as a picture beside the test program ("screenshots/<name>.png")
    // for a failure to be looked at.
    void saveScreen (const juce::String& name) const
    {
        const auto root = DefaultRootWindow (display);
        const auto bounds = boundsOf (root);
        const auto pixels = pixelsOf (root, bounds);
        if (pixels.empty())
            return;
        juce::Image picture (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false);
        for (int y = 0; y < bounds.getHeight(); ++y)
            for (int x = 0; x < bounds.getWidth(); ++x)
                picture.setPixelAt (
                    x, y, juce::Colour ((juce::uint32) pixels[(size_t) (y * bounds.getWidth() + x)]).withAlpha (1.0f));
        gallery::savePicture (picture, name);
    }

    // The window that has the keyboard, by its title (the keys typed go to it).
    juce::String focusedTitle() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        return focus <= PointerRoot
                   ? juce::String (focus == 0 ? "(none)" : "(the window under the pointer)")
                   : "\"" + titleOf (focus) + "\" (" + juce::String::toHexString ((juce::int64) focus) + ")";
    }

    // The window's bounds on the screen.
    juce::Rectangle<int> boundsOf (Window window) const
    {
        Window root = 0, child = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry (display, window, &root, &x, &y, &width, &height, &border, &depth);
        XTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child);
        return { x, y, (int) width, (int) height };
    }

    // An area of the editor in the host window's coordinates: the editor fills the window's
    // content but for the window's frame, which is as wide at the sides as at the bottom.
    juce::Rectangle<int> inWindow (Window window, juce::Rectangle<int> editorArea) const
    {
        const auto bounds = boundsOf (window);
        const int side = (bounds.getWidth() - editorWidth) / 2;
        return editorArea + juce::Point<int> { side, bounds.getHeight() - editorHeight - side };
    }

    // Where a point of the editor lies on the screen.
    juce::Point<int> onEditor (Window window, juce::Point<int> point) const
    {
        return boundsOf (window).getTopLeft() + inWindow (window, { point.x, point.y, 0, 0 }).getPosition();
    }

    void moveTo (juce::Point<int> at)
    {
        XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
        XSync (display, False);
    }

    // Gives the window the keyboard, as a window manager does with the window a user works in.
    void activate (Window window)
    {
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    void press (juce::Point<int> at, unsigned button = 1)
    {
        moveTo (at);
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XSync (display, False);
    }

    void release (unsigned button = 1)
    {
        XTestFakeButtonEvent (display, button, False, CurrentTime);
        XSync (display, False);
    }

    void click (juce::Point<int> at, unsigned button = 1)
    {
        press (at, button);
        release (button);
    }

    void wheelUp (juce::Point<int> at)
    {
        moveTo (at);
        XTestFakeButtonEvent (display, 4, True, CurrentTime);
        XTestFakeButtonEvent (display, 4, False, CurrentTime);
        XSync (display, False);
    }

    // The window's close button, as the window manager passes it on to the application.
    void close (Window window)
    {
        sendMessage (window, window, "WM_PROTOCOLS", (long) XInternAtom (display, "WM_DELETE_WINDOW", False),
                     CurrentTime, NoEventMask);
    }

    // Asks the window manager to close the window, as its frame's close button, Alt+F4 and a
    // task bar do (the manager then sends the window WM_DELETE_WINDOW).
    void closeThroughWindowManager (Window window)
    {
        // (Source 2: a pager or task bar, the user's own request.)
        sendMessage (DefaultRootWindow (display), window, "_NET_CLOSE_WINDOW", CurrentTime, 2,
                     SubstructureRedirectMask | SubstructureNotifyMask);
    }

    // Digits, lower-case letters, '.' and '\n' (Return).
    void type (const juce::String& text)
    {
        for (auto c : text)
        {
            const auto symbol = c == '\n'  ? XK_Return
                                : c == '.' ? XK_period
                                           : XStringToKeysym (juce::String::charToString (c).toRawUTF8());
            const auto code = XKeysymToKeycode (display, symbol);
            XTestFakeKeyEvent (display, code, True, CurrentTime);
            XTestFakeKeyEvent (display, code, False, CurrentTime);
        }
        XSync (display, False);
    }

private:
    // A client message about the window with its two values, sent to `target`.
    void sendMessage (Window target, Window window, const char* type, long first, long second, long mask)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = second;
        XSendEvent (display, target, False, mask, &event);
        XSync (display, False);
    }

    // Handles the X events as they come until `done` says so; with an application, also until it
    // ends or nothing comes in time; without one, only the events already here. Keeps the mapped
    // windows and what was drawn into watched ones. A window manager puts the application's
    // windows into frames of its own, where their mapping is seen only by asking each window.
    void serveUntil (RunningApp* app, const std::function<bool()>& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + waitLimitMilliseconds;
        for (;;)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                if (event.type == CreateNotify)
                {
                    const auto window = event.xcreatewindow.window;
                    XSelectInput (display, window, StructureNotifyMask | PropertyChangeMask);
                    XWindowAttributes attributes;
                    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state != IsUnmapped)
                        noteMapped (window, attributes.override_redirect);
                }
                else if (event.type == MapNotify)
                    noteMapped (event.xmap.window, event.xmap.override_redirect);
                else if (event.type == UnmapNotify || event.type == DestroyNotify)
                    mapped.erase (event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window);
                else if (event.type == PropertyNotify && mapped.count (event.xproperty.window) > 0)
                    changed.push_back (event.xproperty.window);
                else if (event.type == damageEvent + XDamageNotify)
                {
                    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&> (event);
                    drawn.push_back (
                        { damage.drawable, { damage.area.x, damage.area.y, damage.area.width, damage.area.height } });
                }
                if (done())
                    return;
            }
            if (app == nullptr || app->serve())
                return;
            pollfd fds[] = { { ConnectionNumber (display), POLLIN, 0 },
                             { app->processHandle, POLLIN, 0 },
                             { app->output, POLLIN, 0 } };
            if (::poll (fds, 3, millisecondsLeft (deadline)) <= 0)
                return;
        }
    }

    void noteMapped (Window window, bool overrideRedirect)
    {
        if (mapped.count (window) == 0)
        {
            mapped[window] = overrideRedirect;
            changed.push_back (window);
        }
    }

    // The window's title: _NET_WM_NAME, else WM_NAME (which JUCE writes as UTF-8 text).
    juce::String titleOf (Window window) const
    {
        for (const auto* property : { "_NET_WM_NAME", "WM_NAME" })
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* bytes = nullptr;
            juce::String title;
            if (XGetWindowProperty (display, window, XInternAtom (display, property, False), 0, 1024, False,
                                    AnyPropertyType, &type, &format, &count, &left, &bytes)
                    == Success
                && bytes != nullptr && format == 8)
                title = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) count);
            if (bytes != nullptr)
                XFree (bytes);
            if (title.isNotEmpty())
                return title;
        }
        return {};
    }

    // The window's class (the application's name for all of its windows; the window manager's
    // frames have none).
    juce::String classOf (Window window) const
    {
        XClassHint hint {};
        if (XGetClassHint (display, window, &hint) == 0)
            return {};
        const juce::String name (hint.res_class != nullptr ? hint.res_class : "");
        XFree (hint.res_name);
        XFree (hint.res_class);
        return name;
    }

    ::Display* display;
    XErrorHandler previousErrorHandler = nullptr;
    bool hasDamage = false;
    int damageEvent = 0;
    std::map<Window, bool> mapped;                                // mapped windows: whether each bypasses the manager
    std::vector<Window> changed;                                  // mapped or retitled since the last look
    std::vector<std::pair<Drawable, juce::Rectangle<int>>> drawn; // drawn into watched windows since forgotten
    JUCE_DECLARE_NON_COPYABLE (User)
};

enum class Ending {
    closeButton,         // the close message, straight to the main window (no window manager runs)
    windowManagersClose, // the window manager asked to close the main window (its close button, Alt+F4)
    term,
    hup,
    interrupt,
    displayGone,
    // The window manager asked to close the window open at the end: it goes as its Cancel does
    // and the application goes on (then SIGTERM ends it).
    openWindowClosed
};

// One thing a user does on the way to the window open at the end. Points and areas are in editor
// coordinates (a negative y lies in the host window's bar above the editor).
struct Step
{
    enum Kind {
        click,      // clicks at `at`; then, when an area is given, waits until it is drawn and shows
                    // something (and `blank` nothing)
        rightClick, // the same with the right button
        hold,       // presses at `at` and holds the button down
        typing,     // types `text`; then waits as a click does
        menu,       // waits for a menu to open: it is the window open now
        menuItem,   // in the menu open now, points at the item at `at` until it lights up, then presses Return
        submenu,    // in the menu open now, points at the item at `at` until its submenu opens (open now)
        window,     // waits for a window titled `text`: it is the window open now
        fileField,  // clicks the file name field of the file dialog open now until it takes the keyboard
    } kind;
    juce::Point<int> at {};
    juce::Rectangle<int> area {}, blank {}; // what then shows something, and what then shows nothing
    const char* text = "";
};

Step click (juce::Point<int> at, juce::Rectangle<int> thenShown = {}, juce::Rectangle<int> thenBlank = {})
{
    return { Step::click, at, thenShown, thenBlank };
}
Step rightClick (juce::Point<int> at)
{
    return { Step::rightClick, at };
}
Step typing (const char* text, juce::Rectangle<int> thenShown = {}, juce::Rectangle<int> thenBlank = {})
{
    return { Step::typing, {}, thenShown, thenBlank, text };
}
Step menuItem (juce::Point<int> at)
{
    return { Step::menuItem, at };
}
Step window (const char* title)
{
    return { Step::window, {}, {}, {}, title };
}
const Step menu { Step::menu }, fileField { Step::fileField };

// A window the application can have open as the session ends, and the way to it.
struct OpenWindow
{
    const char* id; // in the test's name
    const char* what;
    std::vector<Step> steps;
    // When this window is closed through the window manager, the window titled so stays under it
    // or comes back (and is closed in turn); none when the editor takes input again at once.
    const char* beneath = nullptr;
    // A file of the user data folder that the way to the window makes (a list of the user's folders).
    const char* made = nullptr;
};

// The user's way to each kind of window, from a first start on the amp view (editor coordinates,
// as the editor lays them out at its first size; the host window's "Options" button and its bar's
// "Settings..." button lie above the editor).
namespace where
{
const juce::Point<int> options { 33, -46 }, mutedBarSettings { 881, -16 };
const juce::Point<int> saveState { 133, -3 }, loadState { 133, 19 }; // in the Options menu
const juce::Point<int> ampPanel { 200, 150 }, saveGearPreset { 343, 193 }, loadGearPreset { 343, 215 };
const juce::Point<int> cabView { 575, 480 }, cabSlotName { 205, 432 }, irLoaderRow { 321, 120 },
    irFolderBar { 122, 79 }, userFolders { 135, 141 }, addIRFolder { 335, 141 };
const juce::Point<int> cabMic { 133, 198 }, convertToIR { 282, 246 };
const juce::Point<int> midiButton { 292, 33 }, midiMenuButton { 609, 414 }, loadMidi { 663, 310 },
    loadScene { 663, 332 }, saveMidi { 663, 364 }, saveScene { 663, 386 };
const juce::Point<int> ampName { 464, 480 }, firstAmpRow { 526, 163 }, playerSettings { 571, 80 },
    installPack { 638, 168 };
} // namespace where
// What shows once a step has been handled (editor coordinates).
namespace seen
{
const juce::Rectangle<int> cabSlotName { 150, 424, 110, 14 }, irLoaderRow { 262, 112, 56, 14 },
    irFolderBar { 89, 73, 66, 13 }, midiMenuButton { 584, 406, 50, 16 }, firstAmpRow { 500, 156, 56, 14 },
    secondAmpRow { 500, 196, 56, 14 }, playerSettings { 540, 74, 62, 14 };
} // namespace seen

// The preset browser's save dialog.
const std::vector<Step> toPresetSaveDialog { click (presetName, presetBrowserArea), click (savePresetButton),
                                             window ("Save Preset") };
std::vector<Step> operator+ (std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
// A preset of this name is in the user's preset folder before the session (overwrite prompts).
constexpr const char* takenPresetName = "taken.kvpreset";

const std::vector<Step> toMidiMenu { click (where::midiButton, seen::midiMenuButton), click (where::midiMenuButton),
                                     menu };
const std::vector<Step> toCabView { click (where::cabView, seen::cabSlotName) };

const OpenWindow nothingOpen { "Nothing", "nothing open", {} };

// Every kind of window: each file dialog, the overwrite prompt, boxes, menus, the settings dialog.
const std::vector<OpenWindow> everyKindOfWindow {
    { "PresetBrowserSave", "the preset browser's save dialog", toPresetSaveDialog },
    { "GearPresetSave",
      "a gear's \"Save Preset\" dialog",
      { rightClick (where::ampPanel), menu, menuItem (where::saveGearPreset), window ("Save Preset") } },
    { "GearPresetLoad",
      "a gear's \"Load Preset\" dialog",
      { rightClick (where::ampPanel), menu, menuItem (where::loadGearPreset), window ("Load Preset") } },
    { "IRFolderAdd", "the IR loader's \"Add IR Folder\" dialog",
      toCabView
          + std::vector<Step> { click (where::cabSlotName, seen::irLoaderRow),
                                click (where::irLoaderRow, seen::irFolderBar),
                                click (where::irFolderBar),
                                menu,
                                { Step::submenu, where::userFolders },
                                menuItem (where::addIRFolder),
                                window ("Add User IR Folder") },
      nullptr, "UserIRFolders.xml" },
    { "ConvertCabToIR", "\"Convert 3D Cab To IR\"",
      toCabView
          + std::vector<Step> { rightClick (where::cabMic), menu, menuItem (where::convertToIR),
                                window ("Convert 3D Cab To IR") } },
    { "MidiPresetLoad", "\"Load Midi Preset\"",
      toMidiMenu + std::vector<Step> { menuItem (where::loadMidi), window ("Load Midi Preset") } },
    { "MidiPresetSave", "\"Save Midi Preset\"",
      toMidiMenu + std::vector<Step> { menuItem (where::saveMidi), window ("Save Midi Preset") } },
    { "ScenePresetLoad", "\"Load Scene Preset\"",
      toMidiMenu + std::vector<Step> { menuItem (where::loadScene), window ("Load Scene Preset") } },
    { "ScenePresetSave", "\"Save Scene Preset\"",
      toMidiMenu + std::vector<Step> { menuItem (where::saveScene), window ("Save Scene Preset") } },
    { "SnapshotPackOpen",
      "the capture player's \"Open Snapshot Pack\" dialog",
      { click (where::ampName, seen::secondAmpRow), typing ("mirabold", seen::firstAmpRow, seen::secondAmpRow),
        click (where::firstAmpRow, seen::playerSettings), click (where::playerSettings), menu,
        menuItem (where::installPack), window ("Open Snapshot Pack...") } },
    { "HostStateSave",
      "the host's \"Save current state\" dialog",
      { click (where::options), menu, menuItem (where::saveState), window ("Save current state") } },
    { "HostStateLoad",
      "the host's \"Load a saved state\" dialog",
      { click (where::options), menu, menuItem (where::loadState), window ("Load a saved state") } },
    { "OverwritePrompt", "the save dialog's overwrite prompt",
      toPresetSaveDialog
          + std::vector<Step> { fileField, typing ("taken.kvpreset\n" /* takenPresetName */),
                                window ("File already exists") },
      "Save Preset" },
    { "BoxOverSaveDialog", "a box over a save dialog", // "Preset Not Saved"; the dialog comes back when it closes
      toPresetSaveDialog + std::vector<Step> { fileField, typing (".hidden\n"), window ("Preset Not Saved") },
      "Save Preset" },
    { "OptionsMenu", "the Options menu, held open", { { Step::hold, where::options }, menu } },
    { "AudioSettingsDialog",
      "the Audio/MIDI settings dialog",
      { click (where::mutedBarSettings), window ("Audio/MIDI Settings") } },
};

// What the files of the user data folder say after a session.
struct Saved
{
    juce::var tempo, inputVolume;
    juce::String names; // every name in the user data folder, sorted
};

Saved savedIn (const juce::File& home)
{
    const auto folder = home.getChildFile ("config/Rigmora");
    Saved saved;
    const auto settings = bytesOf (folder.getChildFile ("settings.ini"));
    saved.tempo = juce::ValueTree::readFromData (settings.data(), settings.size())["bpm"];
    juce::PropertiesFile host (folder.getChildFile ("Rigmora.settings"), {});
    juce::MemoryBlock state;
    if (state.fromBase64Encoding (host.getValue ("filterState")))
        saved.inputVolume = juce::ValueTree::readFromData (state.getData(), state.getSize())
                                .getChildWithProperty ("id", "inVolume")["value"];
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        names.add (file.getRelativePathFrom (folder));
    names.sort (true);
    saved.names = names.joinIntoString (", ");
    return saved;
}

// The name of the picture of the screen that a failing case saves.
juce::String failurePicture()
{
    return "app-end-"
           + juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name()).replaceCharacter ('/', '-');
}

// Takes the steps to the window; returns it (the main window when there are none), 0 when a
// step did not come about (reported to the test).
Window openWindow (User& user, RunningApp& app, Window main, const OpenWindow& open)
{
    Window current = main;
    for (const auto& step : open.steps)
    {
        const auto fail = [&] (const char* what)
        {
            user.saveScreen (failurePicture());
            ADD_FAILURE() << open.what << ": " << what << " (the screen: screenshots/" << failurePicture()
                          << ".png; the keyboard's window: " << user.focusedTitle() << "):\n"
                          << app.text();
            return Window (0);
        };
        const auto onScreen = user.onEditor (main, step.at);
        const auto waitUntilShown = [&]
        {
            const auto area = user.inWindow (main, step.area), blank = user.inWindow (main, step.blank);
            if (step.area.isEmpty())
                return true;
            const auto drawnArea = step.blank.isEmpty() ? area : area.getUnion (blank);
            if (! user.waitForDrawing (app, main, drawnArea))
                return false;
            while (! user.showsSomething (main, area) || (! step.blank.isEmpty() && user.showsSomething (main, blank)))
                if (! user.waitForDrawing (app, main, drawnArea))
                    return false;
            return true;
        };
        switch (step.kind)
        {
            case Step::click:
            case Step::rightClick:
                user.forgetDrawing();
                user.click (onScreen, step.kind == Step::click ? 1 : 3);
                if (! waitUntilShown())
                    return fail ("what the click opens did not show");
                break;
            case Step::hold: user.press (onScreen); break;
            case Step::typing:
                user.forgetDrawing();
                user.type (step.text);
                if (! waitUntilShown())
                    return fail ("what the typing brings did not show");
                break;
            case Step::menu:
                if ((current = user.waitForMenu (app)) == 0)
                    return fail ("no menu opened");
                break;
            case Step::menuItem:
            case Step::submenu:
            {
                // The item lights up under the pointer once the menu has been drawn; Return takes
                // it (a click so soon after the menu opened would be ignored).
                user.watch (current);
                const auto bounds = user.boundsOf (current);
                const auto item = onScreen - bounds.getTopLeft();
                const juce::Rectangle<int> row { 0, item.y - 4, bounds.getWidth(), 8 };
                if (! user.waitUntilShown (app, current, row))
                    return fail ("the menu was not drawn");
                user.forgetDrawing();
                user.moveTo (onScreen);
                if (step.kind == Step::submenu)
                {
                    if ((current = user.waitForMenu (app, current)) == 0)
                        return fail ("the submenu did not open");
                    break;
                }
                while (! user.mostlyShows (current, row, menuItemLitColour))
                    if (! user.waitForDrawing (app, current, row))
                        return fail ("the menu item did not light up");
                user.type ("\n");
                break;
            }
            case Step::window:
                if ((current = user.waitForWindowNamed (app, step.text)) == 0)
                    return fail ((juce::String ("no window \"") + step.text + "\" came up").toRawUTF8());
                break;
            case Step::fileField:
            {
                // The name is typed once the field shows that it has the keyboard.
                user.activate (current);
                user.watch (current);
                const auto bounds = user.boundsOf (current);
                const auto row = fileRowArea.withY (bounds.getHeight() - fileRowArea.getY())
                                     .withWidth (bounds.getWidth() - 2 * fileRowArea.getX());
                if (! user.waitUntilShown (app, current, row))
                    return fail ("the file dialog was not drawn");
                user.forgetDrawing();
                user.click (bounds.getTopLeft() + row.getCentre().withX (bounds.getWidth() / 2));
                if (! user.waitForDrawing (app, current, row))
                    return fail ("the file name field did not take the keyboard");
                break;
            }
        }
    }
    return current;
}

// Starts the application, turns the input knob up and types the tempo (when asked), opens the
// window asked for and ends the session that way; signals sent first must change nothing (the
// application takes input after each). Returns what the application printed; a failure is
// reported to the test.
// A signal that changes nothing, and how the system must see the application take it ("SigIgn":
// ignored, "SigCgt": caught).
struct HarmlessSignal
{
    int number;
    const char* disposition;
};

juce::String runSession (const Session& session, bool change, const OpenWindow& open, Ending ending,
                         const std::vector<HarmlessSignal>& signalsFirst = {})
{
    OwnDisplay display (session.windowManager);
    if (display.name.empty())
    {
        ADD_FAILURE() << "Xvfb" << (session.windowManager ? " with openbox" : "") << " did not start";
        return {};
    }
    // Closed before a display that goes away takes it along.
    auto user = std::make_unique<User> (display.name);
    if (! user->ready())
    {
        ADD_FAILURE() << "no X connection with the test and damage extensions on " << display.name;
        return {};
    }
    RunningApp app (session, display.name);
    if (! app.started())
    {
        ADD_FAILURE() << "the application did not start";
        return {};
    }
    const auto failed = [&] (const char* what)
    {
        if (user != nullptr)
            user->saveScreen (failurePicture());
        ADD_FAILURE() << what << " (the screen: screenshots/" << failurePicture() << ".png):\n" << app.text();
        return app.text();
    };
    const auto main = user->waitForWindowNamed (app, "Rigmora");
    if (main == 0)
        return failed ("no window came up");
    user->activate (main);
    user->watch (main);
    if (session.outputGone)
        app.dropOutput();
    const auto knob = user->inWindow (main, inputKnobArea);
    // The editor takes input: the input knob turns under the wheel.
    const auto turnTheKnob = [&]
    {
        user->forgetDrawing();
        user->wheelUp (user->onEditor (main, inputKnobArea.getCentre()));
        return user->waitForDrawing (app, main, knob);
    };
    if (change)
    {
        // The user waits for the editor to show, turns the knob until it moves, clicks the tempo
        // field until it opens and types the tempo; the pointer's arrival on the output knob
        // shows once all of it has been handled.
        const auto field = user->inWindow (main, tempoFieldArea);
        if (! user->waitUntilShown (app, main, field))
            return failed ("the editor was not drawn");
        if (! turnTheKnob())
            return failed ("the input knob did not move");
        user->forgetDrawing();
        user->click (user->onEditor (main, tempoFieldArea.getCentre()));
        if (! user->waitForDrawing (app, main, field))
            return failed ("the tempo field did not open");
        user->type (juce::String (typedTempo) + "\n");
        user->forgetDrawing();
        user->moveTo (user->onEditor (main, outputKnobArea.getCentre()));
        if (! user->waitForDrawing (app, main, user->inWindow (main, outputPopupArea)))
            return failed ("the output knob did not show the pointer");
    }
    for (const auto& [number, disposition] : signalsFirst)
    {
        EXPECT_TRUE (app.signalIs (disposition, number)) << "signal " << number << " is not in " << disposition;
        app.signal (number);
        if (! turnTheKnob())
            return failed (
                (juce::String ("the application did not go on after signal ") + juce::String (number)).toRawUTF8());
    }
    const auto current = openWindow (*user, app, main, open);
    if (current == 0)
        return app.text();
    switch (ending)
    {
        case Ending::closeButton: user->close (main); break;
        case Ending::windowManagersClose: user->closeThroughWindowManager (main); break;
        case Ending::term: app.signal (SIGTERM); break;
        case Ending::hup: app.signal (SIGHUP); break;
        case Ending::interrupt: app.signal (SIGINT); break;
        case Ending::displayGone:
            user.reset();
            display.stop();
            break;
        case Ending::openWindowClosed:
        {
            // The window goes, and the one under it (a dialog under its prompt, or back after its
            // box) in turn; then the editor takes input again, and SIGTERM ends the session.
            user->closeThroughWindowManager (current);
            if (! user->waitUntilUnmapped (app, current))
                return failed ("the window did not close");
            if (open.beneath != nullptr)
            {
                const auto beneath = user->shownWindowNamed (app, open.beneath);
                if (beneath == 0)
                    return failed ("the window under it did not show");
                user->closeThroughWindowManager (beneath);
                if (! user->waitUntilUnmapped (app, beneath))
                    return failed ("the window under it did not close");
            }
            if (! turnTheKnob())
                return failed ("the editor did not take input after the window closed");
            app.signal (SIGTERM);
            break;
        }
    }
    if (! app.waitForEnd())
        return failed ("the application did not end");
    EXPECT_TRUE (app.endedCleanly()) << app.text();
    EXPECT_FALSE (app.text().contains ("ERROR: AddressSanitizer") || app.text().contains ("runtime error:"))
        << app.text();
    return app.text();
}

bool hasXvfb()
{
    return juce::File ("/usr/bin/Xvfb").existsAsFile();
}

bool hasOpenbox()
{
    return juce::File ("/usr/bin/openbox").existsAsFile();
}

// The session's tempo and raised input volume are in the files the quit saves.
void expectTheSessionSaved (const juce::File& home)
{
    const auto saved = savedIn (home);
    EXPECT_EQ (saved.tempo, juce::var (juce::String (typedTempo).getIntValue()));
    EXPECT_GT ((double) saved.inputVolume, 0.0);
    for (const auto& name : quitFiles)
        EXPECT_TRUE (home.getChildFile ("config/Rigmora/" + name).existsAsFile()) << name;
}

struct EndCase
{
    const char* what;
    Ending ending;
    const OpenWindow& open;
};

// Each way, with what is open at the end: the session's settings are saved, and a start after
// it shows them (its own end, by SIGTERM, saves the same again).
void endEachWay (const std::vector<EndCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Session session { testkit::freshFolder ("app-end") };
        runSession (session, true, c.open, c.ending);
        expectTheSessionSaved (session.home);
        const auto first = savedIn (session.home);
        EXPECT_EQ (first.names, sessionNames);

        runSession (session, false, nothingOpen, Ending::term);
        const auto again = savedIn (session.home);
        EXPECT_EQ (again.tempo, first.tempo);
        EXPECT_EQ (again.inputVolume, first.inputVolume);
        EXPECT_EQ (again.names, sessionNames);
    }
}

// The row of the window table with this description.
const OpenWindow& windowOf (const char* what)
{
    const auto found = std::find_if (everyKindOfWindow.begin(), everyKindOfWindow.end(),
                                     [&] (const auto& w) { return juce::String (w.what) == what; });
    return found != everyKindOfWindow.end() ? *found : nothingOpen;
}

const OpenWindow &optionsMenuHeld = windowOf ("the Options menu, held open"),
                 &settingsDialog = windowOf ("the Audio/MIDI settings dialog"),
                 &boxOverSaveDialog = windowOf ("a box over a save dialog");
} // namespace

TEST (ApplicationEnd, TheCloseButtonEverySignalAndTheDisplaysLossSaveTheSession)
{
    if (! hasXvfb())
        GTEST_SKIP() << "needs Xvfb";
    endEachWay ({ { "close button", Ending::closeButton, nothingOpen },
                  { "SIGTERM", Ending::term, nothingOpen },
                  { "SIGHUP", Ending::hup, nothingOpen },
                  { "SIGINT", Ending::interrupt, nothingOpen },
                  { "display gone", Ending::displayGone, nothingOpen } });
}

TEST (ApplicationEnd, OpenMenusDialogsAndBoxesDoNotStopTheEnd)
{
    if (! hasXvfb())
        GTEST_SKIP() << "needs Xvfb";
    endEachWay ({ { "close button, options menu open", Ending::closeButton, optionsMenuHeld },
                  { "close button, settings dialog open", Ending::closeButton, settingsDialog },
                  { "close button, a box over a save dialog", Ending::closeButton, boxOverSaveDialog },
                  { "SIGTERM, options menu open", Ending::term, optionsMenuHeld },
                  { "SIGHUP, settings dialog open", Ending::hup, settingsDialog },
                  { "SIGINT, a box over a save dialog", Ending::interrupt, boxOverSaveDialog },
                  { "display gone, options menu open", Ending::displayGone, optionsMenuHeld },
                  { "display gone, settings dialog open", Ending::displayGone, settingsDialog },
                  { "display gone, a box over a save dialog", Ending::displayGone, boxOverSaveDialog } });
}

// Every kind of window the application can have open at its end, under a window manager: the
// window manager's close of the main window, the display's loss and SIGTERM (SIGHUP and SIGINT
// take the same way) end the application as its quit does (status 0, the session saved, nothing but the session's files
// left), and the window manager's close of the window itself closes it as its Cancel does while the application goes on.
class WithAWindowOpen : public ::testing::TestWithParam<std::tuple<Ending, size_t>>
{};

TEST_P (WithAWindowOpen, TheSessionEndsAsItsQuitDoes)
{
    if (! hasXvfb() || ! hasOpenbox())
        GTEST_SKIP() << "needs Xvfb and openbox";
    const auto [ending, row] = GetParam();
    const auto& open = everyKindOfWindow[row];
    SCOPED_TRACE (open.what);
    Session session { testkit::freshFolder ("app-end-window") };
    session.windowManager = true;
    // A preset the user saved before: the save dialog asks before it overwrites it.
    const auto taken = session.home.getChildFile ("config/Rigmora/User Presets").getChildFile (takenPresetName);
    ASSERT_TRUE (taken.getParentDirectory().createDirectory() && taken.replaceWithText ("taken"));
    runSession (session, true, open, ending);
    expectTheSessionSaved (session.home);
    // Nothing but the session's files (and the preset, untouched): no file left half-written.
    juce::StringArray files;
    for (const auto& file : session.home.getChildFile ("config/Rigmora").findChildFiles (juce::File::findFiles, true))
        files.add (file.getRelativePathFrom (session.home.getChildFile ("config/Rigmora")));
    files.sort (true);
    juce::StringArray expected (quitFiles);
    expected.add (juce::String ("User Presets/") + takenPresetName);
    if (open.made != nullptr)
        expected.add (open.made);
    expected.sort (true);
    EXPECT_EQ (files, expected);
    EXPECT_EQ (taken.loadFileAsString(), "taken");
}

namespace
{
// Menus have no frame for a window manager to close.
std::vector<std::tuple<Ending, size_t>> endingsWithEachWindow()
{
    std::vector<std::tuple<Ending, size_t>> cases;
    for (const auto ending :
         { Ending::windowManagersClose, Ending::displayGone, Ending::term, Ending::openWindowClosed })
        for (size_t row = 0; row < everyKindOfWindow.size(); ++row)
            if (ending != Ending::openWindowClosed || everyKindOfWindow[row].steps.back().kind == Step::window)
                cases.emplace_back (ending, row);
    return cases;
}

std::string caseName (const ::testing::TestParamInfo<std::tuple<Ending, size_t>>& info)
{
    const auto ending = std::get<0> (info.param);
    const char* endingName = ending == Ending::windowManagersClose ? "WindowManagersClose"
                             : ending == Ending::displayGone       ? "DisplayGone"
                             : ending == Ending::term              ? "SIGTERM"
                                                                   : "WindowItselfClosed";
    return endingName + std::string ("_") + everyKindOfWindow[std::get<1> (info.param)].id;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (EveryKind, WithAWindowOpen, ::testing::ValuesIn (endingsWithEachWindow()), caseName);

// A signal ignored at the start stays ignored (nohup's SIGHUP; SIGINT, which a non-interactive
// shell ignores in the jobs it starts in the background); a SIGPIPE, as a write to a pipe whose
// reader has gone raises, fails that write and nothing else. SIGTERM still ends the session as
// its quit does.
TEST (ApplicationEnd, SignalsIgnoredAtItsStartAndABrokenPipeChangeNothing)
{
    if (! hasXvfb())
        GTEST_SKIP() << "needs Xvfb";
    struct Case
    {
        const char* what;
        std::vector<std::string> launcher;
        int signal;
    };
    const Case cases[] = {
        { "started by nohup, SIGHUP", { "nohup" }, SIGHUP },
        { "started with SIGINT ignored, SIGINT", { "sh", "-c", "trap '' INT; exec \"$0\"" }, SIGINT },
        { "SIGPIPE", {}, SIGPIPE },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Session session { testkit::freshFolder ("app-end-ignored") };
        session.launcher = c.launcher;
        runSession (session, true, nothingOpen, Ending::term,
                    { { c.signal, c.signal == SIGPIPE ? "SigCgt" : "SigIgn" } });
        expectTheSessionSaved (session.home);
        EXPECT_EQ (savedIn (session.home).names, sessionNames);
    }
}

#ifdef RIG_SIGNALS_AT_RENAME
// SIGTERM, SIGHUP and SIGINT arrive again while each file is being replaced: nothing is cut and
// nothing is left beside the files.
TEST (ApplicationEnd, FurtherSignalsDuringTheSaveChangeNothing)
{
    if (! hasXvfb())
        GTEST_SKIP() << "needs Xvfb";
    for (const auto ending : { Ending::term, Ending::displayGone })
    {
        SCOPED_TRACE (ending == Ending::term ? "SIGTERM" : "display gone");
        auto variables = testkit::preloading (RIG_SIGNALS_AT_RENAME);
        const Session session { testkit::freshFolder ("app-end-signals"), variables };
        const auto printed = runSession (session, true, nothingOpen, ending);
        EXPECT_TRUE (printed.contains ("signals raised at a rename to ")) << printed;
        const auto saved = savedIn (session.home);
        EXPECT_EQ (saved.tempo, juce::var (juce::String (typedTempo).getIntValue()));
        EXPECT_GT ((double) saved.inputVolume, 0.0);
        EXPECT_EQ (saved.names, sessionNames);
    }
}
#endif

// No file can grow: each save of the quit fails, says why on stderr, and leaves the previous
// file as it was and nothing beside it; the session still ends cleanly, also when the reader of
// what it writes has gone (its report of the failed save meets a broken pipe).
TEST (ApplicationEnd, ADiskThatTakesNothingKeepsThePreviousFiles)
{
    if (! hasXvfb())
        GTEST_SKIP() << "needs Xvfb";
    const Session session { testkit::freshFolder ("app-end-full") };
    runSession (session, false, nothingOpen, Ending::term);
    const auto folder = session.home.getChildFile ("config/Rigmora");
    std::map<juce::String, std::string> before;
    for (const auto& name : quitFiles)
        before[name] = bytesOf (folder.getChildFile (name));

    const auto printed = runSession ({ session.home, {}, true }, true, nothingOpen, Ending::term);
    for (const auto* name : { "settings.ini", "Rigmora.settings" })
        EXPECT_TRUE (printed.contains ("Rigmora: " + folder.getChildFile (name).getFullPathName()
                                       + " was not saved (could not write: File too large); the previous file is "
                                         "kept.\n"))
            << printed;
    for (const auto& name : quitFiles)
        EXPECT_TRUE (bytesOf (folder.getChildFile (name)) == before[name]) << name;
    EXPECT_EQ (savedIn (session.home).names, sessionNames);

    Session readerGone { session.home, {}, true };
    readerGone.outputGone = true;
    runSession (readerGone, true, nothingOpen, Ending::term);
    for (const auto& name : quitFiles)
        EXPECT_TRUE (bytesOf (folder.getChildFile (name)) == before[name]) << name;
    EXPECT_EQ (savedIn (session.home).names, sessionNames);
}
#endif
