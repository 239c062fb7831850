#include "Setup/LaunchArguments.h"

#include "AppModel/LaunchOptions.h"

#include <QDir>

namespace kbl::shell {

LaunchArguments LaunchArguments::read(const QStringList &arguments, const QString &currentFolder)
{
    LaunchArguments out;
    out.raw = arguments;
    out.demo = arguments.contains(QStringLiteral("-KBLDemo"));
    out.noPhotos = arguments.contains(QStringLiteral("-KBLNoPhotos"));
    out.skipIntro = arguments.contains(QStringLiteral("-KBLSkipIntro"));
    out.phone = arguments.contains(QStringLiteral("-KBLPhone"));
    if (const auto value = launch::value(arguments, u"-KBLMinBytes"))
        out.minBytes = launch::decimalInteger(*value);
    if (const auto value = launch::value(arguments, u"-KBLState"))
        out.stateFolder = QDir(currentFolder).absoluteFilePath(*value);
    if (const auto value = launch::value(arguments, u"-KBLFolders")) {
        QList<FolderSource> folders;
        for (const QString &piece : value->split(QLatin1Char(':'), Qt::SkipEmptyParts))
            folders.append(FolderSource{piece, std::nullopt});
        out.folders = folders;
    }
    return out;
}

} // namespace kbl::shell
