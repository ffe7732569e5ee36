#pragma once
// Builds small editor texts for the analyzer and converter tests: plain
// runs, runs with a line style, and embedded-object placeholders marked the
// way the content builder marks them.

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Content/QMEditorContentMutator.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/AttributedString.h"

#include <QStringList>
#include <QUrl>

namespace editortest {

// The "not found" range, short so that tables of expected ranges stay readable.
inline const platform::TextRange NF = platform::TextRange::notFound();

// Text written as a UTF-16 literal, for characters outside Latin-1.
inline QString u16(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The identifiers of the content's embedded URLs, in order.
inline QStringList embeddedIdentifiers(const QMTextEmbeddedContent& content)
{
    QStringList result;
    for (const QMEmbeddedURLRef& url : content.embeddedURLs())
        result.append(url->identifier());
    return result;
}

inline std::shared_ptr<QMTextEmbeddedContent> makeContent(
    const QString& name, const QMEmbeddedURLType& type = QMEmbeddedURLTypeImage)
{
    // Attachment kinds get a moment URL (their identifier is the moment
    // ID); other kinds an ordinary web address.
    const QUrl url = QMEmbeddedURLTypeIsAttachment(type)
        ? urlWithMomentType(type, QStringLiteral("ID") + name.toUpper())
        : QUrl(QStringLiteral("https://example.com/") + name);
    return QMTextEmbeddedContent::create({ QMEmbeddedURL::create(url, type) });
}

inline platform::TextAttributes lineStyleAttributes(const std::shared_ptr<const QMTextLineStyle>& style)
{
    return { { QMTextAttributes::lineStyle(), platform::attributeValue(style) } };
}

inline std::shared_ptr<QMTextLineStyle> headerStyle(qint64 level)
{
    return QMTextLineStyle::createWithHeaderLevel(
        level, QMTextLineListStyleNone, 0, false, false, false, 0, QMTextLineStyle::generateIdentifier());
}

inline std::shared_ptr<QMTextLineStyle> listStyle(
    QMTextLineListStyle list, qint64 number = 0, bool checked = false, qint64 indent = 1)
{
    return QMTextLineStyle::createWithHeaderLevel(
        0, list, number, checked, false, false, indent, QMTextLineStyle::generateIdentifier());
}

inline std::shared_ptr<QMTextLineStyle> quoteStyle()
{
    return QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleNone, 0, false, true, false, 1, QMTextLineStyle::generateIdentifier());
}

inline std::shared_ptr<QMTextLineStyle> codeStyle()
{
    return QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleNone, 0, false, false, true, 1, QMTextLineStyle::generateIdentifier());
}

// The editor view as a content mutator sees it: an undo manager (may be
// null), a selection, and counts of what it was told.
class FakeMutatorDelegate : public QMEditorContentMutatorDelegate {
public:
    explicit FakeMutatorDelegate(QMUndoManager* undoManager = nullptr)
        : m_undoManager(undoManager)
    {
    }

    platform::TextRange selection { 0, 0 };
    int contentChanges = 0;
    int redraws = 0;
    platform::ManagedObjectContext* objectContext = nullptr;

    platform::ManagedObjectContext* context() const override { return objectContext; }
    QMUndoManager* undoManagerForEditorContent() const override { return m_undoManager; }
    platform::TextRange selectedRange() const override { return selection; }
    void updateSelectionToRange(platform::TextRange range) override { selection = range; }
    void editorContentDidChange() override { ++contentChanges; }
    void redrawTextView() override { ++redraws; }

private:
    QMUndoManager* m_undoManager = nullptr;
};

class TextBuilder {
public:
    TextBuilder& text(const QString& string, const platform::TextAttributes& attributes = {})
    {
        m_text.append(platform::AttributedString(string, attributes));
        return *this;
    }
    TextBuilder& styled(const QString& string, const std::shared_ptr<const QMTextLineStyle>& style)
    {
        return text(string, lineStyleAttributes(style));
    }
    // "\n", U+FFFC, "\n" (either line feed may be left out), the content on
    // U+FFFC, one atomic unit and, when asked, one protected marker over all.
    TextBuilder& placeholder(const std::shared_ptr<const QMTextEmbeddedContent>& content, bool leading = true,
        bool trailing = true, bool isProtected = false)
    {
        const qsizetype start = m_text.length();
        QString characters;
        if (leading)
            characters += u'\n';
        characters += QChar(0xFFFC);
        if (trailing)
            characters += u'\n';
        const platform::TextRange all(start, characters.size());
        m_text.append(platform::AttributedString(characters));
        m_text.setAttributes({}, all);
        m_text.addAttribute(QMTextAttributes::atomicUnit(), platform::attributeValue(QMTextAtomicUnit::create()), all);
        if (isProtected)
            m_text.addAttribute(
                QMTextAttributes::protectedContent(), platform::attributeValue(QMTextProtectedContent::create()), all);
        m_text.addAttribute(QMTextAttributes::embeddedContent(), platform::attributeValue(content),
            platform::TextRange(start + (leading ? 1 : 0), 1));
        return *this;
    }
    platform::MutableAttributedString build() const { return m_text; }

private:
    platform::MutableAttributedString m_text;
};

} // namespace editortest
