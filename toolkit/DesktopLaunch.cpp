/*
 * Routes folder and address opening through a replaceable hook shared by all callers; an empty
 * hook means xdg-open. startDetached runs a command through a double fork so the program is not
 * our child, and waits only for the short-lived middle process.
 */
#include "toolkit/DesktopLaunch.h"
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
UiHooks::Opener& openerHook()
{
    static UiHooks::Opener hook;
    return hook;
}

bool startOpener (const juce::String& target)
{
    // A non-empty function converts to true and takes over entirely.
    if (auto& hook = openerHook())
        return hook (target);
    return UiHooks::startDetached ({ "xdg-open", target });
}

} // namespace

namespace UiHooks
{
bool openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;
    return startOpener (folder.getFullPathName());
}

bool openAddress (const juce::String& address)
{
    return startOpener (address);
}

void setOpener (Opener opener)
{
    openerHook() = std::move (opener);
}

bool startDetached (const juce::StringArray& command)
{
    if (command.isEmpty())
        return false;
    // The strings are kept in words so the char pointers stay valid; the list ends in a null
    // pointer.
    std::vector<std::string> words;
    for (const auto& word : command)
        words.push_back (word.toStdString());
    std::vector<char*> arguments;
    for (auto& word : words)
        arguments.push_back (word.data());
    arguments.push_back (nullptr);

    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // Only async-signal-safe calls from here to exec. The go-between exits at once, so the
        // command is handed to init, which reaps it.
        const pid_t launched = fork();
        if (launched != 0)
            _exit (launched < 0 ? 1 : 0);
        setsid();
        const int nothing = open ("/dev/null", O_RDWR);
        if (nothing >= 0)
        {
            dup2 (nothing, 0);
            dup2 (nothing, 1);
            dup2 (nothing, 2);
        }
        execvp (arguments[0], arguments.data());
        _exit (127);
    }
    int status = 0;
    // Retries only when the wait is interrupted by a signal.
    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    // Reports the middle process's status, which is 0 once the second fork succeeded.
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace UiHooks
