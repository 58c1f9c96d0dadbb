// Handing a class to the host, and where the host then puts its instance data.
#pragma once

#include <cstdint>

#include "host/class_records.h"

namespace host {

// Hands the class to the host, in the row layout its version reads.
void RegisterWithHost(ClassDefinition& definition);

// Where the host put the instance data inside each object of the class handed
// over: it writes the offset into the class record, so it is read at every call.
uint32_t InstanceDataOffset();

}  // namespace host
