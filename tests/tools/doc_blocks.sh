#!/usr/bin/env bash
# Runs the code blocks of README.md and docs/*.md that are marked as runnable, as a reader would
# type them at the top of a checkout after ./run:
#   <!-- runnable -->           the next fenced block is a shell script, run with bash -e;
#   <!-- runnable: FILE -->     the next fenced block is written to FILE for the blocks after it.
# The blocks of one document run in order in one scratch folder that looks like the checkout
# (its files linked), with BUILD as build/release and that build installed into a prefix that
# pkg-config and the dynamic linker see, as the library's packages would be.
# Usage: doc_blocks.sh BUILD SOURCE
set -euo pipefail
build="$(cd "$1" && pwd)"; source="$(cd "$2" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
export PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig" LD_LIBRARY_PATH="$scratch/prefix/lib"
export PATH="$scratch/prefix/bin:$PATH" HOME="$scratch/home"
mkdir -p "$HOME"

blocks=0
for doc in "$source/README.md" "$source"/docs/*.md; do
  name="${doc#"$source"/}"
  view="$scratch/view/$(echo "$name" | tr / _)"
  mkdir -p "$view/build"
  for entry in "$source"/* "$source"/.[!.]*; do
    [ "$(basename "$entry")" = build ] || ln -s "$entry" "$view/"
  done
  ln -s "$build" "$view/build/release"
  # Splits the document into its marked blocks: block N's script or file in $view/.blocks/N.
  python3 - "$doc" "$view/.blocks" <<'PY'
import os, re, sys
doc, out = sys.argv[1], sys.argv[2]
os.makedirs(out)
lines = open(doc, encoding="utf-8").read().split("\n")
n, i = 0, 0
while i < len(lines):
    m = re.fullmatch(r"<!-- runnable(?::\s*(\S+))? -->", lines[i].strip())
    i += 1
    if not m:
        continue
    while i < len(lines) and not lines[i].strip():
        i += 1
    if i >= len(lines) or not lines[i].startswith("```"):
        sys.exit(f"{doc}:{i}: a runnable marker without a fenced block after it")
    fence, body = lines[i][:3], []
    i += 1
    while i < len(lines) and not lines[i].startswith(fence):
        body.append(lines[i]); i += 1
    i += 1
    n += 1
    with open(f"{out}/{n:03}", "w", encoding="utf-8") as f:
        f.write((m.group(1) or "") + "\n" + "\n".join(body) + "\n")
PY
  for block in "$view/.blocks"/*; do
    [ -e "$block" ] || continue
    blocks=$((blocks + 1))
    target="$(head -n1 "$block")"
    if [ -n "$target" ]; then
      tail -n +2 "$block" >"$view/$target"
    else
      echo "== $name, block $(basename "$block")"
      (cd "$view" && tail -n +2 "$block" | bash -euo pipefail) || { echo "$name: block $(basename "$block") failed"; exit 1; }
    fi
  done
done
[ "$blocks" -gt 0 ] || { echo "no runnable blocks found"; exit 1; }
echo "$blocks runnable blocks ran"
