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

// Functions KERNEL32 may lack, looked up by name once, at start-up:
// WideFind (FindFirstFileW) and HandleRead (GetFileInformationByHandleEx).
// Until then, and where KERNEL32 lacks one, a call of it fails with
// ERROR_CALL_NOT_IMPLEMENTED and its Has... answers false, so that a caller
// can leave out the work that leads up to it.
void ResolveWideFind();
bool HasFindFirstFileW();
bool HasGetFileInformationByHandleEx();
HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data);
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD bytes);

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
// (CP_OEMCP); the numbers of those two pages; and the characters of a code page.
BOOL AreFileApisANSI();
UINT GetACP();
UINT GetOEMCP();
int MultiByteToWideChar(UINT page, DWORD flags, const char* text, int bytes, wchar_t* out, int units);
int WideCharToMultiByte(UINT page, DWORD flags, const wchar_t* text, int units, char* out, int bytes,
                        BOOL* usedDefault);
BOOL IsDBCSLeadByteEx(UINT page, BYTE byte);

}  // namespace platform
