#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The per-user preferences store. One QSettings behind a mutex, so the export worker may read
// while the GUI thread writes.
//
// The store lives in the platform's usual place unless the environment variable
// VELLACOR_SETTINGS names a file (INI format), which tests use to keep their preferences in a
// temporary folder.
namespace Preferences {

// The text stored under key; nothing when absent or not a text.
std::optional<QString> text(const QString &key);
void setText(const QString &key, const QString &value);

// The list of integers stored under key; nothing when absent or when any element is not an integer.
std::optional<QList<int>> intList(const QString &key);
void setIntList(const QString &key, const QList<int> &values);

// Stores a value of any other type (tests use it to store malformed values).
void setRaw(const QString &key, const QVariant &value);

void remove(const QString &key);
bool contains(const QString &key);

// Writes pending changes to disk.
void sync();

// Drops the open store so the next access opens it anew from the current environment.
void reopen();

} // namespace Preferences
