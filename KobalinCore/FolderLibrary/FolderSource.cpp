/*
 * Builds folder entries from paths or URLs and converts them to and from JSON. Paths are
 * standardized on creation, while decoding takes the stored path as it is. A list can be read
 * strictly, failing on the first bad entry, or leniently, keeping the good ones.
 */
#include "FolderLibrary/FolderSource.h"

#include "Bookmarks/Bookmark.h"
#include "Json/Json.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>

namespace kbl {

QString standardizedPath(const QString &path)
{
    // cleanPath can leave ".." at the front of an absolute path, so the loop strips it: "/../../a"
    // becomes "/../a", then "/a", and "/.." becomes "/". A folder named "/..a" is kept, as its
    // fourth character isn't a slash.
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Above the root is the root.
    while (clean.startsWith(QLatin1String("/..")) && (clean.size() == 3 || clean.at(3) == QLatin1Char('/')))
        clean = clean.size() == 3 ? QStringLiteral("/") : clean.mid(3);
    return clean;
}

FolderSource FolderSource::make(const QString &folderPath)
{
    const QString path = standardizedPath(folderPath);
    return {path, bookmarks::make(path)};
}

FolderSource FolderSource::make(const QUrl &folderUrl)
{
    return make(folderUrl.isLocalFile() ? folderUrl.toLocalFile() : folderUrl.path());
}

QUrl FolderSource::url() const
{
    // The root already ends in a slash and must not get a second one.
    return QUrl::fromLocalFile(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

QString FolderSource::name() const
{
    // fileName() of "/" is empty, so the root is shown as its path.
    if (path == QLatin1String("/"))
        return path;
    return QFileInfo(path).fileName();
}

QJsonObject FolderSource::toJson() const
{
    QJsonObject object{{QStringLiteral("path"), path}};
    json::setOptional(object, QStringLiteral("bookmark"), bookmark, &json::bytes);
    return object;
}

Expected<FolderSource> FolderSource::fromJson(const QJsonValue &value, const QString &path)
{
    if (!value.isObject())
        return json::typeMismatch(path, QStringLiteral("an object"));
    json::ObjectReader reader(value, path);
    FolderSource source{reader.string(u"path"), reader.optionalBytes(u"bookmark")};
    return reader.finish(std::move(source));
}

std::optional<QByteArray> FolderSource::encodeList(const QList<FolderSource> &folders)
{
    QJsonArray array;
    for (const FolderSource &folder : folders)
        array.append(folder.toJson());
    return json::encode(array);
}

Expected<QList<FolderSource>> FolderSource::decodeList(const QByteArray &bytes)
{
    const auto document = json::parse(bytes);
    if (!document)
        return document.error();
    if (!document->isArray())
        return json::typeMismatch(QString(), QStringLiteral("an array"));
    const QJsonArray array = document->toArray();
    QList<FolderSource> folders;
    folders.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The index goes into the error's path, so a bad third entry is reported under "[2]".
        auto folder = fromJson(array.at(i), QLatin1Char('[') + QString::number(i) + QLatin1Char(']'));
        if (!folder)
            return folder.error();
        folders.append(std::move(*folder));
    }
    return folders;
}

QList<FolderSource> FolderSource::savedList(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return {};
    const auto document = json::parse(*bytes);
    if (!document || !document->isArray())
        return {};
    QList<FolderSource> folders;
    // An entry that fails is skipped, so one damaged folder doesn't cost the user the others.
    for (const QJsonValue &entry : document->toArray())
        if (auto folder = fromJson(entry))
            folders.append(std::move(*folder));
    return folders;
}

size_t qHash(const FolderSource &source, size_t seed)
{
    // The 0 or 1 keeps a missing bookmark apart from an empty one, which operator== also treats as
    // different.
    if (!source.bookmark)
        return qHashMulti(seed, source.path, 0);
    return qHashMulti(seed, source.path, 1, *source.bookmark);
}

} // namespace kbl
