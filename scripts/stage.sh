# Sourced by the build scripts: `stage NAME COMMAND...` runs a command and prints how long it took.
stage() {
    local name=$1 start status
    shift
    start=$(date +%s)
    echo "stage: $name"
    status=0
    "$@" || status=$?
    echo "stage: $name took $(( $(date +%s) - start )) s$([ "$status" -eq 0 ] || echo " (failed: $status)")"
    return "$status"
}
