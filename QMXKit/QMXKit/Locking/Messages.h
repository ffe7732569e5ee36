#pragma once
// The quotes of the lock screen: the kit's property list "QuoteMessages"
// (an array of strings), one picked at random per lock window.

#include <QString>
#include <QStringList>

#include <optional>

class Messages {
public:
    // Loads the kit's list; a missing or unreadable one leaves it empty
    // (logged).
    Messages();
    explicit Messages(QStringList messages)
        : m_messages(std::move(messages))
    {
    }

    // A uniformly random quote, remembered as currentMessage(); none when
    // the list is empty.
    std::optional<QString> nextMessage();
    const std::optional<QString>& currentMessage() const { return m_current; }
    const QStringList& messages() const { return m_messages; }
    void setMessagesMask(int) { }

private:
    QStringList m_messages;
    std::optional<QString> m_current;
};
