#!/usr/bin/env python3
"""Keeps docs/architecture.md true to the tree: every file path and every function or type name
it cites in backticks must exist. A path is a span with a "/" or a source file's extension (a
"*" in it is a pattern that must match a file; a trailing "/" names a folder); a name is a
PascalCase word, which must occur as a word in a file under app/ or core/. Anything else in
backticks (switches, commands, constants in capitals) is not checked.

    check_architecture.py [--page FILE]    exits 1 and lists what it did not find
"""
import argparse
import fnmatch
import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
EXTENSIONS = (".cpp", ".h", ".py", ".md", ".txt", ".json", ".cmake", ".rc", ".manifest")
PATH = re.compile(r"^[A-Za-z0-9_.*/-]+$")
NAME = re.compile(r"^[A-Z][A-Za-z0-9]*[a-z][A-Za-z0-9]*$")


def tree_files():
    """Relative paths of the source tree's files, build trees and .git left out."""
    files = []
    for folder, subfolders, names in os.walk(ROOT):
        subfolders[:] = [s for s in subfolders if s not in (".git", "build")]
        relative = Path(folder).relative_to(ROOT)
        files += [(relative / name).as_posix() for name in names]
    return files


def source_words():
    words = set()
    for top in ("app", "core"):
        for path in (ROOT / top).rglob("*"):
            if path.is_file():
                words.update(re.findall(r"\w+", path.read_text(errors="replace")))
    return words


def path_exists(span, files, folders):
    if span.endswith("/"):
        return span.rstrip("/") in folders
    if "/" not in span:  # a bare file name or pattern: any file of that name
        return any(fnmatch.fnmatchcase(f.rsplit("/", 1)[-1], span) for f in files)
    return any(fnmatchcase_path(f, span) for f in files) or span in folders


def fnmatchcase_path(file, pattern):
    # "*" stays within one folder, as a shell's would.
    return file.count("/") == pattern.count("/") and fnmatch.fnmatchcase(file, pattern)


def missing(page):
    spans = re.findall(r"`([^`\n]+)`", page.read_text())
    files = tree_files()
    folders = {f.rsplit("/", 1)[0] for f in files if "/" in f}
    folders |= {"/".join(f.split("/")[:i]) for f in folders for i in range(1, f.count("/") + 1)}
    words = source_words()
    gone = []
    for span in dict.fromkeys(s.strip() for s in spans):
        bare = span[:-2] if span.endswith("()") else span
        if PATH.match(span) and ("/" in span or span.endswith(EXTENSIONS)):
            if not path_exists(span, files, folders):
                gone.append(f"file or folder {span}")
        elif NAME.match(bare) and bare not in words:
            gone.append(f"name {bare} (not in app/ or core/)")
    return gone


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", type=Path, default=ROOT / "docs" / "architecture.md")
    page = parser.parse_args().page
    gone = missing(page)
    for item in gone:
        print(f"{page.name} cites a {item} that the tree does not have")
    return 1 if gone else 0


if __name__ == "__main__":
    sys.exit(main())
