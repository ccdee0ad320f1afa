#include "PictureDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace PictureDeflate {
namespace {

// Bytes coded with one Huffman code at most: small enough for the code to follow the content
// down a picture, large enough that the block headers cost nothing much.
constexpr size_t blockBytes = size_t(1) << 17;

// The literal/length alphabet: 256 literals, the end of a block, 29 length codes.
constexpr int endOfBlock = 256;
constexpr int symbolCount = 286;
constexpr int maxCodeBits = 15;
constexpr int codeLengthSymbols = 19;
constexpr int maxCodeLengthBits = 7;
constexpr int minMatch = 3;
constexpr int maxMatch = 258;

// A run of zero bytes is looked for where a whole word of them starts.
constexpr size_t runWord = 8;

struct LengthCode
{
    uint16_t symbol = 0;
    uint8_t extraBits = 0;
    uint16_t extra = 0;
};

// The length code, its extra bits and their value for every match length.
constexpr std::array<LengthCode, maxMatch + 1> lengthCodes = [] {
    constexpr std::array<int, 29> base = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::array<int, 29> extraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<LengthCode, maxMatch + 1> codes{};
    for (int length = minMatch; length <= maxMatch; ++length) {
        // 258 has a code of its own, although 284 with all extra bits set would reach it too.
        int code = 28;
        while (length < base[size_t(code)]) {
            --code;
        }
        codes[size_t(length)] = {uint16_t(257 + code), uint8_t(extraBits[size_t(code)]),
                                 uint16_t(length - base[size_t(code)])};
    }
    return codes;
}();

// The order in which a block header gives the lengths of the code-length code.
constexpr std::array<int, codeLengthSymbols> codeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                11, 4,  12, 3, 13, 2, 14, 1, 15};

uint64_t loadWord(const uint8_t *at)
{
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Calls literals(at, count) for bytes coded one by one (at most runWord at a time) and
// zeroRun(count) for runs of zero bytes, in the order of the data.
template <typename Literals, typename ZeroRun>
void scan(const uint8_t *data, size_t size, Literals &&literals, ZeroRun &&zeroRun)
{
    size_t i = 0;
    while (i < size) {
        if (size - i >= runWord && loadWord(data + i) == 0) {
            size_t end = i + runWord;
            while (size - end >= runWord && loadWord(data + end) == 0) {
                end += runWord;
            }
            while (end < size && data[end] == 0) {
                ++end;
            }
            zeroRun(end - i);
            i = end;
        } else {
            const size_t count = std::min(runWord, size - i);
            literals(data + i, count);
            i += count;
        }
    }
}

// A run of count zeros is a zero literal followed by copies of it at distance 1; calls
// copy(length) for each copy and returns the zeros left over as literals.
template <typename Copy> size_t splitRun(size_t count, Copy &&copy)
{
    size_t left = count - 1;
    while (left >= minMatch) {
        const size_t length = std::min<size_t>(left, maxMatch);
        copy(length);
        left -= length;
    }
    return left;
}

// Code lengths of at most limit bits for the symbols with a frequency, Huffman's optimum when
// it fits the limit, into lengths (count entries, zero for unused symbols). Fewer than two
// used symbols get a complete code of two one-bit codes, which every inflater takes.
void buildLengths(const uint32_t *frequency, int count, int limit, uint8_t *lengths)
{
    std::fill(lengths, lengths + count, uint8_t(0));
    std::vector<int> leaves;
    for (int symbol = 0; symbol < count; ++symbol) {
        if (frequency[symbol] > 0) {
            leaves.push_back(symbol);
        }
    }
    if (leaves.size() < 2) {
        const int used = leaves.empty() ? 0 : leaves.front();
        lengths[used] = 1;
        lengths[used == 0 ? 1 : 0] = 1;
        return;
    }
    // Ties go by symbol, so the code depends on the frequencies alone.
    std::sort(leaves.begin(), leaves.end(), [frequency](int a, int b) {
        return frequency[a] != frequency[b] ? frequency[a] < frequency[b] : a < b;
    });

    // Two queues: the sorted leaves, and the inner nodes in the order they are made, which is
    // also the order of their weights.
    const int leafCount = int(leaves.size());
    std::vector<uint64_t> weight(size_t(2 * leafCount - 1));
    std::vector<int> parent(size_t(2 * leafCount - 1));
    for (int i = 0; i < leafCount; ++i) {
        weight[size_t(i)] = frequency[leaves[size_t(i)]];
    }
    int nextLeaf = 0;
    int nextInner = leafCount;
    int made = leafCount;
    const auto takeLightest = [&] {
        if (nextLeaf < leafCount &&
            (nextInner == made || weight[size_t(nextLeaf)] <= weight[size_t(nextInner)])) {
            return nextLeaf++;
        }
        return nextInner++;
    };
    for (; made < 2 * leafCount - 1; ++made) {
        const int a = takeLightest();
        const int b = takeLightest();
        weight[size_t(made)] = weight[size_t(a)] + weight[size_t(b)];
        parent[size_t(a)] = made;
        parent[size_t(b)] = made;
    }
    // Depths from the root down; a parent always comes after its children.
    std::vector<int> depth(size_t(2 * leafCount - 1), 0);
    int deepest = 0;
    for (int node = 2 * leafCount - 3; node >= 0; --node) {
        depth[size_t(node)] = depth[size_t(parent[size_t(node)])] + 1;
        deepest = std::max(deepest, depth[size_t(node)]);
    }
    std::vector<int> atLength(size_t(deepest) + 1, 0);
    for (int i = 0; i < leafCount; ++i) {
        ++atLength[size_t(depth[size_t(i)])];
    }
    // Codes longer than the limit are moved up the tree as JPEG's Annex K.3 does it: two
    // leaves at the deepest length become one a level up and the other beside a shallower leaf,
    // which moves one level down. The code stays complete.
    for (int length = deepest; length > limit; --length) {
        while (atLength[size_t(length)] > 0) {
            int shallower = length - 2;
            while (atLength[size_t(shallower)] == 0) {
                --shallower;
            }
            atLength[size_t(length)] -= 2;
            atLength[size_t(length - 1)] += 1;
            atLength[size_t(shallower + 1)] += 2;
            atLength[size_t(shallower)] -= 1;
        }
    }
    // The rarest symbols get the longest codes.
    int leaf = 0;
    for (int length = std::min(deepest, limit); length >= 1; --length) {
        for (int n = 0; n < atLength[size_t(length)]; ++n) {
            lengths[leaves[size_t(leaf++)]] = uint8_t(length);
        }
    }
}

// The low bits of value in reverse order.
uint32_t reversed(uint32_t value, int bits)
{
    uint32_t result = 0;
    for (int i = 0; i < bits; ++i) {
        result = result << 1 | (value >> i & 1);
    }
    return result;
}

// The canonical codes of RFC 1951 section 3.2.2 for the lengths, bit-reversed: deflate sends a
// code's first bit first, and the writer below fills its word from the low bit up.
void buildCodes(const uint8_t *lengths, int count, uint16_t *codes)
{
    std::array<int, maxCodeBits + 2> atLength{};
    for (int symbol = 0; symbol < count; ++symbol) {
        ++atLength[lengths[symbol]];
    }
    atLength[0] = 0;
    std::array<uint32_t, maxCodeBits + 2> next{};
    uint32_t code = 0;
    for (int bits = 1; bits <= maxCodeBits; ++bits) {
        code = (code + uint32_t(atLength[size_t(bits - 1)])) << 1;
        next[size_t(bits)] = code;
    }
    for (int symbol = 0; symbol < count; ++symbol) {
        const int length = lengths[symbol];
        if (length == 0) {
            codes[symbol] = 0;
            continue;
        }
        const uint32_t canonical = next[size_t(length)]++;
        codes[symbol] = uint16_t(reversed(canonical, length));
    }
}

// Writes bits from the lowest up, as deflate orders them. A flush stores a whole word, so the
// output needs a word of room beyond what it keeps; between two flushes at most 56 bits may be
// added.
class BitWriter
{
public:
    explicit BitWriter(uint8_t *out)
        : m_start(out)
        , m_at(out)
    {}

    void add(uint32_t value, int count)
    {
        m_bits |= uint64_t(value) << m_count;
        m_count += count;
    }

    void flush()
    {
        const uint64_t word = m_bits;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(m_at, &word, sizeof word);
        } else {
            for (size_t i = 0; i < sizeof word; ++i) {
                m_at[i] = uint8_t(word >> (8 * i));
            }
        }
        const int whole = m_count & ~7;
        m_at += whole / 8;
        m_bits = whole == 64 ? 0 : m_bits >> whole;
        m_count -= whole;
    }

    // Adds bits up to the next byte boundary and flushes.
    void align()
    {
        m_count = (m_count + 7) & ~7;
        flush();
    }

    size_t written() const { return size_t(m_at - m_start); }

private:
    uint8_t *m_start;
    uint8_t *m_at;
    uint64_t m_bits = 0;
    int m_count = 0;
};

// One symbol of the code-length alphabet and its repeat count in extra bits.
struct LengthRun
{
    uint8_t symbol = 0;
    uint8_t extra = 0;
};

// The lengths as the code-length alphabet sends them: 16 repeats the previous length 3 to 6
// times, 17 and 18 stand for 3 to 10 and 11 to 138 zeros.
std::vector<LengthRun> lengthRuns(const uint8_t *lengths, int count)
{
    std::vector<LengthRun> runs;
    int i = 0;
    while (i < count) {
        const uint8_t length = lengths[i];
        int same = 1;
        while (i + same < count && lengths[i + same] == length) {
            ++same;
        }
        i += same;
        if (length == 0) {
            while (same >= 11) {
                const int n = std::min(same, 138);
                runs.push_back({18, uint8_t(n - 11)});
                same -= n;
            }
            if (same >= 3) {
                runs.push_back({17, uint8_t(same - 3)});
                same = 0;
            }
        } else {
            runs.push_back({length, 0});
            --same;
            while (same >= 3) {
                const int n = std::min(same, 6);
                runs.push_back({16, uint8_t(n - 3)});
                same -= n;
            }
        }
        for (; same > 0; --same) {
            runs.push_back({length, 0});
        }
    }
    return runs;
}

constexpr int extraBitsOfRun(uint8_t symbol)
{
    return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

// Writes one dynamic Huffman block of data.
void writeBlock(const uint8_t *data, size_t size, bool final, BitWriter &writer)
{
    // A table for each byte of a word, so that no count waits for the one before: a pixel's
    // channels, and the same channel of the next pixel, go to tables of their own.
    std::array<std::array<uint32_t, 256>, runWord> literalCounts{};
    std::array<uint32_t, symbolCount> frequency{};
    scan(
        data, size,
        [&](const uint8_t *at, size_t count) {
            if (count == runWord) {
                ++literalCounts[0][at[0]];
                ++literalCounts[1][at[1]];
                ++literalCounts[2][at[2]];
                ++literalCounts[3][at[3]];
                ++literalCounts[4][at[4]];
                ++literalCounts[5][at[5]];
                ++literalCounts[6][at[6]];
                ++literalCounts[7][at[7]];
                return;
            }
            for (size_t i = 0; i < count; ++i) {
                ++literalCounts[i][at[i]];
            }
        },
        [&](size_t count) {
            ++frequency[0];
            frequency[0] += uint32_t(
                splitRun(count, [&](size_t length) { ++frequency[lengthCodes[length].symbol]; }));
        });
    for (const auto &counts : literalCounts) {
        for (int byte = 0; byte < 256; ++byte) {
            frequency[size_t(byte)] += counts[size_t(byte)];
        }
    }
    frequency[endOfBlock] = 1;

    // Only distance 1 is ever used; two one-bit distance codes make the code complete.
    constexpr int distanceCount = 2;
    std::array<uint8_t, symbolCount> lengths{};
    buildLengths(frequency.data(), symbolCount, maxCodeBits, lengths.data());
    std::array<uint16_t, symbolCount> codes{};
    buildCodes(lengths.data(), symbolCount, codes.data());
    int literalCount = symbolCount;
    while (lengths[size_t(literalCount - 1)] == 0) {
        --literalCount;
    }
    // The header sends the literal/length code's lengths and the distance code's in one row.
    std::vector<uint8_t> sent(lengths.begin(), lengths.begin() + literalCount);
    sent.insert(sent.end(), distanceCount, 1);
    const std::vector<LengthRun> runs = lengthRuns(sent.data(), int(sent.size()));
    std::array<uint32_t, codeLengthSymbols> runFrequency{};
    for (const LengthRun &run : runs) {
        ++runFrequency[run.symbol];
    }
    std::array<uint8_t, codeLengthSymbols> runLengths{};
    buildLengths(runFrequency.data(), codeLengthSymbols, maxCodeLengthBits, runLengths.data());
    std::array<uint16_t, codeLengthSymbols> runCodes{};
    buildCodes(runLengths.data(), codeLengthSymbols, runCodes.data());
    int sentLengths = codeLengthSymbols;
    while (sentLengths > 4 && runLengths[size_t(codeLengthOrder[size_t(sentLengths - 1)])] == 0) {
        --sentLengths;
    }

    // The header: final flag, type 2 (dynamic codes), the alphabet sizes, then the codes.
    writer.add(final ? 1 : 0, 1);
    writer.add(2, 2);
    writer.add(uint32_t(literalCount - 257), 5);
    writer.add(uint32_t(distanceCount - 1), 5);
    writer.add(uint32_t(sentLengths - 4), 4);
    writer.flush();
    for (int i = 0; i < sentLengths; ++i) {
        writer.add(runLengths[size_t(codeLengthOrder[size_t(i)])], 3);
        writer.flush();
    }
    for (const LengthRun &run : runs) {
        writer.add(runCodes[run.symbol], runLengths[run.symbol]);
        writer.add(run.extra, extraBitsOfRun(run.symbol));
        writer.flush();
    }

    // The data. Three codes of at most 15 bits fit between two flushes. A literal's code and
    // its length are looked up together. The writer is copied into the loop: stores of bytes
    // could reach the caller's writer, so its bits would be reloaded after each one.
    std::array<uint32_t, 256> literalCodes{};
    for (int byte = 0; byte < 256; ++byte) {
        literalCodes[size_t(byte)] = uint32_t(codes[size_t(byte)]) | uint32_t(lengths[size_t(byte)])
                                                                         << 16;
    }
    BitWriter bits = writer;
    const auto literal = [&](uint8_t byte) {
        const uint32_t code = literalCodes[byte];
        bits.add(code & 0xffff, int(code >> 16));
    };
    const uint32_t distanceOne = 0; // the first distance code, one bit long
    scan(
        data, size,
        [&](const uint8_t *at, size_t count) {
            if (count == runWord) {
                literal(at[0]);
                literal(at[1]);
                literal(at[2]);
                bits.flush();
                literal(at[3]);
                literal(at[4]);
                literal(at[5]);
                bits.flush();
                literal(at[6]);
                literal(at[7]);
                bits.flush();
                return;
            }
            for (size_t i = 0; i < count; ++i) {
                literal(at[i]);
                bits.flush();
            }
        },
        [&](size_t count) {
            literal(0);
            bits.flush();
            const size_t left = splitRun(count, [&](size_t length) {
                const LengthCode &code = lengthCodes[length];
                bits.add(codes[code.symbol], lengths[code.symbol]);
                bits.add(code.extra, code.extraBits);
                bits.add(distanceOne, 1);
                bits.flush();
            });
            for (size_t i = 0; i < left; ++i) {
                literal(0);
                bits.flush();
            }
        });
    writer = bits;
    writer.add(codes[endOfBlock], lengths[endOfBlock]);
    writer.flush();
}

} // namespace

size_t bound(size_t size)
{
    // At most 15 bits a byte, a header per block, the closing stored block and a word of room.
    const size_t blocks = size / blockBytes + 1;
    return size / 8 * maxCodeBits + maxCodeBits + blocks * 640 + 16;
}

size_t compress(const uint8_t *data, size_t size, bool last, uint8_t *out)
{
    BitWriter writer(out);
    size_t done = 0;
    do {
        const size_t count = std::min(blockBytes, size - done);
        writeBlock(data + done, count, last && done + count == size, writer);
        done += count;
    } while (done < size);
    if (!last) {
        // An empty stored block: not final, type 0, then its length and the length's complement.
        writer.add(0, 3);
        writer.align();
        writer.add(0x0000, 16);
        writer.add(0xffff, 16);
        writer.flush();
    }
    writer.align();
    return writer.written();
}

} // namespace PictureDeflate
