#pragma once
// Options whose words name files or store objects: attachment paths, tags
// (found or created in the shared data model's main context) and a journal
// (looked up, never created).

#include "shellwork_export.h"
#include "Shellwork/Options/Option.h"

#include <QUrl>

class QMTag;
class QMJournal;

namespace shellwork {

inline constexpr int MaximumAttachmentCount = 10;

// "~" and "~user" at the start of a path become that user's home folder.
SHELLWORK_TESTING_EXPORT QString expandTildeInPath(const QString& path);

class SHELLWORK_TESTING_EXPORT OptionAttachments : public OptionMultiple<QUrl> {
public:
    using OptionMultiple::OptionMultiple;
    bool acceptValues(const QStringList& words) override;
};

class SHELLWORK_TESTING_EXPORT OptionTags : public OptionMultiple<QMTag*> {
public:
    using OptionMultiple::OptionMultiple;
    bool acceptValues(const QStringList& words) override;
};

class SHELLWORK_TESTING_EXPORT OptionJournal : public OptionSingular<QMJournal*> {
public:
    using OptionSingular::OptionSingular;
    bool acceptValues(const QStringList& words) override;
    // The name that matched no journal, or that none was given.
    std::optional<QString> refusal() const override { return m_refusal; }

private:
    std::optional<QString> m_refusal;
};

} // namespace shellwork
