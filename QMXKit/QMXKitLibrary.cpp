// The QMXKit library; its code arrives with its subsystems.
