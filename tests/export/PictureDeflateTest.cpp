#include "export/PictureDeflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The parts coded one after another into one stream, the last one ending it.
Bytes compressed(const std::vector<Bytes> &parts)
{
    Bytes stream;
    for (size_t i = 0; i < parts.size(); ++i) {
        Bytes out(PictureDeflate::bound(parts[i].size()));
        const size_t size = PictureDeflate::compress(parts[i].data(), parts[i].size(),
                                                     i + 1 == parts.size(), out.data());
        EXPECT_LE(size, out.size());
        stream.insert(stream.end(), out.begin(), out.begin() + ptrdiff_t(size));
    }
    return stream;
}

// zlib's inflater on a raw deflate stream, which must end exactly where the stream does.
Bytes inflated(const Bytes &stream, size_t expected)
{
    Bytes out(expected + 1);
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = const_cast<uint8_t *>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << (z.msg ? z.msg : "");
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

Bytes joined(const std::vector<Bytes> &parts)
{
    Bytes all;
    for (const Bytes &part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes randomBytes(size_t size, uint32_t seed, int zeroInFive = 0)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t &byte : bytes) {
        byte = int(random() % 5) < zeroInFive ? 0 : uint8_t(random());
    }
    return bytes;
}

// Symbol frequencies growing like the Fibonacci numbers: Huffman's optimum would give the
// rarest symbols codes far longer than deflate's 15 bits.
Bytes fibonacciBytes()
{
    Bytes bytes;
    uint64_t a = 1;
    uint64_t b = 1;
    for (int symbol = 1; symbol <= 27; ++symbol) {
        bytes.insert(bytes.end(), size_t(a), uint8_t(symbol));
        const uint64_t next = a + b;
        a = b;
        b = next;
    }
    std::shuffle(bytes.begin(), bytes.end(), std::mt19937(7));
    return bytes;
}

// Zero runs of every length around the word a run is found by, the longest copy and the
// lengths that leave one or two zeros over, between ones.
Bytes zeroRuns()
{
    Bytes bytes;
    for (const size_t run : {1, 7, 8, 9, 15, 16, 17, 258, 259, 260, 261, 262, 516, 517, 100000}) {
        bytes.push_back(1);
        bytes.insert(bytes.end(), run, 0);
    }
    return bytes;
}

} // namespace

TEST(PictureDeflate, EveryKindOfDataInflatesBackExactly)
{
    const size_t block = size_t(1) << 17;
    const struct
    {
        const char *name;
        std::vector<Bytes> parts;
    } cases[] = {
        {"nothing", {{}}},
        {"one byte", {{42}}},
        {"one zero", {{0}}},
        {"random", {randomBytes(1000, 1)}},
        {"mostly zeros", {randomBytes(5000, 2, 4)}},
        {"zero runs of every length", {zeroRuns()}},
        {"only zeros", {Bytes(700000, 0)}},
        {"codes longer than deflate allows", {fibonacciBytes()}},
        {"one block exactly", {randomBytes(block, 3, 1)}},
        {"a byte over a block", {randomBytes(block + 1, 4, 1)}},
        {"a zero run across a block boundary", {joined({randomBytes(block - 5, 5), Bytes(20, 0)})}},
        {"parts one after another",
         {randomBytes(300, 6), zeroRuns(), randomBytes(block + 9, 7, 2)}},
        {"an empty part between others", {randomBytes(10, 8), {}, randomBytes(10, 9)}},
        {"an empty last part", {randomBytes(10, 10), {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data = joined(c.parts);
        const Bytes stream = compressed(c.parts);
        EXPECT_EQ(inflated(stream, data.size()), data);
        EXPECT_EQ(compressed(c.parts), stream);
    }
}

TEST(PictureDeflate, ZeroRunsAndSkewedDataCompress)
{
    // A zero run costs a few bits per copy of up to 258 bytes; random bytes stay near their size.
    EXPECT_LT(compressed({Bytes(700000, 0)}).size(), 700000u / 100);
    const Bytes random = randomBytes(100000, 11);
    EXPECT_LT(compressed({random}).size(), random.size() + random.size() / 50);
    const Bytes sparse = randomBytes(100000, 12, 4);
    EXPECT_LT(compressed({sparse}).size(), sparse.size() / 2);
}

TEST(PictureDeflate, RandomMixesOfRunsAndLiteralsInflateBack)
{
    // Zero runs of every length at every offset, non-zero runs, and parts that end inside runs.
    std::mt19937 random(2026);
    for (int round = 0; round < 300; ++round) {
        Bytes data;
        const size_t target = round % 50 == 0 ? 300000 : random() % 6000;
        while (data.size() < target) {
            const uint32_t kind = random() % 4;
            const size_t length = kind == 0 ? random() % 600 : random() % 40;
            const uint8_t value = kind == 1 ? uint8_t(random()) : 0;
            for (size_t i = 0; i < length; ++i) {
                data.push_back(kind >= 2 ? uint8_t(random() % 3) : value);
            }
        }
        std::vector<Bytes> parts;
        size_t start = 0;
        const int cuts = int(random() % 3);
        for (int cut = 0; cut < cuts && start < data.size(); ++cut) {
            const size_t end = start + random() % (data.size() - start + 1);
            parts.emplace_back(data.begin() + ptrdiff_t(start), data.begin() + ptrdiff_t(end));
            start = end;
        }
        parts.emplace_back(data.begin() + ptrdiff_t(start), data.end());
        ASSERT_EQ(inflated(compressed(parts), data.size()), data) << "round " << round;
    }
}
