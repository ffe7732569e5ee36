#pragma once
// What a context's willSave passes change on this thread (objects changed,
// inserted, deleted or inserted again), and by whom: the pass after one
// asks only the objects it changed, and an object can tell whether only
// its own willSave changed it.

#include <QSet>

namespace platform {

class ManagedObject;
class ManagedObjectContext;

namespace detail {

// Called with every change the context records; does nothing outside a pass.
void noteChangedInWillSavePass(const ManagedObjectContext* context, ManagedObject* object);

class WillSavePasses {
public:
    explicit WillSavePasses(const ManagedObjectContext* context);
    ~WillSavePasses();
    WillSavePasses(const WillSavePasses&) = delete;
    WillSavePasses& operator=(const WillSavePasses&) = delete;

    // What this pass changed becomes the last pass's; a new one begins.
    void nextPass();
    // Compared by address only: an object deleted in a pass may be gone.
    bool changedInLastPass(const ManagedObject* object) const { return m_lastChanged.contains(object); }
    // The object whose willSave runs now, if any.
    void setAsking(const ManagedObject* object) { m_asking = object; }

    // The innermost passes of `context` running on this thread, if any.
    static const WillSavePasses* running(const ManagedObjectContext* context);
    bool changedInLastPassOnlyByItself(const ManagedObject* object) const
    {
        return m_lastChanged.contains(object) && !m_lastChangedByOthers.contains(object);
    }

private:
    friend void noteChangedInWillSavePass(const ManagedObjectContext*, ManagedObject*);
    const ManagedObjectContext* m_context;
    WillSavePasses* m_outer;
    const ManagedObject* m_asking = nullptr;
    QSet<const ManagedObject*> m_changed;
    // Changed outside their own willSave: by another object's, or between.
    QSet<const ManagedObject*> m_changedByOthers;
    QSet<const ManagedObject*> m_lastChanged;
    QSet<const ManagedObject*> m_lastChangedByOthers;
};

} // namespace detail
} // namespace platform
