#!/usr/bin/env python3
"""Writes Plotmeter's HTML manual from the README's text: OUT/index.html, the short "How to read
a chart" first page (docs/manual/start.md), and OUT/manual.html, the README's text for users (the
part before its first section, and its walk-through), with the pictures they show.

Usage: make-manual.py README START OUT [PICTURE...]   (the standard library only)

Only the Markdown the two texts use is read: headings, paragraphs, numbered and bulleted lists,
tables, fenced code, pictures, links, `code` and **bold**.
"""

import html
import os
import re
import shutil
import sys

# The README's sections that are for users, besides the part before its first section.
USER_SECTIONS = ("Reading one value off a chart",)

STYLE = """body { font-family: sans-serif; max-width: 46em; margin: 1em auto; padding: 0 1em;
  line-height: 1.45; color: #222; }
code { font-family: monospace; background: #f2f2f2; padding: 0 0.2em; }
pre { background: #f2f2f2; padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: 0.2em 0.5em; }
img { max-width: 100%; } nav { margin: 1em 0; }"""


def inline(text):
    """Inline Markdown to HTML: code spans first, so that nothing inside them is read."""
    out, pos = [], 0
    for m in re.finditer(r"`([^`]+)`", text):
        out.append(spans(text[pos:m.start()]))
        out.append(f"<code>{html.escape(m.group(1))}</code>")
        pos = m.end()
    out.append(spans(text[pos:]))
    return "".join(out)


def spans(text):
    text = html.escape(text, quote=False)
    text = re.sub(r"!\[([^\]]*)\]\(([^)\s]+)\)",
                  lambda m: f'<img src="{os.path.basename(m.group(2))}" alt="{m.group(1)}">', text)
    text = re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)", r'<a href="\2">\1</a>', text)
    return re.sub(r"\*\*(.+?)\*\*", r"<b>\1</b>", text)


def blocks(lines):
    """The Markdown of `lines` as HTML, block by block."""
    out, i = [], 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("```"):
            end = i + 1
            while end < len(lines) and not lines[end].startswith("```"):
                end += 1
            out.append("<pre>" + html.escape("\n".join(lines[i + 1:end])) + "</pre>")
            i = end + 1
        elif m := re.match(r"(#{1,6}) (.*)", line):
            level = len(m.group(1))
            # The id a link to the heading names, as GitHub makes it: "#reading-one-value".
            slug = re.sub(r"[^a-z0-9 -]", "", m.group(2).lower()).replace(" ", "-")
            out.append(f'<h{level} id="{slug}">{inline(m.group(2))}</h{level}>')
            i += 1
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                cells = [c.strip() for c in lines[i].strip().strip("|").split("|")]
                if not all(re.fullmatch(r":?-+:?", c) for c in cells):
                    rows.append(cells)
                i += 1
            head, *body = rows
            out.append("<table><tr>" + "".join(f"<th>{inline(c)}</th>" for c in head) + "</tr>")
            out += ["<tr>" + "".join(f"<td>{inline(c)}</td>" for c in r) + "</tr>" for r in body]
            out.append("</table>")
        elif re.match(r"(\d+\.|-) ", line):
            ordered = line[0].isdigit()
            items = []
            while i < len(lines) and (re.match(r"(\d+\.|-) ", lines[i]) or
                                      (lines[i].startswith("  ") and items)):
                if re.match(r"(\d+\.|-) ", lines[i]):
                    items.append(re.sub(r"^(\d+\.|-) ", "", lines[i]))
                else:
                    items[-1] += " " + lines[i].strip()
                i += 1
            tag = "ol" if ordered else "ul"
            out.append(f"<{tag}>" + "".join(f"<li>{inline(t)}</li>" for t in items) + f"</{tag}>")
        else:
            para = []
            while i < len(lines) and lines[i].strip() and not re.match(
                    r"(#{1,6} |\||```|(\d+\.|-) )", lines[i]):
                para.append(lines[i].strip())
                i += 1
            out.append("<p>" + inline(" ".join(para)) + "</p>")
    return "\n".join(out)


def page(title, body, nav):
    return (f"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{html.escape(title)}</title>\n<style>\n{STYLE}\n</style>\n</head>\n<body>\n"
            f"<nav>{nav}</nav>\n{body}\n</body>\n</html>\n")


def user_part(readme):
    """The README's part before its first section, titled as the manual, and its user sections."""
    lines, keep, section = [], True, None
    for line in readme.splitlines():
        if line.startswith("## "):
            section = line[3:].strip()
            keep = section in USER_SECTIONS
        elif line.startswith("# "):
            line = "# Plotmeter manual"
        if keep:
            lines.append(line)
    return lines


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    readme_path, start_path, out_dir, pictures = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    with open(start_path, encoding="utf-8") as f:
        start = f.read()
    os.makedirs(out_dir, exist_ok=True)
    nav_start = '<a href="index.html">How to read a chart</a> | <b>Manual</b>'
    nav_manual = '<b>How to read a chart</b> | <a href="manual.html">Manual</a>'
    with open(os.path.join(out_dir, "index.html"), "w", encoding="utf-8") as f:
        f.write(page("How to read a chart - Plotmeter Help", blocks(start.splitlines()),
                     nav_manual))
    with open(os.path.join(out_dir, "manual.html"), "w", encoding="utf-8") as f:
        f.write(page("Plotmeter manual", blocks(user_part(readme)), nav_start))
    for picture in pictures:
        shutil.copyfile(picture, os.path.join(out_dir, os.path.basename(picture)))


if __name__ == "__main__":
    main()
