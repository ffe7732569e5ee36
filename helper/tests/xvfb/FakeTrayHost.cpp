// A fake tray watcher on a private session bus, recording the services that register an item, its
// host possibly coming later.
#include "FakeTrayHost.h"
