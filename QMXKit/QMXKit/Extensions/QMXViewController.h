#pragma once
// The entry-list filter handed down through view controllers. A window
// controller that owns an entry list answers it as a QMXFilterOwner; any
// view controller finds it through its view's window (QMXFilterOfViewController);
// a QMXViewController may hold one of its own and passes every new one to
// those of its child controllers that take one.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/ViewController.h"

#include <memory>

class QMFilteredEntriesResultsController;
namespace platform {
class WindowController;
}

using QMXFilter = std::shared_ptr<QMFilteredEntriesResultsController>;

// A window controller with an entry list (the main window's).
class QMXKIT_EXPORT QMXFilterOwner {
public:
    virtual ~QMXFilterOwner() = default;
    virtual QMXFilter filter() const { return nullptr; }
};

// A view controller that takes a filter handed down to it.
class QMXKIT_EXPORT QMXFilterReceiver {
public:
    virtual ~QMXFilterReceiver() = default;
    virtual void setFilter(const QMXFilter& filter) = 0;
};

// The filter of a window controller: none unless it is a QMXFilterOwner.
QMXKIT_EXPORT QMXFilter QMXFilterOfWindowController(const platform::WindowController* controller);
// The filter of the window controller of the window of the controller's view;
// none when any of them is missing.
QMXKIT_EXPORT QMXFilter QMXFilterOfViewController(platform::ViewController* controller);

class QMXKIT_EXPORT QMXViewController : public platform::ViewController, public QMXFilterReceiver {
    Q_OBJECT
public:
    explicit QMXViewController(QObject* parent = nullptr);

    // Its own filter when set, otherwise its window's.
    QMXFilter filter();
    // Stores it and passes it to every child controller that takes one, in
    // child order (grandchildren only through children that pass it on).
    void setFilter(const QMXFilter& filter) override;

private:
    QMXFilter m_filter;
};
