#!/usr/bin/env python3
"""Writes a filter list of about MEGABYTES made of the given lists' lines: the lines as they are,
then copies in which every filter names other hosts, paths or sites, so that no copy repeats a
line and the list keeps the given lists' mix of hiding rules, blocks and exceptions.

usage: generate-big-list.py MEGABYTES OUT LIST..."""
import sys

megabytes, out, lists = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
lines = []
for path in lists:
    with open(path, encoding="utf-8", errors="replace") as f:
        lines += [line.rstrip("\n") for line in f if line.strip()]


def varied(line, copy):
    """The line for copy `copy`, or None when it has no such variant."""
    if line.startswith(("!", "[")):
        return None
    for marker in ("#@#", "##", "#?#", "#$#"):
        at = line.find(marker)
        if at >= 0:
            domains = line[:at]
            site = f"c{copy}.example"
            return (domains + "," + site if domains else site) + line[at:]
    exception = line.startswith("@@")
    body = line[2:] if exception else line
    if body.startswith("/") and body.rstrip().endswith("/"):
        return None  # a regular expression
    if body.startswith("||"):
        body = f"||c{copy}." + body[2:]
    elif body.startswith("|"):
        return None
    else:
        body = f"/c{copy}" + body
    return ("@@" if exception else "") + body


target = int(megabytes * 1024 * 1024)
written = 0
with open(out, "w", encoding="utf-8") as f:
    copy = 0
    while written < target:
        for line in lines:
            text = line if copy == 0 else varied(line, copy)
            if text is None:
                continue
            f.write(text + "\n")
            written += len(text.encode("utf-8")) + 1
            if written >= target:
                break
        copy += 1
