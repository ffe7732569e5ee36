#pragma once
// The objects a context's willSave pass changes on this thread (changed,
// inserted, deleted or inserted again): the pass after it asks only them,
// not every object of the save again.

#include <QSet>

namespace platform {

class ManagedObject;
class ManagedObjectContext;

namespace detail {

// Called with every change the context records; does nothing outside a pass.
void noteChangedInWillSavePass(const ManagedObjectContext* context, ManagedObject* object);

class WillSavePass {
public:
    explicit WillSavePass(const ManagedObjectContext* context);
    ~WillSavePass();
    WillSavePass(const WillSavePass&) = delete;
    WillSavePass& operator=(const WillSavePass&) = delete;

    // Compared by address only: an object deleted in the pass may be gone.
    QSet<const ManagedObject*> takeChanged() { return std::move(m_changed); }

private:
    friend void noteChangedInWillSavePass(const ManagedObjectContext*, ManagedObject*);
    const ManagedObjectContext* m_context;
    WillSavePass* m_outer;
    QSet<const ManagedObject*> m_changed;
};

} // namespace detail
} // namespace platform
