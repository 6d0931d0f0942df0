/* A preload library that makes exit races show every time: each thread's end (after its
 * start routine returns, before its thread-specific destructors run) is held back 300 ms,
 * and the process's end (after every exit handler registered once it was loaded, before
 * the leak check) 800 ms. A thread still ending when main returns then ends after the
 * libraries' exit handlers, as on a loaded machine. How the OpenSSL thread state leak
 * (cmake/OpenSslKeptAtExit.cpp) was reproduced with full stacks:
 *
 *   gcc -shared -fPIC -O1 -o /tmp/slow-thread-end.so scripts/slow-thread-end.c -ldl
 *   . scripts/sanitizers.env
 *   ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0:fast_unwind_on_malloc=0:malloc_context_size=40 \
 *   LD_PRELOAD=/tmp/slow-thread-end.so:$(gcc -print-file-name=libasan.so) \
 *   QT_QPA_PLATFORM=offscreen build-asan/testsupport/tests/tst_testserver
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

struct start {
    void *(*routine)(void *);
    void *argument;
};

static void *held_back(void *p)
{
    struct start s = *(struct start *)p;
    free(p);
    void *result = s.routine(s.argument);
    usleep(300000);
    return result;
}

int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*routine)(void *), void *argument)
{
    static int (*next)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    if (!next)
        next =
            (int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *))dlsym(RTLD_NEXT, "pthread_create");
    struct start *s = malloc(sizeof *s);
    s->routine = routine;
    s->argument = argument;
    return next(thread, attributes, held_back, s);
}

static void end_late(void)
{
    usleep(800000);
}

__attribute__((constructor)) static void registered_first(void)
{
    atexit(end_late);
}
