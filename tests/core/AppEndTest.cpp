// However a session ends, the application ends as its own quit does: the window's close button,
// SIGTERM (a shutdown or a session manager), SIGHUP (the terminal closed), SIGINT (Ctrl+C) and the
// loss of its display save every file the quit saves and end the process, also while a menu, a
// dialog or a box is open, while further signals arrive during the save, and on a disk that takes
// nothing.
// Each case runs the real application on an X server of its own, turns the input knob and types
// a tempo as a user does, ends the session, and starts the application again: the settings are
// back.
#include <gtest/gtest.h>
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
// The host window's "Options" button, and the "Settings..." button of the bar that says the input
// is muted (which it is on a first start), counted from the window's top right corner; the row of
// JUCE's save dialog with the file name field (dialog coordinates: its y counted up from the
// dialog's bottom edge, as wide as the dialog but for its margins).
const juce::Point<int> optionsButton { 37, 14 }, mutedBarSettingsButton { -45, 44 };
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

// An X server of the case's own: its loss is one way a session ends.
class OwnDisplay
{
public:
    OwnDisplay()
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
        pid = spawn ({ "Xvfb", "-displayfd", std::to_string (ends[1]), "-screen", "0", "1280x800x24", "-nolisten",
                       "tcp" },
                     environmentWith ({}), actions);
        posix_spawn_file_actions_destroy (&actions);
        ::close (ends[1]);
        std::string number;
        const auto deadline = juce::Time::getMillisecondCounter() + waitLimitMilliseconds;
        pollfd ready { ends[0], POLLIN, 0 };
        char c = 0;
        while (pid != 0 && ::poll (&ready, 1, millisecondsLeft (deadline)) > 0 && ::read (ends[0], &c, 1) == 1
               && c != '\n')
            number += c;
        ::close (ends[0]);
        if (c == '\n' && ! number.empty())
            name = ":" + number;
    }

    ~OwnDisplay() { stop(); }

    // The server ends: every client's connection breaks.
    void stop()
    {
        if (pid == 0)
            return;
        ::kill (pid, SIGTERM);
        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = 0;
    }

    std::string name;

private:
    pid_t pid = 0;
    JUCE_DECLARE_NON_COPYABLE (OwnDisplay)
};

// The application started with its user data and shared data in the case's folder, on the given
// display; what it prints is kept (read while it runs, so that it never waits on a full pipe).
class RunningApp
{
public:
    RunningApp (const juce::File& home, const std::string& display, std::map<std::string, std::string> variables,
                bool starvedDisk)
    {
        variables["DISPLAY"] = display;
        variables["XDG_CONFIG_HOME"] = home.getChildFile ("config").getFullPathName().toStdString();
        variables["XDG_DATA_HOME"] = home.getChildFile ("data").getFullPathName().toStdString();
        int ends[2];
        if (::pipe2 (ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, ends[1], 1);
        posix_spawn_file_actions_adddup2 (&actions, ends[1], 2);
        {
            // The limit passes to the application only (the X server must write its keymap).
            std::unique_ptr<testkit::NearlyFullDisk> disk;
            if (starvedDisk)
                disk = std::make_unique<testkit::NearlyFullDisk> (0);
            pid = spawn ({ RIG_APP_BINARY }, environmentWith (variables), actions);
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
    void signal (int number) const { ::kill (pid, number); }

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

// A user at the display: sees windows come up and what they show change, moves the pointer,
// clicks, turns a wheel, types.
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

    // Waits until a window the application mapped is one the test accepts (by whether it bypasses
    // the window manager, as menus do, and its title, which may come after the window); 0 when
    // the application ended first or nothing came in time.
    Window waitForWindow (RunningApp& app, const std::function<bool (bool, const juce::String&)>& accept)
    {
        Window found = 0;
        const auto check = [&]
        {
            for (auto window : changed)
                if (mapped.count (window) > 0 && accept (mapped[window], titleOf (window)))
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

    Window waitForMenu (RunningApp& app)
    {
        return waitForWindow (app, [] (bool overrideRedirect, const juce::String&) { return overrideRedirect; });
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
    bool waitForDrawing (RunningApp& app, juce::Rectangle<int> area)
    {
        const auto hit = [&]
        { return std::any_of (drawn.begin(), drawn.end(), [&] (auto r) { return r.intersects (area); }); };
        serveUntil (&app, hit);
        const bool seen = hit();
        drawn.clear();
        return seen;
    }

    // Waits until the area of a watched window shows something (drawn before it was watched, or
    // since); false when the application ended first or nothing came in time.
    bool waitUntilShown (RunningApp& app, Window window, juce::Rectangle<int> area)
    {
        return showsSomething (window, area) || waitForDrawing (app, area);
    }

    // Whether the area of the window shows more than one colour (something has been drawn).
    bool showsSomething (Window window, juce::Rectangle<int> area) const
    {
        auto* image = XGetImage (display, window, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                 (unsigned) area.getHeight(), AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        bool varied = false;
        const auto first = XGetPixel (image, 0, 0);
        for (int y = 0; y < area.getHeight() && ! varied; ++y)
            for (int x = 0; x < area.getWidth() && ! varied; ++x)
                varied = XGetPixel (image, x, y) != first;
        XDestroyImage (image);
        return varied;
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

    void press (juce::Point<int> at)
    {
        moveTo (at);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);
    }

    void release()
    {
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }

    void click (juce::Point<int> at)
    {
        press (at);
        release();
    }

    void wheelUp (juce::Point<int> at)
    {
        moveTo (at);
        XTestFakeButtonEvent (display, 4, True, CurrentTime);
        XTestFakeButtonEvent (display, 4, False, CurrentTime);
        XSync (display, False);
    }

    // The window's close button, as the window manager passes it on.
    void close (Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        XSync (display, False);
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
    // Handles the X events as they come until `done` says so; with an application, also until it
    // ends or nothing comes in time; without one, only the events already here. Keeps the
    // application's mapped windows and what was drawn into watched ones.
    void serveUntil (RunningApp* app, const std::function<bool()>& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + waitLimitMilliseconds;
        for (;;)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                if (event.type == MapNotify)
                {
                    mapped[event.xmap.window] = event.xmap.override_redirect;
                    XSelectInput (display, event.xmap.window, PropertyChangeMask);
                    changed.push_back (event.xmap.window);
                }
                else if (event.type == UnmapNotify)
                    mapped.erase (event.xunmap.window);
                else if (event.type == PropertyNotify && mapped.count (event.xproperty.window) > 0)
                    changed.push_back (event.xproperty.window);
                else if (event.type == damageEvent + XDamageNotify)
                {
                    const auto& area = reinterpret_cast<const XDamageNotifyEvent&> (event).area;
                    drawn.push_back ({ area.x, area.y, area.width, area.height });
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

    ::Display* display;
    XErrorHandler previousErrorHandler = nullptr;
    bool hasDamage = false;
    int damageEvent = 0;
    std::map<Window, bool> mapped;           // the application's mapped windows: whether each bypasses the manager
    std::vector<Window> changed;             // mapped or retitled since the last look
    std::vector<juce::Rectangle<int>> drawn; // what was drawn into watched windows since forgotten
    JUCE_DECLARE_NON_COPYABLE (User)
};

enum class Ending { closeButton, term, hup, interrupt, displayGone };

enum class Open {
    nothing,
    optionsMenu,
    settingsDialog,
    boxOverSaveDialog // "Preset Not Saved" over the preset save dialog, which comes back when it closes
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

// Opens the window the case has open when the session ends; false when it did not come up.
bool openWindow (User& user, RunningApp& app, Window main, Open open)
{
    switch (open)
    {
        case Open::nothing: return true;
        case Open::optionsMenu:
            // Pressed and held: the menu stays open whatever the time between press and release.
            user.press (user.boundsOf (main).getTopLeft() + optionsButton);
            return user.waitForMenu (app) != 0;
        case Open::settingsDialog:
            // The "Settings..." button of the host's bar that says the input is muted.
            user.click (user.boundsOf (main).getTopRight() + mutedBarSettingsButton);
            return user.waitForWindowNamed (app, "Audio/MIDI Settings") != 0;
        case Open::boxOverSaveDialog:
        {
            user.forgetDrawing();
            user.click (user.onEditor (main, presetName));
            if (! user.waitForDrawing (app, user.inWindow (main, presetBrowserArea)))
                return false;
            user.click (user.onEditor (main, savePresetButton));
            const auto dialog = user.waitForWindowNamed (app, "Save Preset");
            if (dialog == 0)
                return false;
            // The name is typed once the field shows that it has the keyboard.
            user.activate (dialog);
            user.watch (dialog);
            const auto bounds = user.boundsOf (dialog);
            const auto row = fileRowArea.withY (bounds.getHeight() - fileRowArea.getY())
                                 .withWidth (bounds.getWidth() - 2 * fileRowArea.getX());
            if (! user.waitUntilShown (app, dialog, row))
                return false;
            user.forgetDrawing();
            user.click (bounds.getTopLeft() + row.getCentre().withX (bounds.getWidth() / 2));
            if (! user.waitForDrawing (app, row))
                return false;
            user.type (".hidden\n");
            return user.waitForWindowNamed (app, "Preset Not Saved") != 0;
        }
    }
    return false;
}

struct Session
{
    juce::File home;
    std::map<std::string, std::string> variables {};
    bool starvedDisk = false; // no file of the application's can grow
};

// Starts the application, turns the input knob up and types the tempo (when asked), opens the
// window asked for and ends the session that way. Returns what the application printed; a
// failure is reported to the test.
juce::String runSession (const Session& session, bool change, Open open, Ending ending)
{
    OwnDisplay display;
    if (display.name.empty())
    {
        ADD_FAILURE() << "Xvfb did not start";
        return {};
    }
    // Closed before a display that goes away takes it along.
    auto user = std::make_unique<User> (display.name);
    if (! user->ready())
    {
        ADD_FAILURE() << "no X connection with the test and damage extensions on " << display.name;
        return {};
    }
    RunningApp app (session.home, display.name, session.variables, session.starvedDisk);
    if (! app.started())
    {
        ADD_FAILURE() << "the application did not start";
        return {};
    }
    const auto failed = [&app] (const char* what)
    {
        ADD_FAILURE() << what << ":\n" << app.text();
        return app.text();
    };
    const auto main = user->waitForWindowNamed (app, "Rigmora");
    if (main == 0)
        return failed ("no window came up");
    user->activate (main);
    user->watch (main);
    if (change)
    {
        // The user waits for the editor to show, turns the knob until it moves, clicks the tempo
        // field until it opens and types the tempo; the pointer's arrival on the output knob
        // shows once all of it has been handled.
        const auto field = user->inWindow (main, tempoFieldArea);
        if (! user->waitUntilShown (app, main, field))
            return failed ("the editor was not drawn");
        user->forgetDrawing();
        user->wheelUp (user->onEditor (main, inputKnobArea.getCentre()));
        if (! user->waitForDrawing (app, user->inWindow (main, inputKnobArea)))
            return failed ("the input knob did not move");
        user->forgetDrawing();
        user->click (user->onEditor (main, tempoFieldArea.getCentre()));
        if (! user->waitForDrawing (app, field))
            return failed ("the tempo field did not open");
        user->type (juce::String (typedTempo) + "\n");
        user->forgetDrawing();
        user->moveTo (user->onEditor (main, outputKnobArea.getCentre()));
        if (! user->waitForDrawing (app, user->inWindow (main, outputPopupArea)))
            return failed ("the output knob did not show the pointer");
    }
    if (! openWindow (*user, app, main, open))
        return failed ("the window to be open did not come up");
    switch (ending)
    {
        case Ending::closeButton: user->close (main); break;
        case Ending::term: app.signal (SIGTERM); break;
        case Ending::hup: app.signal (SIGHUP); break;
        case Ending::interrupt: app.signal (SIGINT); break;
        case Ending::displayGone:
            user.reset();
            display.stop();
            break;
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

struct EndCase
{
    const char* what;
    Ending ending;
    Open open;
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
        const auto first = savedIn (session.home);
        EXPECT_EQ (first.tempo, juce::var (juce::String (typedTempo).getIntValue()));
        EXPECT_GT ((double) first.inputVolume, 0.0);
        EXPECT_EQ (first.names, sessionNames);
        for (const auto& name : quitFiles)
            EXPECT_TRUE (session.home.getChildFile ("config/Rigmora/" + name).existsAsFile()) << name;

        runSession (session, false, Open::nothing, Ending::term);
        const auto again = savedIn (session.home);
        EXPECT_EQ (again.tempo, first.tempo);
        EXPECT_EQ (again.inputVolume, first.inputVolume);
        EXPECT_EQ (again.names, sessionNames);
    }
}
} // namespace

TEST (ApplicationEnd, TheCloseButtonEverySignalAndTheDisplaysLossSaveTheSession)
{
    if (! hasXvfb())
        GTEST_SKIP() << "needs Xvfb";
    endEachWay ({ { "close button", Ending::closeButton, Open::nothing },
                  { "SIGTERM", Ending::term, Open::nothing },
                  { "SIGHUP", Ending::hup, Open::nothing },
                  { "SIGINT", Ending::interrupt, Open::nothing },
                  { "display gone", Ending::displayGone, Open::nothing } });
}

TEST (ApplicationEnd, OpenMenusDialogsAndBoxesDoNotStopTheEnd)
{
    if (! hasXvfb())
        GTEST_SKIP() << "needs Xvfb";
    endEachWay ({ { "close button, options menu open", Ending::closeButton, Open::optionsMenu },
                  { "close button, settings dialog open", Ending::closeButton, Open::settingsDialog },
                  { "close button, a box over a save dialog", Ending::closeButton, Open::boxOverSaveDialog },
                  { "SIGTERM, options menu open", Ending::term, Open::optionsMenu },
                  { "SIGHUP, settings dialog open", Ending::hup, Open::settingsDialog },
                  { "SIGINT, a box over a save dialog", Ending::interrupt, Open::boxOverSaveDialog },
                  { "display gone, options menu open", Ending::displayGone, Open::optionsMenu },
                  { "display gone, settings dialog open", Ending::displayGone, Open::settingsDialog },
                  { "display gone, a box over a save dialog", Ending::displayGone, Open::boxOverSaveDialog } });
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
        const auto printed = runSession (session, true, Open::nothing, ending);
        EXPECT_TRUE (printed.contains ("signals raised at a rename to ")) << printed;
        const auto saved = savedIn (session.home);
        EXPECT_EQ (saved.tempo, juce::var (juce::String (typedTempo).getIntValue()));
        EXPECT_GT ((double) saved.inputVolume, 0.0);
        EXPECT_EQ (saved.names, sessionNames);
    }
}
#endif

// No file can grow: each save of the quit fails, says why on stderr, and leaves the previous
// file as it was and nothing beside it; the session still ends cleanly.
TEST (ApplicationEnd, ADiskThatTakesNothingKeepsThePreviousFiles)
{
    if (! hasXvfb())
        GTEST_SKIP() << "needs Xvfb";
    const Session session { testkit::freshFolder ("app-end-full") };
    runSession (session, false, Open::nothing, Ending::term);
    const auto folder = session.home.getChildFile ("config/Rigmora");
    std::map<juce::String, std::string> before;
    for (const auto& name : quitFiles)
        before[name] = bytesOf (folder.getChildFile (name));

    const auto printed = runSession ({ session.home, {}, true }, true, Open::nothing, Ending::term);
    for (const auto* name : { "settings.ini", "Rigmora.settings" })
        EXPECT_TRUE (printed.contains ("Rigmora: " + folder.getChildFile (name).getFullPathName()
                                       + " was not saved (could not write: File too large); the previous file is "
                                         "kept.\n"))
            << printed;
    for (const auto& name : quitFiles)
        EXPECT_TRUE (bytesOf (folder.getChildFile (name)) == before[name]) << name;
    EXPECT_EQ (savedIn (session.home).names, sessionNames);
}
#endif
