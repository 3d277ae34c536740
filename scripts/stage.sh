# Sourced by the build scripts: `stage NAME COMMAND...` runs a command and prints how long it took, in wall time
# and in processor time (user + system of the command and every process it waited for).
stage_ticks=$(getconf CLK_TCK)
stage_cpu() {
    # This shell's children's user and system times, in clock ticks (fields 16 and 17 of its stat line). The shell
    # is $BASHPID: in a subshell $$ names the parent, whose children are still running.
    local fields
    read -r -a fields < "/proc/$BASHPID/stat"
    stage_cpu_ticks=$(( fields[15] + fields[16] ))
}
stage() {
    local name=$1 start cpu status
    shift
    start=$(date +%s)
    stage_cpu
    cpu=$stage_cpu_ticks
    echo "stage: $name"
    status=0
    "$@" || status=$?
    stage_cpu
    echo "stage: $name took $(( $(date +%s) - start )) s, $(( (stage_cpu_ticks - cpu) / stage_ticks )) CPU-s$([ "$status" -eq 0 ] || echo " (failed: $status)")"
    return "$status"
}
