#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a bundle's Info.plist, XML or binary.
namespace InfoPlist {

// The string under key in the top-level dictionary of a property list, XML or binary; nothing
// when the bytes are no such property list, nest deeper than any Info.plist does, are larger
// than any Info.plist is, the top level is no dictionary, or the value is missing or no string.
// Safe for any bytes.
std::optional<QString> topLevelString(const QByteArray &plistBytes, const char *key);

// The major version of a dotted version string: the first non-empty piece between full stops
// as a decimal integer ("5.0.2" gives 5, "5" gives 5); nothing when that piece is no integer.
std::optional<int> majorVersion(const QString &versionString);

// The major version of CFBundleShortVersionString in the bytes of an Info.plist; nothing when
// they hold no such version. Safe for any bytes.
std::optional<int> majorVersionFromBytes(const QByteArray &plistBytes);

// The major version of CFBundleShortVersionString in the file at plistPath; nothing when the
// file cannot be read or holds no such version.
std::optional<int> bundleMajorVersion(const QString &plistPath);

} // namespace InfoPlist
