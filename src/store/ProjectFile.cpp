/*
 * Turns a project into JSON text and back, and reads and writes the file that holds it. Saving
 * runs from ProjectRegion::fromSkinRegion() through encode() to write(); opening runs from read()
 * through decode(), after which toSkinRegion() can build design regions. Decoding goes through
 * ObjectReader, which tells a missing member from one of the wrong type, and throws at the first
 * fault, so a caller gets a whole project or none. Encoder and decoder spell the member names
 * separately and must agree on them.
 */
#include "ProjectFile.h"

#include "model/RegionPalette.h"
#include "platform/FileOps.h"
#include "store/JsonErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>

namespace {

// ---- encoding ----

void putOptional(QJsonObject &object, const QString &key, const std::optional<double> &value)
{
    // Tests whether a value is there, not what it is: a stored 0 is written as 0, and only an
    // absent value leaves the key out.
    if (value) {
        object.insert(key, *value);
    }
}

void putOptional(QJsonObject &object, const QString &key, const std::optional<bool> &value)
{
    // Flags have their own overload so that they come out as JSON true or false; optionalBool()
    // would refuse the number 1 as a wrong type.
    if (value) {
        object.insert(key, *value);
    }
}

void putOptional(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value) {
        object.insert(key, *value);
    }
}

// The keys must match those in decodeRegion(). A required key spelled differently there makes
// decoding fail, while an optional one would silently read back as absent.
QJsonObject encodeRegion(const ProjectRegion &region)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), region.name);
    object.insert(QStringLiteral("x"), region.x);
    object.insert(QStringLiteral("y"), region.y);
    object.insert(QStringLiteral("w"), region.w);
    object.insert(QStringLiteral("h"), region.h);
    object.insert(QStringLiteral("opacity"), region.opacity);
    putOptional(object, QStringLiteral("isCircle"), region.isCircle);
    putOptional(object, QStringLiteral("locked"), region.locked);
    putOptional(object, QStringLiteral("imagePath"), region.imagePath);
    putOptional(object, QStringLiteral("imageScale"), region.imageScale);
    putOptional(object, QStringLiteral("imageOffsetX"), region.imageOffsetX);
    putOptional(object, QStringLiteral("imageOffsetY"), region.imageOffsetY);
    return object;
}

// ---- decoding ----

QString typeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Double:
        return QStringLiteral("数字");
    case QJsonValue::String:
        return QStringLiteral("文本");
    case QJsonValue::Bool:
        return QStringLiteral("布尔值");
    case QJsonValue::Array:
        return QStringLiteral("数组");
    case QJsonValue::Object:
        return QStringLiteral("对象");
    default:
        return QStringLiteral("空值");
    }
}

[[noreturn]] void fail(const QString &message)
{
    throw ProjectFileError(message);
}

[[noreturn]] void wrongType(const QString &member, QJsonValue::Type expected)
{
    // Both texts go in through one arg() call, which replaces the markers in a single pass. A
    // member name taken from the file, such as a slotImages key holding %2, is therefore shown as
    // it stands.
    fail(QStringLiteral("工程文件的成员 %1 类型不对：应为%2").arg(member, typeName(expected)));
}

// Reads the members of one JSON object; member names in messages carry the path from the
// document root, e.g. regions[2].x.
class ObjectReader
{
public:
    ObjectReader(const QJsonObject &object, QString path)
        : m_object(object)
        , m_path(std::move(path))
    {}

    QString memberPath(const QString &key) const
    {
        // The root reader has an empty path, so its members appear as skinName and not .skinName;
        // the reader for slotImages turns the key a into slotImages.a.
        return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
    }

    // The member's value when present and not null; throws for a wrong type.
    std::optional<QJsonValue> optional(const QString &key, QJsonValue::Type type) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        // Types are compared with no conversion: the text "1" is refused where a number is due.
        // JSON has one number type, so 1 and 1.0 both count as Double.
        if (value.type() != type) {
            wrongType(memberPath(key), type);
        }
        return value;
    }

    QJsonValue required(const QString &key, QJsonValue::Type type) const
    {
        // A null counts as missing here and gets the message for a missing member; a wrong type
        // has already thrown inside optional().
        std::optional<QJsonValue> value = optional(key, type);
        if (!value) {
            fail(QStringLiteral("工程文件缺少必需的成员 %1").arg(memberPath(key)));
        }
        return *value;
    }

    QString requiredString(const QString &key) const
    {
        return required(key, QJsonValue::String).toString();
    }
    double requiredNumber(const QString &key) const
    {
        return required(key, QJsonValue::Double).toDouble();
    }
    std::optional<QString> optionalString(const QString &key) const
    {
        const std::optional<QJsonValue> v = optional(key, QJsonValue::String);
        return v ? std::optional<QString>(v->toString()) : std::nullopt;
    }
    std::optional<double> optionalNumber(const QString &key) const
    {
        const std::optional<QJsonValue> v = optional(key, QJsonValue::Double);
        return v ? std::optional<double>(v->toDouble()) : std::nullopt;
    }
    std::optional<bool> optionalBool(const QString &key) const
    {
        const std::optional<QJsonValue> v = optional(key, QJsonValue::Bool);
        return v ? std::optional<bool>(v->toBool()) : std::nullopt;
    }

private:
    // A reference, not a copy, so the object must outlive the reader. The temporary that decode()
    // passes to decodeRegion() lasts until that call returns, which is long enough.
    const QJsonObject &m_object;
    QString m_path;
};

QJsonObject elementObject(const QJsonValue &value, const QString &path)
{
    if (!value.isObject()) {
        wrongType(path, QJsonValue::Object);
    }
    return value.toObject();
}

ProjectRegion decodeRegion(const QJsonObject &object, const QString &path)
{
    // Numbers are taken as found, with no check of range or sign. toSkinRegion() later clamps the
    // picture transform, but passes position, size and opacity on unchanged.
    const ObjectReader r(object, path);
    ProjectRegion region;
    region.name = r.requiredString(QStringLiteral("name"));
    region.x = r.requiredNumber(QStringLiteral("x"));
    region.y = r.requiredNumber(QStringLiteral("y"));
    region.w = r.requiredNumber(QStringLiteral("w"));
    region.h = r.requiredNumber(QStringLiteral("h"));
    region.opacity = r.requiredNumber(QStringLiteral("opacity"));
    region.isCircle = r.optionalBool(QStringLiteral("isCircle"));
    region.locked = r.optionalBool(QStringLiteral("locked"));
    region.imagePath = r.optionalString(QStringLiteral("imagePath"));
    region.imageScale = r.optionalNumber(QStringLiteral("imageScale"));
    region.imageOffsetX = r.optionalNumber(QStringLiteral("imageOffsetX"));
    region.imageOffsetY = r.optionalNumber(QStringLiteral("imageOffsetY"));
    return region;
}

ProjectIcon decodeIcon(const QJsonObject &object, const QString &path)
{
    const ObjectReader r(object, path);
    ProjectIcon icon;
    icon.templateName = r.requiredString(QStringLiteral("template"));
    icon.source = r.requiredString(QStringLiteral("source"));
    return icon;
}

// A value of a member map (slotImages, slotOpacity): null is not allowed there.
QJsonValue entry(const QJsonValue &value, const QString &path, QJsonValue::Type type)
{
    if (value.type() != type) {
        wrongType(path, type);
    }
    return value;
}

QString elementPath(const QString &member, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(member).arg(index);
}

} // namespace

QByteArray ProjectFile::encode() const
{
    QJsonObject root;
    root.insert(QStringLiteral("skinName"), skinName);
    root.insert(QStringLiteral("photoPath"), photoPath);
    root.insert(QStringLiteral("backgroundOpacity"), backgroundOpacity);

    QJsonArray regionArray;
    for (const ProjectRegion &region : regions) {
        regionArray.append(encodeRegion(region));
    }
    // Written even when there are no regions, since decode() requires the member; an empty list
    // becomes [].
    root.insert(QStringLiteral("regions"), regionArray);

    putOptional(root, QStringLiteral("fontColor"), fontColor);
    putOptional(root, QStringLiteral("exportDir"), exportDir);
    // A list that is present but empty is written as [] and reads back as an empty list. Only an
    // absent one leaves the member out, so the two states stay apart across a save. The slot maps
    // below work the same way.
    if (icons) {
        QJsonArray iconArray;
        for (const ProjectIcon &icon : *icons) {
            QJsonObject object;
            object.insert(QStringLiteral("template"), icon.templateName);
            object.insert(QStringLiteral("source"), icon.source);
            iconArray.append(object);
        }
        root.insert(QStringLiteral("icons"), iconArray);
    }
    putOptional(root, QStringLiteral("photoScale"), photoScale);
    putOptional(root, QStringLiteral("photoOffsetX"), photoOffsetX);
    putOptional(root, QStringLiteral("photoOffsetY"), photoOffsetY);
    putOptional(root, QStringLiteral("libraryImageScale"), libraryImageScale);
    putOptional(root, QStringLiteral("libraryImageOffsetX"), libraryImageOffsetX);
    putOptional(root, QStringLiteral("libraryImageOffsetY"), libraryImageOffsetY);
    if (slotImages) {
        QJsonObject object;
        for (auto it = slotImages->cbegin(); it != slotImages->cend(); ++it) {
            object.insert(it.key(), it.value());
        }
        root.insert(QStringLiteral("slotImages"), object);
    }
    if (slotOpacity) {
        QJsonObject object;
        for (auto it = slotOpacity->cbegin(); it != slotOpacity->cend(); ++it) {
            object.insert(it.key(), it.value());
        }
        root.insert(QStringLiteral("slotOpacity"), object);
    }
    putOptional(root, QStringLiteral("slotMid"), slotMid);
    putOptional(root, QStringLiteral("slotLibrary"), slotLibrary);

    // QJsonObject keeps its keys sorted, so the output is the same for the same document.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ProjectFile ProjectFile::decode(const QByteArray &json, qsizetype *omittedRegions)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // The parser's error has to be looked at first: a failed parse gives a null document, which
    // would otherwise be reported below as not being an object.
    if (parseError.error != QJsonParseError::NoError) {
        fail(QStringLiteral("工程文件不是有效的 JSON：%1（第 %2 字节）")
                 .arg(JsonErrorText::phrase(parseError.error))
                 .arg(parseError.offset));
    }
    if (!document.isObject()) {
        fail(QStringLiteral("工程文件的内容不是 JSON 对象"));
    }
    const QJsonObject root = document.object();
    const ObjectReader r(root, QString());

    ProjectFile project;
    project.skinName = r.requiredString(QStringLiteral("skinName"));
    project.photoPath = r.requiredString(QStringLiteral("photoPath"));
    project.backgroundOpacity = r.requiredNumber(QStringLiteral("backgroundOpacity"));

    const QJsonArray regionArray =
        r.required(QStringLiteral("regions"), QJsonValue::Array).toArray();
    const qsizetype kept = std::min(regionArray.size(), maxRegions);
    project.regions.reserve(kept);
    for (qsizetype i = 0; i < regionArray.size(); ++i) {
        const QString path = elementPath(QStringLiteral("regions"), i);
        // Decoding comes before the test on i because it is what finds the faults: a bad region
        // past the bound still rejects the whole file.
        ProjectRegion region = decodeRegion(elementObject(regionArray.at(i), path), path);
        if (i < kept) {
            project.regions.append(std::move(region));
        }
    }
    // Set once the regions have decoded. A fault in a later member throws after this point, so the
    // number means something only when decode() returns.
    if (omittedRegions) {
        *omittedRegions = regionArray.size() - kept;
    }

    project.fontColor = r.optionalString(QStringLiteral("fontColor"));
    project.exportDir = r.optionalString(QStringLiteral("exportDir"));
    if (const std::optional<QJsonValue> v =
            r.optional(QStringLiteral("icons"), QJsonValue::Array)) {
        const QJsonArray iconArray = v->toArray();
        QList<ProjectIcon> list;
        list.reserve(iconArray.size());
        for (qsizetype i = 0; i < iconArray.size(); ++i) {
            const QString path = elementPath(QStringLiteral("icons"), i);
            list.append(decodeIcon(elementObject(iconArray.at(i), path), path));
        }
        project.icons = list;
    }
    project.photoScale = r.optionalNumber(QStringLiteral("photoScale"));
    project.photoOffsetX = r.optionalNumber(QStringLiteral("photoOffsetX"));
    project.photoOffsetY = r.optionalNumber(QStringLiteral("photoOffsetY"));
    project.libraryImageScale = r.optionalNumber(QStringLiteral("libraryImageScale"));
    project.libraryImageOffsetX = r.optionalNumber(QStringLiteral("libraryImageOffsetX"));
    project.libraryImageOffsetY = r.optionalNumber(QStringLiteral("libraryImageOffsetY"));

    if (const std::optional<QJsonValue> v =
            r.optional(QStringLiteral("slotImages"), QJsonValue::Object)) {
        const QJsonObject object = v->toObject();
        const ObjectReader entries(object, QStringLiteral("slotImages"));
        QMap<QString, QString> map;
        for (auto it = object.begin(); it != object.end(); ++it) {
            map.insert(
                it.key(),
                entry(it.value(), entries.memberPath(it.key()), QJsonValue::String).toString());
        }
        project.slotImages = map;
    }
    if (const std::optional<QJsonValue> v =
            r.optional(QStringLiteral("slotOpacity"), QJsonValue::Object)) {
        const QJsonObject object = v->toObject();
        const ObjectReader entries(object, QStringLiteral("slotOpacity"));
        QMap<QString, double> map;
        // Any JSON number is accepted as an opacity, as nothing here checks its range. One entry
        // of another type rejects the whole document, not just that slot.
        for (auto it = object.begin(); it != object.end(); ++it) {
            map.insert(
                it.key(),
                entry(it.value(), entries.memberPath(it.key()), QJsonValue::Double).toDouble());
        }
        project.slotOpacity = map;
    }
    project.slotMid = r.optionalNumber(QStringLiteral("slotMid"));
    project.slotLibrary = r.optionalNumber(QStringLiteral("slotLibrary"));
    return project;
}

ProjectFile ProjectFile::read(const QString &path, qsizetype *omittedRegions)
{
    const QFileInfo info(path);
    // Gives an oversized file its own message and spares reading it. A missing path or a folder is
    // not a file to isFile() and is left to readAll().
    if (info.isFile() && info.size() > maxFileBytes) {
        // The limit shows as 16. The path is filled in last, so a %1 in a folder name is not taken
        // for a marker.
        fail(QStringLiteral("工程文件过大（超过 %1 MB）：%2")
                 .arg(maxFileBytes / (1024 * 1024))
                 .arg(path));
    }
    const std::optional<QByteArray> bytes = FileOps::readAll(path, maxFileBytes);
    if (!bytes) {
        fail(QStringLiteral("无法读取工程文件：%1").arg(path));
    }
    return decode(*bytes, omittedRegions);
}

QString ProjectFile::write(const QString &path) const
{
    const QByteArray bytes = encode();
    // The same comparison as in read(): exactly 16777216 bytes passes on both sides and one more
    // is refused on both. It comes before the file is touched, so an earlier project at path stays
    // as it was.
    if (bytes.size() > maxFileBytes) {
        return QStringLiteral("工程文件会超过 %1 MB，保存后无法再打开，所以没有保存：%2")
            .arg(maxFileBytes / (1024 * 1024))
            .arg(path);
    }
    return FileOps::writeAtomically(path, bytes);
}

ProjectRegion ProjectRegion::fromSkinRegion(const SkinRegion &region)
{
    // Title and colour have no place in the stored form; toSkinRegion() makes them anew from the
    // key and the palette. The key is stored as it is and cleaned only on the way back.
    ProjectRegion stored;
    stored.name = region.key;
    stored.x = region.x;
    stored.y = region.y;
    stored.w = region.w;
    stored.h = region.h;
    stored.opacity = region.opacity;
    stored.isCircle = region.isCircle;
    stored.locked = region.locked;
    stored.imagePath = region.imagePath;
    stored.imageScale = region.imageScale;
    stored.imageOffsetX = region.imageOffsetX;
    stored.imageOffsetY = region.imageOffsetY;
    return stored;
}

SkinRegion ProjectRegion::toSkinRegion(int paletteIndex) const
{
    SkinRegion region;
    // The cleaned key has to come first: the title is looked up by it, and a key with no known
    // title serves as its own title.
    region.key = SkinRegion::sanitizeKey(name);
    region.title = SkinRegion::knownTitle(region.key).value_or(region.key);
    region.color = paletteColor(paletteIndex);
    region.x = x;
    region.y = y;
    region.w = w;
    region.h = h;
    region.opacity = opacity;
    region.isCircle = isCircle.value_or(false);
    region.locked = locked.value_or(false);
    region.imagePath = imagePath;
    // Absent values become scale 1 and offset 0 before clamping, so defaults and stored values
    // take the same route.
    region.imageScale = SkinRegion::clampedImageScale(imageScale.value_or(1));
    region.imageOffsetX = SkinRegion::clampedImageOffset(imageOffsetX.value_or(0));
    region.imageOffsetY = SkinRegion::clampedImageOffset(imageOffsetY.value_or(0));
    return region;
}
