// The plugin's only door to the operating system. The product forwards each
// call to KERNEL32; a checking test build puts a fault-injecting layer here.
#pragma once

#include <windows.h>

#include <cstddef>

namespace platform {

// Zero-filled memory from the global allocator (GlobalAlloc with GMEM_ZEROINIT);
// null when memory is short.
void* AllocZeroed(std::size_t bytes);
void Free(void* block);

// The general-purpose heap; the block is never given back.
void* HeapAllocate(std::size_t bytes);

HMODULE LoadLibraryA(const char* name);
FARPROC GetProcAddress(HMODULE module, const char* name);

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE search);

// A folder opened for listing (CreateFileW) and the handle's release.
HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();

// The system's tidy absolute form of a path; the characters written, or the
// room needed (terminator included) when the buffer is too small; 0 on failure.
DWORD GetFullPathNameW(const wchar_t* path, DWORD chars, wchar_t* buffer);

// Whether the ANSI file functions read and give bytes in the ANSI code page
// (CP_ACP), as they do unless the program switched them to the OEM one
// (CP_OEMCP); and the characters of a code page.
BOOL AreFileApisANSI();
int MultiByteToWideChar(UINT page, DWORD flags, const char* text, int bytes, wchar_t* out, int units);
BOOL IsDBCSLeadByteEx(UINT page, BYTE byte);

}  // namespace platform
