#!/usr/bin/env bash
# Prints each skipped test of a CTest log (Testing/Temporary/LastTest.log)
# with the reason its output gives: the lines GoogleTest prints after
# "<file>:<line>: Skipped" up to its "[  SKIPPED ]" line. Prints nothing
# when no test was skipped.
# Usage: scripts/skipped-reasons.sh LOG
log=${1:?usage: skipped-reasons.sh LOG}
[ -r "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); reason = ""; inReason = 0; next }
  /: Skipped$/ { inReason = 1; next }
  /^\[  SKIPPED \]/ {
    if (!(name in said)) {
      gsub(/^[ \n]+|[ \n]+$/, "", reason)
      if (reason == "") reason = "(no reason given)"
      out[++count] = "  " name ": " reason
      said[name] = 1
    }
    inReason = 0; next
  }
  inReason && NF > 0 { reason = reason (reason == "" ? "" : " ") $0 }
  END {
    if (count > 0) {
      print "Skipped tests and why:"
      for (i = 1; i <= count; ++i) print out[i]
    }
  }
' "$log"
