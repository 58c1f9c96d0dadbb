// Bytes out, unchanged: no console code page, no CR before LF.
#pragma once

#include <string>

namespace flzcli {

void useBinaryOutput();  // once, before anything is written
void writeOut(const std::string& bytes);
void writeErr(const std::string& bytes);

}  // namespace flzcli
