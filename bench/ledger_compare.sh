#!/usr/bin/env bash
# The ledger against ledger-cli on the same journals, as whole processes.
#
# On a working copy of the generated large database (ZELTO_BENCH_SCALE and ZELTO_BENCH_CACHE as for
# the benches), it writes the system journals in ledger-cli's format, checks that the project's
# trial balance and `ledger bal` give every account the same balance, then times
#   ledger_journal balance DIR   (open the file, rebuild the whole ledger, trial balance)
# against
#   ledger -f JOURNAL bal
# RUNS times each (5 by default) and prints the best and the median of each and their ratio.
# ledger-cli is optional: without it the script says so and times the project alone.
#
#   bench/ledger_compare.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
runs=${RUNS:-5}
tool="$build/bench/ledger_journal"
if [[ ! -x $tool ]]; then
    echo "ledger_compare: $tool is missing; build first (make build)" >&2
    exit 2
fi

cache=$("$tool" cache)
if [[ ! -f $cache/complete ]]; then
    echo "ledger_compare: generating the large database in $cache (once; it takes a while)" >&2
    "$tool" generate
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$cache/zelto_vizivoro.db" "$work/"
journal="$work/journal.ledger"

# The first open upgrades the copy and brings its ledger up to date; the timings start after it.
"$tool" export "$work" "$journal"
"$tool" balance "$work" | sort > "$work/project.txt"
echo "journal: $(grep -c '^[0-9]' "$journal") transactions, $(grep -c '^    ' "$journal") postings"

have_ledger=0
if command -v ledger > /dev/null 2>&1; then
    have_ledger=1
    # Every account, with no roll-up into parents and no total line.
    ledger -f "$journal" bal --flat --no-total --empty \
        --balance-format '%(account) %(quantity(scrub(display_total)))\n' |
        awk '$2 != 0' | sort > "$work/ledger.txt"
    # Numbers compared as numbers: "1500" and "1500.00" are the same balance.
    if ! awk 'NR == FNR { want[$1] = $2; next }
              { if (!($1 in want) || want[$1] + 0 != $2 + 0) bad = 1; delete want[$1] }
              END { for (a in want) bad = 1; exit bad }' "$work/project.txt" "$work/ledger.txt"; then
        echo "ledger_compare: the balances differ" >&2
        diff "$work/project.txt" "$work/ledger.txt" >&2 || true
        exit 1
    fi
    echo "balances: equal for $(wc -l < "$work/project.txt") accounts"
else
    echo "ledger_compare: ledger-cli is not installed; timing the project alone"
fi

# Wall seconds of one run of the command.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

# "best median" of RUNS runs.
timings() {
    local times=()
    for ((i = 0; i < runs; ++i)); do
        times+=("$(seconds "$@")")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { printf "%.3f %.3f\n", t[1], t[int((NR + 1) / 2)] }'
}

echo "load: $(uptime)"
read -r project_best project_median < <(timings "$tool" balance "$work")
echo "project (open + rebuild + trial balance): best ${project_best} s, median ${project_median} s"
if ((have_ledger)); then
    read -r ledger_best ledger_median < <(timings ledger -f "$journal" bal)
    echo "ledger -f J bal: best ${ledger_best} s, median ${ledger_median} s"
    echo "project / ledger-cli: best $(echo "$project_best / $ledger_best" | bc -l | cut -c1-5)," \
         "median $(echo "$project_median / $ledger_median" | bc -l | cut -c1-5) (target: at most 0.8)"
fi
echo "load: $(uptime)"
