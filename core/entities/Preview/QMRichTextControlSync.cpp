// Which control views the rich layout manager keeps over its text.

#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/TextLayout/QMPreviewImages.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/text/TextContainer.h"

#include <QImage>
#include <QSet>

#include <vector>

namespace {

// A checkbox image ("editor/checked", ...): the core bundle's PNG, else the
// drawn one the previews use, so a box is never missing.
QImage richCheckboxImage(const QString& name)
{
    const QImage image = QMPreviewImageNamed(name);
    if (image.isNull())
        QMLogError("Missing checkbox image %@ in the core bundle", name);
    return image;
}

} // namespace

// Controls are keyed by the line style's identifier, so a restyled run keeps its view as long as
// the wanted type is unchanged. Otherwise the delegate is asked for a new one. The result is null
// without a storage, a line style or a delegate that makes this kind of control, so callers must
// check it.
std::shared_ptr<QMRichTextControl> QMRichLayoutManager::textControl(
    const std::shared_ptr<const QMTextLineStyle>& lineStyle)
{
    QMRichTextStorage* storage = richStorage();
    if (!storage || !lineStyle)
        return nullptr;
    // The list style alone decides the type: a checked line gets a checkbox even if it also has a
    // button style, and every other style passed in counts as a code block.
    const bool wantsCheckbox = lineStyle->listStyle() == QMTextLineListStyleChecked;
    const QMRichTextControlType wanted
        = wantsCheckbox ? QMRichTextControlType::checkbox : QMRichTextControlType::codeBlock;
    const QString identifier = lineStyle->identifier();
    const auto existing = m_textControls.find(identifier);
    if (existing != m_textControls.end() && existing->second->type() == wanted)
        return existing->second;

    std::shared_ptr<QMRichTextControl> made;
    if (const std::shared_ptr<QMRichLayoutDelegate> delegate = m_richLayoutDelegate.lock()) {
        if (wantsCheckbox && delegate->respondsToCreateRichCheckboxButton()) {
            if (std::shared_ptr<QMRichTextCheckbox> checkbox = delegate->createRichCheckboxButton()) {
                checkbox->setTextStorage(storage);
                // The images are chosen once, when the checkbox is made; the early return above
                // hands back an existing one without setting them again.
                const bool dark = QMTextStylist::usesDarkModeColors();
                checkbox->setUncheckedImage(richCheckboxImage(
                    dark ? QStringLiteral("editor/unchecked-dark") : QStringLiteral("editor/unchecked")));
                checkbox->setCheckedImage(
                    richCheckboxImage(dark ? QStringLiteral("editor/checked-dark") : QStringLiteral("editor/checked")));
                // The callback may outlive the layout manager, so it holds a weak reference to the
                // manager's self pointer and does nothing once that is gone.
                const std::weak_ptr<QMRichLayoutManager*> weakSelf = m_richSelf;
                checkbox->setCheckedStateChanged([weakSelf](QMRichTextCheckbox& toggled, bool isChecked) {
                    const auto self = weakSelf.lock();
                    if (!self)
                        return;
                    // The synchronisation that follows the edit hands the
                    // view the rewritten line style, which it then shows;
                    // an undo of the edit hands it the old one the same way.
                    if (const auto mutator = (*self)->m_mutator.lock())
                        mutator->changeCheckboxState(isChecked, toggled.lineStyle());
                });
                made = std::move(checkbox);
            }
        } else if (!wantsCheckbox && delegate->respondsToCreateRichCodeBlockButton()) {
            if ((made = delegate->createRichCodeBlockButton()))
                made->setTextStorage(storage);
        }
    }

    // An entry found at this point has the wrong type, since a matching one was returned above.
    // Its view comes down whether or not a replacement was made.
    if (existing != m_textControls.end())
        existing->second->removeFromSuperview();
    // With no replacement the key is erased, so the map never holds a null control and the loops
    // over it can call each entry directly.
    if (made)
        m_textControls[identifier] = made;
    else
        m_textControls.erase(identifier);
    return made;
}

// Requests made before the main queue gets to the operation fold into one pass.
void QMRichLayoutManager::queueTextControlSync()
{
    if (m_textControlSyncQueued)
        return;
    m_textControlSyncQueued = true;
    const std::weak_ptr<QMRichLayoutManager*> weakSelf = m_richSelf;
    platform::OperationQueue::main().addOperation([weakSelf] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        QMRichLayoutManager* layoutManager = *self;
        // Cleared before the pass runs, so that a request made during it queues another one.
        layoutManager->m_textControlSyncQueued = false;
        // A direct syncTextControls() may have done the work in the meantime and cleared the need.
        if (!layoutManager->m_needSyncTextControls)
            return;
        layoutManager->m_inQueuedTextControlSync = true;
        layoutManager->syncTextControls();
        layoutManager->m_inQueuedTextControlSync = false;
    });
}

// Works in two steps: each checkbox or code block run gets a control placed over it and its
// identifier noted in `visited`, then controls whose identifier was not noted are removed.
void QMRichLayoutManager::syncTextControls()
{
    QMRichTextStorage* storage = richStorage();
    if (!storage)
        return;
    if (storage->length() == 0) {
        // The map is emptied before the views come down, so the loop runs over a local copy that
        // calls back into this object cannot change.
        const auto controls = std::exchange(m_textControls, {});
        for (const auto& [identifier, control] : controls)
            control->removeFromSuperview();
        return;
    }
    // Cleared before the runs are handled, because an unplaced run below may set it again.
    m_needSyncTextControls = false;

    // Runs first: making and placing views calls the editor's code, which
    // must not run inside the enumeration.
    std::vector<std::pair<platform::TextRange, std::shared_ptr<const QMTextLineStyle>>> runs;
    storage->enumerateAttribute(QMTextAttributes::lineStyle(), platform::TextRange(0, storage->length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange run, bool&) {
            auto lineStyle = platform::attributeObject<QMTextLineStyle>(value);
            if (lineStyle && (lineStyle->listStyle() == QMTextLineListStyleChecked || lineStyle->buttonStyle()))
                runs.emplace_back(run, std::move(lineStyle));
        });

    QSet<QString> visited;
    for (const auto& [run, lineStyle] : runs) {
        std::optional<FullBoundingRect> measured;
        if (lineStyle->listStyle() == QMTextLineListStyleChecked)
            measured = fullBoundingRect(platform::TextRange(run.location, 1), true);
        // A code block is measured at its last character: a run at 10 of length 5 ends at 15, so
        // the range is (14, 1). For a style with both traits this replaces the checkbox
        // measurement.
        if (lineStyle->buttonStyle())
            measured = fullBoundingRect(platform::TextRange(run.end() - 1, 1), true);
        std::shared_ptr<platform::TextContainer> container;
        if (measured) {
            // The measurement carries only a plain pointer; the search finds the shared pointer
            // that the control is given.
            for (const auto& candidate : textContainers()) {
                if (candidate.get() == measured->container)
                    container = candidate;
            }
        }
        if (!container) {
            // Not laid out yet: try again once the main queue gets to it
            // (once: a retry that finds it still unplaced waits for the
            // next change instead of spinning).
            if (m_inQueuedTextControlSync) {
                m_needSyncTextControls = true;
                // A run skipped here is not in `visited`, so a control it already had is removed
                // at the end of this pass.
                continue;
            }
            const std::weak_ptr<QMRichLayoutManager*> weakSelf = m_richSelf;
            platform::OperationQueue::main().addOperation([weakSelf] {
                if (const auto self = weakSelf.lock()) {
                    (*self)->m_needSyncTextControls = true;
                    (*self)->queueTextControlSync();
                }
            });
            continue;
        }
        const std::shared_ptr<QMRichTextControl> control = textControl(lineStyle);
        if (!control)
            continue;
        // A new control has no line style yet and takes this one; a reused one is updated only
        // when the style differs.
        if (!control->lineStyle() || !control->lineStyle()->isEqual(*lineStyle))
            control->setLineStyle(lineStyle);
        control->setTextContainer(container);
        // Done on every pass, even for an unchanged style, as edits elsewhere can move the run.
        positionTextControl(*control, *container, writingDirectionForCharacterRange(run), measured->rect);
        control->setEnabled(storage->userEditable());
        visited.insert(lineStyle->identifier());
        if (!control->isCurrentlyAttachedToContainer())
            control->addToContainerView();
    }

    for (auto it = m_textControls.begin(); it != m_textControls.end();) {
        if (visited.contains(it->first)) {
            ++it;
            continue;
        }
        // The local reference keeps the control alive past the erase, and the map is already
        // consistent when removeFromSuperview() runs.
        const std::shared_ptr<QMRichTextControl> gone = it->second;
        it = m_textControls.erase(it);
        gone->removeFromSuperview();
    }
}
