/*
 * Builds the table of repeated bytes that copiesOf and copiesOfTwo load.
 */
#include "input/byte_block.h"

#if defined(__SSE2__)
namespace byte_block_detail {

// The aligned 32-byte load in copiesOfTwo needs this alignment.
alignas(32) const std::array<std::array<unsigned char, 32>, 256> COPIES = [] {
    std::array<std::array<unsigned char, 32>, 256> copies{};
    for (std::size_t byte = 0; byte < copies.size(); ++byte)
        copies[byte].fill(static_cast<unsigned char>(byte));
    return copies;
}();

} // namespace byte_block_detail
#endif
