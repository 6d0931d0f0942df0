#!/usr/bin/env bash
# Runs Qt's qmllint over every QML file of ours (the shared library's, the point's, the
# tests', and any JavaScript beside them) against the QML modules of a built tree, and
# fails on any warning in them.
#   scripts/qmllint.sh [BUILD_DIR]      (build by default; it must be built)
# The levels are qmllint's own defaults: no .qmllint.ini may change them (qmllint 6.4's
# --ignore-settings would drop the import paths too, so a settings file is refused). A
# file may switch one check off where qmllint is wrong, for one line with
# `// qmllint disable <check>` at its end or up to `// qmllint enable <check>`, and says
# why beside it.
#
# What counts: every warning qmllint gives at a place in our files, and an import that
# fails. What does not: what a module of Qt's says about itself while it is imported
# (qmllint prints it under 'Warnings occurred while importing module "QtX"' at our
# import line, followed by the module's own messages); those are printed as notes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
qmllint=${QMLLINT:-/usr/lib/qt6/bin/qmllint}
qt_qml=$(/usr/lib/qt6/bin/qtpaths6 --query QT_INSTALL_QML 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/qml)

if [ -n "$(git ls-files --cached --others --exclude-standard '*.qmllint.ini' .qmllint.ini)" ]; then
  echo "qmllint.sh: a .qmllint.ini would change qmllint's levels; the check runs with its defaults" >&2
  exit 1
fi
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.qml' 'corvat_ui/*.js' 'apps/*.js')
if [ ${#files[@]} -eq 0 ]; then
  echo "qmllint.sh: no QML files" >&2
  exit 1
fi

# The import path of each module the tree built: the folder above its URI's folders
# (build/corvat_ui/qml for build/corvat_ui/qml/Corvat/qmldir, module Corvat).
args=(--bare)
ours=()
while IFS= read -r qmldir; do
  uri=$(sed -n 's/^module \(.*\)$/\1/p' "$qmldir")
  [ -n "$uri" ] || continue
  dir=$(dirname "$qmldir")
  for _ in $(tr . ' ' <<<"$uri"); do dir=$(dirname "$dir"); done
  args+=(-I "$dir")
  ours+=("$uri")
done < <(find "$build" -name qmldir -not -path '*/.rcc/*' -not -path '*/_deps/*' | sort)
if [ ${#ours[@]} -eq 0 ]; then
  echo "qmllint.sh: no QML module in $build; build it first" >&2
  exit 1
fi
args+=(-I "$qt_qml")
while IFS= read -r qrc; do args+=(--resource "$qrc"); done < <(find "$build" -path '*/.rcc/*.qrc' | sort)

report=$(mktemp)
trap 'rm -f "$report"' EXIT
# qmllint's own exit status is not the verdict (it also fails on Qt's modules' words).
"$qmllint" "${args[@]}" --json "$report" "${files[@]}" >/dev/null 2>&1 || true
if [ ! -s "$report" ]; then
  echo "qmllint.sh: $qmllint wrote no report" >&2
  exit 1
fi

python3 - "$report" "$PWD" "${ours[@]}" <<'EOF'
import json, os, re, sys

report, root, ours = sys.argv[1], sys.argv[2], set(sys.argv[3:])
header = re.compile(r'^Warnings occurred while importing module "([^"]+)":$')
failed = re.compile(r'^Failed to import (\S+?)\.')
counted, notes = [], []
files = json.load(open(report))["files"]
for entry in files:
    name = os.path.relpath(entry["filename"], root)
    group = None  # the module whose import messages follow, and what they said
    def close():
        # A module of ours that warns, or one that does not import at all, is ours to
        # fix; the rest is what a Qt module says about itself.
        if group is None:
            return
        module, line, lines = group
        where = f"{name}:{line}: import {module}"
        if module in ours or any(failed.match(m) for m in lines):
            counted.append(f"{where}: " + "; ".join(lines or ["warnings"]))
        else:
            notes.append(f"{where}: " + "; ".join(lines))
    for w in entry["warnings"]:
        if w["type"] == "info":
            continue
        if w.get("line") is None and group is not None:
            group[2].append(w["message"])
            continue
        close()
        group = None
        match = header.match(w["message"])
        if match:
            group = (match.group(1), w.get("line"), [])
            continue
        place = f"{name}:{w.get('line')}:{w.get('column')}" if w.get("line") else name
        counted.append(f"{place}: {w['message']} [{w['type']}]")
    close()
for n in notes:
    print(f"qmllint.sh: note (Qt's own module): {n}")
for c in counted:
    print(c)
if counted:
    print(f"qmllint.sh: {len(counted)} warnings in our QML files", file=sys.stderr)
    sys.exit(1)
print(f"qmllint.sh: {len(files)} QML files without a warning")
EOF
