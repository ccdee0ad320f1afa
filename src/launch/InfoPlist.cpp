#include "InfoPlist.h"

#include "launch/PlistShape.h"
#include "model/NumberText.h"
#include "platform/FileOps.h"

#include <plist/plist.h>

#include <QStringList>

#include <limits>
#include <memory>

namespace InfoPlist {

namespace {

// An Info.plist is a few kilobytes; anything far larger is not one.
constexpr qint64 maxPlistBytes = 8 * 1024 * 1024;

struct PlistFree
{
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

} // namespace

std::optional<QString> topLevelString(const QByteArray &plistBytes, const char *key)
{
    if (plistBytes.isEmpty() || plistBytes.size() > maxPlistBytes) {
        return std::nullopt;
    }
    // libplist descends recursively: anything nested deeper than any real Info.plist is refused
    // before it gets there. Only the two formats an application bundle uses are read.
    plist_t parsed = nullptr;
    if (PlistShape::isBinary(plistBytes)) {
        if (!PlistShape::binaryWithinDepth(plistBytes)) {
            return std::nullopt;
        }
        plist_from_bin(plistBytes.constData(), uint32_t(plistBytes.size()), &parsed);
    } else {
        if (!PlistShape::xmlWithinDepth(plistBytes)) {
            return std::nullopt;
        }
        plist_from_xml(plistBytes.constData(), uint32_t(plistBytes.size()), &parsed);
    }
    const PlistPtr root(parsed);
    if (!root || plist_get_node_type(parsed) != PLIST_DICT) {
        return std::nullopt;
    }
    const plist_t value = plist_dict_get_item(parsed, key);
    if (!value || plist_get_node_type(value) != PLIST_STRING) {
        return std::nullopt;
    }
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(value, &length);
    if (!text) {
        return std::nullopt;
    }
    return QString::fromUtf8(text, qsizetype(length));
}

std::optional<int> majorVersion(const QString &versionString)
{
    const QStringList pieces = versionString.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<long long> major = NumberText::parseInteger(pieces.first());
    if (!major || *major < std::numeric_limits<int>::min() ||
        *major > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(*major);
}

std::optional<int> majorVersionFromBytes(const QByteArray &plistBytes)
{
    const std::optional<QString> version = topLevelString(plistBytes, "CFBundleShortVersionString");
    if (!version) {
        return std::nullopt;
    }
    return majorVersion(*version);
}

std::optional<int> bundleMajorVersion(const QString &plistPath)
{
    const std::optional<QByteArray> bytes = FileOps::readAll(plistPath, maxPlistBytes);
    if (!bytes) {
        return std::nullopt;
    }
    return majorVersionFromBytes(*bytes);
}

} // namespace InfoPlist
