#pragma once
// The menu a rounded tags view pops up on a tag chip: "Remove Tag" and "Add
// Tag To Filter" in front of the menu's own items, each offered only while
// its handler is set. The view tells the menu which chip was clicked
// (selectedTagName, selectedTagView) before it pops up; the handlers read
// them back, or the stored tag through selectedTagInContext.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QMenu>
#include <QPointer>

#include <functional>

class QMTag;
class QMXRoundedTagsView;

namespace platform {
class ManagedObjectContext;
}

class QMXKIT_EXPORT QMXRoundedTagsPopupMenu : public QMenu {
    Q_OBJECT
public:
    using Handler = std::function<void(QMXRoundedTagsPopupMenu* menu)>;

    explicit QMXRoundedTagsPopupMenu(QWidget* parent = nullptr);

    QPointer<QMXRoundedTagsView> selectedTagView;
    QString selectedTagName;
    // None: the command is not offered. Takes effect at the next update.
    Handler deleteTagHandler;
    Handler addTagToFilterHandler;

    QAction* deleteTagMenuItem() const { return m_deleteTagMenuItem; }
    QAction* addTagToFilterMenuItem() const { return m_addTagToFilterMenuItem; }

    // Brings the command items in line with the handlers (also before the
    // menu shows).
    void update();
    // The stored tag named selectedTagName; none without a context or name.
    QMTag* selectedTagInContext(platform::ManagedObjectContext* context) const;

private:
    QAction* syncItem(QAction* old, const Handler& handler, const QString& title);

    QPointer<QAction> m_deleteTagMenuItem;
    QPointer<QAction> m_addTagToFilterMenuItem;
};
