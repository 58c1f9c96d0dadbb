# checkout SOURCE DIR DATE: SOURCE's working tree in DIR, as a clone has it,
# committed at DATE: the files git tracks, with their changes (staged or
# not), and nothing git does not track (a log being written, say); a SOURCE
# that is no checkout of its own gives all it holds but build/ and dist/.
# Sourced by the release checks.
checkout() {
  local prefix
  mkdir -p "$2"
  if prefix=$(git -C "$1" rev-parse --show-prefix 2>/dev/null) && [ -z "$prefix" ]; then
    (cd "$1" && git ls-files -z --cached |
       while IFS= read -r -d '' file; do
         if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi  # removed since: not there
       done |
       tar --null --no-recursion -T - -cf -) | tar -C "$2" -xf -
  else
    tar -C "$1" --exclude=./.git --exclude=./build --exclude=./dist --exclude=__pycache__ -cf - . | tar -C "$2" -xf -
  fi
  git -C "$2" init -q
  git -C "$2" add -A
  GIT_AUTHOR_DATE=$3 GIT_COMMITTER_DATE=$3 \
    git -C "$2" -c user.name=release -c user.email=release@localhost commit -q -m release
}
