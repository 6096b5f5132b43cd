#!/usr/bin/env bash
# Runs lintian on a built Debian package and fails on any error or warning,
# and on any hardening tag at all (lintian files those as information), so
# the package stays one a distribution would take. Overridden tags are
# listed with their reasons.
#   tests/packaging/lint_deb.sh PACKAGE.deb
set -euo pipefail

deb=$1
status=0
report=$(lintian --fail-on error,warning --display-info --pedantic --show-overrides "$deb" 2>&1) ||
    status=$?
echo "lintian on $deb:"
[ -z "$report" ] || echo "$report"
if [ "$status" != 0 ] || grep -qE '^[EW]: ' <<<"$report"; then
    echo "lint_deb: lintian reports errors or warnings (status $status)" >&2
    exit 1
fi
if grep -E '^[^O]: .*hardening-' <<<"$report"; then
    echo "lint_deb: the program misses some hardening" >&2
    exit 1
fi
echo "lint_deb: no error, no warning"
