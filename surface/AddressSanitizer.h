// PLOTMETER_ADDRESS_SANITIZER is defined in builds with AddressSanitizer (GCC's and Clang's
// marks), whose shadow memory takes terabytes of address space and whose heap fences blocks:
// what depends on the address space or on where memory comes from asks here.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PLOTMETER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLOTMETER_ADDRESS_SANITIZER 1
#endif
#endif
