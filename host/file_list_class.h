// The FileListZEK class as the host learns of it.
#pragma once

#include <cstdint>

#include "class_records.h"

namespace host {

ClassDefinition& FileListClass();

// Where the host put the instance data inside each object; read at every call.
uint32_t FileListDataOffset();

// Hands the class to the host, in the row layout its version reads.
void RegisterWithHost(ClassDefinition& definition);

}  // namespace host
