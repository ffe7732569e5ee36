#pragma once
// One medium a host hands to the quick-entry view to attach, with an
// optional preview picture. Made only with its attachment.

#include <QImage>

class QMAttachment;

class QMXQuickEntryAttachment {
public:
    explicit QMXQuickEntryAttachment(QMAttachment* attachment, QImage previewImage = {})
        : attachment(attachment)
        , previewImage(std::move(previewImage))
    {
    }

    QMAttachment* attachment;
    QImage previewImage;
};
