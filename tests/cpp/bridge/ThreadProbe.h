#pragma once

// Tells from outside a thread whether it is blocked in the kernel on a futex
// (a mutex or condition wait), so that a test can wait for another thread to
// be inside a wait instead of sleeping and hoping it got there. Linux only.

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace thread_probe {

// The calling thread's kernel id, for `blockedInFutex` from another thread.
inline long currentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

// Whether the thread of this process with the kernel id is asleep in a
// futex call right now.
inline bool blockedInFutex(long tid) {
    std::ifstream syscallFile("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    if (!(syscallFile >> number)) return false;
    return number == SYS_futex;
}

}  // namespace thread_probe
