// The QMIntents library; its code arrives with its subsystems.
