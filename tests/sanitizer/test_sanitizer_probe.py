#!/usr/bin/env python3
"""Each fault of the sanitizer probe, built as the sanitized product code is built, must be reported by name."""
import os
import subprocess
import sys

EXPECTED = {
    "heap-use-after-free": "AddressSanitizer: heap-use-after-free",
    "heap-buffer-overflow": "AddressSanitizer: heap-buffer-overflow",
    "stack-buffer-overflow": "AddressSanitizer: stack-buffer-overflow",
    "global-buffer-overflow": "AddressSanitizer: global-buffer-overflow",
    "stack-use-after-scope": "AddressSanitizer: stack-use-after-scope",
    "double-free": "AddressSanitizer: attempting double-free",
    "leak": "LeakSanitizer: detected memory leaks",
    "signed-overflow": "runtime error: signed integer overflow",
    "shift": "runtime error: shift exponent 40 is too large",
    "divide-by-zero": "runtime error: division by zero",
    "null-member": "runtime error: member call on null pointer",
    "dynamic-type": "runtime error: downcast of address",
    "invalid-enum": "runtime error: load of value 7, which is not a valid value for type '(anonymous namespace)::Colour'",
    "misaligned": "runtime error: load of misaligned address",
}


def main():
    probe = sys.argv[1]
    listed = subprocess.run([probe], capture_output=True, text=True, check=True).stdout.split()
    if sorted(listed) != sorted(EXPECTED):
        print(f"the probe's faults {sorted(listed)} differ from the expected {sorted(EXPECTED)}")
        return 1
    environment = dict(os.environ)
    environment["ASAN_OPTIONS"] = "detect_leaks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
    environment["UBSAN_OPTIONS"] = "print_stacktrace=0:halt_on_error=1"
    failures = []
    for name, report in EXPECTED.items():
        run = subprocess.run([probe, name], capture_output=True, text=True, env=environment, timeout=60)
        if run.returncode == 0 or report not in run.stderr:
            failures.append(f"{name}: exit {run.returncode}, expected '{report}' in:\n{run.stderr[-2000:]}{run.stdout}")
    for failure in failures:
        print(failure)
    print(f"{len(EXPECTED) - len(failures)} of {len(EXPECTED)} faults reported")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
