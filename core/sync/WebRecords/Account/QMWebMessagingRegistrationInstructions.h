#pragma once
// Where the user sends a text or WhatsApp message to write an entry: the
// reply of GET "/api/v2/sms/target-numbers". Both texts are required and
// passed on as the server sends them.

#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QString>

struct QMWebMessagingRegistrationInstructions {
    static constexpr const char* jsonTypeName = "QMWebMessagingRegistrationInstructions";

    QString sms;
    QString whatsapp;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "sms", &QMWebMessagingRegistrationInstructions::sms },
            QMJSONField { "whatsapp", &QMWebMessagingRegistrationInstructions::whatsapp });
    }

    bool operator==(const QMWebMessagingRegistrationInstructions&) const = default;
};
