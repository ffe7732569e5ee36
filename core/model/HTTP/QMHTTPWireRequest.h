#pragma once
// A QMHTTPRequest as the transport sends it: the network request with its
// headers (and the address it is pinned to) and the limits of its reply.
// Shared by the clients over the transport; not for use outside them.

#include "core/model/HTTP/QMHTTPClient.h"
#include "core/model/HTTP/QMReplyGuard.h"

#include <QNetworkRequest>

QNetworkRequest QMHTTPWireNetworkRequest(const QMHTTPRequest& request);
// The request's deadline over the whole exchange and the least of its own
// and the in-memory cap on the body.
QMReplyLimits QMHTTPWireReplyLimits(const QMHTTPRequest& request);
