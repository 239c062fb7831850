/*
 * Maps a file extension to an output container and its canonical extension.
 */
#include "Converter/ConversionJob.h"

namespace kbl {

OutputFileType ConversionJob::fileTypeForExtension(QStringView extension)
{
    // Expects no leading dot: "MOV" matches, but ".mov" becomes mp4.
    const QString ext = extension.toString().toLower();
    if (ext == u"mov" || ext == u"qt")
        return {FileType::quickTimeMovie, QStringLiteral("mov")};
    if (ext == u"m4v")
        return {FileType::appleM4V, QStringLiteral("m4v")};
    return {FileType::mpeg4, QStringLiteral("mp4")};
}

} // namespace kbl
