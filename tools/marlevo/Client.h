#pragma once

#include "tools/marlevo/Console.h"
#include "tools/marlevo/Session.h"

namespace marlevo::console {

// What the console needs of the client itself: its start-up (a new AppDelegate, as main makes
// it) and its settings (the client's screens for "open", its tab bar for "tab"). An end-to-end
// test runs runScript(clientDelegate(), script, name, out, err, clientSettings()).
DelegateFactory clientDelegate();
ConsoleSettings clientSettings();

}  // namespace marlevo::console
