#!/usr/bin/env bash
# check_dll_tables.sh DLL...: each DLL must be 32-bit x86, export exactly the
# undecorated REALPluginMain, and import from KERNEL32.dll and msvcrt.dll only.
set -uo pipefail
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
status=0
checked=0
fail() { echo "FAIL $dll: $*"; status=1; bad=1; }

for dll in "$@"; do
  [ -n "$dll" ] || continue
  checked=$((checked + 1))
  bad=0
  if ! [ -f "$dll" ]; then fail "no such file"; continue; fi

  kind=$(file -b "$dll")
  case "$kind" in
    "PE32 executable (DLL)"*"Intel 80386"*) ;;
    *) fail "not a 32-bit x86 DLL: $kind" ;;
  esac

  tables=$("$objdump" -p "$dll") || { fail "objdump cannot read it"; continue; }
  # The name pointer table lists one "[ n] name" line per exported name.
  exports=$(printf '%s\n' "$tables" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
            sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p')
  [ "$exports" = "REALPluginMain" ] || fail "exports [$(echo $exports)], not [REALPluginMain]"

  imports=$(printf '%s\n' "$tables" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')
  for name in $imports; do
    case "$name" in
      KERNEL32.dll|msvcrt.dll) ;;
      *) fail "imports $name" ;;
    esac
  done
  [ $bad -eq 0 ] && echo "ok   $dll: exports REALPluginMain, imports $(echo $imports)"
done

if [ $checked -eq 0 ]; then
  echo "FAIL: no DLL given"
  status=1
fi
exit $status
