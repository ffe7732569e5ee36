// The command-line framework, loaded at run time by quillmark2; its code arrives with its subsystem.
