# CPU time read from /proc (utime + stime, in clock ticks), for the recording
# benchmarks. Sourced by bench/*_recording_cpu.sh.
ticks=$(getconf CLK_TCK)

# seconds TICKS: clock ticks as seconds with two decimals.
seconds_of() { awk -v t="$1" -v hz="$ticks" 'BEGIN { printf "%.2f", t / hz }'; }

# stat_ticks STAT_FILE: utime + stime of one process (all its threads).
stat_ticks() {
    local stat rest
    stat=$(cat "$1" 2>/dev/null) || { echo 0; return; }
    rest=${stat##*) }  # the fields after the command name
    set -- $rest
    echo $((${12} + ${13}))
}

# pid_cpu PID: CPU seconds used so far by that process.
pid_cpu() { seconds_of "$(stat_ticks "/proc/$1/stat")"; }

# prefix_cpu PREFIX: CPU seconds used so far by the processes of that prefix.
prefix_cpu() {
    local total=0 file
    for file in $(grep -l -a -x -z "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null); do
        total=$((total + $(stat_ticks "${file%/environ}/stat")))
    done
    seconds_of "$total"
}

# prefix_processes PREFIX: "NAME TICKS" per process name of that prefix
# (the program, wineserver, Wine's own services).
prefix_processes() {
    local file
    for file in $(grep -l -a -x -z "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null); do
        echo "$(cat "${file%/environ}/comm" 2>/dev/null | tr ' ' _) $(stat_ticks "${file%/environ}/stat")"
    done | awk '{ t[$1] += $2 } END { for (n in t) print n, t[n] }'
}

# process_shares START_FILE STOP_FILE TICK_COUNT: CPU per timer tick of each
# process name between two prefix_processes lists, busiest first.
process_shares() {
    awk 'NR == FNR { start[$1] = $2; next } { d = $2 - start[$1]; if (d > 0) printf "%d %s\n", d, $1 }' "$1" "$2" |
        sort -rn |
        awk -v n="$3" -v hz="$ticks" '{ printf "%s%s %.1f ms", (NR > 1 ? ", " : "    per tick in each process: "), $2,
            (n > 0 ? 1000 * $1 / hz / n : 0) } END { print "" }'
}

# process_threads PID: "TID TICKS" per thread of the process.
process_threads() {
    local task
    for task in /proc/"$1"/task/*; do
        [ -f "$task/stat" ] && echo "${task##*/} $(stat_ticks "$task/stat")"
    done
}

# busiest_threads START_FILE STOP_FILE TICK_COUNT: the three threads that
# used most CPU between two process_threads lists, in ms per timer tick.
busiest_threads() {
    awk 'NR == FNR { start[$1] = $2; next } { d = $2 - start[$1]; if (d > 0) printf "%d %s\n", d, $1 }' "$1" "$2" |
        sort -rn | head -3 |
        awk -v n="$3" -v hz="$ticks" '{ printf "%s%.1f ms", (NR > 1 ? ", " : "    per tick in its busiest threads: "),
            (n > 0 ? 1000 * $1 / hz / n : 0) } END { print "" }'
}
