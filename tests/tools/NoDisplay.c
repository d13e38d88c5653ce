/* Preloaded into a program that must never open a display (LD_PRELOAD): loading the X library
   or opening a display prints what was asked for and aborts the program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void refuse (const char* what)
{
    fprintf (stderr, "display refused: %s\n", what);
    fflush (stderr);
    abort();
}

void* dlopen (const char* file, int mode)
{
    static void* (*open) (const char*, int) = NULL;
    if (file != NULL && strstr (file, "libX11") != NULL)
        refuse (file);
    if (open == NULL)
        open = (void* (*) (const char*, int) ) dlsym (RTLD_NEXT, "dlopen");
    return open (file, mode);
}

void* XOpenDisplay (const char* name)
{
    refuse (name != NULL ? name : "XOpenDisplay");
    return NULL;
}
