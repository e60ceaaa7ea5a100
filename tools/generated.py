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


def put_all(tool, root, outputs, render, source, check):
    """Puts every output (a path under root -> a document) through put; returns the tool's exit status."""
    status = 0
    for rel, doc in sorted(outputs.items()):
        if not put(tool, os.path.join(root, rel), render(doc), source, check):
            status = 1
    if not check:
        print(f"wrote {len(outputs)} files under {root}")
    return status
