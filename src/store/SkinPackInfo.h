#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// pack.json: what a skin pack says about itself. The name is for display only; the design is
// in the pack's project.
struct SkinPackInfo
{
    int format = 0;
    QString appVersion;
    QString skinName;
    // ISO 8601 in UTC, such as 2026-12-21T12:00:00Z.
    QString created;

    // The info of a pack written now by this program.
    static SkinPackInfo current(const QString &skinName, const QDateTime &when);

    // Pretty-printed JSON with the members format, appVersion, skinName and created.
    QByteArray encode() const;

    // What decoding found wrong.
    enum class Fault { Unreadable, BadFormat, NewerFormat };

    // The info in json; members not listed are ignored and text members of another type read as
    // empty. Unreadable when json is no JSON object; BadFormat when format is missing, not an
    // integer or below 1; NewerFormat when it is newer than SkinPackFormat::formatVersion.
    static SkinPackInfo decode(const QByteArray &json, std::optional<Fault> *fault);

    bool operator==(const SkinPackInfo &) const = default;
};
