#!/usr/bin/env python3
"""Fails when the program's sources hold mutable static state outside the allowed list.

Every value that changes while the game runs belongs to a session (the engine's state slots),
so that several sessions can run side by side on threads. This check reads the C++ sources of
the program's folders and reports each variable that outlives its call or object without being
const: namespace-scope variables, static members, function-local statics and thread_locals.

Usage: tools/check_statics.py [ROOT]     (exit status 1 and one line per finding on a fault)
"""
import os
import re
import sys

# The folders the program is built from. Tests and benchmarks keep their own counters.
FOLDERS = ["core", "services", "rules", "state", "game", "systems", "challenges", "story",
           "frontend", "save", "app", "platform", "lab", "server"]

# file (from the root) and variable name: each with the reason it may stay.
ALLOWED = {
}

CONST_WORDS = {"const", "constexpr", "constinit"}


def strip(text):
    """The text with comments, string and character literals blanked (line numbers kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + re.sub(r"[^\n]", " ", text[i + 1:j]) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def top_level(stmt):
    """The statement with everything inside brackets of any kind removed."""
    depth, out = 0, []
    for ch in stmt:
        if ch in "([{<":
            if depth == 0:
                out.append(ch)
            depth += 1
        elif ch in ")]}>":
            depth = max(depth - 1, 0)
            if depth == 0:
                out.append(ch)
        elif depth == 0:
            out.append(ch)
    return "".join(out)


SKIP_HEADS = ("using ", "typedef ", "friend ", "template", "namespace ", "return ", "extern ",
              "enum ", "class ", "struct ", "union ", "static_assert", "#", "public:",
              "private:", "protected:", "case ", "default:", "goto ", "break", "continue")


def variable_name(stmt):
    """The declared variable's name when the statement declares one, else None."""
    s = " ".join(stmt.split())
    if not s or s.startswith(SKIP_HEADS) or re.search(r"=\s*(default|delete|0)\s*$", s) and \
            re.search(r"\)\s*(const\s*)?(noexcept\s*)?(override\s*)?=", s):
        return None
    head = s.split("=", 1)[0]
    flat = top_level(head)
    if re.search(r"\boperator\b", flat):
        return None
    m = re.search(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*(?:\{[^}]*\}|\([^)]*\))?\s*$", flat)
    if not m:
        return None
    before = flat[:m.start()].strip()
    # A definition of a class's member names it with its class: the type comes before that.
    before = re.sub(r"(?:[A-Za-z_]\w*(?:<>)?\s*::\s*)+$", "", before).strip()
    if not before or before.endswith(("::", ".", "->", "=", "(", ",")):
        return None  # an expression or a call, not a declaration
    if "(" in flat[m.end(1):] and "=" not in s and not flat.rstrip().endswith("}"):
        return None  # name(...) without an initialiser: a function
    words = set(re.findall(r"[A-Za-z_]\w*", before))
    if words & CONST_WORDS:
        return None
    return m.group(1)


def findings(path, text):
    src = strip(text)
    stack = []  # kinds of the open blocks: "ns", "type", "code"
    stmt_start = 0
    out = []
    pending = ""  # text of the statement so far, at the current block's level
    for i, ch in enumerate(src):
        if ch == "{":
            head = " ".join(pending.split())
            if re.search(r"\bnamespace\b[^;]*$", head) or re.search(r'extern\s*""\s*$', head):
                kind = "ns"
            elif re.search(r"\b(class|struct|union)\b[^;()]*$", head) and "=" not in head:
                kind = "type"
            elif re.search(r"\benum\b", head) or (stack and stack[-1] != "code" and "=" in head
                                                   and not head.endswith(")")):
                kind = "init"  # an enum body or a brace initialiser: part of the statement
            else:
                kind = "code"
            if kind == "init":
                pending += ch
                stack.append("init")
                continue
            stack.append(kind)
            pending = ""
            stmt_start = i + 1
        elif ch == "}":
            if stack:
                kind = stack.pop()
                if kind == "init":
                    pending += ch
                    continue
            pending = ""
            stmt_start = i + 1
        elif ch == ";":
            if stack and stack[-1] == "init":
                pending += ch
                continue
            scope = stack[-1] if stack else "ns"
            stmt = pending.strip()
            words = stmt.split()
            static = "static" in words or "thread_local" in words
            if scope == "ns" or (scope in ("type", "code") and static):
                clean = " ".join(w for w in words if w not in ("static", "inline", "thread_local",
                                                                 "mutable"))
                name = variable_name(clean)
                if name and not (scope == "code" and not static):
                    out.append((src.count("\n", 0, i) + 1, name))
            pending = ""
            stmt_start = i + 1
        else:
            pending += ch
    return out


# Snippets and what the check must find in them: the check's own cases.
SELF_TEST = [
    ("int counter = 0;", ["counter"]),
    ("namespace a { std::string name; }", ["name"]),
    ("struct S { inline static int total = 0; static const int k = 1; };", ["total"]),
    ("struct S { static int count; static void reset(); int field = 0; };", ["count"]),
    ("void f() { static int calls = 0; int local = 0; static const int k = 2; }", ["calls"]),
    ("thread_local int perThread = 0;", ["perThread"]),
    ("std::string S::shared;", ["shared"]),
    ("static std::map<int, int> cache;", ["cache"]),
    ("constexpr int kSize = 4; const std::array<int, 2> kTable{{1, 2}};", []),
    ("inline constexpr float kStep = 0.5f; static constexpr int kMax = 3;", []),
    ("int twice(int x); static int helper(int a, int b);", []),
    ("S::~S() = default; S::S(S&&) noexcept = default; S& S::operator=(S&&) noexcept = default;",
     []),
    ("struct S { virtual void f() = 0; S(const S&) = delete; };", []),
    ("void g() { static_assert(sizeof(int) == 4); return; }", []),
    ('const char* kText = "static int x = 0;"; // static int y = 0;', []),
    ("enum class E { A, B }; struct T { int a; } ;", []),
    ("namespace { using Map = std::map<int, int>; }", []),
]


def self_test():
    bad = 0
    for snippet, want in SELF_TEST:
        got = [name for _, name in findings("snippet", snippet)]
        if got != want:
            print(f"check_statics self-test: {snippet!r}: found {got}, expected {want}")
            bad += 1
    return bad


def main():
    if self_test():
        return 1
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    faults = []
    for folder in FOLDERS:
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8") as fh:
                    text = fh.read()
                for line, name in findings(rel, text):
                    if (rel, name) in ALLOWED:
                        continue
                    faults.append(f"{rel}:{line}: mutable static '{name}': session state belongs "
                                  "in the engine's state slots (or, if it truly must stay, in "
                                  "tools/check_statics.py's allowed list with its reason)")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
