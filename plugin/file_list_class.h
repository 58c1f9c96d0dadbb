// The FileListZEK class as the host learns of it.
#pragma once

#include "host/class_records.h"

namespace plugin {

host::ClassDefinition& FileListClass();

}  // namespace plugin
