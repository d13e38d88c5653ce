/* Preloaded into a program under test (LD_PRELOAD): every thread the program creates waits
   RIG_THREAD_START_DELAY_MS milliseconds (default 1500) before its own code runs, as a thread
   does that a busy system has not yet scheduled. Teardown code that assumes its threads are
   already running shows its faults at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <time.h>

typedef int (*CreateFunction) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);

struct Start
{
    void* (*routine) (void*);
    void* argument;
};

static void* startLate (void* p)
{
    struct Start start = *(struct Start*) p;
    free (p);
    const char* text = getenv ("RIG_THREAD_START_DELAY_MS");
    const long ms = text != NULL ? atol (text) : 1500;
    struct timespec delay = { ms / 1000, (ms % 1000) * 1000000L };
    /* Not yet running its own code: nothing may cancel it during the delay. */
    int previous;
    pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, &previous);
    while (nanosleep (&delay, &delay) != 0)
        ;
    pthread_setcancelstate (previous, NULL);
    return start.routine (start.argument);
}

int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*routine) (void*), void* argument)
{
    static CreateFunction create = NULL;
    if (create == NULL)
        create = (CreateFunction) dlsym (RTLD_NEXT, "pthread_create");
    struct Start* start = malloc (sizeof *start);
    if (start == NULL)
        return create (thread, attributes, routine, argument);
    start->routine = routine;
    start->argument = argument;
    const int result = create (thread, attributes, startLate, start);
    if (result != 0)
        free (start);
    return result;
}
