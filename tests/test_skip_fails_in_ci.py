"""A test program's skipped case fails in CI (CI=true) and stays skipped elsewhere."""
import os
import subprocess
import sys
import unittest

PROBE = sys.argv.pop(1) if len(sys.argv) > 1 else os.environ.get("QEN_SKIP_PROBE", "")


class SkipFailsInCi(unittest.TestCase):
    def run_probe(self, ci):
        environment = {key: value for key, value in os.environ.items() if key != "CI"}
        if ci is not None:
            environment["CI"] = ci
        return subprocess.run([PROBE, "--gtest_color=no"], env=environment, capture_output=True, text=True)

    def test_in_ci_the_skip_fails_at_its_place_with_its_reason(self):
        for ci in ("true", "1"):
            with self.subTest(ci=ci):
                run = self.run_probe(ci)
                self.assertEqual(run.returncode, 1, run.stdout)
                self.assertIn("SkipFailsInCiProbe.cpp:12: Failure", run.stdout)
                self.assertIn("probe-tool missing", run.stdout)
                self.assertIn("[  FAILED  ] SkipFailsInCiProbe.SkipsForAMissingTool", run.stdout)
                self.assertIn("[       OK ] SkipFailsInCiProbe.Passes", run.stdout)

    def test_outside_ci_the_skip_stays_a_skip(self):
        for ci in (None, "false", ""):
            with self.subTest(ci=ci):
                run = self.run_probe(ci)
                self.assertEqual(run.returncode, 0, run.stdout)
                self.assertIn("[  SKIPPED ] SkipFailsInCiProbe.SkipsForAMissingTool", run.stdout)
                self.assertNotIn("FAILED", run.stdout)


if __name__ == "__main__":
    unittest.main()
