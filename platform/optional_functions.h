// The functions the system may lack, as start-up's lookup found them, for the
// two platform layers (the product's and the checking one) to call.
#pragma once

#include "platform/system_function_list.h"

namespace platform::found {

// Each one's address in KERNEL32: null before start-up, and where KERNEL32
// lacks it.
#define FLZ_DECLARE_FOUND(name, result, parameters, arguments, failed) extern decltype(&::name) name;
FLZ_SYSTEM_FUNCTIONS(FLZ_NO_ROW, FLZ_DECLARE_FOUND)
#undef FLZ_DECLARE_FOUND

// What a call of one that was not found answers.
template <typename Result>
Result NotImplemented(Result failed) {
  ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return failed;
}

}  // namespace platform::found
