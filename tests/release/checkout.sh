# checkout SOURCE DIR DATE: SOURCE's working tree in DIR, as a clone has it,
# committed at DATE. Sourced by the release checks.
checkout() {
  mkdir -p "$2"
  tar -C "$1" --exclude=./.git --exclude=./build --exclude=./dist --exclude=__pycache__ -cf - . | tar -C "$2" -xf -
  git -C "$2" init -q
  git -C "$2" add -A
  GIT_AUTHOR_DATE=$3 GIT_COMMITTER_DATE=$3 \
    git -C "$2" -c user.name=release -c user.email=release@localhost commit -q -m release
}
