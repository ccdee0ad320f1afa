#pragma once

#include <cstddef>
#include <cstdint>

// A deflate coder (RFC 1951) made for filtered picture rows, which repeat few byte strings
// longer than a run: every byte is coded by a Huffman code of its block's own, and runs of zero
// bytes (flat colour under the Up filter, transparent areas) become copies of the byte before.
// Against libdeflate's fastest level on one thread it takes about a third of the time
// (BM_PictureDeflateAgainstLibdeflate). Files come out larger: 8 to 14 % for photos, and up to
// half again for smooth pictures whose repeats only a search for matches finds. The same bytes
// always give the same output.
namespace PictureDeflate {

// The most bytes compress may write for size bytes of data.
size_t bound(size_t size);

// Writes the deflate blocks of data to out, which has room for bound(size) bytes, and returns how
// many bytes it wrote. With last, the final block ends the stream. Without it the output ends on
// a byte boundary after an empty stored block, as a zlib sync flush does, so the blocks of the
// data that follows can be written directly after it, also by another thread.
size_t compress(const uint8_t *data, size_t size, bool last, uint8_t *out);

} // namespace PictureDeflate
