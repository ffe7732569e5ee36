// What every attachment tells of its file; the media kinds override what
// they answer differently.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Types/QMMIMETypes.h"

#include <QFile>
#include <QFileInfo>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// Feeds the warning in contentType(). Because typeid is applied to a reference to a polymorphic
// object, it names the concrete class, so a photo is logged under its own class and not as
// QMAttachment.
QString dynamicClassName(const QMAttachment& attachment)
{
    const char* mangled = typeid(attachment).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free has to release it. When
    // demangling fails, the raw mangled name is logged instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

} // namespace

// qFatal ends the process, so an attachment class that is asked for its kind has to override this.
QMAttachmentType QMAttachment::attachmentType()
{
    qFatal("Subclasses must implement");
}

// Takes the last component of the data URL's path without checking that the file exists. An
// attachment with an empty data URL has no name.
std::optional<QString> QMAttachment::fileName()
{
    const QUrl url = dataURL();
    if (url.isEmpty())
        return std::nullopt;
    return QFileInfo(url.toLocalFile()).fileName();
}

QString QMAttachment::fileExtension()
{
    return type();
}

QString QMAttachment::contentType()
{
    const QString extension = fileExtension();
    if (const auto mime = mimeTypeFromExtension(extension))
        return *mime;
    QMLogWarn("%@",
        QStringLiteral("Unable to get content type for attachment with file extension [") + extension
            + QStringLiteral("] of type ") + dynamicClassName(*this));
    return QStringLiteral("application/octet-stream");
}

QString QMAttachment::utiType()
{
    return {};
}

std::optional<QByteArray> QMAttachment::data()
{
    // The stored flag is tested before the disk: while it is false, a file that happens to be
    // there is not read.
    if (!hasDataValue())
        return std::nullopt;
    const QUrl url = dataURL();
    if (url.isEmpty())
        return std::nullopt;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() hands back whatever it got before an error, so without this check a truncated file
    // would pass for the whole one. An empty file is no error and gives an empty array.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QSizeF QMAttachment::size()
{
    return QSizeF(widthValue(), heightValue());
}
