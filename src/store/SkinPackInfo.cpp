/*
 * Converts a pack's description to and from JSON. current fills in the format number and version
 * for a new pack, encode writes the members, and decode reads them back through the same key
 * constants, so changing a constant affects both directions. decode settles the format before it
 * reads the texts, and on a fault it returns a default info whose format is 0.
 */
#include "SkinPackInfo.h"

#include "store/SkinPackFormat.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

#ifndef VELLACOR_VERSION
#define VELLACOR_VERSION ""
#endif

namespace {

const QString keyFormat = QStringLiteral("format");
const QString keyAppVersion = QStringLiteral("appVersion");
const QString keySkinName = QStringLiteral("skinName");
const QString keyCreated = QStringLiteral("created");

// The format member as an integer of at least 1, or nothing.
std::optional<int> formatOf(const QJsonValue &value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // The upper bound keeps the conversion to int in range. 1.0 gives 1, while 1.5, 0 and 2e9 give
    // nothing, so decode reports even 2e9 as BadFormat, not NewerFormat.
    if (!std::isfinite(number) || number != std::floor(number) || number < 1 || number > 1e9) {
        return std::nullopt;
    }
    return int(number);
}

} // namespace

SkinPackInfo SkinPackInfo::current(const QString &skinName, const QDateTime &when)
{
    SkinPackInfo info;
    info.format = SkinPackFormat::formatVersion;
    info.appVersion = QStringLiteral(VELLACOR_VERSION);
    info.skinName = skinName;
    // Without toUTC a local time would be written with no zone suffix.
    info.created = when.toUTC().toString(Qt::ISODate);
    return info;
}

QByteArray SkinPackInfo::encode() const
{
    QJsonObject object;
    object.insert(keyFormat, format);
    object.insert(keyAppVersion, appVersion);
    object.insert(keySkinName, skinName);
    object.insert(keyCreated, created);
    // QJsonObject keeps its keys sorted, so the output order does not follow the inserts.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

SkinPackInfo SkinPackInfo::decode(const QByteArray &json, std::optional<Fault> *fault)
{
    *fault = std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        *fault = Fault::Unreadable;
        return {};
    }
    const QJsonObject object = document.object();
    SkinPackInfo info;
    const std::optional<int> format = formatOf(object.value(keyFormat));
    if (!format) {
        *fault = Fault::BadFormat;
        return {};
    }
    if (*format > SkinPackFormat::formatVersion) {
        *fault = Fault::NewerFormat;
        return {};
    }
    info.format = *format;
    info.appVersion = object.value(keyAppVersion).toString();
    info.skinName = object.value(keySkinName).toString();
    info.created = object.value(keyCreated).toString();
    return info;
}
