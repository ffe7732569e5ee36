#pragma once
// Who wrote an entry, in the form of the legacy entry files: host name,
// operating-system agent, device agent, software agent and generation date.
// Stored with the entry through the "QMCreatorToData" transformer, archived
// under the legacy file's dictionary keys.

#include "qmcoremodel_export.h"
#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/Archives/KeyedArchiver.h"
#include "platform/foundation/Archives/KeyedUnarchiver.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

class QMCOREMODEL_EXPORT QMCreator : public platform::Codable {
public:
    static inline const QString archivedClassName = QStringLiteral("QMCreator");

    QMCreator() = default;
    explicit QMCreator(platform::KeyedUnarchiver& unarchiver);
    QMCreator(const QMCreator&) = default;
    QMCreator& operator=(const QMCreator&) = default;

    QString OSAgent;
    QString deviceAgent;
    QString hostName;
    QString softwareAgent;

    const QDateTime& generationDate() const { return m_generationDate; }
    // Rounded down to whole seconds.
    void setGenerationDate(const QDateTime& date);

    bool operator==(const QMCreator& other) const;

    QString className() const override { return archivedClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;

private:
    QDateTime m_generationDate;
};

Q_DECLARE_METATYPE(QMCreator)
