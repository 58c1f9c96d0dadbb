#include "platform/platform.h"

#include <cstdlib>

namespace platform {

void* AllocZeroed(std::size_t bytes) { return ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes); }
void Free(void* block) { ::GlobalFree(block); }
void* HeapAllocate(std::size_t bytes) { return std::malloc(bytes); }

namespace {

using FindFirstW = HANDLE(WINAPI*)(const wchar_t* pattern, WIN32_FIND_DATAW* data);
using ReadByHandle = BOOL(WINAPI*)(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD bytes);

FindFirstW WideFind = nullptr;
ReadByHandle HandleRead = nullptr;
bool g_wideFindResolved = false;

template <typename Function>
Function LookUp(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

void ResolveWideFind() {
  if (g_wideFindResolved) return;
  g_wideFindResolved = true;
  if (HMODULE kernel = ::LoadLibraryA("KERNEL32")) {
    WideFind = LookUp<FindFirstW>(kernel, "FindFirstFileW");
    HandleRead = LookUp<ReadByHandle>(kernel, "GetFileInformationByHandleEx");
  }
}

bool HasFindFirstFileW() { return WideFind != nullptr; }
bool HasGetFileInformationByHandleEx() { return HandleRead != nullptr; }

HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
  if (WideFind) return WideFind(pattern, data);
  ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return INVALID_HANDLE_VALUE;
}

BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD bytes) {
  if (HandleRead) return HandleRead(file, kind, buffer, bytes);
  ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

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
UINT GetACP() { return ::GetACP(); }
UINT GetOEMCP() { return ::GetOEMCP(); }
int MultiByteToWideChar(UINT page, DWORD flags, const char* text, int bytes, wchar_t* out, int units) {
  return ::MultiByteToWideChar(page, flags, text, bytes, out, units);
}
int WideCharToMultiByte(UINT page, DWORD flags, const wchar_t* text, int units, char* out, int bytes,
                        BOOL* usedDefault) {
  return ::WideCharToMultiByte(page, flags, text, units, out, bytes, nullptr, usedDefault);
}
BOOL IsDBCSLeadByteEx(UINT page, BYTE byte) { return ::IsDBCSLeadByteEx(page, byte); }

}  // namespace platform
