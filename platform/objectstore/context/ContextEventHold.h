#pragma once
// Holds a context's change events on this thread while a save runs its
// objects' willSave: each block an object performs would otherwise end an
// event, and live results would place the save's changes (and their lists
// redraw) once per object. What was held is told as one event afterwards.

namespace platform {

class ManagedObjectContext;

namespace detail {

bool eventsHeld(const ManagedObjectContext* context);

class ContextEventHold {
public:
    explicit ContextEventHold(const ManagedObjectContext* context);
    ~ContextEventHold();
    ContextEventHold(const ContextEventHold&) = delete;
    ContextEventHold& operator=(const ContextEventHold&) = delete;

private:
    const ManagedObjectContext* m_context;
};

} // namespace detail
} // namespace platform
