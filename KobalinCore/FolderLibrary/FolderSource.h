#pragma once

// One folder the user picked: its standardized path and a bookmark that finds it again in a later
// run. Stored in the user default "folders" as a JSON array of {"path", "bookmark"} objects.

#include "Json/Expected.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace kbl {

struct FolderSource {
    QString path;
    std::optional<QByteArray> bookmark;

    // From a folder the user chose: the path standardized ("." and ".." removed), and a bookmark
    // when one can be made.
    static FolderSource make(const QString &folderPath);
    static FolderSource make(const QUrl &folderUrl);

    QString id() const { return path; }
    QUrl url() const;    // a directory URL (trailing "/")
    QString name() const; // the last path component

    bool operator==(const FolderSource &) const = default;

    QJsonObject toJson() const;
    static Expected<FolderSource> fromJson(const QJsonValue &value, const QString &path = {});

    // The bytes of the user default "folders"; nothing when they cannot be encoded.
    static std::optional<QByteArray> encodeList(const QList<FolderSource> &folders);
    // Fails as a whole when any entry fails.
    static Expected<QList<FolderSource>> decodeList(const QByteArray &bytes);
    // The saved list as read at launch: every entry that decodes, in order; empty when missing or
    // not an array.
    static QList<FolderSource> savedList(const std::optional<QByteArray> &bytes);
};

size_t qHash(const FolderSource &source, size_t seed = 0);

// An absolute path without ".", ".." or doubled slashes; relative paths start at the current folder.
QString standardizedPath(const QString &path);

} // namespace kbl
