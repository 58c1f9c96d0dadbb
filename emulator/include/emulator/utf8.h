// UTF-8 and UTF-16, with the platform's functions.
#pragma once

#include <string>

namespace emu {

std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

}  // namespace emu
