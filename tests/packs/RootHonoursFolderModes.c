/* Preloaded into a test program run as root (LD_PRELOAD): creating, removing or renaming an
   entry of a folder fails with EACCES where the folder's owner may not write or search it, and
   opening a regular file for reading fails so where its owner may not read it, as they do for
   every user but root. Tests of read-only folders and unreadable files then show under root what
   their user meets. Other users are left to the kernel. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Whether the folder that holds `path` (relative to `dirfd`) takes changes to its entries. */
static int folderTakesChanges (int dirfd, const char* path)
{
    if (geteuid() != 0 || path == NULL)
        return 1;
    char folder[PATH_MAX];
    size_t length = strnlen (path, sizeof folder);
    if (length == 0 || length == sizeof folder)
        return 1;
    memcpy (folder, path, length + 1);
    while (length > 1 && folder[length - 1] == '/')
        folder[--length] = 0;
    char* slash = strrchr (folder, '/');
    if (slash == NULL)
        strcpy (folder, ".");
    else if (slash == folder)
        folder[1] = 0;
    else
        *slash = 0;
    struct stat status;
    if (fstatat (dirfd, folder, &status, 0) != 0)
        return 1; /* the call itself reports it */
    return (status.st_mode & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR);
}

static int refuse (void)
{
    errno = EACCES;
    return -1;
}

static int exists (int dirfd, const char* path)
{
    struct stat status;
    return fstatat (dirfd, path, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

/* The same function of the next library: libc's. */
#define NEXT(name)                                                                                                     \
    static __typeof__ (&name) next = NULL;                                                                             \
    next = next != NULL ? next : (__typeof__ (&name)) dlsym (RTLD_NEXT, #name)

int mkdir (const char* path, mode_t mode)
{
    NEXT (mkdir);
    return folderTakesChanges (AT_FDCWD, path) ? next (path, mode) : refuse();
}

int mkdirat (int dirfd, const char* path, mode_t mode)
{
    NEXT (mkdirat);
    return folderTakesChanges (dirfd, path) ? next (dirfd, path, mode) : refuse();
}

/* Functions that remove the entry their one argument names. */
#define REMOVES(name)                                                                                                  \
    int name (const char* path)                                                                                        \
    {                                                                                                                  \
        NEXT (name);                                                                                                   \
        return folderTakesChanges (AT_FDCWD, path) ? next (path) : refuse();                                           \
    }

REMOVES (rmdir)
REMOVES (unlink)
REMOVES (remove)

int unlinkat (int dirfd, const char* path, int flags)
{
    NEXT (unlinkat);
    return folderTakesChanges (dirfd, path) ? next (dirfd, path, flags) : refuse();
}

int rename (const char* from, const char* to)
{
    NEXT (rename);
    return folderTakesChanges (AT_FDCWD, from) && folderTakesChanges (AT_FDCWD, to) ? next (from, to) : refuse();
}

int renameat (int fromfd, const char* from, int tofd, const char* to)
{
    NEXT (renameat);
    return folderTakesChanges (fromfd, from) && folderTakesChanges (tofd, to) ? next (fromfd, from, tofd, to)
                                                                              : refuse();
}

int renameat2 (int fromfd, const char* from, int tofd, const char* to, unsigned int flags)
{
    NEXT (renameat2);
    return folderTakesChanges (fromfd, from) && folderTakesChanges (tofd, to) ? next (fromfd, from, tofd, to, flags)
                                                                              : refuse();
}

int link (const char* from, const char* to)
{
    NEXT (link);
    return folderTakesChanges (AT_FDCWD, to) ? next (from, to) : refuse();
}

int linkat (int fromfd, const char* from, int tofd, const char* to, int flags)
{
    NEXT (linkat);
    return folderTakesChanges (tofd, to) ? next (fromfd, from, tofd, to, flags) : refuse();
}

int symlink (const char* target, const char* path)
{
    NEXT (symlink);
    return folderTakesChanges (AT_FDCWD, path) ? next (target, path) : refuse();
}

int symlinkat (const char* target, int dirfd, const char* path)
{
    NEXT (symlinkat);
    return folderTakesChanges (dirfd, path) ? next (target, dirfd, path) : refuse();
}

/* Whether an existing regular file opened for reading lets its owner read it. */
static int readAllowed (int dirfd, const char* path, int flags)
{
    struct stat status;
    if (geteuid() != 0 || (flags & O_ACCMODE) == O_WRONLY || path == NULL || fstatat (dirfd, path, &status, 0) != 0
        || ! S_ISREG (status.st_mode))
        return 1;
    return (status.st_mode & S_IRUSR) != 0;
}

/* Opening creates an entry only with O_CREAT and where none exists, and reads only what may be
   read. */
static int createAllowed (int dirfd, const char* path, int flags)
{
    return ((flags & O_CREAT) == 0 || exists (dirfd, path) || folderTakesChanges (dirfd, path))
           && readAllowed (dirfd, path, flags);
}

/* The mode argument that follows the flags where they create a file. */
#define MODE_AFTER(flags)                                                                                              \
    mode_t mode = 0;                                                                                                   \
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)                                                    \
    {                                                                                                                  \
        va_list arguments;                                                                                             \
        va_start (arguments, flags);                                                                                   \
        mode = (mode_t) va_arg (arguments, int);                                                                       \
        va_end (arguments);                                                                                            \
    }

int open (const char* path, int flags, ...)
{
    NEXT (open);
    MODE_AFTER (flags);
    return createAllowed (AT_FDCWD, path, flags) ? next (path, flags, mode) : refuse();
}

int open64 (const char* path, int flags, ...)
{
    NEXT (open64);
    MODE_AFTER (flags);
    return createAllowed (AT_FDCWD, path, flags) ? next (path, flags, mode) : refuse();
}

int openat (int dirfd, const char* path, int flags, ...)
{
    NEXT (openat);
    MODE_AFTER (flags);
    return createAllowed (dirfd, path, flags) ? next (dirfd, path, flags, mode) : refuse();
}

int openat64 (int dirfd, const char* path, int flags, ...)
{
    NEXT (openat64);
    MODE_AFTER (flags);
    return createAllowed (dirfd, path, flags) ? next (dirfd, path, flags, mode) : refuse();
}

int creat (const char* path, mode_t mode)
{
    NEXT (creat);
    return createAllowed (AT_FDCWD, path, O_CREAT) ? next (path, mode) : refuse();
}
