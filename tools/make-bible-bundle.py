#!/usr/bin/env python3
"""Builds assets/bible/tavix_public_domain_bundle.json from Debian's packages
of public-domain Bible texts.

Sources (install them first; the program itself does not need them):
  apt-get install bible-kjv sword-text-web libsword-utils

* King James Version: package bible-kjv; `bible -f Gen1:1-Rev22:21` prints
  every verse on its own line as "<abbrev><chapter>:<verse> <text>", books in
  canonical order, so the n-th abbreviation met is the n-th catalogue book.
* World English Bible: package sword-text-web (SWORD module engWEB2015eb),
  exported with `mod2imp engWEB2015eb` (raw OSIS). Markup is stripped here
  rather than with mod2imp's -s switch, which glues words together wherever
  a footnote stood between them ("Godcreated"). Footnotes, headings and
  speaker labels are dropped; only the 66 books of the catalogue are kept
  (the module also carries the deuterocanon).

It also writes the bundle's summary beside it (<name>.summary.json): the
SHA-256 of the bundle file and, per translation, the number of verses an
import keeps. The program's start-up check reads the summary instead of
decoding the 11 MB bundle, and the build refuses a summary that does not
match its bundle (tools/make_bible_store), so the two cannot drift apart.

Usage: tools/make-bible-bundle.py [output path]
       tools/make-bible-bundle.py --summary [bundle path]   (summary only, no packages needed)
Prints the package versions and verse counts to write into assets/bible/README.md.
"""

import datetime
import hashlib
import html
import json
import re
import subprocess
import sys
from pathlib import Path

CATALOGUE = [
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
    "1 Samuel", "2 Samuel", "1 Kings", "2 Kings", "1 Chronicles", "2 Chronicles", "Ezra",
    "Nehemiah", "Esther", "Job", "Psalm", "Proverbs", "Ecclesiastes", "Song of Solomon",
    "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos",
    "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah",
    "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "1 Corinthians",
    "2 Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians", "1 Thessalonians",
    "2 Thessalonians", "1 Timothy", "2 Timothy", "Titus", "Philemon", "Hebrews", "James",
    "1 Peter", "2 Peter", "1 John", "2 John", "3 John", "Jude", "Revelation",
]

# SWORD book names that differ from the catalogue's display names.
SWORD_NAMES = {
    "I Samuel": "1 Samuel", "II Samuel": "2 Samuel", "I Kings": "1 Kings", "II Kings": "2 Kings",
    "I Chronicles": "1 Chronicles", "II Chronicles": "2 Chronicles", "Psalms": "Psalm",
    "I Corinthians": "1 Corinthians", "II Corinthians": "2 Corinthians",
    "I Thessalonians": "1 Thessalonians", "II Thessalonians": "2 Thessalonians",
    "I Timothy": "1 Timothy", "II Timothy": "2 Timothy", "I Peter": "1 Peter", "II Peter": "2 Peter",
    "I John": "1 John", "II John": "2 John", "III John": "3 John", "Revelation of John": "Revelation",
}

KJV_EXPECTED_VERSES = 31102


def package_version(name):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", name],
                          check=True, capture_output=True, text=True).stdout.strip()


def clean(text):
    return re.sub(r"\s+", " ", text).strip()


def read_kjv():
    out = subprocess.run(["bible", "-f", "Gen1:1-Rev22:21"], check=True,
                         capture_output=True, text=True).stdout
    rows, abbrevs = [], []
    for line in out.splitlines():
        if not line.strip():
            continue
        m = re.match(r"^(\S*?)(\d+):(\d+) (.*)$", line)
        if not m:
            sys.exit(f"unexpected line from bible: {line!r}")
        abbrev, chapter, verse, text = m.group(1), int(m.group(2)), int(m.group(3)), m.group(4)
        if not abbrevs or abbrevs[-1] != abbrev:
            if abbrev in abbrevs:
                sys.exit(f"book {abbrev} appears twice")
            abbrevs.append(abbrev)
        if len(abbrevs) > len(CATALOGUE):
            sys.exit("more books than the catalogue holds")
        rows.append((CATALOGUE[len(abbrevs) - 1], chapter, verse, clean(text)))
    if len(abbrevs) != len(CATALOGUE):
        sys.exit(f"expected 66 books, got {len(abbrevs)}")
    if len(rows) != KJV_EXPECTED_VERSES:
        sys.exit(f"expected {KJV_EXPECTED_VERSES} verses, got {len(rows)}")
    return rows


# Elements whose content is not verse text.
DROPPED = re.compile(r"<(note|title|speaker)\b[^>]*?(?<!/)>.*?</\1>", re.S)
# Tags that stand between words (line, paragraph and structure marks): a gap.
GAP_TAG = re.compile(r"<(?:/?(?:l|lb|lg|div|p|milestone|chapter|note|title|speaker)\b)[^>]*>")
ANY_TAG = re.compile(r"<[^>]*>")
GAP = "\x00"


def strip_osis(raw):
    # Whatever follows the end of the chapter (book end, glossary) is not verse text.
    end = raw.find("<chapter eID=")
    if end >= 0:
        raw = raw[:end]
    text = DROPPED.sub(GAP, raw)
    text = GAP_TAG.sub(GAP, text)
    text = ANY_TAG.sub("", text)
    text = html.unescape(text)
    # A gap becomes a blank only between two words; before punctuation or
    # beside existing white space it disappears.
    out, i = [], 0
    while i < len(text):
        ch = text[i]
        i += 1
        if ch != GAP:
            out.append(ch)
            continue
        rest = text[i:].replace(GAP, "")
        visible = rest.lstrip()[:1]
        if visible and visible in ",.;:?!":
            # A footnote set off by blanks before punctuation ("coins <note/> ?").
            while out and out[-1].isspace():
                out.pop()
            while i < len(text) and (text[i].isspace() or text[i] == GAP):
                i += 1
            continue
        prev, nxt = (out[-1] if out else ""), rest[:1]
        if prev and nxt and not prev.isspace() and not nxt.isspace() and (nxt.isalnum() or nxt in "“‘(\"'"):
            out.append(" ")
    return clean("".join(out))


def read_web():
    out = subprocess.run(["mod2imp", "engWEB2015eb"], check=True,
                         capture_output=True, text=True).stdout
    rows, key, buf = [], None, []

    def flush():
        if key is None:
            return
        m = re.match(r"^(.*) (\d+):(\d+)$", key)
        if not m:
            return
        book = SWORD_NAMES.get(m.group(1), m.group(1))
        chapter, verse = int(m.group(2)), int(m.group(3))
        if book not in CATALOGUE or chapter < 1 or verse < 1:
            return
        text = strip_osis("\n".join(buf))
        if text:
            rows.append((book, chapter, verse, text))

    for line in out.splitlines():
        if line.startswith("$$$"):
            flush()
            key, buf = line[3:].strip(), []
        else:
            buf.append(line)
    flush()
    books = {r[0] for r in rows}
    if books != set(CATALOGUE):
        sys.exit(f"WEB lacks books: {sorted(set(CATALOGUE) - books)}")
    order = {name: i for i, name in enumerate(CATALOGUE)}
    rows.sort(key=lambda r: (order[r[0]], r[1], r[2]))
    return rows


def translation(tid, version, display, source, rows):
    return {
        "id": tid, "version": version, "display_name": display, "source": source,
        "bundled": True, "public_domain": True,
        "rows": [{"book": b, "chapter": c, "verse": v, "verse_text": t} for b, c, v, t in rows],
    }


def summary_path(bundle_path):
    return bundle_path.with_name(bundle_path.name.removesuffix(".json") + ".summary.json")


def write_summary(bundle_path):
    """Writes <bundle>.summary.json and returns it. A verse counts once per
    (book, chapter, verse) and only with text left after white space is
    collapsed, which is what the import keeps; book names are taken as
    written, since this script writes the catalogue's names."""
    data = bundle_path.read_bytes()
    bundle = json.loads(data)
    translations = []
    for t in bundle.get("translations", []):
        verses = {(r.get("book"), r.get("chapter"), r.get("verse"))
                  for r in t.get("rows", []) if clean(str(r.get("verse_text") or ""))}
        translations.append({"version": str(t.get("version", "")).strip(), "verse_count": len(verses)})
    summary = {"bundle": bundle_path.name, "sha256": hashlib.sha256(data).hexdigest(),
               "translations": translations}
    target = summary_path(bundle_path)
    target.write_text(json.dumps(summary, indent=2) + "\n", encoding="utf-8")
    return target, summary


def main():
    root = Path(__file__).resolve().parent.parent
    default = root / "assets/bible/tavix_public_domain_bundle.json"
    if len(sys.argv) > 1 and sys.argv[1] == "--summary":
        target, summary = write_summary(Path(sys.argv[2]) if len(sys.argv) > 2 else default)
        print(f"wrote {target}: " + ", ".join(f"{t['version']} {t['verse_count']}" for t in summary["translations"]))
        return
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    kjv_pkg = package_version("bible-kjv")
    web_pkg = package_version("sword-text-web")
    kjv, web = read_kjv(), read_web()
    bundle = {
        "source_repo": "Debian packages bible-kjv and sword-text-web",
        "generated_at": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
        "translations": [
            translation("kjv", "KJV", "King James Version", f"Debian bible-kjv {kjv_pkg}", kjv),
            translation("web", "WEB", "World English Bible", f"Debian sword-text-web {web_pkg}", web),
        ],
    }
    # One verse per line keeps the file diffable without pretty-printing it whole.
    with open(target, "w", encoding="utf-8") as f:
        f.write("{\n")
        f.write(f'"source_repo": {json.dumps(bundle["source_repo"])},\n')
        f.write(f'"generated_at": {json.dumps(bundle["generated_at"])},\n')
        f.write('"translations": [\n')
        for ti, t in enumerate(bundle["translations"]):
            head = {k: v for k, v in t.items() if k != "rows"}
            f.write(json.dumps(head, ensure_ascii=False)[:-1] + ', "rows": [\n')
            f.write(",\n".join(json.dumps(r, ensure_ascii=False, separators=(",", ":")) for r in t["rows"]))
            f.write("\n]}" + (",\n" if ti + 1 < len(bundle["translations"]) else "\n"))
        f.write("]\n}\n")
    json.load(open(target, encoding="utf-8"))  # the file must parse back
    summary_file, _ = write_summary(target)
    print(f"wrote {target} and {summary_file}")
    print(f"bible-kjv {kjv_pkg}: KJV {len(kjv)} verses")
    print(f"sword-text-web {web_pkg}: WEB {len(web)} verses")


if __name__ == "__main__":
    main()
