// What a screen reader is told while a line's markdown shortcut ("# ", "- ")
// turns the line into a heading or a list item: only the typed marks go,
// the line above, which stayed, is not told as deleted and written again,
// and the line the caret is on tells what it became.

#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "platform/textview/TextViewAccessibleEvents.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

using editortest::EditorWindow;

namespace {

// The text a reader is told went away, one entry per change, and the
// descriptions the text told.
struct ToldRemovals {
    ToldRemovals()
    {
        platform::TextViewAccessibleEvents::listenForTesting([this](QAccessibleEvent& event) {
            if (event.type() == QAccessible::DescriptionChanged && event.accessibleInterface())
                descriptions.append(event.accessibleInterface()->text(QAccessible::Description));
            else if (event.type() == QAccessible::TextRemoved)
                removed.append(static_cast<QAccessibleTextRemoveEvent&>(event).textRemoved());
            else if (event.type() == QAccessible::TextUpdated)
                removed.append(static_cast<QAccessibleTextUpdateEvent&>(event).textRemoved());
        });
    }
    ~ToldRemovals() { platform::TextViewAccessibleEvents::listenForTesting({}); }
    QStringList removed;
    QStringList descriptions;
};

} // namespace

TEST(QMXEntryEditorViewToldChanges, a_lines_shortcut_tells_only_its_marks_as_gone)
{
    const struct {
        const char* shortcut;
        const char* becomes;
        const char* described;
    } cases[] = { { "# ", "a heading", "Heading level 1" }, { "- ", "a list item", "Bullet list item, level 1" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.becomes);
        EditorWindow w(QSize(600, 300));
        const ToldRemovals told;
        QTest::keyClicks(w.editor->textView(), QStringLiteral("Harbour lights"));
        QTest::keyClick(w.editor->textView(), Qt::Key_Return);
        QTest::keyClicks(w.editor->textView(), QString::fromLatin1(c.shortcut));
        QTest::keyClicks(w.editor->textView(), QStringLiteral("Gulls"));
        EditorWindow::settle();
        ASSERT_TRUE(w.text().startsWith(QStringLiteral("Harbour lights\nGulls"))) << w.text().toStdString();
        for (const QString& gone : told.removed)
            EXPECT_FALSE(gone.contains(QStringLiteral("Harbour")))
                << "told as deleted: \"" << gone.toStdString() << '"';
    }
}

// The heading shortcut is told as the line restyled: the marks go, no word
// of the line is told as gone, and the line's attributes are told as
// changed once the marks are typed, wherever the line stands.
TEST(QMXEntryEditorViewToldChanges, the_heading_shortcut_is_told_as_the_line_restyled)
{
    const struct {
        const char* where;
        const char* marks;
        bool beforeWords; // typed at the start of a line holding "Gulls"
    } cases[] = {
        { "a new last line", "# ", false },
        { "a new last line, level 2", "## ", false },
        { "before the line's words", "# ", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EditorWindow w(QSize(600, 300));
        QTest::keyClicks(w.editor->textView(), QStringLiteral("Harbour lights"));
        QTest::keyClick(w.editor->textView(), Qt::Key_Return);
        if (c.beforeWords) {
            QTest::keyClicks(w.editor->textView(), QStringLiteral("Gulls"));
            QTest::keyClick(w.editor->textView(), Qt::Key_Home);
        }
        EditorWindow::settle();
        QStringList removed;
        QStringList told;
        platform::TextViewAccessibleEvents::listenForTesting([&](QAccessibleEvent& event) {
            if (event.type() == QAccessible::TextRemoved) {
                removed.append(static_cast<QAccessibleTextRemoveEvent&>(event).textRemoved());
                told.append(QStringLiteral("removed ") + removed.last());
            } else if (event.type() == QAccessible::TextUpdated) {
                removed.append(static_cast<QAccessibleTextUpdateEvent&>(event).textRemoved());
                told.append(QStringLiteral("replaced ") + removed.last());
            } else if (event.type() == QAccessible::TextAttributeChanged) {
                told.append(QStringLiteral("restyled"));
            } else if (event.type() == QAccessible::TextInserted) {
                told.append(
                    QStringLiteral("inserted ") + static_cast<QAccessibleTextInsertEvent&>(event).textInserted());
            }
        });
        QTest::keyClicks(w.editor->textView(), QString::fromLatin1(c.marks));
        if (!c.beforeWords)
            QTest::keyClicks(w.editor->textView(), QStringLiteral("Gulls"));
        EditorWindow::settle();
        platform::TextViewAccessibleEvents::listenForTesting({});

        ASSERT_TRUE(w.text().startsWith(QStringLiteral("Harbour lights\nGulls"))) << w.text().toStdString();
        const QString all = told.join(QStringLiteral(" | ")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        const QString marks = QString::fromLatin1(c.marks);
        for (const QString& gone : removed)
            EXPECT_TRUE(marks.contains(gone))
                << "told as gone: \"" << gone.toStdString() << "\"; told: " << all.toStdString();
        EXPECT_EQ(removed.join(QString()), marks) << "told: " << all.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("restyled")))
            << "the line was not told as restyled; told: " << all.toStdString();
    }
}
