#!/usr/bin/env python3
"""Keeps docs/architecture.md and the READMEs true to the tree. In the map every file path and
every function or type name cited in backticks must exist, and a name cited with its file, as
"`Name` (`file`" or "(`Name`, `file`)", must occur in that file; in a README only the paths are
checked (its capitalised words are the user's, not the code's). A path is a span with a "/" or a
source file's extension (a "*" in it is a pattern that must match a file, a leading "_" a file
name's ending; a trailing "/" names a folder; the build trees under build/ are made, not kept,
and a span that begins with "/" is a switch); a name is a PascalCase word, which must occur as a
word in a file under app/, core/ or tests/. Anything else in backticks (switches, commands,
constants in capitals) is not checked.

    check_architecture.py                      the map and the READMEs; exits 1, listing what
                                               it did not find
    check_architecture.py --page FILE [--paths-only]   one page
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
# A name and the file it is in: "`Name` (`file`" or "(`Name`, `file`)".
PAIR = re.compile(r"`([A-Za-z0-9_]+)(?:\(\))?`\s+\(`([^`\n]+)`"
                  r"|\(`([A-Za-z0-9_]+)(?:\(\))?`,\s+`([^`\n]+)`\)")
# The pages checked by default, and whether only their paths are.
PAGES = (("docs/architecture.md", False), ("README.md", True))


def tree_files():
    """Relative paths of the source tree's files, build trees and .git left out."""
    files = []
    for folder, subfolders, names in os.walk(ROOT):
        subfolders[:] = [s for s in subfolders if s not in (".git", "build")]
        relative = Path(folder).relative_to(ROOT)
        files += [(relative / name).as_posix() for name in names]
    return files


def words_of(path):
    return set(re.findall(r"\w+", path.read_text(errors="replace")))


def source_words():
    words = set()
    for top in ("app", "core", "tests"):
        for path in (ROOT / top).rglob("*"):
            # This check's own tests hold wrong names on purpose.
            if path.is_file() and not path.is_relative_to(ROOT / "tests" / "docs"):
                words |= words_of(path)
    return words


def files_named(span, files):
    """The tree's files a path span names: one file, those its pattern matches, any file of a bare
    name (or, for a leading "_", of that ending), or every file under a folder."""
    if span.endswith("/"):
        return [f for f in files if f.startswith(span)]
    if "/" not in span:
        pattern = "*" + span if span.startswith("_") else span
        return [f for f in files if fnmatch.fnmatchcase(f.rsplit("/", 1)[-1], pattern)]
    return [f for f in files if fnmatchcase_path(f, span) or f.startswith(span + "/")]


def is_path(span):
    return (PATH.match(span) is not None and ("/" in span or span.endswith(EXTENSIONS))
            and not span.startswith(("/", "build/")))


def fnmatchcase_path(file, pattern):
    # "*" stays within one folder, as a shell's would.
    return file.count("/") == pattern.count("/") and fnmatch.fnmatchcase(file, pattern)


def missing(page, paths_only=False):
    text = page.read_text()
    spans = re.findall(r"`([^`\n]+)`", text)
    files = tree_files()
    words = source_words()
    gone = []
    for span in dict.fromkeys(s.strip() for s in spans):
        bare = span[:-2] if span.endswith("()") else span
        if is_path(span):
            if not files_named(span, files):
                gone.append(f"file or folder {span}")
        elif not paths_only and NAME.match(bare) and bare not in words:
            gone.append(f"name {bare} (not in app/, core/ or tests/)")
    if not paths_only:
        for match in PAIR.finditer(text):
            name, span = (match.group(1), match.group(2)) if match.group(1) else match.group(3, 4)
            if not NAME.match(name) or not is_path(span):
                continue
            named = files_named(span, files)
            if named and not any(name in words_of(ROOT / f) for f in named):
                gone.append(f"name {name} in {span}")
    return gone


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", type=Path)
    parser.add_argument("--paths-only", action="store_true")
    arguments = parser.parse_args()
    if arguments.page:
        pages = [(arguments.page, arguments.paths_only)]
    else:
        pages = [(ROOT / p, paths) for p, paths in PAGES]
    failed = False
    for page, paths_only in pages:
        for item in missing(page, paths_only):
            print(f"{page.name} cites a {item} that the tree does not have")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
