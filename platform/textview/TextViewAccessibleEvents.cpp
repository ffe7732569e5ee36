// Text views' text, caret and selection events for screen readers, from
// every change their storage and selection go through.
#include "platform/textview/TextViewAccessibleEvents.h"

#include "platform/textview/TextView.h"
#include "platform/textview/TextViewAccessible.h"

#include <QAccessible>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace platform {

namespace {

// Starts every live text view's telling when accessibility becomes active
// (a screen reader starts after the windows), and stops it after.
class TellingSwitch final : public QAccessible::ActivationObserver {
public:
    static TellingSwitch& shared()
    {
        static TellingSwitch* observer = [] {
            auto* made = new TellingSwitch;
            QAccessible::installActivationObserver(made);
            return made;
        }();
        return *observer;
    }
    void accessibilityActiveChanged(bool active) override
    {
        for (TextViewAccessibleEvents* events : m_live) {
            if (active)
                events->startTelling();
            else
                events->stopTelling();
        }
    }
    std::set<TextViewAccessibleEvents*> m_live;
};

std::function<void(QAccessibleEvent&)>& testingListener()
{
    static std::function<void(QAccessibleEvent&)> listener;
    return listener;
}

bool readersListen()
{
    return testingListener() || QAccessible::isActive();
}

qsizetype commonPrefix(const QString& a, const QString& b, qsizetype limit)
{
    qsizetype length = 0;
    const qsizetype most = std::min({ a.size(), b.size(), limit });
    while (length < most && a.at(length) == b.at(length))
        ++length;
    return length;
}

qsizetype commonSuffix(const QString& a, const QString& b, qsizetype limit)
{
    qsizetype length = 0;
    const qsizetype most = std::min({ a.size(), b.size(), limit });
    while (length < most && a.at(a.size() - 1 - length) == b.at(b.size() - 1 - length))
        ++length;
    return length;
}

std::vector<int> headingLevels(const TextViewReading& reading)
{
    std::vector<int> levels;
    levels.reserve(reading.headings().size());
    for (const TextViewReading::Heading& heading : reading.headings())
        levels.push_back(heading.level);
    return levels;
}

} // namespace

void TextViewAccessibleEvents::tell(QAccessibleEvent& event)
{
    if (testingListener())
        testingListener()(event);
    else
        QAccessible::updateAccessibility(&event);
}

TextViewAccessibleEvents::TextViewAccessibleEvents(TextView& view)
    : m_view(view)
{
    TellingSwitch::shared().m_live.insert(this);
    // Once the view is whole (its own reading of paragraphs in place).
    QTimer::singleShot(0, &view, [this] {
        if (readersListen() && !m_told)
            startTelling();
    });
}

TextViewAccessibleEvents::~TextViewAccessibleEvents()
{
    TellingSwitch::shared().m_live.erase(this);
}

const TextViewReading& TextViewAccessibleEvents::reading()
{
    if (!m_reading)
        m_reading.emplace(m_view);
    return *m_reading;
}

void TextViewAccessibleEvents::startTelling()
{
    m_reading.reset();
    m_told = reading().text();
    m_toldHeadingLevels = headingLevels(reading());
}

void TextViewAccessibleEvents::listenForTesting(std::function<void(QAccessibleEvent&)> listener)
{
    testingListener() = std::move(listener);
    TellingSwitch::shared().accessibilityActiveChanged(readersListen());
}

bool TextViewAccessibleEvents::isTelling() const
{
    return m_told.has_value();
}

void TextViewAccessibleEvents::stopTelling()
{
    m_told.reset();
}

void TextViewAccessibleEvents::viewWillReplace(TextRange range, qsizetype length)
{
    m_viewReplacement = std::pair(range.location, length);
}

void TextViewAccessibleEvents::textDidChange(bool charactersChanged, TextRange /*newCharRange*/)
{
    m_reading.reset();
    if (!readersListen()) {
        m_told.reset();
        return;
    }
    const bool knewBefore = m_told.has_value();
    const QString before = m_told.value_or(QString());
    const TextViewReading& now = reading();
    const QString& after = now.text();
    m_told = after;
    if (!charactersChanged) {
        QAccessibleEvent changed(&m_view, QAccessible::TextAttributeChanged);
        tell(changed);
    }
    if (knewBefore && before != after) {
        // A change the view made itself is told where it was made: the
        // common start reaches no further than that place and the common
        // end no further back than its end, so a letter typed beside the
        // same letter is told where it was typed. Any other change (an
        // attribute change altering only markers, a line restyled whole as
        // its markup is taken away, which the storage reports as edited from
        // far before) is told as what differs, without the words around it
        // that stayed.
        qsizetype startLimit = after.size();
        qsizetype endLimit = after.size();
        if (charactersChanged && m_viewReplacement) {
            const auto [location, length] = *m_viewReplacement;
            startLimit = now.toReader(location);
            endLimit = after.size() - now.toReader(std::min(location + length, m_view.string().size()));
        }
        const qsizetype prefix = commonPrefix(before, after, startLimit);
        const qsizetype suffix
            = commonSuffix(before, after, std::min({ endLimit, before.size() - prefix, after.size() - prefix }));
        const QString removed = before.mid(prefix, before.size() - suffix - prefix);
        const QString inserted = after.mid(prefix, after.size() - suffix - prefix);
        if (removed.isEmpty()) {
            QAccessibleTextInsertEvent event(&m_view, int(prefix), inserted);
            tell(event);
        } else if (inserted.isEmpty()) {
            QAccessibleTextRemoveEvent event(&m_view, int(prefix), removed);
            tell(event);
        } else {
            QAccessibleTextUpdateEvent event(&m_view, int(prefix), removed, inserted);
            tell(event);
        }
    }
    // A line that became a heading (or left one, or changed its level) as
    // its markup was typed or taken away is told as restyled too: what the
    // text told of it was its characters only.
    std::vector<int> levels = headingLevels(now);
    if (charactersChanged && knewBefore && levels != m_toldHeadingLevels) {
        QAccessibleEvent restyled(&m_view, QAccessible::TextAttributeChanged);
        tell(restyled);
    }
    // Headings that came or went come or go as the text's children.
    const bool headingsCameOrWent = levels.size() != m_toldHeadingLevels.size();
    m_toldHeadingLevels = std::move(levels);
    if (headingsCameOrWent) {
        if (auto* accessible = dynamic_cast<TextViewAccessible*>(QAccessible::queryAccessibleInterface(&m_view)))
            accessible->syncHeadings(true);
    }
}

void TextViewAccessibleEvents::selectionDidChange(TextRange oldRange)
{
    if (!readersListen())
        return;
    const TextViewReading& now = reading();
    const TextRange range = m_view.selectedRange();
    QAccessibleTextCursorEvent caret(&m_view, int(now.toReader(m_view.selectionHead())));
    tell(caret);
    // A line of a list is told by its kind and level as the caret lands on it.
    if (auto* accessible = dynamic_cast<TextViewAccessible*>(QAccessible::queryAccessibleInterface(&m_view)))
        accessible->tellCaretLine();
    if (!range.isEmpty() || !oldRange.isEmpty()) {
        QAccessibleTextSelectionEvent selection(
            &m_view, int(now.toReader(range.location)), int(now.toReader(range.end())));
        tell(selection);
    }
}

} // namespace platform
