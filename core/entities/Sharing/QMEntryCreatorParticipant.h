#pragma once
// The participant of a shared journal who created an entry.

class QMEntry;
class QMParticipant;

// When the entry's effective journal (its restoration journal, else its
// journal) is shared and the entry's remote record names a creator, the
// participant of that journal's sharing information with that user
// identifier; otherwise null. Call on the entry's queue.
QMParticipant* QMEntryCreatorParticipant(QMEntry* entry);
