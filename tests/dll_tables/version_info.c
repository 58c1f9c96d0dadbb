/* version_info DLL X.Y.Z: reads DLL's version resource back as Windows does and
 * checks it: version X.Y.Z.0 in both fixed fields and both strings, the product
 * name, the DLL's own file name, a description and the copyright. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

/* The checks do not stop at the first mismatch: each one that fails adds one here, and main turns
   any count above zero into exit status 1. Only bad usage (64) and a missing resource (1) end the
   run early. */
static int failures;

static void fail(const char* what, const wchar_t* got) {
  printf("FAIL %s: %ls\n", what, got ? got : L"(none)");
  failures++;
}

/* Looks up one string under a language block, as in \StringFileInfo\040904b0\FileVersion. The
   result points into info and is not a copy, so it must not be used after main frees info. An
   absent entry and one of zero length both give NULL, which fail prints as (none). */
static const wchar_t* string_value(void* info, const wchar_t* block, const wchar_t* name) {
  wchar_t path[128];
  void* value = NULL;
  UINT length = 0;
  swprintf(path, 128, L"\\StringFileInfo\\%ls\\%ls", block, name);
  if (!VerQueryValueW(info, path, &value, &length) || length == 0) return NULL;
  return (const wchar_t*)value;
}

/* The match is exact, case included. A long message is cut at 95 characters in what, but the
   comparison uses the full strings. */
static void expect_string(void* info, const wchar_t* block, const wchar_t* name, const wchar_t* want) {
  const wchar_t* got = string_value(info, block, name);
  char what[96];
  snprintf(what, sizeof what, "%ls is not \"%ls\"", name, want);
  if (!got || wcscmp(got, want) != 0) fail(what, got);
}

int main(int argc, char** argv) {
  unsigned major, minor, patch;
  /* All three numbers must parse: "1.4" yields two and is refused. The argument is used in two
     ways, as numbers for the fixed fields and, exactly as typed, for the two version strings. */
  if (argc != 3 || sscanf(argv[2], "%u.%u.%u", &major, &minor, &patch) != 3) {
    fprintf(stderr, "usage: version_info DLL X.Y.Z\n");
    return 64;
  }
  wchar_t dll[MAX_PATH], version[64];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, dll, MAX_PATH);
  MultiByteToWideChar(CP_ACP, 0, argv[2], -1, version, 64);
  /* Keeps what follows the last separator of either kind, so build/x.dll and build\x.dll both give
     x.dll. A name with no separator is kept whole. */
  const wchar_t* file_name = dll;
  for (const wchar_t* p = dll; *p; p++)
    if (*p == L'/' || *p == L'\\') file_name = p + 1;

  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(dll, &ignored);
  void* info = size ? malloc(size) : NULL;
  if (!info || !GetFileVersionInfoW(dll, 0, size, info)) {
    printf("FAIL %s: no version resource (error %lu)\n", argv[1], GetLastError());
    return 1;
  }

  VS_FIXEDFILEINFO* fixed = NULL;
  UINT length = 0;
  /* MAKELONG takes the low word first. For 1.4.2 this gives 0x00010004 and 0x00020000, whose low
     word is the fourth number, zero. */
  DWORD want_ms = MAKELONG(minor, major), want_ls = MAKELONG(0, patch);
  /* The root block "\" holds the binary version record. The tests run in this order so that fixed
     is read only once the lookup has succeeded and the record is long enough. */
  if (!VerQueryValueW(info, L"\\", (void**)&fixed, &length) || length < sizeof *fixed ||
      fixed->dwSignature != VS_FFI_SIGNATURE) {
    fail("no fixed file information", NULL);
  } else {
    if (fixed->dwFileVersionMS != want_ms || fixed->dwFileVersionLS != want_ls)
      printf("FAIL file version %u.%u.%u.%u, not %ls.0\n", HIWORD(fixed->dwFileVersionMS),
             LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
             LOWORD(fixed->dwFileVersionLS), version), failures++;
    if (fixed->dwProductVersionMS != want_ms || fixed->dwProductVersionLS != want_ls)
      fail("the product version differs from the file version", version);
    if (fixed->dwFileType != VFT_DLL) fail("the file type is not a DLL", NULL);
  }

  /* The strings are found through the language and code page the resource names. */
  WORD* translation = NULL;
  /* The entry is a list of language and code page pairs. One pair, two WORDs, is the least that
     will do, and only the first is followed. */
  if (!VerQueryValueW(info, L"\\VarFileInfo\\Translation", (void**)&translation, &length) ||
      length < 2 * sizeof(WORD)) {
    fail("no translation", NULL);
  } else {
    /* Two words of four hex digits make the block name: 0x0409 and 0x04b0 give 040904b0, eight
       characters and the terminator. */
    wchar_t block[16];
    swprintf(block, 16, L"%04x%04x", translation[0], translation[1]);
    expect_string(info, block, L"FileVersion", version);
    expect_string(info, block, L"ProductVersion", version);
    expect_string(info, block, L"ProductName", L"FileListZEK");
    /* Compared with the name given on the command line, so a renamed or differently cased copy of
       the DLL fails here. */
    expect_string(info, block, L"OriginalFilename", file_name);
    const wchar_t* description = string_value(info, block, L"FileDescription");
    if (!description || !*description) fail("no FileDescription", NULL);
    const wchar_t* copyright = string_value(info, block, L"LegalCopyright");
    if (!copyright || !wcsstr(copyright, L"the FileListZEK developers"))
      fail("LegalCopyright does not name the FileListZEK developers", copyright);
  }

  if (failures == 0) printf("ok   %s: version %s, %ls\n", argv[1], argv[2], file_name);
  free(info);
  return failures ? 1 : 0;
}
