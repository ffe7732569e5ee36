/*
 * Keeps a text and its attribute runs in step: each append grows both, and a piece whose
 * attributes equal those of the last run lengthens that run instead of adding one.
 */
#include "QMCore/Body/QMAttributedString.h"

QMAttributedString::QMAttributedString(const QString& string, const QVariantMap& attributes)
{
    append(string, attributes);
}

void QMAttributedString::append(const QString& text, const QVariantMap& attributes)
{
    if (text.isEmpty())
        return;
    // The new run starts at the old text size, so m_string must grow last. Appending "ab" and then
    // "c" with equal attributes leaves one run of length 3.
    if (!m_runs.isEmpty() && m_runs.last().attributes == attributes)
        m_runs.last().length += text.size();
    else
        m_runs.append(Run{ m_string.size(), text.size(), attributes });
    m_string += text;
}

void QMAttributedString::append(const QMAttributedString& other)
{
    for (const Run& run : other.m_runs)
        append(other.m_string.mid(run.location, run.length), run.attributes);
}

void QMAttributedString::addAttributeToAll(const QString& key, const QVariant& value)
{
    for (Run& run : m_runs)
        run.attributes.insert(key, value);
}

qsizetype QMAttributedString::lengthOfRunsWithAttribute(const QString& key) const
{
    qsizetype total = 0;
    for (const Run& run : m_runs) {
        if (run.attributes.contains(key))
            total += run.length;
    }
    return total;
}
