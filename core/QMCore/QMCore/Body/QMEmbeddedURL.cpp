/*
 * Reads the moment identifier from the URL and makes redirected copies that keep their kind.
 */
#include "QMCore/Body/QMEmbeddedURL.h"

#include "QMCore/Body/QMMomentURL.h"

QString QMEmbeddedURL::momentID() const
{
    return ::momentID(m_url);
}

QMEmbeddedURL QMEmbeddedURL::copyToNewMomentURL(const QUrl& momentURL) const
{
    QMEmbeddedURL copy = *this;
    copy.m_url = momentURL;
    return copy;
}
