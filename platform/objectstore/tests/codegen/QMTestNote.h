#pragma once
// The hand-written class of the test model's "Note" entity. It overrides two
// generated setters the way behaviour classes do, so tests can see which
// paths reach them.

#include "_QMTestNote.h"

#include <QStringList>

class QMTestNote : public _QMTestNote {
public:
    void setStarred(std::optional<bool> value) override
    {
        starredSetterCalls.append(value ? (*value ? "true" : "false") : "null");
        _QMTestNote::setStarred(value);
    }
    // A behaviour setter: changing the title clears the cached summary.
    void setTitle(const QString& value) override
    {
        setCachedSummary(QString());
        _QMTestNote::setTitle(value);
    }

    QStringList starredSetterCalls;
};
