// The QMWidgets library; its code arrives with its subsystems.
