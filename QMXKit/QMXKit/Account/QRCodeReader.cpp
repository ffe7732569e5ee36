// Finding QR codes in a picture through the decoder's library: all decoded texts in order, or only the first.
#include "QMXKit/Account/QRCodeReader.h"

#include "platform/dispatch/DispatchQueue.h"

#include "QMXKit/Account/QRDecoding/QRCodeDecoding.h"

#include "platform/foundation/Process/SiblingLibrary.h"

#include <QDebug>

#include <dlfcn.h>

#include <mutex>

namespace {

// ZBar comes with the decoder's library, opened the first time a code is read.
qrdecoding::Decoder decoder()
{
    static std::once_flag once;
    static qrdecoding::Decoder loaded = nullptr;
    std::call_once(once, [] {
        const QMResult<void*> handle = platform::openSiblingLibrary(
            reinterpret_cast<const void*>(&decoder), QStringLiteral("libQMXKitQRDecoding.so"));
        if (!handle) {
            qWarning().noquote() << "QR codes cannot be read:" << handle.error().description();
            return;
        }
        using EntryPoint = qrdecoding::Decoder (*)();
        if (auto entry = reinterpret_cast<EntryPoint>(::dlsym(*handle, "qmx_qr_code_decoder")))
            loaded = entry();
    });
    return loaded;
}

} // namespace

QStringList QRCodeReader::messages(const QImage& image)
{
    if (image.isNull())
        return {};
    const qrdecoding::Decoder decode = decoder();
    return decode ? decode(image) : QStringList();
}

std::optional<QString> QRCodeReader::firstMessage(const QImage& image)
{
    const QStringList found = messages(image);
    if (found.isEmpty())
        return std::nullopt;
    return found.front();
}

void QRCodeReader::findFirstMessage(const QImage& image, std::function<void(std::optional<QString>)> onMainQueue)
{
    platform::DispatchQueue::global().async([image, onMainQueue = std::move(onMainQueue)] {
        const std::optional<QString> message = firstMessage(image);
        platform::DispatchQueue::main().async([onMainQueue, message] { onMainQueue(message); });
    });
}
