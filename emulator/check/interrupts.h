// Ctrl-C and Ctrl-Break, a closed console window, a logoff or a shutdown: the
// program stops at its next step, removes what it made and ends with 130.
// The system ends the process once the handler of the last three returns, so
// the handler waits for that clean-up.
#pragma once

namespace flzcheck {

struct Interrupted {};

void catchInterrupts();
void stopIfInterrupted();  // throws Interrupted once an interrupt came
void cleanedUp();          // lets a waiting handler return

}  // namespace flzcheck
