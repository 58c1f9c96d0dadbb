// How a program of the emulator ends: with the status it chose, which it also
// writes to the file that FLZ_STATUS_FILE names, if it is set, so that the
// wrapper under Wine can tell it from a status Wine gives for another reason
// (it could not start, the plugin ended the process); or, after a crash
// anywhere, with 70 and a line.
#pragma once

#include <functional>

namespace flzcli {

// The statuses of flz-list; flz-check ends with the same where they apply.
constexpr int kExitDone = 0;
constexpr int kExitNotOk = 1;        // the folder's list is not OK
constexpr int kExitNoClass = 2;      // the plugin did not load or registered no usable class
constexpr int kExitAuditFailed = 3;  // with --audit
constexpr int kExitUsage = 64;
constexpr int kExitInternal = 70;

// At the start, before anything can crash: keeps the status file's name and
// catches crashes. onCrash, when given, runs first after a crash, as best it
// can in a process that may be in any state.
void prepareEnd(void (*onCrash)() = nullptr);

// Writes the status to the status file, if there is one, and answers it.
int recorded(int status);

// Runs the program's work and answers its status: a reader of the output
// that went away ends it with 0, anything thrown with a line and 70.
int guarded(const std::function<int()>& work);

}  // namespace flzcli
