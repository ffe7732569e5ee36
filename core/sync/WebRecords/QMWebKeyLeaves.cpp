// Decoding a key fingerprint from its bare JSON string.
#include "core/sync/WebRecords/QMWebKeyLeaves.h"

void QMWebFingerprint::decodeJSON(QMJSONValueDecoder& decoder)
{
    QString text;
    if (decoder.decode(text))
        m_string = text.toLower();
}
