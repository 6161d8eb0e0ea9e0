#!/usr/bin/python3
"""The manual page and --help of a program say the same: every option, exit status, file and
example, with the same text, in the same order.
   manual_matches_help.py PROGRAM MANPAGE"""
import re
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def help_sections(text):
    """{heading: [(term, text)]} of the help's lists: a heading line ending in ':', each entry
    a line indented two spaces, its text indented eight."""
    sections, current, entry = {}, None, None
    for line in text.splitlines():
        if re.match(r"^[A-Z][a-z ]+:$", line):
            current = sections.setdefault(line[:-1].upper(), [])
            entry = None
        elif current is not None and line.startswith("        "):
            if entry is None:
                fail("text without a term: " + line[:80])
            entry[1].append(line.strip())
        elif current is not None and line.startswith("  "):
            entry = (line.strip(), [])
            current.append(entry)
        elif line:
            current = None
    return {k: [(t, " ".join(x)) for t, x in v] for k, v in sections.items()}


def unroff(text):
    text = text.replace("\\-", "-").replace("\\&", "")
    return text.replace("\\e", "\\")


def manual_sections(source):
    """{section: [(term, text)]} of the manual's tagged paragraphs (.TP)."""
    sections, current = {}, None
    lines = source.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith(".SH "):
            current = sections.setdefault(line[4:].strip('"'), [])
        elif line == ".TP" and current is not None:
            tag = lines[i + 1]
            m = re.match(r'^\.BI "(.*) " "(.*)"$', tag)
            if m:
                term = m.group(1) + " " + m.group(2)
            elif tag.startswith((".B ", ".I ")):
                term = tag[3:]
            else:
                fail("unexpected tag " + tag[:80])
            body = []
            i += 2
            while i < len(lines) and not lines[i].startswith("."):
                body.append(lines[i])
                i += 1
            current.append((unroff(term), unroff(" ".join(body))))
            continue
        i += 1
    return sections


program, manpage = sys.argv[1], sys.argv[2]
helptext = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
with open(manpage, encoding="utf-8") as f:
    manual = manual_sections(f.read())
helps = help_sections(helptext)
for heading in ("OPTIONS", "EXIT STATUS", "FILES", "EXAMPLES"):
    h, m = helps.get(heading, []), manual.get(heading, [])
    if heading in ("OPTIONS", "EXIT STATUS") and not h:
        fail(f"--help has no {heading.lower()}")
    if h != m:
        for a, b in zip(h + [None] * len(m), m + [None] * len(h)):
            if a != b:
                fail(f"{heading} differ: --help says {a!r}, the manual {b!r}")
    print(f"{heading}: {len(h)} entries alike")
print("the manual and --help agree")
