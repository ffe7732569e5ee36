// Renderer markup kept out of entry text as nonce-carrying tokens while the text is cleaned, then
// restored.
#include "core/services/Export/QMTextRendererPlaceholders.h"

#include <QRandomGenerator>

QMTextRendererPlaceholders::QMTextRendererPlaceholders()
{
    quint64 nonce = QRandomGenerator::system()->generate64();
    m_prefix = QStringLiteral("qmkeep") + QString::number(nonce, 36) + u'n';
}

QString QMTextRendererPlaceholders::add(const QString& html)
{
    m_pieces.append(html);
    return m_prefix + QString::number(m_pieces.size() - 1) + u'z';
}

QString QMTextRendererPlaceholders::restore(const QString& text) const
{
    if (m_pieces.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    qsizetype at = 0;
    while ((at = text.indexOf(m_prefix, from)) >= 0) {
        qsizetype digits = at + m_prefix.size();
        qsizetype end = digits;
        while (end < text.size() && text[end].isDigit())
            ++end;
        bool ok = false;
        const qsizetype index = QStringView(text).mid(digits, end - digits).toLongLong(&ok);
        if (!ok || end >= text.size() || text[end] != u'z' || index < 0 || index >= m_pieces.size()) {
            out += QStringView(text).mid(from, digits - from);
            from = digits;
            continue;
        }
        out += QStringView(text).mid(from, at - from);
        // Inside a tag (an attribute value) markup would break out of its
        // quotes: the token is dropped there. The cleaned text keeps "<"
        // and ">" for tags only.
        const qsizetype open = text.lastIndexOf(u'<', at);
        if (open < 0 || text.lastIndexOf(u'>', at) > open)
            out += m_pieces[index];
        from = end + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}
