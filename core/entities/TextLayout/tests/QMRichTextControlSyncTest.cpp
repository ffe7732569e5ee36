// Keeping controls in step: one button per code block, resized containers, checkboxes made once,
// and no layout.
#include "core/entities/Editor/Styles/QMTextButtonStyle.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/text/TextContainer.h"
#include "platform/text/tests/FontProcess.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using platform::TextRange;

namespace {

// Records what the layout manager does with it.
template <typename Base> class SyncedControl : public Base {
public:
    explicit SyncedControl(QMRichTextControlType kind)
        : kind(kind)
    {
    }

    QMRichTextControlType kind;
    // Stays a null rectangle until the layout manager places the control, so a changed value shows
    // that a placement took place.
    QRectF currentFrame;
    bool attached = false;
    // Counts calls rather than keeping a flag, so a test can tell one removal from a repeated one;
    // attached alone would look the same after both.
    int removals = 0;
    bool enabled = true;
    std::shared_ptr<const QMTextLineStyle> style;
    // Not owned: the tests compare it with the address of their own storage, which has to outlive
    // its use here.
    QMRichTextStorage* storage = nullptr;
    std::shared_ptr<platform::TextContainer> container;

    QRectF frame() const override { return currentFrame; }
    void setFrame(const QRectF& frame) override { currentFrame = frame; }
    bool isCurrentlyAttachedToContainer() const override { return attached; }
    // Attaching only flips the flag. No view hierarchy exists in these tests, so
    // isCurrentlyAttachedToContainer answers purely from the add and remove calls received.
    void addToContainerView() override { attached = true; }
    void removeFromSuperview() override
    {
        attached = false;
        ++removals;
    }
    std::shared_ptr<const QMTextLineStyle> lineStyle() const override { return style; }
    void setLineStyle(std::shared_ptr<const QMTextLineStyle> lineStyle) override { style = std::move(lineStyle); }
    QMRichTextControlType type() const override { return kind; }
    void setType(QMRichTextControlType type) override { kind = type; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override { enabled = value; }
    QSizeF requestedPadding() const override { return QSizeF(1, 1); }
    QMRichTextStorage* textStorage() const override { return storage; }
    void setTextStorage(QMRichTextStorage* value) override { storage = value; }
    std::shared_ptr<platform::TextContainer> textContainer() const override { return container; }
    void setTextContainer(std::shared_ptr<platform::TextContainer> value) override { container = std::move(value); }
};

// Adds the two images and the toggle handler that the checkbox interface asks for. They are plain
// storage: nothing here draws the images or calls the handler, and a test only looks at whether a
// handler was set.
class SyncedCheckbox : public SyncedControl<QMRichTextCheckbox> {
public:
    SyncedCheckbox()
        : SyncedControl(QMRichTextControlType::checkbox)
    {
    }
    QImage checked, unchecked;
    CheckedStateChanged handler;
    QImage checkedImage() const override { return checked; }
    void setCheckedImage(const QImage& image) override { checked = image; }
    QImage uncheckedImage() const override { return unchecked; }
    void setUncheckedImage(const QImage& image) override { unchecked = image; }
    CheckedStateChanged checkedStateChanged() const override { return handler; }
    void setCheckedStateChanged(CheckedStateChanged value) override { handler = std::move(value); }
};

using SyncedButton = SyncedControl<QMRichTextControl>;

// Makes the controls on request and keeps a shared reference to each one in order of creation. The
// vector sizes therefore count how many were ever made, and a control the layout manager has
// dropped stays alive for the test to inspect.
class SyncDelegate : public QMRichLayoutDelegate {
public:
    // Read on every respondsToCreateRichCheckboxButton call, so a test can switch it off midway
    // and the next query sees the change.
    bool makesCheckboxes = true;
    std::vector<std::shared_ptr<SyncedCheckbox>> checkboxes;
    std::vector<std::shared_ptr<SyncedButton>> buttons;

    bool respondsToCreateRichCheckboxButton() const override { return makesCheckboxes; }
    std::shared_ptr<QMRichTextCheckbox> createRichCheckboxButton() override
    {
        checkboxes.push_back(std::make_shared<SyncedCheckbox>());
        return checkboxes.back();
    }
    bool respondsToCreateRichCodeBlockButton() const override { return true; }
    std::shared_ptr<QMRichTextControl> createRichCodeBlockButton() override
    {
        buttons.push_back(std::make_shared<SyncedButton>(QMRichTextControlType::codeBlock));
        return buttons.back();
    }
};

// Builds the code block style that carries a button, the one SyncSetup gives its second line.
std::shared_ptr<QMTextLineStyle> codeWithButton()
{
    // The button is set on a mutable copy, so the style handed out by codeStyle() is not the
    // object being changed.
    auto style = editortest::codeStyle()->mutableCopy();
    style->setButtonStyle(std::make_shared<QMTextButtonStyle>(
        false, nullptr, nullptr, QStringLiteral("code"), QMTextButtonStyle::Handler()));
    return style;
}

// "task\n" a checked-list line, "code\n" a code block with its button, "plain".
struct SyncSetup {
    // Both styles stay reachable as members because the controls are looked up by style
    // identifier: a test finds the button with code->identifier().
    std::shared_ptr<QMTextLineStyle> task = editortest::listStyle(QMTextLineListStyleChecked, 0, false, 1);
    std::shared_ptr<QMTextLineStyle> code = codeWithButton();
    // The storage is declared before the layout manager and is therefore destroyed after it.
    QMRichTextStorage storage;
    QMRichLayoutManager layoutManager;
    std::shared_ptr<SyncDelegate> delegate = std::make_shared<SyncDelegate>();
    std::shared_ptr<platform::TextContainer> container = std::make_shared<platform::TextContainer>(QSizeF(500, 1000));

    SyncSetup()
    {
        storage.setDefaultFont(texttest::dejaVuSans(15));
        // The text is loaded before the layout manager is attached, so the manager starts with the
        // complete three-line text; later changes reach it as edits of the storage.
        storage.loadPrevalidatedStorageString(editortest::TextBuilder()
                                                  .styled(QStringLiteral("task\n"), task)
                                                  .styled(QStringLiteral("code\n"), code)
                                                  .text(QStringLiteral("plain"))
                                                  .build());
        // Delegate and container are in place before the manager joins the storage, so whatever
        // attaching sets off already finds both.
        layoutManager.setRichLayoutDelegate(delegate);
        layoutManager.addTextContainer(container);
        storage.addLayoutManager(&layoutManager);
    }
    // The destructor body runs before any member is destroyed, so the manager is detached while
    // both it and the storage are still whole.
    ~SyncSetup() { storage.removeLayoutManager(&layoutManager); }
};

} // namespace

// The layout checks run in a forked child, which must not make checkboxes:
// their image look-up may log, and a forked child must not take the locks
// of threads it left behind. Checkbox making is checked in this process.
TEST(QMRichTextControlSync, oneButtonPerCodeBlockFollowingTheText)
{
    // Positions follow from the text: "task\n" fills characters 0 to 4, so index 5 is the start of
    // "code", and replacing TextRange(0, 5) deletes exactly the first line. The button reference
    // points into the delegate's vector; it stays valid because no second button is made, which
    // the repeated size checks confirm, and the delegate's share keeps the object readable after
    // its removal.
    EXPECT_WITH_FONTS({
        SyncSetup setup;
        setup.delegate->makesCheckboxes = false;
        setup.layoutManager.syncTextControls();
        EXPECT_TRUE(setup.delegate->checkboxes.empty()) << "a delegate without checkboxes gets none";
        ASSERT_EQ(setup.delegate->buttons.size(), 1u);
        const auto& button = setup.delegate->buttons.front();
        EXPECT_EQ(setup.layoutManager.textControls().size(), 1u);
        EXPECT_EQ(setup.layoutManager.textControls().at(setup.code->identifier()), button);
        EXPECT_TRUE(button->attached);
        EXPECT_EQ(button->storage, &setup.storage);
        EXPECT_EQ(button->container, setup.container);
        EXPECT_TRUE(button->style->isEqual(*setup.code));
        EXPECT_FALSE(setup.layoutManager.needSyncTextControls());
        // Below the code line (the second), at least 40 × 36.
        EXPECT_GE(button->currentFrame.width(), 40);
        EXPECT_GE(button->currentFrame.height(), 36);
        EXPECT_GT(button->currentFrame.y(), setup.layoutManager.lineFragmentRectForGlyphAtIndex(5).y());

        // Again: the same view, nothing made anew; a read-only storage
        // disables it.
        setup.storage.setUserEditable(false);
        setup.layoutManager.syncTextControls();
        EXPECT_EQ(setup.delegate->buttons.size(), 1u);
        EXPECT_FALSE(button->enabled);

        // Another line leaves the text: the view stays; the code line
        // leaves: its view goes at the edit's end.
        setup.storage.replaceCharacters(TextRange(0, 5), QString());
        EXPECT_TRUE(button->attached);
        EXPECT_EQ(setup.delegate->buttons.size(), 1u);
        // (The content fixer may have put a blank line around the block.)
        setup.storage.replaceCharacters(
            TextRange(0, setup.storage.string().indexOf(QStringLiteral("plain"))), QString());
        EXPECT_FALSE(button->attached);
        EXPECT_TRUE(setup.layoutManager.textControls().empty());
    });
}

// The container shrinks from 500 to 300 with no edit and no explicit sync call. The frame has to
// stay as it was right after setSize and move only when the queued work runs, ending with x lower
// by exactly 500 - 300 = 200.
TEST(QMRichTextControlSync, aResizedContainerPlacesTheViewsAgainWithoutAnEdit)
{
    EXPECT_WITH_FONTS({
        SyncSetup setup;
        setup.delegate->makesCheckboxes = false;
        setup.layoutManager.syncTextControls();
        ASSERT_EQ(setup.delegate->buttons.size(), 1u);
        const auto& button = setup.delegate->buttons.front();
        const QRectF before = button->currentFrame;
        // The button sits at the trailing edge: 200 points less room moves it.
        setup.container->setSize(QSizeF(300, 1000));
        EXPECT_EQ(button->currentFrame, before) << "placed again only once the main queue runs";
        for (int round = 0; round < 20 && button->currentFrame == before; ++round) {
            // Each round serves both the Qt event loop and the main dispatch queue, since the
            // placement may need either. The loop ends at the first frame change; after 20 rounds
            // without one it gives up, and the position check below fails instead of the test
            // hanging.
            QCoreApplication::processEvents();
            platform::DispatchQueue::drainMainQueue();
        }
        EXPECT_DOUBLE_EQ(button->currentFrame.x(), before.x() - 200);
        EXPECT_FALSE(setup.layoutManager.needSyncTextControls());
        EXPECT_EQ(setup.delegate->buttons.size(), 1u) << "the same view, moved";
    });
}

// Calls textControl directly with a style, with no text, container or sync pass, so only the
// choice, reuse and replacement of controls is exercised. No layout is needed, which lets it run
// in this process.
TEST(QMRichTextControlSync, checkboxesAreMadeOnceAndReplacedByTheOtherKind)
{
    QMRichTextStorage storage;
    QMRichLayoutManager layoutManager;
    // The manager has to be attached before the first control is requested, because the control is
    // expected to carry this storage.
    storage.addLayoutManager(&layoutManager);
    auto delegate = std::make_shared<SyncDelegate>();
    layoutManager.setRichLayoutDelegate(delegate);
    const auto task = editortest::listStyle(QMTextLineListStyleChecked);

    const auto made = layoutManager.textControl(task);
    ASSERT_EQ(delegate->checkboxes.size(), 1u);
    EXPECT_EQ(made, delegate->checkboxes.front());
    EXPECT_EQ(delegate->checkboxes.front()->storage, &storage);
    EXPECT_TRUE(delegate->checkboxes.front()->handler) << "the toggle reaches the mutator";
    // A second request with the same style must return the same object; the unchanged vector size
    // shows that the delegate was not asked to make another.
    EXPECT_EQ(layoutManager.textControl(task), made) << "reused by identifier";
    EXPECT_EQ(delegate->checkboxes.size(), 1u);

    // The same line becomes the end of a code block: a button replaces the
    // checkbox, which leaves its superview.
    auto asCode = task->mutableCopy();
    // The copy keeps the identifier of task, so both styles address the same entry. Only the list
    // style differs, and without it the manager asks for a code block button instead of a
    // checkbox.
    asCode->setListStyle(QMTextLineListStyleNone);
    const auto button = layoutManager.textControl(asCode);
    ASSERT_EQ(delegate->buttons.size(), 1u);
    EXPECT_EQ(button, delegate->buttons.front());
    EXPECT_EQ(delegate->checkboxes.front()->removals, 1);
    // Looked up with the identifier of the original style: the button took over the checkbox's
    // entry rather than being added beside it.
    EXPECT_EQ(layoutManager.textControls().at(task->identifier()), button);

    // A delegate that makes no checkboxes: none, and the entry goes.
    delegate->makesCheckboxes = false;
    // The entry still holds the button, which is the wrong kind for a checked-list style. It is
    // taken out even though no replacement can be made, hence the null result, the empty map and
    // the button's single removal.
    EXPECT_EQ(layoutManager.textControl(task), nullptr);
    EXPECT_TRUE(layoutManager.textControls().empty());
    EXPECT_EQ(delegate->buttons.front()->removals, 1);
    // Detached by hand because the manager, declared after the storage, is destroyed first.
    storage.removeLayoutManager(&layoutManager);
}

// The delegate keeps its default of making checkboxes, so an empty checkbox list can only come
// from the absent layout, not from a refusal.
TEST(QMRichTextControlSync, withoutLayoutNoViewIsMadeAndSynchronisationIsAskedAgain)
{
    // No font system here: nothing is laid out, so no line has a container.
    QMRichTextStorage storage;
    storage.loadPrevalidatedStorageString(
        editortest::TextBuilder()
            .styled(QStringLiteral("task"), editortest::listStyle(QMTextLineListStyleChecked))
            .build());
    QMRichLayoutManager layoutManager;
    auto delegate = std::make_shared<SyncDelegate>();
    layoutManager.setRichLayoutDelegate(delegate);
    layoutManager.addTextContainer(std::make_shared<platform::TextContainer>(QSizeF(500, 1000)));
    storage.addLayoutManager(&layoutManager);
    layoutManager.syncTextControls();
    EXPECT_TRUE(delegate->checkboxes.empty());
    EXPECT_TRUE(layoutManager.textControls().empty());
    // The flag has to be clear straight after the pass. Otherwise the final check could be met by
    // a request left over from before, not by the retry.
    EXPECT_FALSE(layoutManager.needSyncTextControls());
    // The retry goes through the main operation queue: let it run.
    for (int round = 0; round < 20 && !layoutManager.needSyncTextControls(); ++round) {
        // Runs until the retry raises the flag, for at most 20 rounds; if it never comes, the
        // expectation below reports it.
        QCoreApplication::processEvents();
        platform::DispatchQueue::drainMainQueue();
    }
    EXPECT_TRUE(layoutManager.needSyncTextControls()) << "asked again from the main queue";
    // Ends the link while both objects still exist; the manager goes out of scope before the
    // storage.
    storage.removeLayoutManager(&layoutManager);
}
