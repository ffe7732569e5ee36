#pragma once
// A step that callers add to the entry HTML renderer (QMTextRenderer). A
// pipe of priority below QMTextRendererPostPipePriority runs on the entry's
// markdown before it becomes HTML; any other pipe runs on the HTML after.
// A pipe's script, when it has one, is appended to the rendered page.

#include "qmcoreservices_export.h"
#include <QString>

#include <memory>
#include <optional>

class QMEntry;

inline constexpr unsigned QMTextRendererPostPipePriority = 52;

class QMCORESERVICES_EXPORT QMTextRendererPipe {
public:
    virtual ~QMTextRendererPipe() = default;
    // Lower runs first.
    virtual unsigned priority() const = 0;
    // The text with this pipe's change; `entry` is null for a bare text.
    virtual QString processPipedText(const QString& text, QMEntry* entry) = 0;
    // Script text for the page; none or empty adds nothing.
    virtual std::optional<QString> javascript() const { return std::nullopt; }
};

using QMTextRendererPipeRef = std::shared_ptr<QMTextRendererPipe>;
