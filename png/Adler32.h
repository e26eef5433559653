// The Adler-32 checksum of zlib streams (RFC 1950), taken with vector instructions where the
// processor has them: zlib's own takes a quarter of a PNG's decoding. Standard library only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plotmeter {

// The checksum of `adler` (1 for an empty stream) followed by bytes [0, size) of data.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size);

}  // namespace plotmeter
