#include "platform/platform.h"

#include <cstdlib>

namespace platform {

void* AllocZeroed(std::size_t bytes) { return ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes); }
void Free(void* block) { ::GlobalFree(block); }
void* HeapAllocate(std::size_t bytes) { return std::malloc(bytes); }

HMODULE LoadLibraryA(const char* name) { return ::LoadLibraryA(name); }
FARPROC GetProcAddress(HMODULE module, const char* name) { return ::GetProcAddress(module, name); }

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) { return ::FindFirstFileA(pattern, data); }
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) { return ::FindNextFileA(search, data); }
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data) { return ::FindNextFileW(search, data); }
BOOL FindClose(HANDLE search) { return ::FindClose(search); }
HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return ::CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}
BOOL CloseHandle(HANDLE handle) { return ::CloseHandle(handle); }
DWORD GetLastError() { return ::GetLastError(); }

DWORD GetFullPathNameW(const wchar_t* path, DWORD chars, wchar_t* buffer) {
  return ::GetFullPathNameW(path, chars, buffer, nullptr);
}

BOOL AreFileApisANSI() { return ::AreFileApisANSI(); }
int MultiByteToWideChar(UINT page, DWORD flags, const char* text, int bytes, wchar_t* out, int units) {
  return ::MultiByteToWideChar(page, flags, text, bytes, out, units);
}
BOOL IsDBCSLeadByteEx(UINT page, BYTE byte) { return ::IsDBCSLeadByteEx(page, byte); }

}  // namespace platform
