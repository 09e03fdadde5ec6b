#!/usr/bin/env bash
# Refreshes the vendored Lucide subset: exactly the icons that the action icon map of
# ui_base/orvex_data.h names, plus the package's licence, from the npm package lucide-static.
#   icons/lucide/vendor.sh [version]      (default: the version vendored now)
# Fails, changing nothing, when the package lacks any named icon.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
VERSION="${1:-1.87.0}"

mapfile -t NAMES < <(sed -n '/LUCIDE_ACTION_ICON_MAP = token_map/,/^});/p' "$ROOT/ui_base/orvex_data.h" |
  grep -o '{"[a-z_0-9]*", "[a-z0-9-]*"}' | sed 's/.*, "\(.*\)"}/\1/' | sort -u)
((${#NAMES[@]} > 0)) || { echo "vendor.sh: no icon names found in the action icon map" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
(cd "$WORK" && npm pack --silent "lucide-static@$VERSION" >/dev/null && tar xzf "lucide-static-$VERSION.tgz")

missing=0
for n in "${NAMES[@]}"; do
  [[ -f "$WORK/package/icons/$n.svg" ]] || { echo "vendor.sh: lucide-static $VERSION has no icon $n" >&2; missing=1; }
done
((missing == 0)) || exit 1

rm -f "$HERE"/*.svg
for n in "${NAMES[@]}"; do cp "$WORK/package/icons/$n.svg" "$HERE/"; done
cp "$WORK/package/LICENSE" "$HERE/LICENSE"
echo "vendor.sh: ${#NAMES[@]} icons of lucide-static $VERSION"
