/*
 * Keeps one lazily opened QSettings and reaches it under one mutex, so calls from different
 * threads take turns. The typed reads check the stored type themselves and give nothing for a
 * value of the wrong shape, since QVariant would otherwise convert some of them quietly. The
 * settings file is chosen when the store is opened, so a changed environment counts only after
 * reopen.
 */
#include "Preferences.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QVariant>

#include <limits>
#include <memory>

namespace Preferences {

namespace {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

std::unique_ptr<QSettings> &slot()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

// Caller holds the mutex.
QSettings &store()
{
    std::unique_ptr<QSettings> &s = slot();
    if (!s) {
        const QString file = qEnvironmentVariable("VELLACOR_SETTINGS");
        if (!file.isEmpty()) {
            s = std::make_unique<QSettings>(file, QSettings::IniFormat);
        } else {
            s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Vellacor"), QStringLiteral("Vellacor"));
        }
    }
    // The reference is good only while the mutex is held, because reopen destroys the object.
    return *s;
}

} // namespace

std::optional<QString> text(const QString &key)
{
    QMutexLocker lock(&mutex());
    const QVariant v = store().value(key);
    // A string list with one element would convert to text, so lists are refused before the
    // conversion check.
    if (!v.isValid() || v.typeId() == QMetaType::QVariantList ||
        v.typeId() == QMetaType::QStringList) {
        return std::nullopt;
    }
    if (!v.canConvert<QString>()) {
        return std::nullopt;
    }
    return v.toString();
}

void setText(const QString &key, const QString &value)
{
    QMutexLocker lock(&mutex());
    store().setValue(key, value);
}

std::optional<QList<int>> intList(const QString &key)
{
    QMutexLocker lock(&mutex());
    const QVariant v = store().value(key);
    if (!v.isValid()) {
        return std::nullopt;
    }
    QVariantList items;
    if (v.typeId() == QMetaType::QVariantList) {
        items = v.toList();
    } else if (v.typeId() == QMetaType::QStringList) {
        // The INI format gives a stored list back as strings, so 1, 2 arrives as "1" and "2" and
        // is parsed below.
        for (const QString &s : v.toStringList()) {
            items.append(s);
        }
    } else {
        return std::nullopt;
    }
    QList<int> result;
    result.reserve(items.size());
    for (const QVariant &item : std::as_const(items)) {
        bool ok = false;
        qlonglong n = 0;
        // Other types are refused rather than converted: a double 3.0 leaves ok false, and so does
        // the text "1.5".
        if (item.typeId() == QMetaType::Int || item.typeId() == QMetaType::LongLong) {
            n = item.toLongLong(&ok);
        } else if (item.typeId() == QMetaType::QString) {
            n = item.toString().toLongLong(&ok, 10);
        }
        // A number that does not fit an int is not one of ours: the list is not a list of
        // integers, rather than a list of truncated ones.
        if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        result.append(int(n));
    }
    return result;
}

void setIntList(const QString &key, const QList<int> &values)
{
    // Stored as a QVariantList because intList recognises that type and string lists, not a
    // QList<int>.
    QVariantList list;
    list.reserve(values.size());
    for (int v : values) {
        list.append(v);
    }
    QMutexLocker lock(&mutex());
    store().setValue(key, list);
}

void setRaw(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&mutex());
    store().setValue(key, value);
}

void remove(const QString &key)
{
    QMutexLocker lock(&mutex());
    store().remove(key);
}

bool contains(const QString &key)
{
    QMutexLocker lock(&mutex());
    return store().contains(key);
}

void sync()
{
    QMutexLocker lock(&mutex());
    store().sync();
}

void reopen()
{
    QMutexLocker lock(&mutex());
    // Looks at the slot directly, since store() would open a store just to drop it.
    if (slot()) {
        slot()->sync();
    }
    slot().reset();
}

} // namespace Preferences
