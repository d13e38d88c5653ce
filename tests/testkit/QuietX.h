#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <dlfcn.h>

namespace testkit
{
// A JUCE application installs an X error handler at start-up; a test process has none, and Xlib's
// default handler ends the process on the first error (Xvfb runs without a window manager, so
// some window-manager atoms do not exist). Install a quiet one as an application would.
inline void installQuietXErrorHandler()
{
    juce::Desktop::getInstance();
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr)
        return;
    if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
        set ([] (void*, void*) { return 0; });
}
} // namespace testkit
