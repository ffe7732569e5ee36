// The text storage: edits reaching layout managers, attribute fixing before layout, managers coming
// and going, no font system, views told.
#include "platform/text/TextStorage.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextContainerView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using platform::LayoutManager;
using platform::TextRange;
using platform::TextStorage;

namespace {

// The arguments of one processEditing call, with the text as the manager could read it at that
// moment. A stale or half-edited string would show up in textSeen.
struct EditReport {
    unsigned mask;
    TextRange range;
    qsizetype delta;
    TextRange invalidated;
    QString textSeen;
    bool operator==(const EditReport&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a report when a
// comparison fails.
void PrintTo(const EditReport& r, std::ostream* os)
{
    *os << "{mask " << r.mask << ", range " << r.range.location << "+" << r.range.length << ", delta " << r.delta
        << ", invalidated " << r.invalidated.location << "+" << r.invalidated.length << ", text \""
        << r.textSeen.toStdString() << "\"}";
}

// Notes each call and then lets the real layout manager handle it, so the tests observe normal
// behaviour instead of replacing it.
class RecordingLayoutManager : public LayoutManager {
public:
    // The order list is optional and not owned; when several objects share one, it must outlive
    // them all.
    explicit RecordingLayoutManager(std::vector<QString>* order = nullptr, QString name = {})
        : m_order(order)
        , m_name(std::move(name))
    {
    }
    std::vector<EditReport> reports;

    void processEditing(
        TextStorage& storage, unsigned mask, TextRange range, qsizetype delta, TextRange invalidated) override
    {
        reports.push_back({ mask, range, delta, invalidated, storage.string() });
        if (m_order)
            m_order->push_back(m_name);
        // Without this call the base class would not learn of the edit, and its own record of the
        // text would fall behind the storage.
        LayoutManager::processEditing(storage, mask, range, delta, invalidated);
    }

private:
    std::vector<QString>* m_order;
    QString m_name;
};

// Records the ranges it is asked to fix; optionally changes attributes there.
class FixingStorage : public TextStorage {
public:
    using TextStorage::TextStorage;
    std::vector<TextRange> fixedRanges;
    // Shared with the layout managers to show the sequence of fixing and layout; null when the
    // order doesn't matter.
    std::vector<QString>* order = nullptr;
    bool boldenWhileFixing = false;

protected:
    void fixAttributesInRange(TextRange range) override
    {
        fixedRanges.push_back(range);
        if (order)
            order->push_back(QStringLiteral("fix"));
        // Edits the storage from inside its own edit processing, the case the fixing test is
        // about. An empty range, as a pure deletion can leave, has nothing to make bold.
        if (boldenWhileFixing && range.length > 0)
            addAttribute(QStringLiteral("bold"), true, range);
    }
};

} // namespace

// Each row makes one edit, or one batch, on a fresh storage and expects a single report.
TEST(TextStorage, each_edit_reaches_its_layout_managers_with_mask_range_delta_and_paragraphs)
{
    struct Case {
        const char* name;
        QString text;
        std::function<void(TextStorage&)> edit;
        EditReport expected;
    };
    // Mask 1 stands for attributes, 2 for characters and 3 for both. Ranges are in the text after
    // the edit, and delta is the change in length. Typing X at 4 in "ab\ncd\nef" gives range 4+1
    // and delta 1, and the invalidated range widens to the whole paragraph "cXd\n", 3+4. A
    // deletion leaves an empty range, 3+0, yet still invalidates its paragraph. A typed break
    // invalidates both paragraphs it creates, 0+6.
    const std::vector<Case> cases = {
        { "typed character", QStringLiteral("ab\ncd\nef"),
            [](TextStorage& s) { s.replaceCharacters(TextRange(4, 0), QStringLiteral("X")); },
            { 2, TextRange(4, 1), 1, TextRange(3, 4), QStringLiteral("ab\ncXd\nef") } },
        { "deleted character", QStringLiteral("ab\ncd\nef"),
            [](TextStorage& s) { s.deleteCharacters(TextRange(3, 1)); },
            { 2, TextRange(3, 0), -1, TextRange(3, 2), QStringLiteral("ab\nd\nef") } },
        { "typed break splits a paragraph", QStringLiteral("abcd\nef"),
            [](TextStorage& s) { s.replaceCharacters(TextRange(2, 0), QStringLiteral("\n")); },
            { 2, TextRange(2, 1), 1, TextRange(0, 6), QStringLiteral("ab\ncd\nef") } },
        { "attributes only", QStringLiteral("ab\ncd\nef"),
            [](TextStorage& s) { s.addAttribute(QStringLiteral("k"), 1, TextRange(4, 1)); },
            { 1, TextRange(4, 1), 0, TextRange(3, 3), QStringLiteral("ab\ncd\nef") } },
        { "attributed text replaces characters", QStringLiteral("ab\ncd"),
            [](TextStorage& s) {
                // Attributed text brings its own attributes along, so the mask has both bits
                // although only one call was made.
                s.replaceCharacters(TextRange(0, 1), platform::AttributedString(QStringLiteral("xy")));
            },
            { 3, TextRange(0, 2), 1, TextRange(0, 4), QStringLiteral("xyb\ncd") } },
        { "batched edits report their union once", QStringLiteral("ab\ncd\nef\ngh"),
            [](TextStorage& s) {
                s.beginEditing();
                s.replaceCharacters(TextRange(1, 0), QStringLiteral("1"));
                s.beginEditing();
                // This position counts the "1" already inserted: offset 8 is the "f" of
                // "a1b\ncd\nef\ngh". The union of 1+1 and 8+1 is 1+8, and the paragraphs it
                // touches span 0+10.
                s.addAttribute(QStringLiteral("k"), 1, TextRange(8, 1));
                // Closes only the inner level. Nothing is reported until the outer endEditing, or
                // there would be two reports.
                s.endEditing();
                s.endEditing();
            },
            { 3, TextRange(1, 8), 1, TextRange(0, 10), QStringLiteral("a1b\ncd\nef\ngh") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextStorage storage(c.text);
        RecordingLayoutManager manager;
        storage.addLayoutManager(&manager);
        c.edit(storage);
        // Attaching the manager adds no report of its own, so the single one comes from the edit.
        // The check also guards the call to front below.
        ASSERT_EQ(manager.reports.size(), 1u);
        EXPECT_EQ(manager.reports.front(), c.expected);
    }
}

// The storage and two managers write to one list, which gives the sequence within a single edit.
// Fixing must come first, so that layout sees the final attributes.
TEST(TextStorage, fixing_runs_before_layout_and_its_changes_join_the_edit)
{
    std::vector<QString> order;
    FixingStorage storage(QStringLiteral("hello\nworld"));
    storage.order = &order;
    storage.boldenWhileFixing = true;
    RecordingLayoutManager first(&order, QStringLiteral("first"));
    RecordingLayoutManager second(&order, QStringLiteral("second"));
    storage.addLayoutManager(&first);
    storage.addLayoutManager(&second);

    // The text becomes "hello\nbig world", with the new characters at 6+4.
    storage.replaceCharacters(TextRange(6, 0), QStringLiteral("big "));

    EXPECT_EQ(
        order, (std::vector<QString> { QStringLiteral("fix"), QStringLiteral("first"), QStringLiteral("second") }));
    // Fixing runs once and over the edited characters only. The attribute it adds does not start
    // another round.
    ASSERT_EQ(storage.fixedRanges, (std::vector<TextRange> { TextRange(6, 4) }));
    ASSERT_EQ(first.reports.size(), 1u);
    // Characters typed, attributes added by the fixing: both.
    EXPECT_EQ(first.reports.front().mask, 3u);
    EXPECT_EQ(first.reports.front().range, TextRange(6, 4));
    EXPECT_EQ(first.reports.front().delta, 4);
    // Both managers receive the same finished report, so neither depends on its place in the list.
    EXPECT_EQ(second.reports, first.reports);
    // Offset 7 lies inside the inserted text, so the attribute set during fixing has stayed in the
    // storage.
    EXPECT_TRUE(storage.attribute(QStringLiteral("bold"), 7).toBool());
}

// The storage and its managers refer to each other, and either side may be destroyed first; each
// must then clear the other's reference.
TEST(TextStorage, layout_managers_come_and_go_without_dangling)
{
    // Held by pointer so that the test can destroy the storage while a manager is still attached.
    auto storage = std::make_unique<TextStorage>(QStringLiteral("abc"));
    RecordingLayoutManager kept;
    {
        RecordingLayoutManager temporary;
        storage->addLayoutManager(&kept);
        storage->addLayoutManager(&temporary);
        storage->addLayoutManager(&kept); // twice: still once
        ASSERT_EQ(storage->layoutManagers(), (std::vector<LayoutManager*> { &kept, &temporary }));
    } // destroyed while attached
    EXPECT_EQ(storage->layoutManagers(), (std::vector<LayoutManager*> { &kept }));
    // Notifying a manager that is already gone would touch freed memory here; the remaining one
    // gets exactly one report although it was added twice.
    storage->replaceCharacters(TextRange(3, 0), QStringLiteral("d"));
    EXPECT_EQ(kept.reports.size(), 1u);

    // Moving to another storage leaves the first one.
    TextStorage other(QStringLiteral("xyz"));
    // A manager belongs to one storage at a time, so adding it here detaches it from the first
    // without an explicit removal.
    other.addLayoutManager(&kept);
    EXPECT_TRUE(storage->layoutManagers().empty());
    EXPECT_EQ(kept.textStorage(), &other);
    storage->replaceCharacters(TextRange(0, 0), QStringLiteral("e"));
    // Still the one report from before the move: an edit in the old storage no longer reaches this
    // manager.
    EXPECT_EQ(kept.reports.size(), 1u);

    other.removeLayoutManager(&kept);
    EXPECT_EQ(kept.textStorage(), nullptr);
    EXPECT_TRUE(other.layoutManagers().empty());

    storage->addLayoutManager(&kept);
    storage.reset(); // the storage goes first
    EXPECT_EQ(kept.textStorage(), nullptr);
    // With no storage there is no text to count, and the query answers zero instead of following
    // the old pointer.
    EXPECT_EQ(kept.numberOfGlyphs(), 0);
}

TEST(TextStorage, without_a_font_system_nothing_is_laid_out_and_nothing_breaks)
{
    // This test program has no GUI application.
    TextStorage storage(QStringLiteral("abc\ndef"));
    LayoutManager manager;
    // The container is shared between the manager and its other holders, so a temporary pointer is
    // enough here.
    manager.addTextContainer(std::make_shared<platform::TextContainer>(QSizeF(300, 1000)));
    storage.addLayoutManager(&manager);
    // The count equals the seven characters, the line break included, and is available even though
    // nothing can be laid out.
    EXPECT_EQ(manager.numberOfGlyphs(), 7);
    EXPECT_EQ(manager.paragraphCount(), 2);
    // Queries that need a layout answer with null or an empty rectangle, so callers must be ready
    // for both.
    EXPECT_EQ(manager.textContainerForGlyphAtIndex(0), nullptr);
    EXPECT_EQ(manager.lineFragmentRectForGlyphAtIndex(5), QRectF());
    // Checked after the queries above, to show that asking did not create any layouts either.
    EXPECT_EQ(manager.paragraphLayoutCount(), 0);
}

namespace {

// Records what a container's view is told.
class RecordingContainerView : public platform::TextContainerView {
public:
    struct Edit {
        unsigned mask;
        platform::TextRange range;
        qsizetype delta;
    };
    std::vector<Edit> edits;
    int invalidations = 0;
    // Overrides without calling the base, so the view only counts and stores what it is told.
    void textStorageDidProcessEditing(
        platform::LayoutManager&, unsigned mask, platform::TextRange range, qsizetype delta) override
    {
        edits.push_back({ mask, range, delta });
    }
    void layoutDidInvalidate(platform::LayoutManager&) override { ++invalidations; }
};

} // namespace

TEST(TextStorage, a_containers_view_hears_of_each_processed_edit_and_of_invalid_layout)
{
    platform::TextStorage storage(QStringLiteral("hello world"));
    platform::LayoutManager manager;
    auto container = std::make_shared<platform::TextContainer>();
    manager.addTextContainer(container);
    storage.addLayoutManager(&manager);
    RecordingContainerView view;
    // The container keeps a plain pointer to the view and does not own it, so the view must be
    // detached before it goes away.
    container->setTextView(&view);

    storage.beginEditing();
    storage.replaceCharacters(platform::TextRange(0, 5), QStringLiteral("hi"));
    // The range is in the text as it now stands, after "hello" has become "hi".
    storage.addAttribute(QStringLiteral("x"), 1, platform::TextRange(0, 2));
    EXPECT_TRUE(view.edits.empty()); // not before the edit is processed
    storage.endEditing();
    ASSERT_EQ(view.edits.size(), 1u);
    EXPECT_EQ(view.edits[0].mask, unsigned(platform::EditedCharacters | platform::EditedAttributes));
    EXPECT_EQ(view.edits[0].range, platform::TextRange(0, 2));
    // Five characters became two, 2 - 5 = -3; the attribute change adds nothing to the delta.
    EXPECT_EQ(view.edits[0].delta, -3);
    // Only a lower bound, so layout may be reported invalid more than once for an edit.
    EXPECT_GT(view.invalidations, 0);

    const int before = view.invalidations;
    // A new size changes where lines break without any edit to the text, so the view hears of
    // invalid layout but gets no further edit.
    container->setSize(QSizeF(100, 100));
    EXPECT_GT(view.invalidations, before);

    container->setTextView(nullptr);
    storage.replaceCharacters(platform::TextRange(0, 0), QStringLiteral("x"));
    // The detached view still has only its first edit, although the storage has changed again.
    EXPECT_EQ(view.edits.size(), 1u);
}
