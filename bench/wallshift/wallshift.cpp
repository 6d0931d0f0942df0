// A wall clock set while the program runs, for the benchmark: loaded into a program with
// LD_PRELOAD, it adds to every reading of the real-time clock the milliseconds written in
// the file TARVO_WALL_SHIFT_FILE names (read again at most once a second, on the
// monotonic clock, which it leaves alone like every other clock).
//   echo 300000 >shift; TARVO_WALL_SHIFT_FILE=shift LD_PRELOAD=libtarvo_wallshift.so program
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

using ClockGettime = int (*)(clockid_t, timespec *);

ClockGettime realClockGettime()
{
    static std::atomic<ClockGettime> real{nullptr};
    ClockGettime found = real.load();
    if (!found) {
        found = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
        real.store(found);
    }
    return found;
}

std::atomic<long long> shiftMs{0};
std::atomic<long long> readAt{-1}; // the monotonic second of the last reading of the file

long long currentShift()
{
    timespec now{};
    if (realClockGettime()(CLOCK_MONOTONIC, &now) == 0 && readAt.exchange(now.tv_sec) != now.tv_sec) {
        const char *path = std::getenv("TARVO_WALL_SHIFT_FILE");
        if (FILE *file = path ? std::fopen(path, "re") : nullptr) {
            long long value = 0;
            if (std::fscanf(file, "%lld", &value) == 1)
                shiftMs.store(value);
            std::fclose(file);
        }
    }
    return shiftMs.load();
}

void shift(timespec *ts)
{
    const long long ns = static_cast<long long>(ts->tv_sec) * 1000000000LL + ts->tv_nsec + currentShift() * 1000000LL;
    ts->tv_sec = static_cast<time_t>(ns / 1000000000LL);
    ts->tv_nsec = static_cast<long>(ns % 1000000000LL);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int clock_gettime(clockid_t id, timespec *ts)
{
    const int result = realClockGettime()(id, ts);
    if (result == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE))
        shift(ts);
    return result;
}

__attribute__((visibility("default"))) int gettimeofday(timeval *tv, void *)
{
    timespec ts{};
    const int result = clock_gettime(CLOCK_REALTIME, &ts);
    if (result == 0 && tv) {
        tv->tv_sec = ts.tv_sec;
        tv->tv_usec = ts.tv_nsec / 1000;
    }
    return result;
}

__attribute__((visibility("default"))) time_t time(time_t *out)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (out)
        *out = ts.tv_sec;
    return ts.tv_sec;
}

} // extern "C"
