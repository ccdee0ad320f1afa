#pragma once

#include "store/SkinZipDirectory.h"

#include <QList>
#include <QString>

// The checks every entry name of a skin pack passes before anything is unpacked.
namespace SkinPackEntryCheck {

// The entry's name as text: its UTF-8 bytes decoded, replacement characters where they are not
// UTF-8.
QString displayName(const SkinZipEntry &entry);

// Throws SkinPackError with the alert text for the first entry, in directory order, whose name
// points outside the pack (starts with "/" or a drive letter, has a ".." part), that is no plain
// file or folder (a link or a device), whose name holds "\" or a NUL or is no UTF-8, that is
// encrypted or compressed other than stored or deflated, or whose name equals an earlier one
// ignoring case.
void checkAll(const QList<SkinZipEntry> &entries);

} // namespace SkinPackEntryCheck
