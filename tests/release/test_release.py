"""The release's everyday checks: chronex.exe carries nothing of the machine or the moment it was
built on, and the package target writes an archive with fixed dates, order and attributes, and a
SHA256SUMS that sha256sum -c accepts. The full proof, two clean builds compared byte for byte, is
tools/check-reproducible (tools/test --release)."""

import array
import os
import struct
import subprocess
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

BUILD = Path(os.environ["CHRONEX_BUILD_DIR"])
SOURCE = Path(os.environ["CHRONEX_SOURCE_DIR"])
CHRONEX = BUILD / "chronex.exe"
RELEASE_ARCHIVE = SOURCE / "tools" / "release-archive"


def pe_header(data: bytes):
    """The COFF header's time stamp, the optional header's checksum, and where that sits."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
    time_stamp = struct.unpack_from("<I", data, pe + 8)[0]
    checksum_at = pe + 24 + 64
    return time_stamp, struct.unpack_from("<I", data, checksum_at)[0], checksum_at


def pe_checksum(data: bytes, checksum_at: int) -> int:
    """The image checksum as Windows computes it: the 16-bit words of the file, the checksum field
    left out, added with end-around carry, plus the file's length."""
    words = array.array("H", data + b"\0" * (len(data) % 2))
    total = sum(words) - words[checksum_at // 2] - words[checksum_at // 2 + 1]
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def commit_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
        ["git", "-C", str(SOURCE), "log", "-1", "--format=%ct"],
        check=True, capture_output=True, text=True).stdout
    return zip_time(int(epoch))


def zip_time(epoch: int):
    moment = time.gmtime(epoch)
    return max((1980, 1, 1, 0, 0, 0), tuple(moment[:5]) + (moment[5] // 2 * 2,))


def entries(zip_path: Path):
    with zipfile.ZipFile(zip_path) as archive:
        return [(e.filename, e.date_time, e.create_system, e.external_attr >> 16, e.extra,
                 archive.read(e)) for e in archive.infolist()]


def crlf(data: bytes) -> bytes:
    """The text with LF line ends made CR LF (the source's texts have LF alone)."""
    assert b"\r" not in data
    return data.replace(b"\n", b"\r\n")


class ProductTest(unittest.TestCase):
    def test_pe_header_has_no_time_stamp_and_a_checksum_of_its_bytes(self):
        data = CHRONEX.read_bytes()
        time_stamp, checksum, checksum_at = pe_header(data)
        self.assertEqual(time_stamp, 0)
        self.assertEqual(checksum, pe_checksum(data, checksum_at))

    def test_no_path_of_the_build_machine(self):
        data = CHRONEX.read_bytes()
        for folder in {SOURCE, SOURCE.resolve(), BUILD, BUILD.resolve()}:
            for encoding in ("utf-8", "utf-16-le"):
                with self.subTest(folder=str(folder), encoding=encoding):
                    self.assertNotIn(str(folder).encode(encoding), data)


class PackageTest(unittest.TestCase):
    def test_package_target_writes_the_archive_and_sums_that_check(self):
        subprocess.run(["cmake", "--build", str(BUILD), "--target", "package"], check=True,
                       stdout=subprocess.DEVNULL)
        zip_path = BUILD / "chronex-1.0.0.70-win32.zip"
        check = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=BUILD, capture_output=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertEqual(check.stdout,
                         f"{zip_path.name}: OK\nchronex.exe: OK\n".encode("ascii"))

        when = commit_time()
        expected = [
            ("LICENSE", when, 3, 0o100644, b"", crlf((SOURCE / "LICENSE").read_bytes())),
            ("README.txt", when, 3, 0o100644, b"", (BUILD / "README.txt").read_bytes()),
            ("chronex.exe", when, 3, 0o100755, b"", CHRONEX.read_bytes()),
        ]
        self.assertEqual(entries(zip_path), expected)

    def test_the_zips_readme_is_plain_text_for_a_windows_console(self):
        subprocess.run(["cmake", "--build", str(BUILD), "--target", "release_readme"], check=True,
                       stdout=subprocess.DEVNULL)
        data = (BUILD / "README.txt").read_bytes()
        self.assertTrue(data.startswith(b"\xef\xbb\xbfchronex 1.0.0.70\r\n================\r\n\r\n"
                                        b"chronex times a command."), data[:200])
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""))  # CR LF, every line
        lines = data.decode("utf-8-sig").split("\r\n")[:-1]
        self.assertLess(len(lines), 200)
        # No Markdown: no fence, no heading, no table.
        self.assertEqual([line for line in lines if line.lstrip().startswith(("```", "~~~", "#", "|"))],
                         [])
        text = "\n".join(lines)
        # What a Windows user needs is in it; how to build and test on Debian is not.
        for part in ("INSTALLING AND CHECKING", "SHA256SUMS", "certutil -hashfile "
                     "chronex-1.0.0.70-win32.zip SHA256", "setlocal", "EXIT CODES",
                     "KNOWN LIMITS", "ERRORLEVEL = "):
            self.assertIn(part, text)
        for part in ("tools/", "cmake", "Debian", "<!--", "{version}"):
            self.assertNotIn(part, text)
        # Its lines are its source's, under the title.
        source = (SOURCE / "docs" / "release-readme.txt").read_text(encoding="utf-8")
        self.assertEqual(lines[3:], source.replace("{version}", "1.0.0.70").splitlines())

    def test_release_readme_refuses_markdown_and_a_long_text(self):
        tool = SOURCE / "tools" / "release-readme"
        cases = [
            ("plain\n  indented text\n", True),
            ("text\n```\ncode\n```\n", False),  # a fence
            ("## Heading\n", False),
            ("| a | b |\n", False),  # a table
            ("line\n" * 196, True),  # 199 lines with the title
            ("line\n" * 197, False),
        ]
        with tempfile.TemporaryDirectory() as temp:
            source, out = Path(temp) / "source.txt", Path(temp) / "README.txt"
            for text, accepted in cases:
                with self.subTest(text=text[:20]):
                    source.write_text(text, encoding="utf-8")
                    done = subprocess.run([str(tool), str(source), str(out), "--version", "9"],
                                          capture_output=True)
                    self.assertEqual(done.returncode == 0, accepted, done.stderr)

    def test_archive_takes_nothing_from_the_staged_files_or_the_clock(self):
        # The same contents staged twice, in another order, with other modes and times, archived
        # under other time zones: the same bytes.
        files = {"chronex.exe": b"MZ program", "README.txt": b"read me\r\n", "LICENSE": b"terms"}
        with tempfile.TemporaryDirectory() as temp:
            temp = Path(temp)
            stages = [
                (temp / "one", sorted(files), 0o600, 0o700, 1_000_000_000, "UTC"),
                (temp / "two", sorted(files, reverse=True), 0o664, 0o775, None, "Asia/Kathmandu"),
            ]
            outputs = []
            for stage, order, mode, exe_mode, mtime, zone in stages:
                stage.mkdir()
                for name in order:
                    path = stage / name
                    path.write_bytes(files[name])
                    path.chmod(exe_mode if name.endswith(".exe") else mode)
                    if mtime is not None:
                        os.utime(path, (mtime, mtime))
                out = temp / f"{stage.name}-out"
                out.mkdir()
                env = dict(os.environ, TZ=zone)
                subprocess.run([str(RELEASE_ARCHIVE), str(stage), str(out / "r.zip"),
                                "--source-dir", str(SOURCE)],
                               check=True, env=env, stdout=subprocess.DEVNULL)
                outputs.append(((out / "r.zip").read_bytes(), (out / "SHA256SUMS").read_bytes()))
            self.assertEqual(outputs[0], outputs[1])
            self.assertEqual([e[:4] for e in entries(temp / "one-out" / "r.zip")], [
                ("LICENSE", commit_time(), 3, 0o100644),
                ("README.txt", commit_time(), 3, 0o100644),
                ("chronex.exe", commit_time(), 3, 0o100755),
            ])

    def test_texts_get_cr_lf_and_a_program_keeps_its_bytes(self):
        staged = {
            "LICENSE": (b"MIT License\n\nterms\n", b"MIT License\r\n\r\nterms\r\n"),
            # already CR LF, or a mix: no CR doubled
            "README.txt": (b"a\r\nb\nc\r\n", b"a\r\nb\r\nc\r\n"),
            "chronex.exe": (b"MZ\n\r\n\n", b"MZ\n\r\n\n"),
        }
        with tempfile.TemporaryDirectory() as temp:
            temp = Path(temp)
            stage = temp / "stage"
            stage.mkdir()
            for name, (data, _) in staged.items():
                (stage / name).write_bytes(data)
            subprocess.run([str(RELEASE_ARCHIVE), str(stage), str(temp / "r.zip"),
                            "--source-dir", str(SOURCE)], check=True, stdout=subprocess.DEVNULL)
            self.assertEqual({e[0]: e[5] for e in entries(temp / "r.zip")},
                             {name: archived for name, (_, archived) in staged.items()})

    def test_entries_are_dated_at_source_date_epoch(self):
        cases = [
            (1_700_000_001, (2023, 11, 14, 22, 13, 20)),  # an odd second rounds down
            (1_797_104_161, (2026, 12, 12, 19, 36, 0)),
            (0, (1980, 1, 1, 0, 0, 0)),  # before the zip's first day: its first day
        ]
        with tempfile.TemporaryDirectory() as temp:
            temp = Path(temp)
            stage = temp / "stage"
            stage.mkdir()
            (stage / "LICENSE").write_bytes(b"terms")
            for epoch, when in cases:
                with self.subTest(epoch=epoch):
                    env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
                    subprocess.run([str(RELEASE_ARCHIVE), str(stage), str(temp / "r.zip"),
                                    "--source-dir", str(SOURCE)],
                                   check=True, env=env, stdout=subprocess.DEVNULL)
                    self.assertEqual(entries(temp / "r.zip")[0][1], when)


if __name__ == "__main__":
    unittest.main()
