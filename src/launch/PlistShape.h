#pragma once

#include <QByteArrayView>

// Cheap structural checks on property-list bytes before they reach libplist. Its parsers descend
// once per nesting level on the call stack, so a file nested a hundred thousand levels deep would
// overflow the stack; these checks walk the bytes without recursion and refuse such files.
namespace PlistShape {

// More than any real Info.plist needs by far (those nest a handful of levels).
constexpr int maxDepth = 64;

// True for the bytes of a binary property list ("bplist00" first); everything else is read as XML.
bool isBinary(QByteArrayView bytes);

// XML: true when no element lies deeper than maxDepth elements (comments, CDATA sections,
// processing instructions and the document type are skipped, quoted attribute values honoured).
// False as well for markup left unterminated, which no XML reader accepts.
bool xmlWithinDepth(QByteArrayView bytes, int maxDepth = PlistShape::maxDepth);

// Binary: true when the trailer and the offset table fit the file, every reference names an
// object that lies before the offset table, no array, set or dictionary holds itself, containers
// nest at most maxDepth deep and the walk over all references stays below a fixed bound.
bool binaryWithinDepth(QByteArrayView bytes, int maxDepth = PlistShape::maxDepth);

} // namespace PlistShape
