#pragma once
// The quotes of the lock screen: the kit's property list "QuoteMessages.plist"
// (an array of strings), one picked at random each time the lock screen is
// set up.

#include "qmxkit_export.h"
#include <QString>
#include <QStringList>

#include <optional>

class QMXKIT_EXPORT Messages {
public:
    // Loads the kit's list.
    Messages();
    // Loads the list from the property list at `resourcePath`.
    explicit Messages(const QString& resourcePath);

    // Reads the list again: a missing or unreadable resource logs "Unable to
    // find messages resource file" and leaves the list empty.
    void resetMessagesArray();

    // A message at a uniformly random 32-bit number modulo the list's length,
    // remembered as currentMessage(); none for an empty list, which leaves
    // currentMessage() as it was.
    std::optional<QString> nextMessage();
    const std::optional<QString>& currentMessage() const { return m_current; }
    const QStringList& messages() const { return m_messages; }

    // The kit's "QuoteMessages.plist"; empty when the kit's bundle has none.
    static QString kitResourcePath();

private:
    QString m_resourcePath;
    QStringList m_messages;
    std::optional<QString> m_current;
};
