/*
 * Turns a region into compact JSON and back. toBytes and fromBytes share the field names, so a
 * name changed in one must change in the other or the value is lost on paste. fromBytes first
 * refuses what is too large, not an object or lacking the key or geometry, and only then builds a
 * region, replacing missing optional values with defaults and clamping numbers.
 */
#include "studio/RegionClipboard.h"

#include "model/RegionPalette.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace RegionClipboard {

namespace {

// A finite number of the object, else nothing.
std::optional<double> number(const QJsonObject &object, const QString &name)
{
    // A missing name and a number written as a string, such as "0.5", both fail isDouble and give
    // nothing.
    const QJsonValue value = object.value(name);
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return value.toDouble();
}

bool flag(const QJsonObject &object, const QString &name)
{
    // Anything but a JSON true, including a missing name or the number 1, reads as false.
    return object.value(name).toBool(false);
}

} // namespace

QByteArray toBytes(const SkinRegion &region)
{
    QJsonObject object;
    object.insert(QStringLiteral("key"), region.key);
    object.insert(QStringLiteral("title"), region.title);
    object.insert(QStringLiteral("x"), region.x);
    object.insert(QStringLiteral("y"), region.y);
    object.insert(QStringLiteral("w"), region.w);
    object.insert(QStringLiteral("h"), region.h);
    object.insert(QStringLiteral("opacity"), region.opacity);
    // HexArgb puts alpha first, so half-transparent red becomes "#80ff0000"; the plain name()
    // would drop the transparency.
    object.insert(QStringLiteral("color"), region.color.name(QColor::HexArgb));
    object.insert(QStringLiteral("isCircle"), region.isCircle);
    object.insert(QStringLiteral("locked"), region.locked);
    // A region without a picture has no imagePath entry at all; reading treats a missing and an
    // empty path alike.
    if (region.imagePath) {
        object.insert(QStringLiteral("imagePath"), *region.imagePath);
    }
    object.insert(QStringLiteral("imageScale"), region.imageScale);
    object.insert(QStringLiteral("imageOffsetX"), region.imageOffsetX);
    object.insert(QStringLiteral("imageOffsetY"), region.imageOffsetY);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SkinRegion> fromBytes(const QByteArray &bytes)
{
    // The size is checked before parsing, so an oversized clipboard costs no parse; exactly
    // maxBytes is still accepted.
    if (bytes.isEmpty() || bytes.size() > maxBytes) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue key = object.value(QStringLiteral("key"));
    const std::optional<double> x = number(object, QStringLiteral("x"));
    const std::optional<double> y = number(object, QStringLiteral("y"));
    const std::optional<double> w = number(object, QStringLiteral("w"));
    const std::optional<double> h = number(object, QStringLiteral("h"));
    if (!key.isString() || !x || !y || !w || !h) {
        return std::nullopt;
    }

    SkinRegion region;
    region.key = SkinRegion::sanitizeKey(key.toString());
    const QJsonValue title = object.value(QStringLiteral("title"));
    // A blank title falls back to the known title of the cleaned key, then to the key itself. A
    // usable title is kept as it came, outer spaces included.
    region.title = title.isString() && !title.toString().trimmed().isEmpty()
                       ? title.toString()
                       : SkinRegion::knownTitle(region.key).value_or(region.key);
    // The sides come first because the position limits depend on them: w of 3 becomes 1 and forces
    // x to 0, while w 0.5 with x 0.9 gives x 0.5. With w and h at most 1, the upper limits below
    // never fall under 0.
    region.w = std::clamp(*w, minSide, 1.0);
    region.h = std::clamp(*h, minSide, 1.0);
    region.x = std::clamp(*x, 0.0, 1.0 - region.w);
    region.y = std::clamp(*y, 0.0, 1.0 - region.h);
    region.opacity = std::clamp(number(object, QStringLiteral("opacity")).value_or(1.0), 0.0, 1.0);
    const QColor color = QColor::fromString(object.value(QStringLiteral("color")).toString());
    region.color = color.isValid() ? color : paletteColor(0);
    region.isCircle = flag(object, QStringLiteral("isCircle"));
    region.locked = flag(object, QStringLiteral("locked"));
    const QJsonValue imagePath = object.value(QStringLiteral("imagePath"));
    if (imagePath.isString() && !imagePath.toString().isEmpty()) {
        region.imagePath = imagePath.toString();
    }
    // Missing transform values become scale 1 and offsets 0, the same values resetPictureTransform
    // sets in the inspector.
    region.imageScale =
        SkinRegion::clampedImageScale(number(object, QStringLiteral("imageScale")).value_or(1.0));
    region.imageOffsetX = SkinRegion::clampedImageOffset(
        number(object, QStringLiteral("imageOffsetX")).value_or(0.0));
    region.imageOffsetY = SkinRegion::clampedImageOffset(
        number(object, QStringLiteral("imageOffsetY")).value_or(0.0));
    return region;
}

} // namespace RegionClipboard
