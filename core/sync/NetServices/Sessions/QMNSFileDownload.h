#pragma once
// One download into a file on a URL session of its own, waiting for its end:
// for callers that fetch something as large as media outside the media
// clients (the media recovery of the server media matchmaker). The reply's
// body goes into `destinationPath` as it arrives, whatever the status; the
// file is left for the caller, who reads an error document from it when
// the status is no success. Not to be called on the session's delegate
// queue (it is its own).

#include "core/sync/NetServices/Sessions/QMURLSession.h"

struct QMNSFileDownloadResult {
    QMHTTPResponse response; // status and headers; the body is in the file
};

QMResult<QMNSFileDownloadResult> QMNSDownloadToFile(
    const QMURLSessionConfiguration& configuration, const QMHTTPRequest& request, const QString& destinationPath);
