"""The check of the map fails where the map is wrong: a name cited with a file it is not in, a
file or a name the tree does not have, a README path that is gone; and passes on true pages."""
import tempfile
import unittest
from pathlib import Path

import check_architecture


def missing(text, paths_only=False):
    with tempfile.TemporaryDirectory() as folder:
        page = Path(folder) / "page.md"
        page.write_text(text)
        return check_architecture.missing(page, paths_only)


class CheckArchitecture(unittest.TestCase):
    def test_a_name_cited_with_the_wrong_file_fails(self):
        for text in (
            "`TimedRun` (`app/front_end.cpp`) runs the command.",
            "the run's end (`DecideRunEnd`, `app/report.cpp`)",
            "`ClassifyFirstArgument`\n  (`app/report.cpp`)",  # the pair across a line end
            "`DecideRunEnd` (`core/*.h`)",  # no file the pattern matches has it
        ):
            wrong = [g for g in missing(text) if g.startswith("name ")]
            self.assertEqual(len(wrong), 1, text)

    def test_a_name_cited_with_its_file_passes(self):
        for text in (
            "`TimedRun` (`app/main_routine.cpp`) runs the command.",
            "the run's end (`DecideRunEnd`, `app/run_end.cpp`)",
            "`ClassifyFirstArgument`\n  (`app/front_end.cpp`)",
            "`DecideRunEnd()` (`app/run_*.h`), `WriteText` (`core/`)",
            "`StartInterpreter` (`CreateProcessW` suspended)",  # no file in the brackets
        ):
            self.assertEqual(missing(text), [], text)

    def test_a_file_or_a_name_the_tree_lacks_fails(self):
        self.assertEqual(missing("`app/gone.cpp`, `NoSuchFunction`, `tests/unit/*_gone_test.cpp`"),
                         ["file or folder app/gone.cpp", "name NoSuchFunction (not in app/, core/ or tests/)",
                          "file or folder tests/unit/*_gone_test.cpp"])

    def test_a_readme_is_checked_for_its_paths_only(self):
        text = ("`tools/gone`, `NotACodeName`, `build/win32/chronex.exe`, `/H`, `_win32.cpp`, "
                "`tools/chronex`, `docs/`")
        self.assertEqual(missing(text, paths_only=True), ["file or folder tools/gone"])


if __name__ == "__main__":
    unittest.main()
