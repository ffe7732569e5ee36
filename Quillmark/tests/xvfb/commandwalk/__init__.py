"""The command walk's parts: the program under the walk (program), its store
(store), the X screen and real input (screen), the accessibility tree
(tree), menus (menus), the windows a command opens and how they are answered
(aftermath), the roads to every command (roads), what the program declares
of its commands (declared) and the report (report)."""
