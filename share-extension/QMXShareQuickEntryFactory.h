#pragma once
// The quick entry the share window hosts.

#include "share-extension/QMXShareViewController.h"

#include <memory>

std::unique_ptr<QMXShareQuickEntry> QMXMakeShareQuickEntry();
