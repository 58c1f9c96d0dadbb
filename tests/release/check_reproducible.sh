#!/usr/bin/env bash
# check_reproducible.sh SOURCE WORK UNPACKED [DEV_DLL]: makes two checkouts of SOURCE's working tree,
# as one commit of the same date, at paths of different lengths and with
# different file times, runs the release build in each, a few seconds apart,
# and compares the DLLs, the programs and the archives byte for byte. The
# archive must hold exactly its seven files, dated from the commit, whose
# SHA256SUMS check; the DLL, stripped for release, keeps the tables the plugin
# DLLs must have; the programs are stripped 32-bit console programs that need
# no DLL but the system's. The archive, unpacked, is left for the tests of
# the programs at UNPACKED (a link, switched at once to this archive's
# folder, so that a run beside this one never reads half of one); and
# DEV_DLL, the development build's, stripped, has every section of the
# release DLL, byte for byte at the same address.
set -euo pipefail
source=$1 unpacked=$3 dev=${4:-}
# A folder of this call's own beside WORK, so that runs side by side do not meet.
work=$(mktemp -d "$2.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
commit_date="2026-11-05 14:30:00 +0000"
a="$work/a/src" b="$work/a-checkout-at-a-longer-path/nested/src"

source "$(dirname "${BASH_SOURCE[0]}")/checkout.sh"
checkout "$source" "$a" "$commit_date"
checkout "$source" "$b" "$commit_date"
find "$b" -path "$b/.git" -prune -o -exec touch -d "2001-02-03 04:05:06" {} +

unset SOURCE_DATE_EPOCH
bash "$a/tools/dist.sh" >"$work/a.out" 2>"$work/a.log" || { cat "$work/a.log"; exit 1; }
sleep 2   # past the resolution of a zip entry's time
bash "$b/tools/dist.sh" >"$work/b.out" 2>"$work/b.log" || { cat "$work/b.log"; exit 1; }

status=0
zip_a=$(echo "$a"/dist/*.zip) zip_b=$(echo "$b"/dist/*.zip)
for built in plugin/FileListZEK.dll emulator/flz-list.exe emulator/flz-check.exe; do
  cmp "$a/build/dist/build/$built" "$b/build/dist/build/$built" || status=1
done
cmp "$zip_a" "$zip_b" || status=1

names=$(unzip -Z1 "$zip_a" | tr '\n' ' ')
want="FileListZEK.dll flz-list.exe flz-check.exe FileListZEK.md LICENSE CHANGELOG.md SHA256SUMS "
[ "$names" = "$want" ] || { echo "FAIL the archive holds [$names], not [$want]"; status=1; }
modes=$(unzip -Z -T "$zip_a" | awk '/^-/ {print $1, $7}' | sort -u)
[ "$modes" = "-rw-r--r-- 20261105.143000" ] ||
  { echo "FAIL the entries' modes and times are [$modes], not 0644 and the commit's"; status=1; }
mkdir -p "$work/unpacked"
unzip -q "$zip_a" -d "$work/unpacked"
(cd "$work/unpacked" && sha256sum --quiet -c SHA256SUMS) || status=1
bash "$source/tests/dll_tables/check_dll_tables.sh" "$work/unpacked/FileListZEK.dll" >/dev/null ||
  { bash "$source/tests/dll_tables/check_dll_tables.sh" "$work/unpacked/FileListZEK.dll"; status=1; }
for program in flz-list.exe flz-check.exe; do
  exe="$work/unpacked/$program"
  kind=$(file -b "$exe")
  [[ $kind == "PE32 executable (console) Intel 80386"* ]] || { echo "FAIL $program is [$kind]"; status=1; }
  i686-w64-mingw32-nm "$exe" 2>&1 | grep -q 'no symbols' || { echo "FAIL $program is not stripped"; status=1; }
  for dll in $(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p'); do
    case $dll in
      KERNEL32.dll|msvcrt.dll|SHELL32.dll|ADVAPI32.dll|bcrypt.dll|VERSION.dll) ;;
      *) echo "FAIL $program imports $dll, which is not the system's"; status=1 ;;
    esac
  done
done

if [ -n "$dev" ]; then
  # The linker's -s cuts a long section name (.eh_frame) to eight characters.
  sections() { i686-w64-mingw32-objdump -h "$1" | awk '/^ *[0-9]+ / {print $2, $3, $4}'; }
  contents() { i686-w64-mingw32-objcopy -O binary -j "$2" "$1" "$3"; }
  i686-w64-mingw32-strip -o "$work/dev.dll" "$dev"
  released="$work/unpacked/FileListZEK.dll"
  [ "$(sections "$work/dev.dll" | wc -l)" = "$(sections "$released" | wc -l)" ] ||
    { echo "FAIL the development DLL has other sections than the release DLL"; status=1; }
  while read -r name size address other other_size other_address; do
    contents "$work/dev.dll" "$name" "$work/section.dev"
    contents "$released" "$other" "$work/section.release"
    if [ "${name:0:8}" != "$other" ] || [ "$size $address" != "$other_size $other_address" ] ||
       ! cmp -s "$work/section.dev" "$work/section.release"; then
      echo "FAIL the development DLL's $name ($size bytes at $address) is not the release DLL's $other ($other_size at $other_address)"
      status=1
    fi
  done < <(paste -d' ' <(sections "$work/dev.dll") <(sections "$released"))
fi

[ $status -eq 0 ] || exit $status

# One folder per archive, named by its SHA-256, beside the link; folders of
# other archives go once no run can still be reading them.
kept="$unpacked.archives"
sum=$(sha256sum "$zip_a" | cut -c1-16)
mkdir -p "$kept"
if [ ! -d "$kept/$sum" ]; then
  new=$(mktemp -d "$kept/.new.XXXXXX")
  cp -a "$work/unpacked/." "$new/"
  mv -T "$new" "$kept/$sum" 2>/dev/null || rm -rf -- "$new"
fi
touch "$kept/$sum"
ln -s "$kept/$sum" "$unpacked.$$" && mv -T "$unpacked.$$" "$unpacked"
find "$kept" -mindepth 1 -maxdepth 1 -mmin +60 ! -name "$sum" -exec rm -rf -- {} +
echo "ok   $(cat "$work/a.out")"
