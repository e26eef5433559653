// Resident-memory figures of the benchmark process, for memory targets measured beside time.
#pragma once

namespace plotmeter::bench {

// A kB figure of /proc/self/status ("VmRSS", "VmHWM"); 0 where there is none.
double StatusKiB(const char* key);

// Starts the peak of resident memory afresh at the current resident size, where the system
// allows it; false where it does not.
bool ResetPeak();

}  // namespace plotmeter::bench
