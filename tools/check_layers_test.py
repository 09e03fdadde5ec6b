#!/usr/bin/env python3
"""The folder-order check on a small fixture tree."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_layers  # noqa: E402


def write(root, name, text):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class FixtureTree(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        write(self.root, "cmake/OrvexLayers.cmake",
              "# order\nset(ORVEX_LAYERS\n  core foundation  # low\n  widgets)\n")
        write(self.root, "core/a.h", "#pragma once\n")
        write(self.root, "testsupport/env.h", '#include "core/a.h"\n')
        write(self.root, "tools/helper.h", "#pragma once\n")
        write(self.root, "widgets/w.h", '#include "foundation/f.h"\n#include <vector>\n')

    def tearDown(self):
        self.tmp.cleanup()

    def run_check(self):
        return check_layers.check(self.root)

    def test_an_include_of_a_lower_folder_passes(self):
        write(self.root, "foundation/f.h", '#include "core/a.h"\n#include "f_detail.h"\n#include "nlohmann/json.hpp"\n')
        self.assertEqual(self.run_check(), [])

    def test_a_climbing_include_names_file_line_and_both_folders(self):
        write(self.root, "foundation/f.h", '#pragma once\n\n#include "widgets/w.h"\n')
        problems = self.run_check()
        self.assertEqual(len(problems), 1)
        self.assertIn("foundation/f.h:3:", problems[0])
        self.assertIn("foundation includes \"widgets/w.h\" from widgets", problems[0])

    def test_a_test_folder_reaches_its_own_library_and_testsupport_only(self):
        write(self.root, "foundation/f.h", "#pragma once\n")
        write(self.root, "foundation/tests/f_test.cpp",
              '#include "foundation/f.h"\n#include "testsupport/env.h"\n#include "core/a.h"\n')
        self.assertEqual(self.run_check(), [])
        write(self.root, "foundation/g.cpp", '#include "testsupport/env.h"\n')
        write(self.root, "foundation/tests/h_test.cpp", '#include "widgets/w.h"\n')
        problems = self.run_check()
        self.assertEqual(len(problems), 2, problems)
        self.assertTrue(problems[0].startswith("foundation/g.cpp:1:"))
        self.assertIn("only test folders may use testsupport/", problems[0])
        self.assertTrue(problems[1].startswith("foundation/tests/h_test.cpp:1:"))

    def test_a_folder_outside_the_order_is_refused(self):
        write(self.root, "foundation/f.h", '#include "tools/helper.h"\n')
        problems = self.run_check()
        self.assertEqual(len(problems), 1)
        self.assertIn("tools/ is not in the layer order", problems[0])

    def test_the_command_exits_one_on_a_problem(self):
        write(self.root, "core/b.cpp", '#include "widgets/w.h"\n')
        run = subprocess.run([sys.executable, os.path.join(HERE, "check_layers.py"), self.root],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("core/b.cpp:1: core includes", run.stdout)


if __name__ == "__main__":
    unittest.main()
