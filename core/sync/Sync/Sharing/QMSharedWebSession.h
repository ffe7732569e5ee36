#pragma once
// The session the sharing controllers ask the server with when their
// caller gives none.

#include "core/sync/WebClient/QMWebSession.h"

#include <optional>

// The installed net services' session when someone is signed in; none
// without net services or sign-in. Thread-safe.
std::optional<QMWebSession> QMSharedAuthorizedSession();
