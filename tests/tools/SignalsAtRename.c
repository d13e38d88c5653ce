/* Preloaded into the application (LD_PRELOAD): just before a file that the quit saves is renamed
   into place, the last step of its save, SIGTERM, SIGHUP and SIGINT are raised, as if they came
   from outside during the save. Each time it says so on stderr. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

static int endsWith (const char* text, const char* end)
{
    const size_t length = strlen (text), endLength = strlen (end);
    return length >= endLength && strcmp (text + length - endLength, end) == 0;
}

static int savedAtQuit (const char* path)
{
    static const char* const names[] = { "/settings.ini", "/Rigmora.settings", "/midi.ini", "/scenes.ini" };
    for (size_t i = 0; i < sizeof (names) / sizeof (names[0]); ++i)
        if (endsWith (path, names[i]))
            return 1;
    return 0;
}

int rename (const char* from, const char* to)
{
    static int (*next) (const char*, const char*) = NULL;
    if (next == NULL)
        next = (int (*) (const char*, const char*)) dlsym (RTLD_NEXT, "rename");
    if (to != NULL && savedAtQuit (to))
    {
        fprintf (stderr, "signals raised at a rename to %s\n", to);
        fflush (stderr);
        raise (SIGTERM);
        raise (SIGHUP);
        raise (SIGINT);
    }
    return next (from, to);
}
