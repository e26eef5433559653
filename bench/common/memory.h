// Resident-memory figures of the benchmark process, for memory targets measured beside time.
#pragma once

namespace plotmeter::bench {

// A kB figure of /proc/self/status ("VmRSS", "VmHWM"); 0 where there is none.
double StatusKiB(const char* key);

// Gives the free memory of the C library's heap back to the system, so that a peak measured
// next counts what a load allocates, not what a last load left resident (glibc keeps freed
// blocks below its threshold, up to 32 MiB each, mapped).
void TrimHeap();

// Starts the peak of resident memory afresh at the current resident size, where the system
// allows it; false where it does not.
bool ResetPeak();

// The bytes the C library's allocator has handed out and not had back (heap and mapped blocks
// alike), in kB; 0 where the library does not tell. Unlike the resident size, it grows with an
// allocation that reuses memory freed before.
double HeapInUseKiB();

}  // namespace plotmeter::bench
