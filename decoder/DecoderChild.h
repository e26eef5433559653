// The decoder process's side: the limits and the system call filter it puts itself under, and
// the load it then runs with the in-process readers, asking the program its questions over the
// socket. Standard library, POSIX and libseccomp.
#pragma once

namespace plotmeter::decoder {

// What the decoder does to itself before the filter: it dies with its parent, dumps no core,
// and can never gain privileges again. False when the parent is already gone.
bool LockDownProcess();

// Loads what the readers' libraries would otherwise open files for at their first use, while
// opening files is still allowed, and has large pictures made in memory files, which can be
// handed over without a copy.
void InitialiseLibraries();

// Installs the system call filter: reads and writes on open descriptors, memory, memfds,
// threads, clocks, and the socket at kSocketFd; anything else (sockets, exec, other processes,
// ptrace, ...) kills the process. Files: where the kernel has Landlock, the process can only
// ever read files beneath the font folders InitialiseLibraries found, and openat for reading
// is allowed (the rest fails with EACCES); without Landlock, or without font folders (as in
// plotmeter-decoder-basic, which has no PDF reader), open and openat always fail with EACCES.
// True when it is installed.
bool InstallFilter();

// Whether InstallFilter has run in this process: the decoder's open() then answers kFilePath
// with the file's descriptor.
bool FilterInstalled();

// Starts the readers' thread pool once the filter is in (its threads are filtered too), while
// the decoder waits for its load, so that the load does not wait for the threads.
void WarmUpWhileWaiting();

// Reads the Start message, loads the file it brings (as kFilePath) with the readers, proxying
// their questions over kSocketFd, and sends the Result with the pixels in a sealed memfd.
// Returns the process's exit status.
int RunDecoder();

}  // namespace plotmeter::decoder
