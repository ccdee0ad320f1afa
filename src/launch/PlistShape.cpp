#include "PlistShape.h"

#include <algorithm>
#include <vector>

namespace PlistShape {

namespace {

// ---- XML

// The position just past end when it occurs at or after from; -1 when it does not.
qsizetype pastText(QByteArrayView bytes, qsizetype from, QByteArrayView end)
{
    const qsizetype at = bytes.indexOf(end, from);
    return at < 0 ? -1 : at + end.size();
}

// The position of the '>' that ends the markup starting at from, skipping quoted values and,
// for a document type, its bracketed internal subset; -1 when the markup never ends.
qsizetype markupEnd(QByteArrayView bytes, qsizetype from)
{
    char quote = 0;
    int brackets = 0;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            brackets = std::max(0, brackets - 1);
        } else if (c == '>' && brackets == 0) {
            return i;
        }
    }
    return -1;
}

// ---- Binary

constexpr QByteArrayView binaryMagic = "bplist00";
constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;
// Every reference followed while checking; Info.plists have a few hundred objects.
constexpr quint64 maxReferencesWalked = quint64(1) << 20;

quint64 bigEndian(const uchar *at, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | at[i];
    }
    return value;
}

struct Table
{
    const uchar *data = nullptr;
    quint64 size = 0;
    int offsetSize = 0;
    int refSize = 0;
    quint64 objectCount = 0;
    quint64 topObject = 0;
    quint64 tableOffset = 0;
};

bool readTrailer(QByteArrayView bytes, Table &table)
{
    if (bytes.size() < headerSize + trailerSize) {
        return false;
    }
    table.data = reinterpret_cast<const uchar *>(bytes.data());
    table.size = quint64(bytes.size());
    const uchar *trailer = table.data + table.size - trailerSize;
    table.offsetSize = trailer[6];
    table.refSize = trailer[7];
    table.objectCount = bigEndian(trailer + 8, 8);
    table.topObject = bigEndian(trailer + 16, 8);
    table.tableOffset = bigEndian(trailer + 24, 8);
    const quint64 tableEnd = table.size - trailerSize;
    return table.offsetSize >= 1 && table.offsetSize <= 8 && table.refSize >= 1 &&
           table.refSize <= 8 && table.objectCount >= 1 && table.topObject < table.objectCount &&
           table.tableOffset >= quint64(headerSize) && table.tableOffset <= tableEnd &&
           table.objectCount <= (tableEnd - table.tableOffset) / quint64(table.offsetSize);
}

// Where an object's references start and how many there are; none for an object that holds
// no other objects.
struct Children
{
    quint64 refsAt = 0;
    quint64 count = 0;
};

enum class Kind { Leaf, Container, Broken };

Kind inspect(const Table &table, quint64 index, Children &children)
{
    const uchar *entry = table.data + table.tableOffset + index * quint64(table.offsetSize);
    const quint64 offset = bigEndian(entry, table.offsetSize);
    if (offset < quint64(headerSize) || offset >= table.tableOffset) {
        return Kind::Broken;
    }
    const uchar marker = table.data[offset];
    const int type = marker >> 4;
    // Arrays, ordered sets and sets hold one reference per element, dictionaries two.
    const quint64 perElement = type == 0xD ? 2 : 1;
    if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) {
        return Kind::Leaf;
    }
    quint64 count = marker & 0x0F;
    quint64 at = offset + 1;
    if (count == 0x0F) {
        // The element count follows as an integer object of 1, 2, 4 or 8 bytes.
        if (at >= table.tableOffset || (table.data[at] & 0xF0) != 0x10 ||
            (table.data[at] & 0x0F) > 3) {
            return Kind::Broken;
        }
        const int size = 1 << (table.data[at] & 0x0F);
        if (table.tableOffset - at - 1 < quint64(size)) {
            return Kind::Broken;
        }
        count = bigEndian(table.data + at + 1, size);
        at += 1 + quint64(size);
    }
    const quint64 room = (table.tableOffset - at) / (quint64(table.refSize) * perElement);
    if (count > room) {
        return Kind::Broken;
    }
    children = {at, count * perElement};
    return Kind::Container;
}

struct Frame
{
    quint64 index = 0;
    Children children;
    quint64 next = 0;
};

} // namespace

bool isBinary(QByteArrayView bytes)
{
    return bytes.startsWith(binaryMagic);
}

bool xmlWithinDepth(QByteArrayView bytes, int maxDepth)
{
    int depth = 0;
    qsizetype i = 0;
    while (true) {
        const qsizetype open = bytes.indexOf('<', i);
        if (open < 0) {
            return true;
        }
        const QByteArrayView rest = bytes.sliced(open);
        if (rest.startsWith("<!--")) {
            i = pastText(bytes, open + 4, "-->");
        } else if (rest.startsWith("<![CDATA[")) {
            i = pastText(bytes, open + 9, "]]>");
        } else if (rest.startsWith("<?")) {
            i = pastText(bytes, open + 2, "?>");
        } else {
            const qsizetype end = markupEnd(bytes, open + 1);
            if (end < 0) {
                return false;
            }
            if (rest.startsWith("</")) {
                depth = std::max(0, depth - 1);
            } else if (!rest.startsWith("<!") && bytes[end - 1] != '/' && ++depth > maxDepth) {
                return false;
            }
            i = end + 1;
        }
        if (i < 0) {
            return false;
        }
    }
}

bool binaryWithinDepth(QByteArrayView bytes, int maxDepth)
{
    Table table;
    if (!isBinary(bytes) || !readTrailer(bytes, table)) {
        return false;
    }
    Frame top{table.topObject, {}, 0};
    switch (inspect(table, table.topObject, top.children)) {
    case Kind::Broken:
        return false;
    case Kind::Leaf:
        return true;
    case Kind::Container:
        break;
    }
    if (maxDepth < 1) {
        return false;
    }
    // The walk keeps its path on the heap; onPath marks the containers on it, to refuse cycles.
    std::vector<Frame> path{top};
    std::vector<bool> onPath(table.objectCount, false);
    onPath[top.index] = true;
    quint64 walked = 0;
    while (!path.empty()) {
        Frame &frame = path.back();
        if (frame.next == frame.children.count) {
            onPath[frame.index] = false;
            path.pop_back();
            continue;
        }
        const quint64 child =
            bigEndian(table.data + frame.children.refsAt + frame.next * quint64(table.refSize),
                      table.refSize);
        ++frame.next;
        if (child >= table.objectCount || ++walked > maxReferencesWalked) {
            return false;
        }
        Frame next{child, {}, 0};
        const Kind kind = inspect(table, child, next.children);
        if (kind == Kind::Broken) {
            return false;
        }
        if (kind == Kind::Leaf) {
            continue;
        }
        if (onPath[child] || path.size() >= size_t(maxDepth)) {
            return false;
        }
        onPath[child] = true;
        path.push_back(next);
    }
    return true;
}

} // namespace PlistShape
