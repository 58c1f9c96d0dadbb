// The KERNEL32 functions the plugin calls, one row each, by the row's first word
// ALWAYS, a function every system has, or MAY_LACK, one it may lack, which
// start-up looks up by name (a call of it then fails with
// ERROR_CALL_NOT_IMPLEMENTED where the system lacks it):
//   ALWAYS(name, result, parameters, the system's arguments, result when it fails)
// The platform's parameters leave out what the plugin never passes: CreateFileW's
// security and template, GetFullPathNameW's file part, WideCharToMultiByte's
// default character. The few that cannot fail answer 0 when a test fails them.
// Memory is the allocator's (platform.h), not a row.
#pragma once

#include <windows.h>

// clang-format off
#define FLZ_SYSTEM_FUNCTIONS(ALWAYS, MAY_LACK) \
  ALWAYS(LoadLibraryA,                   HMODULE, (const char* module),                               (module),                 nullptr)              \
  ALWAYS(GetProcAddress,                 FARPROC, (HMODULE module, const char* name),                 (module, name),           nullptr)              \
  MAY_LACK(FindFirstFileW,               HANDLE,  (const wchar_t* pattern, WIN32_FIND_DATAW* data),  (pattern, data),          INVALID_HANDLE_VALUE) \
  ALWAYS(FindNextFileW,                  BOOL,    (HANDLE search, WIN32_FIND_DATAW* data),            (search, data),           FALSE)                \
  ALWAYS(FindFirstFileA,                 HANDLE,  (const char* pattern, WIN32_FIND_DATAA* data),      (pattern, data),          INVALID_HANDLE_VALUE) \
  ALWAYS(FindNextFileA,                  BOOL,    (HANDLE search, WIN32_FIND_DATAA* data),            (search, data),           FALSE)                \
  ALWAYS(FindClose,                      BOOL,    (HANDLE search),                                    (search),                 FALSE)                \
  ALWAYS(CreateFileW,                    HANDLE,  (const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags), \
                                                  (path, access, share, nullptr, disposition, flags, nullptr),                    INVALID_HANDLE_VALUE) \
  MAY_LACK(GetFileInformationByHandleEx, BOOL,    (HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD bytes), \
                                                  (file, kind, buffer, bytes),                                                    FALSE)                \
  ALWAYS(CloseHandle,                    BOOL,    (HANDLE handle),                                    (handle),                 FALSE)                \
  ALWAYS(GetLastError,                   DWORD,   (),                                                 (),                       0)                    \
  ALWAYS(GetFullPathNameW,               DWORD,   (const wchar_t* path, DWORD chars, wchar_t* buffer), (path, chars, buffer, nullptr), 0)             \
  ALWAYS(AreFileApisANSI,                BOOL,    (),                                                 (),                       FALSE)                \
  ALWAYS(GetACP,                         UINT,    (),                                                 (),                       0)                    \
  ALWAYS(GetOEMCP,                       UINT,    (),                                                 (),                       0)                    \
  ALWAYS(MultiByteToWideChar,            int,     (UINT page, DWORD flags, const char* text, int bytes, wchar_t* out, int units), \
                                                  (page, flags, text, bytes, out, units),                                         0)                    \
  ALWAYS(WideCharToMultiByte,            int,     (UINT page, DWORD flags, const wchar_t* text, int units, char* out, int bytes, BOOL* usedDefault), \
                                                  (page, flags, text, units, out, bytes, nullptr, usedDefault),                   0)                    \
  ALWAYS(IsDBCSLeadByteEx,               BOOL,    (UINT page, BYTE byte),                             (page, byte),             FALSE)
// clang-format on

// For the rows a use of the list leaves out.
#define FLZ_NO_ROW(...)
