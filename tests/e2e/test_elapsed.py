"""The times of a report against the clock, seen from outside: commands of known length (emit.exe
sleeping N ms) run under a time zone away from UTC. The elapsed time is at least N and no more
than the whole run took as the test measured it around chronex; the start and the end are the
local time of the zone, between the test's own readings before and after the run."""

import datetime
import unittest

from harness import WineTestCase, emit_line, run_chronex
from test_report import checked_report, moment

# India: UTC+05:30 all the year, with no daylight saving time, so that both a time shown in UTC
# and an offset counted in whole hours show. Wine takes the time zone of the programs it starts
# from TZ in their environment.
ZONE = {"TZ": "Asia/Kolkata"}
OFFSET = datetime.timedelta(hours=5, minutes=30)


def local_now() -> datetime.datetime:
    """The zone's local time now, cut to the millisecond as the report cuts it."""
    now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None) + OFFSET
    return now.replace(microsecond=now.microsecond // 1000 * 1000)


class KnownLengthTest(WineTestCase):
    def test_commands_of_known_length(self):
        for ms in [0, 200, 700, 1500]:
            with self.subTest(ms=ms):
                before = local_now()
                result = run_chronex(emit_line(f"sleep:{ms}"), env=ZONE)
                after = local_now()
                self.assertEqual(result.code, 0, result)
                self.assertEqual(result.err, b"")
                parts = checked_report(self, result.out, 0)  # elapsed text = end - start
                start, end = moment(parts["start"], b":"), moment(parts["end"], b":")
                self.assertGreaterEqual(end - start, datetime.timedelta(milliseconds=ms),
                                        "shorter than the command")
                self.assertLessEqual(end - start, after - before, "longer than the whole run")
                self.assertLessEqual(before, start, f"the local time before the run: {before}")
                self.assertLessEqual(end, after, f"the local time after the run: {after}")


if __name__ == "__main__":
    unittest.main()
