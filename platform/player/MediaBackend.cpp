// Choosing the QtMultimedia back end every program is built and tested with.
#include "platform/player/MediaBackend.h"

#include <QtGlobal>

namespace platform {

QByteArray builtMediaBackend()
{
    return QByteArrayLiteral(QM_MEDIA_BACKEND);
}

void useBuiltMediaBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", builtMediaBackend());
}

} // namespace platform
