#pragma once
// Fixed web addresses of the service that are not API endpoints.

#include <QUrl>

class QMWebConstants {
public:
    // The public web site's root, where account details are managed: the
    // production base address (HTTPS, no path, no trailing slash).
    static const QUrl& accountHomeURL();
};
