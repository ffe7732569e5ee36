#pragma once
// Text with attribute runs over UTF-16 ranges: the least the entry needs of
// the editor's attributed text (lengths, runs carrying an attribute).

#include <QList>
#include <QString>
#include <QVariantMap>

class QMAttributedString {
public:
    struct Run {
        qsizetype location = 0;
        qsizetype length = 0;
        QVariantMap attributes;
    };

    QMAttributedString() = default;
    explicit QMAttributedString(const QString& string, const QVariantMap& attributes = {});

    const QString& string() const { return m_string; }
    qsizetype length() const { return m_string.size(); }
    // Runs in text order, covering the text without gaps.
    const QList<Run>& runs() const { return m_runs; }

    void append(const QString& text, const QVariantMap& attributes = {});
    void append(const QMAttributedString& other);
    // Sets `key` on every run (a font, a colour).
    void addAttributeToAll(const QString& key, const QVariant& value);
    // The summed length of the runs that carry `key`.
    qsizetype lengthOfRunsWithAttribute(const QString& key) const;

private:
    QString m_string;
    QList<Run> m_runs;
};
