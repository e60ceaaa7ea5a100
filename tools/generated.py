"""Writing and checking the files a tool generates, shared by the data tools."""

import os
import sys


def put(tool, target, content, source, check):
    """Writes content (text or bytes) to target through a temporary file, or with check compares it
    with what is there. Returns False when a check finds the file differs."""
    data = content.encode("utf-8") if isinstance(content, str) else content
    if check:
        try:
            with open(target, "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        if not same:
            print(f"{tool}: {target} differs from what {source} produces", file=sys.stderr)
        return same
    os.makedirs(os.path.dirname(target) or ".", exist_ok=True)
    tmp = target + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, target)
    return True
