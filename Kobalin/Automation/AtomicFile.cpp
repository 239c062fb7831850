#include "Automation/AtomicFile.h"

#include "WorkFolders/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>

namespace kbl::automation {

bool writeFileAtomically(const QString &path, const QByteArray &bytes, uid_t owner)
{
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        return false;
    // A link may go, as the rename replaces the link itself; a file only when it is the owner's.
    if (const auto there = files::status(path); there && there->kind != files::FileKind::symlink
                                                && (there->kind != files::FileKind::regular || there->owner != owner))
        return false;

    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temporary = info.dir().filePath(
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName(), QString::number(QRandomGenerator::global()->generate64(), 36)));
        // Made exclusively, so nothing already at that name is opened.
        if (const auto failed = files::createNew(temporary, bytes, 0600)) {
            if (failed->code == EEXIST)
                continue;
            return false;
        }
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0)
            return true;
        files::removeFile(temporary);
        return false;
    }
    return false;
}

} // namespace kbl::automation
