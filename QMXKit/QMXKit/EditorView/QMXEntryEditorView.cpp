// The rich-text editor of one entry: building the core's text model, showing it, and loading an
// entry's body.
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/foundation/Appearance/QMSystemAppearance.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "QMXKit/EditorControls/QMXAssistantEditorPopover.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXLengthLimitNotice.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/TextStyles/TextStyles.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/entities/Attachments/Video/QMVideoAutoplayManager.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegateTextView.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/entities/TextLayout/QMRichTextContainer.h"

#include "platform/text/TextContainer.h"
#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/ResponderChain.h"

#include <QTimer>
#include <QGuiApplication>

#include <algorithm>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

// The editing delegate passes the text view's calls it does not answer
// itself to the editor view through this.
class QMXEntryEditorView::TextViewDelegateBridge final : public QMEditorTextViewDelegate {
public:
    // Holds a plain reference, so it may be called only while the editor view lives. The view's
    // destructor drops the editing delegate that makes the calls.
    explicit TextViewDelegateBridge(QMXEntryEditorView& view)
        : m_view(view)
    {
    }

    // Has to agree with the methods overridden here: another forwarded call needs its selector
    // added to this answer too.
    bool respondsToSelector(const QString& selector) const override
    {
        return selector == QLatin1String("textDidChange:");
    }
    QString className() const override { return QStringLiteral("QMXEntryEditorView"); }
    void textDidChange(QMEditorEditingTextView&) override { m_view.textDidChange(); }

private:
    QMXEntryEditorView& m_view;
};

QMXEntryEditorView::QMXEntryEditorView(QWidget* parent)
    : QWidget(parent)
{
    commonInit();
}

QMXEntryEditorView::~QMXEntryEditorView()
{
    // The order of the whole destructor counts: first whatever can call back into the view, then
    // the placed controls, the text view, and last the model they all use.
    clearCurrentAssistantPopover();
    // A QPointer to this view is not yet null while this destructor runs, so the guards in the
    // callbacks would let a late call through to a model being taken apart. Dropping the observers
    // first prevents that.
    m_textStyleObserver.reset();
    m_fontSizeObserver.reset();
    m_autoBoldObserver.reset();
    m_animationTimer.reset();
    m_retiredAnimationTimer.reset();
    // The views the layout placed over the text leave it first: the text
    // view would delete them while the layout manager still holds them.
    if (m_layoutManager) {
        m_layoutManager->removeAllTextControls();
        m_layoutManager->invalidateMomentHandlers();
    }
    // The text view goes before the model it shows.
    delete m_textView;
    m_textView = nullptr;
    // The storage was given the layout manager as a plain pointer and must let go of it before the
    // member that owns it is destroyed.
    if (m_layoutManager)
        m_textStorage->removeLayoutManager(m_layoutManager.get());
    // The delegate was built on the mutator, so it goes first. The storage keeps a plain pointer
    // to the mutator as well and is told to forget it before the last line gives it up.
    m_editingDelegate.reset();
    m_textStorage->setMutator(nullptr);
    m_contentMutator.reset();
}

// A 13-point desktop font gives 1.3 and a 10-point one 1.0. An 8-point font would give 0.8 but is
// raised to 1.0, so a small desktop font does not shrink the entry. The same floor catches a font
// sized in pixels, for which Qt reports -1 points.
double QMXEntryEditorView::desktopFontScalingFactor()
{
    return std::max(1.0, QGuiApplication::font().pointSizeF() / 10.0);
}

// Each step builds on the ones before: the font needs the scaling factor, the storage needs the
// font and the colour mode, the text view needs the layout manager made with the storage, and the
// observers act on all of them.
void QMXEntryEditorView::commonInit()
{
    m_shouldAllowDragging = true;
    m_maxContentWidth = 700;
    // The text size preference is for a 10-point desktop font; a larger
    // desktop font makes the entry's text larger with the rest.
    m_fontScalingFactor = desktopFontScalingFactor();
    // Called for its effect: it builds the font and caches it in m_font, with the scaling factor
    // set just above.
    font();
    m_selectable = true;
    m_imageVariant = QMCacheImageTypeOriginal;
    m_adjustForMinimumMargin = false;
    // The text colours follow the desktop's palette: a dark theme gets the
    // dark variants, or #222 text would sit on a dark base.
    m_styledDark = qm_paletteIsDark(palette());
    // A static setting of the stylist, so all editors share it. It is made before the storage
    // exists, so that the first text is already styled in the right colours.
    QMTextStylist::setUsesDarkModeColors(m_styledDark);
    setupTextStorage();
    setupTextView();
    setupAssistantPopover();
    observePreferences();
    QMEdgeInsets margins;
    margins.top = 5;
    margins.bottom = 5;
    m_layoutManager->setContentMargins(margins);
    setEditorConfig();
    // A theme or font switched while the entry is open restyles its text.
    platform::followAppearance(this, [this](platform::AppearanceChange change) {
        if (change == platform::AppearanceChange::palette) {
            // Only a change between light and dark matters here. Moving from one light palette to
            // another leaves the text as it is.
            const bool dark = qm_paletteIsDark(palette());
            if (dark == m_styledDark)
                return;
            m_styledDark = dark;
            QMTextStylist::setUsesDarkModeColors(dark);
            // The font is the same as before; the call is made because handing the storage its
            // default font again restyles the text, with the host told to ignore the changes.
            fontChanged();
        } else if (const double factor = desktopFontScalingFactor();
                   m_followsDesktopFont && factor != m_fontScalingFactor) {
            // Reached only while the factor still follows the desktop; setFontScalingFactor() ends
            // that for good. A desktop font going from 10 to 12 points takes the factor from 1.0
            // to 1.2.
            m_fontScalingFactor = factor;
            fontChanged();
        }
    });
    // The action forms the host's menus send; a read-only entry takes none.
    const std::pair<const char*, void (QMXEntryEditorView::*)()> formatting[] = {
        { "doBold:", &QMXEntryEditorView::doBold },
        { "doItalic:", &QMXEntryEditorView::doItalic },
        { "doIndent:", &QMXEntryEditorView::doIndent },
        { "doOutdent:", &QMXEntryEditorView::doOutdent },
        { "doTask:", &QMXEntryEditorView::doTask },
        { "doHighlight:", &QMXEntryEditorView::doHighlight },
        { "doHeader4:", &QMXEntryEditorView::doHeader4 },
        { "doHeader5:", &QMXEntryEditorView::doHeader5 },
        { "doHeader6:", &QMXEntryEditorView::doHeader6 },
        { "doRuleLine:", &QMXEntryEditorView::doRuleLine },
    };
    for (const auto& [selector, command] : formatting) {
        // The table holds member function pointers, so one loop serves all the commands. A new
        // entry needs a selector ending in a colon and a method without arguments.
        registerAction(
            QString::fromLatin1(selector),
            [this, command = command](const platform::ActionSender&) {
                // The same condition enables the menu item below. It is asked again here because
                // an action can be sent without a menu having checked it first.
                if (acceptsEdits())
                    (this->*command)();
            },
            [this](QAction*) { return acceptsEdits(); });
    }
}

void QMXEntryEditorView::setupTextStorage()
{
    // Read before anything is replaced, since string() needs both the old storage and the old
    // content builder. On the first call there is no storage and nothing to keep.
    const QString kept = m_textStorage ? string() : QString();
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    m_contentBuilder = std::make_unique<QMEditorContentBuilder>();
    m_contentBuilder->intoAttributesConverter().setShouldAutoTitleFirstLine(prefs.autoBoldFirstLine());

    m_textStorage = std::make_unique<QMRichTextStorage>();
    m_textStorage->setLogAllChangesLevel(QMTextStorage::logLevelFromEnvironment());
    // The three objects are built in the order in which they depend on each other: the mutator on
    // the storage, the editing delegate on the mutator. The storage gets a plain pointer back to
    // the mutator, which the destructor clears.
    m_contentMutator = std::make_shared<QMEditorRichContentMutator>(*m_textStorage, this);
    m_textStorage->setMutator(m_contentMutator.get());
    m_editingDelegate = std::make_unique<QMRichEditorEditingDelegate>(*m_contentMutator);
    m_editingDelegate->setScrollToCentrallyVisible(false);
    // The callback is kept by the delegate, so it checks that the view is still there, and also
    // that the text view exists, which is not the case until setupTextView() has run.
    QPointer<QMXEntryEditorView> notified(this);
    m_editingDelegate->setLengthLimitReachedCallback([notified] {
        if (notified && notified->m_textView)
            QMXShowLengthLimitNotice(*notified->m_textView);
    });
    m_textViewDelegateBridge = std::make_shared<TextViewDelegateBridge>(*this);
    m_editingDelegate->setTextViewDelegate(m_textViewDelegateBridge);
    m_syncSelectionStyleChangeToRightSide = false;
    m_textStorage->setAutoStyleMarkdownSyntax(!m_readOnly);

    // The default font, paragraph style and first-line setting are made as one group of edits,
    // before any text is put back, so that restored text is set up with them.
    m_textStorage->beginEditing();
    m_textStorage->setDefaultFont(font());
    m_textStorage->setDefaultParagraphStyle(defaultParagraphStyle());
    m_textStorage->setAutoBoldFirstLine(prefs.autoBoldFirstLine());
    m_textStorage->endEditing();

    if (!kept.isEmpty())
        setString(kept);
    // On the first build there is no text view yet, so this reaches the storage alone;
    // setupTextView() calls it again once there is a view to switch.
    syncReadOnlyToStorage();

    // Owned by this view, while the storage receives a plain pointer. It is made after the kept
    // text is back in the storage.
    m_layoutManager = std::make_unique<QMRichLayoutManager>();
    m_textStorage->addLayoutManager(m_layoutManager.get());
    m_layoutManager->setMutator(m_contentMutator);
    m_layoutManager->setTextMargin(textInsetMargin());
    m_layoutManager->setAllowsNonContiguousLayout(false);
    installLayoutDelegate();
    QPointer<QMXEntryEditorView> self(this);
    // Links keep their one light blue in the text; drawn, it is darkened as
    // a journal's name is until it reads on the editor's ground.
    m_layoutManager->setShownColour([self](const QColor& named) {
        // Every colour but the link blue is passed through as it came, and so is the blue itself
        // once the view is gone.
        if (!self || named != QMTextStylist::linkColor())
            return named;
        const QPalette& palette = self->palette();
        // A PDF is drawn on white paper whatever the desktop's palette.
        if (!QMTextStylist::usesDarkModeColors() && qm_paletteIsDark(palette))
            return platform::readableOn(named, { QColor(Qt::white) });
        // Both grounds are given, as the text may stand on either the base or the window colour of
        // the palette.
        return platform::readableOn(named, { palette.color(QPalette::Base), palette.color(QPalette::Window) });
    });
    // The layout manager may ask after the view has gone; it then gets a null handler.
    m_layoutManager->setHandlerForMomentType([self](const QMEmbeddedURLType& type) -> QMEmbeddedContentHandlerRef {
        return self ? self->createHandlerForMomentType(type) : nullptr;
    });
}

void QMXEntryEditorView::setupTextView()
{
    m_textContainer
        = std::make_shared<QMRichTextContainer>(QSizeF(std::max(1, width()), platform::TextContainer::LargestSize));
    // The container starts at least 1 wide, because the widget may have no width yet. From here on
    // its width follows the text view, while its height stays at the largest size so that the text
    // can grow downwards and scroll.
    m_textContainer->setWidthTracksTextView(true);
    m_textContainer->setHeightTracksTextView(false);
    m_textContainer->setLineFragmentPadding(0);
    m_layoutManager->addTextContainer(m_textContainer);

    m_undoManager = std::make_unique<QMUndoManager>();
    // A child of this widget, yet the destructor deletes it by hand: left to Qt it would go after
    // the members of this class, and so after the model it shows.
    m_textView = new QMXEditorTextView(m_textContainer, this);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setAccessibleName(
        QMMainLocalizedString(QStringLiteral("Entry Text"), QStringLiteral("Screen reader name of the editor")));
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->setTextContainerInset(QSizeF(0, 5));
    m_textView->setAllowsUndo(true);
    // The undo manager and the editing delegate are passed as plain pointers and stay owned here,
    // so both must outlive the text view.
    m_textView->setEditorUndoManager(m_undoManager.get());
    m_textView->setRichEditingDelegate(m_editingDelegate.get());
    m_textView->setEditorDelegate(this);
    // The same figure as m_maxContentWidth in commonInit(), but written out on its own, so
    // changing one leaves the other as it was.
    m_textView->setPreferredMaxLayoutWidth(700);
    m_textView->setUsesFindBar(true);
    // An empty entry has no character whose style could be continued, so the first key typed takes
    // its font and paragraph style from here.
    m_textView->setTypingAttributes(defaultAttributes());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_textView);
    // Focus given to the editor goes on to the text view, so callers need not know which widget
    // takes the keys.
    setFocusProxy(m_textView);
    syncReadOnlyToStorage();
    // Scrolling changes which videos show: autoplay follows.
    QPointer<QMXEntryEditorView> self(this);
    connect(m_textView->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self)
            self->configureVideoManager();
    });
}

void QMXEntryEditorView::observePreferences()
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    QPointer<QMXEntryEditorView> self(this);
    // Shared by the text style and the font size, since either one makes the cached font out of
    // date.
    const auto refont = [self](QMPrefsAbstract*, const QString&) {
        if (self)
            self->fontChanged();
    };
    m_textStyleObserver = prefs.addObserverForProperty(QStringLiteral("textStyle"), refont);
    m_fontSizeObserver = prefs.addObserverForProperty(QStringLiteral("fontSize"), refont);
    m_autoBoldObserver
        = prefs.addObserverForProperty(QStringLiteral("autoBoldFirstLine"), [self](QMPrefsAbstract*, const QString&) {
              if (!self)
                  return;
              // The value has to reach two places: the storage, which applies it to the text now
              // shown, and the converter, which uses it when markdown is next turned into text.
              const bool value = QMXPrefs::sharedPrefs().autoBoldFirstLine();
              self->m_textStorage->setAutoBoldFirstLine(value);
              self->m_contentBuilder->intoAttributesConverter().setShouldAutoTitleFirstLine(value);
          });
}

// ---- Delegate ----

QMXEntryEditorViewDelegate* QMXEntryEditorView::delegate() const
{
    // The object pointer decides whether m_delegate may be used. The answer can be null, so
    // callers fetch it anew and check it before each use.
    return m_delegateObject ? m_delegate : nullptr;
}

void QMXEntryEditorView::setDelegate(QMXEntryEditorViewDelegate* delegate)
{
    m_delegate = delegate;
    // A delegate has to be a QObject as well: for one that is not, the cast gives null and
    // delegate() answers as if none had been set.
    m_delegateObject = dynamic_cast<QObject*>(delegate);
}

// ---- Model ----

QMEditorContentAnalyzer& QMXEntryEditorView::contentAnalyzer() const
{
    return m_textStorage->analyzer();
}

QMTextStylist* QMXEntryEditorView::stylist() const
{
    return m_textStorage->stylist();
}

// Needs the storage to exist, as the configuration goes straight into it; commonInit() therefore
// calls this after the setup steps.
void QMXEntryEditorView::setEditorConfig()
{
    QMEditorConfiguration config;
    config.setAutomaticHeaderValidator(&QMXEntryEditorView::automaticHeaderValidator);
    setEditorConfig(config);
}

void QMXEntryEditorView::setEditorConfig(const QMEditorConfiguration& config)
{
    m_editorConfig = config;
    m_textStorage->setEditorConfig(config);
}

bool QMXEntryEditorView::automaticHeaderValidator(const platform::AttributedString& text, platform::TextRange range)
{
    // The limit applies to a range at the very start of the text: 100 characters still pass as a
    // header, 101 do not. A later line is not held to it.
    if (range.location == 0 && range.length > 100)
        return false;
    if (!QMXPrefs::sharedPrefs().shouldAutoTitleFirstLine())
        return false;
    // The range may reach past the end of the text. With a text of 5 characters, (3, 10) is cut to
    // (3, 2) before the substring is taken.
    const platform::TextRange clamped = range.intersection(platform::TextRange(0, text.length()));
    // A line that contains a web address is not made a header automatically.
    return !containsAutoLinkURL(text.attributedSubstring(clamped));
}

// ---- Content ----

void QMXEntryEditorView::loadEntry(QMEntry* entry)
{
    // The popover's range is one of the text being replaced.
    closeAssistantPopover();
    // No entry means an empty text that cannot be edited. A later load does not lift the read-only
    // switch; that takes a call of setReadOnly(false).
    if (!entry) {
        m_entry = nullptr;
        m_context = nullptr;
        setString(QString());
        setReadOnly(true);
        return;
    }
    m_context = entry->managedObjectContext();
    // Has to be worked out before m_entry is overwritten. Loading the same entry again counts as a
    // refresh and leaves the scroll position alone.
    const bool another = m_entry != entry;
    m_entry = entry;
    // loadEntryText() can only set this flag, so a failure of the previous entry must be cleared
    // here first.
    m_lastLoadFailed = false;
    // The loaded text's caret (at its end, for most entries) is not where
    // the reader starts: another entry opens at its top.
    m_loadingEntryText = true;
    // While the flag is up, updateSelectionToRange() does not queue its centring of the caret.
    // Queued, that would run after the scroll to the top below and undo it.
    loadEntryText(entry);
    m_loadingEntryText = false;
    if (another)
        m_textView->scrollToPoint(QPointF(0, 0));
    // Whether the entry may be edited is decided at every load.
    m_textStorage->setUserEditable(!entry->isReadOnly() && !m_lastLoadFailed);
    // The view forgets what it knew of the previous text.
    m_textView->setUsesFindBar(false);
    m_textView->setUsesFindBar(true);
    // A text shown in place of an unreadable body takes no keys at all:
    // nothing typed into it could be kept.
    const bool editable = acceptsEdits();
    // Set to the opposite first, so that the second call is a real change even where the view
    // already had the right value.
    m_textView->setEditable(!editable);
    m_textView->setEditable(editable);
    scheduleVideoManagerUpdate();
}

void QMXEntryEditorView::loadEntryText(QMEntry* entry)
{
    // Three sources in order of preference: the cache when there is one, the rich-text JSON when
    // the entry uses it and the developer switch does not forbid it, and otherwise the markdown
    // text.
    if (m_textCache) {
        loadEntryTextThroughCache(entry);
    } else if (entry->usingRichText() && !QMXPrefs::sharedPrefs().dev_forceEditorToUseMarkdown()) {
        const QString json = entry->richTextJSON();
        // An empty body is a valid empty entry and not a failed load, so the entry stays editable.
        if (json.isEmpty()) {
            setString(QString());
        } else if (const std::optional<platform::AttributedString> text
            = QMEditorRichTextSerialization::attributedStringFromJsonString(json)) {
            setAttributedString(*text);
        } else {
            QMXLogError("Can't load entry due to QMEditorRichTextSerialization returning nil for entry (%@), loading "
                        "plain-text version and marking it uneditable.",
                entry->uuid());
            // The reader still sees the words, taken from the markdown version. The flag then
            // makes acceptsEdits() false, so the body that could not be read is not edited in its
            // reduced form.
            setAttributedString(platform::AttributedString(entry->markdownText()));
            m_lastLoadFailed = true;
        }
    } else {
        setString(QMEditorContentBuilder::trimExtraLineSeparatorsBetweenAdjacentImages(entry->markdownText()));
    }
}

QString QMXEntryEditorView::string() const
{
    // Built from the storage at each call, so it includes styles as markdown signs: a list item
    // "a" comes back as "- a". It is not the plain text of the storage.
    return m_contentBuilder->markdownTextStringFromAttributedString(*m_textStorage);
}

void QMXEntryEditorView::setString(const QString& markdown)
{
    // Remembered before the early return, so it names the last markdown asked for even when the
    // text did not need to change.
    m_lastMarkdown = markdown;
    // Compares the markdown with the bare characters of the storage. "Hello" set twice stops here,
    // while "- a" goes on, since the storage holds just "a" with a list style. An empty string
    // passes as well, so clearing runs in full.
    if (!markdown.isEmpty() && markdown == m_textStorage->string())
        return;
    const std::shared_ptr<platform::MutableAttributedString> text
        = m_contentBuilder->textStorageStringFromEntryMarkdownText(markdown);
    // A builder that returns nothing leads to an empty text instead of a null access.
    setAttributedString(text ? platform::AttributedString(*text) : platform::AttributedString());
}

platform::MutableAttributedString QMXEntryEditorView::attributedString() const
{
    return textWithOnlyQuillmarkAttributes(*m_textStorage);
}

void QMXEntryEditorView::setAttributedString(const platform::AttributedString& text)
{
    // Setting an equal text again is skipped. Empty text is let through even when the storage is
    // already empty, so that setupStorage() resets it.
    if (text.length() > 0 && platform::AttributedString(*m_textStorage) == text)
        return;
    m_editingDelegate->setupStorage(text, QMXPrefs::sharedPrefs().autoBoldFirstLine());
}

quint64 QMXEntryEditorView::editGeneration() const
{
    // The text view is null before setupTextView() and after the destructor has deleted it; 0
    // stands for both.
    return m_textView ? m_textView->editGeneration() : 0;
}

platform::TextRange QMXEntryEditorView::selectedRange() const
{
    return m_textView ? m_textView->selectedRange() : platform::TextRange::notFound();
}

void QMXEntryEditorView::setSelectedRange(platform::TextRange range)
{
    const qsizetype length = m_textStorage->length();
    platform::TextRange clamped;
    // Brings any range into the text. With 10 characters, (12, 3) becomes a caret at 10, (8, 5)
    // becomes (8, 2) and (-2, 4) becomes (0, 4).
    if (range.location > length) {
        clamped = platform::TextRange(length, 0);
    } else {
        clamped.location = std::max<qsizetype>(0, range.location);
        clamped.length = std::clamp<qsizetype>(range.length, 0, length - clamped.location);
    }
    m_textView->setSelectedRange(clamped);
}

QWidget* QMXEntryEditorView::preferredFirstResponder() const
{
    return m_textView;
}

// ---- Switches ----

void QMXEntryEditorView::setReadOnly(bool readOnly)
{
    // Setting the same value again has no effect, so the popover and the storage are left alone.
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    // The popover works on a range of the text, which may no longer be changed.
    if (readOnly)
        closeAssistantPopover();
    syncReadOnlyToStorage();
}

bool QMXEntryEditorView::acceptsEdits() const
{
    // Two separate reasons to refuse: the host's switch, and a body that could not be read. The
    // entry's own read-only state is not asked here; loadEntry() passes that to the storage.
    return !m_readOnly && !m_lastLoadFailed;
}

void QMXEntryEditorView::syncReadOnlyToStorage()
{
    if (m_textView)
        m_textView->setEditable(acceptsEdits());
    // Follows the read-only switch alone, while the text view's editable state above also takes a
    // failed load into account.
    m_textStorage->setAutoStyleMarkdownSyntax(!m_readOnly);
    // Links can be clicked whether the text is editable or not.
    m_textStorage->setMakeLinksNonClickable(false);
}

void QMXEntryEditorView::setSelectable(bool selectable)
{
    m_selectable = selectable;
    m_textView->setSelectable(selectable);
}

// ---- Font and attributes ----

QFont QMXEntryEditorView::font()
{
    if (!m_font) {
        QMXPrefs& prefs = QMXPrefs::sharedPrefs();
        // The size is rounded up to a whole number: a factor of 1.2 and a preference of 14 give
        // 16.8, which becomes 17.
        const double size = std::ceil(m_fontScalingFactor * prefs.fontSize());
        std::optional<QFont> made = TextStyles::fontForStyle(prefs.textStyle(), size);
        // A style without a font of its own falls back to the system font. A size of zero or less
        // is replaced by 15 there.
        m_font = made ? *made : systemFontOfSize(size > 0 ? size : 15);
    }
    return *m_font;
}

void QMXEntryEditorView::setFontScalingFactor(double factor)
{
    // From now on a changed desktop font no longer touches the factor, as the caller has taken
    // charge of it.
    m_followsDesktopFont = false;
    m_fontScalingFactor = factor;
    m_font.reset();
    fontChanged();
}

void QMXEntryEditorView::fontChanged()
{
    QMXEntryEditorViewDelegate* host = delegate();
    // Restyling changes the storage, which would look like an edit to the host. The pointer is
    // fetched once, so the same host that was told to ignore changes is told to listen again.
    if (host)
        host->setShouldIgnoreTextChange(true);
    // Dropped first, because updateDefaultAttributes() calls font(), which then builds the new
    // one. The storage and the typing attributes are handed the result afterwards.
    m_font.reset();
    updateDefaultAttributes();
    m_textStorage->setDefaultFont(font());
    if (m_textView)
        m_textView->setTypingAttributes(defaultAttributes());
    if (host)
        host->setShouldIgnoreTextChange(false);
}

platform::ParagraphStyle QMXEntryEditorView::defaultParagraphStyle() const
{
    platform::ParagraphStyle style;
    style.lineSpacing = 5;
    style.paragraphSpacingBefore = 0;
    style.paragraphSpacing = 0;
    return style;
}

const platform::TextAttributes& QMXEntryEditorView::defaultAttributes()
{
    // Filled on first use. The reference returned is to the member, so its contents change with
    // the next call of fontChanged().
    if (!m_defaultAttributes)
        updateDefaultAttributes();
    return *m_defaultAttributes;
}

void QMXEntryEditorView::updateDefaultAttributes()
{
    m_defaultAttributes = platform::TextAttributes {
        { platform::AttributeName::font, font() },
        { platform::AttributeName::paragraphStyle, QVariant::fromValue(defaultParagraphStyle()) },
    };
}

// ---- Mutator delegate ----

QMUndoManager* QMXEntryEditorView::undoManagerForEditorContent() const
{
    return m_textView ? m_textView->editorUndoManager() : nullptr;
}

void QMXEntryEditorView::updateSelectionToRange(platform::TextRange range)
{
    if (!m_textView)
        return;
    // The selection moves at once; just the scrolling is put off to a later turn of the event
    // loop. The view may be gone by then, hence the guarded pointer.
    m_textView->setSelectedRange(range);
    if (m_loadingEntryText)
        return;
    QPointer<QMXEditorTextView> textView(m_textView);
    QMetaObject::invokeMethod(
        this,
        [textView] {
            if (textView)
                textView->centerSelectionInVisibleArea();
        },
        Qt::QueuedConnection);
}

void QMXEntryEditorView::editorContentDidChange()
{
    // The same message as the one textDidChange() sends, but without starting a completion. A host
    // must therefore cope with hearing of one edit twice.
    if (QMXEntryEditorViewDelegate* host = delegate())
        host->textDidChange(*this);
}

void QMXEntryEditorView::redrawTextView()
{
    if (m_textView)
        m_textView->viewport()->update();
}

std::optional<quint64> QMXEntryEditorView::currentEventModifierFlags() const
{
    // The flags of the system's original keyboard: Ctrl is its Command.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    // The values are bits that can be combined: Ctrl and Shift held together give 0x120000, and no
    // modifier gives 0 and not an empty optional.
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= 0x20000;
    if (modifiers & Qt::MetaModifier)
        flags |= 0x40000;
    if (modifiers & Qt::AltModifier)
        flags |= 0x80000;
    if (modifiers & Qt::ControlModifier)
        flags |= 0x100000;
    return flags;
}

// ---- Text view delegate ----

void QMXEntryEditorView::textDidChange()
{
    // The host hears of the change before a completion is offered, so it has already been told of
    // the edit when complete() runs.
    if (QMXEntryEditorViewDelegate* host = delegate())
        host->textDidChange(*this);
    triggerCompletionIfNeeded();
}

void QMXEntryEditorView::triggerCompletionIfNeeded()
{
    const platform::TextRange range = m_textView->rangeForUserCompletion();
    // The character at the start of the range is read next, so the range must exist, hold at least
    // one character and end inside the text.
    if (range.isNotFound() || range.length == 0 || range.end() > m_textStorage->length())
        return;
    const QChar first = m_textStorage->string().at(range.location);
    // Completion starts by itself for words that begin with one of these signs: "#tr" brings it
    // up, "tr" does not.
    if (first == QLatin1Char('#') || first == QLatin1Char('/'))
        m_textView->complete();
}

bool QMXEntryEditorView::editorTextViewHandlePaste(
    QMXEditorTextView&, platform::Pasteboard& pasteboard, platform::TextRange range)
{
    QMXEntryEditorViewDelegate* host = delegate();
    // False means that the paste was not handled, which is also the answer when there is no host.
    return host && host->editorViewPasteWithPasteboard(*this, pasteboard, range);
}

QList<QMTag*> QMXEntryEditorView::editorTextViewTagsWithPrefix(QMXEditorTextView&, const QString& prefix)
{
    QMXEntryEditorViewDelegate* host = delegate();
    return host ? host->editorViewTagsWithPrefix(*this, prefix) : QList<QMTag*>();
}

void QMXEntryEditorView::presentAddEditLinkForTextView(
    QMXEditorTextView& textView, const std::optional<QString>& linkText)
{
    if (QMXEntryEditorViewDelegate* host = delegate())
        host->presentAddEditLinkViewForTextView(textView, linkText);
}

void QMXEntryEditorView::insertLinkInRange(const QString& link, platform::TextRange range)
{
    // The text already in the range becomes the title of the link. For a bare caret the title is
    // empty.
    const QString title = range.length > 0 ? m_textStorage->attributedSubstring(range).string() : QString();
    m_contentMutator->applyLink(link, title, range);
}

void QMXEntryEditorView::removeLinkFromRange(platform::TextRange range)
{
    m_contentMutator->removeLinkFromRange(range);
}

void QMXEntryEditorView::editorTextViewRequestsAttachEmbeddedMoments(QMXEditorTextView&)
{
    if (QMXEntryEditorViewDelegate* host = delegate())
        host->editorViewRequestsAttachEmbeddedMoments(*this);
}

void QMXEntryEditorView::editorTextViewHasMouseDownEvent(QMXEditorTextView&, const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return;
    // Converted from global coordinates, because the event's own position belongs to the widget
    // that received it and not to this one.
    const QPointF point = mapFromGlobal(event.globalPosition());
    if (!rect().contains(point.toPoint()))
        return;
    const qsizetype index = characterIndexForPoint(point);
    // A click on a link is left to the link and must not switch the editing state as well.
    if (m_contentMutator->analyzer().haveClickableLinkAtPosition(index))
        return;
    const QString action = QStringLiteral("toggleEditingEntry:");
    // The search starts at the window's first responder and not at this view. If nobody in the
    // chain answers the action, the click has no further effect.
    if (QObject* target
        = platform::ResponderChain::targetForAction(platform::ResponderChain::firstResponder(window()), action))
        platform::ResponderChain::tryToPerform(target, action, platform::ActionSender(this));
}

// ---- Events ----

bool QMXEntryEditorView::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && m_layoutRequested) {
        // Cleared before the layout runs, so that a request made during layoutEditor() is kept for
        // another pass instead of being wiped out afterwards.
        m_layoutRequested = false;
        layoutEditor();
    }
    return QWidget::event(event);
}

void QMXEntryEditorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // After the base class, and at once instead of through a layout request, so the text is
    // arranged for the new size before the videos are looked at.
    layoutEditor();
    scheduleVideoManagerUpdate();
}

void QMXEntryEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutEditor();
    scheduleVideoManagerUpdate();
    // On the next turn, typing continues the style at the selection.
    QTimer::singleShot(0, this, [this] {
        // This view is the context of the timer, so the call is dropped if the view is destroyed
        // first. The selection is read when the timer fires, which picks up a caret moved since
        // the view was shown.
        m_textView->setTypingAttributes(
            m_textStorage->suggestedTypingAttributesForInsertionLocation(selectedRange().location));
    });
}
