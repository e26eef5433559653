"""Runs one test of the suite, named module.Class.method, within a time limit.

Exits 0 when it passes, 77 when it was skipped (CTest's SKIP_RETURN_CODE), 1 otherwise.
"""

import os
import signal
import sys
import unittest

# Below CTest's own limit, so that a test that runs out of time still stops what it started.
TIME_LIMIT = int(os.environ.get("PLOTMETER_E2E_TIME_LIMIT", "50"))


class OutOfTime(BaseException):
    """Not an Exception, so that no wait takes it for a failed try."""


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: run.py module.Class.method")
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

    def out_of_time(*_):
        raise OutOfTime(f"{sys.argv[1]} ran out of its {TIME_LIMIT} s")
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT)
    suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[1])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    signal.alarm(0)
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if result.skipped and len(result.skipped) == result.testsRun else 0)


if __name__ == "__main__":
    main()
