"""The example runner's answer to a name that is no example: the list of the examples, before anything is built."""

import os
import subprocess
import unittest

SOURCE = os.environ.get("QEN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


class UnknownExample(unittest.TestCase):
    def test_an_unknown_name_lists_the_examples(self):
        folder = os.path.join(SOURCE, "examples")
        examples = sorted(name for name in os.listdir(folder)
                          if os.path.isfile(os.path.join(folder, name, "project.xml")))
        self.assertIn("hello", examples)
        for name in ["nosuch", "hello/../game", "Hello", "-h"]:
            with self.subTest(name):
                result = subprocess.run([os.path.join(SOURCE, "scripts", "run-example"), name],
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr, "run-example: no example named '%s'. The examples: %s\n"
                                 % (name, " ".join(examples)))


if __name__ == "__main__":
    unittest.main()
