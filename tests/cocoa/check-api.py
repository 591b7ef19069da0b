#!/usr/bin/env python3
"""Checks the macOS backend's declarations against Apple's API facts.

Two checks, against tests/cocoa/reference/webkit-appkit-api.tsv (see its README):

1. Every member that tests/cocoa/include/WebKit/WebKit.h, the AppKit shim and
   tests/cocoa/include/Network/Network.h declare has a row in the table, and agrees with it:
   return and parameter types, nullability, property attributes, whether a protocol method is
   optional, enum values, and the first macOS version; for a C function (the Network
   framework's), its return and parameter types, nullability and first macOS version.
   A row whose facts were not looked up confirms that the member exists and nothing more.
2. Every method that a class in src/platform/cocoa implements and that reads as a method of a
   protocol the class adopts (it begins like that protocol's methods: "webView...",
   "application...", "userContentController...", "dragging...") is a method of one of the
   class's protocols. An optional delegate method with a misspelt selector compiles, and the
   engine never calls it; this is where it is caught.

Usage: check-api.py [ROOT]; exits non-zero with one line per disagreement.
"""
import csv
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
TABLE = os.path.join(ROOT, "tests/cocoa/reference/webkit-appkit-api.tsv")
HEADERS = ["tests/cocoa/include/WebKit/WebKit.h", "tests/cocoa/include/mirvolt_appkit_check_shim.h",
           "tests/cocoa/include/Network/Network.h"]
BACKEND = os.path.join(ROOT, "src/platform/cocoa")

# Protocols a superclass adopts for its subclasses: every NSView (WKWebView is one) is a
# dragging destination.
INHERITED_PROTOCOLS = {"WKWebView": ["NSDraggingDestination"]}
# A superclass's own methods that a subclass overrides: they are no protocol methods, whatever
# their first word (NSView's performKeyEquivalent: begins like performDragOperation:).
SUPERCLASS_CHAIN = {"WKWebView": ["WKWebView", "NSView", "NSResponder"]}
# Protocols whose members a class has, so a declaration on the class finds the protocol's row
# (NSApplication and NSView are appearance-customisable).
CLASS_PROTOCOLS = {"NSApplication": ["NSAppearanceCustomization"], "NSView": ["NSAppearanceCustomization"]}
# Spellings of the same type.
TYPE_ALIASES = {"NSRect": "CGRect", "NSPoint": "CGPoint", "NSSize": "CGSize"}
NULLABILITY = {"nullable": "nullable", "_Nullable": "nullable", "nonnull": "nonnull",
               "_Nonnull": "nonnull", "null_unspecified": "null_unspecified",
               "_Null_unspecified": "null_unspecified"}

problems = []


def problem(where, text):
    problems.append(f"{where}: {text}")


# --- the table -------------------------------------------------------------------------------

def load_table():
    rows = {}
    with open(TABLE, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            rows[(row["owner"], row["member"])] = row
    return rows


def strip_notes(text):
    """A table field without its explanatory parentheses ("(Swift ...)", "(value: ...)")."""
    previous = None
    while previous != text:
        previous = text
        text = re.sub(r"\s*\((?:Swift|docs|value|NS_ASSUME|#if|listed|named|c:@|default|no )[^()]*(?:\([^()]*\)[^()]*)*\)", "", text)
    return text.strip()


def looked_up(row):
    return "not looked up" not in row["signature"]


def leading_version(text):
    m = re.match(r"\s*(\d+(?:\.\d+)*)", text)
    return m.group(1) if m else None


def version_key(v):
    parts = [int(p) for p in v.split(".")]
    while len(parts) < 3:
        parts.append(0)
    return parts


# --- types -----------------------------------------------------------------------------------

def split_type(text, assume_nonnull):
    """(type without nullability, nullability or None) of one declared type."""
    if "(^" in text:
        # A block's own nullability follows the caret; the rest belongs to its parameters.
        m = re.search(r"\(\^\s*(_Nullable|_Nonnull|_Null_unspecified)?\s*\)", text)
        nullability = NULLABILITY[m.group(1)] if m and m.group(1) else ("nonnull" if assume_nonnull else None)
        return normal_type(text), nullability
    words = text.replace("*", " * ").split()
    nullability = None
    kept = []
    for w in words:
        if w in NULLABILITY:
            nullability = NULLABILITY[w]
        else:
            kept.append(w)
    typ = normal_type(" ".join(kept))
    if nullability is None and assume_nonnull and is_object_pointer(typ):
        nullability = "nonnull"
    return typ, nullability


def normal_type(text):
    text = re.sub(r"\b(const|__kindof|__strong|__weak)\b", "", text)
    text = re.sub(r"\s+", "", text)
    for alias, name in TYPE_ALIASES.items():
        text = re.sub(rf"\b{alias}\b", name, text)
    # Block parameter names are not part of the type.
    text = re.sub(r"(_Nullable|_Nonnull|nullable|nonnull)", "", text) if "(^" in text else text
    if "(^" in text:
        text = re.sub(r"([\w>*])([A-Za-z_]\w*)(?=[,)])", lambda m: m.group(1) if m.group(1) in "*>" else m.group(0), text)
    return text


def is_object_pointer(typ):
    return typ.endswith("*") or typ.startswith("id") or "(^" in typ


def table_type(field):
    """(type, nullability or None) of one table field such as "NSString* nonnull"."""
    field = strip_notes(field)
    nullability = None
    m = re.search(r"\s+(nonnull|nullable|null_unspecified|n/a)\b.*$", field)
    if m:
        if m.group(1) != "n/a":
            nullability = m.group(1)
        field = field[: m.start()]
    field = re.sub(r"\b(nonnull|nullable)\s+as written.*$", "", field)
    if field.startswith("id<") or field.startswith("id "):
        pass
    typ = normal_type(field)
    if "(^" in field and re.search(r"\(\^\s*_Nullable\s*\)", field):
        nullability = "nullable"
    return typ, nullability


# --- declarations ----------------------------------------------------------------------------

DECL_RE = re.compile(r"@(interface|protocol)\s+(\w+)\s*(\(\s*\w*\s*\))?\s*(?::\s*(\w+))?\s*(?:<([^>]*)>)?(.*?)@end", re.S)
AVAIL_RE = re.compile(r"(?:MIRVOLT_(?:WK|NW)_MACOS\(([\d.]+)\)|API_AVAILABLE\(macos\(([\d.]+)\)\))")
# A C function declaration: return type, name, parameters, availability.
FUNCTION_RE = re.compile(r"^\s*([\w\s*]+?[\s*])(nw_\w+)\s*\(([^;]*?)\)\s*(MIRVOLT_NW_MACOS\([\d.]+\))?\s*;", re.M | re.S)


def availability(text):
    m = AVAIL_RE.search(text)
    return (m.group(1) or m.group(2)) if m else None


def without_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def parse_method(decl):
    """(selector, class method?, return type text, [parameter type texts]) of one declaration."""
    decl = AVAIL_RE.sub("", decl)
    decl = re.sub(r"\b(NS_DESIGNATED_INITIALIZER|NS_UNAVAILABLE)\b", "", decl).strip()
    m = re.match(r"([-+])\s*\(([^;]*?)\)\s*(.*)$", decl, re.S)
    if not m:
        return None
    sign, ret, rest = m.groups()
    # Balanced "(type)" after each keyword.
    selector, params, i = "", [], 0
    kw = re.compile(r"\s*(\w+)\s*(:)?")
    while i < len(rest):
        k = kw.match(rest, i)
        if not k:
            break
        if not k.group(2):
            if not selector:
                selector = k.group(1)
            break
        selector += k.group(1) + ":"
        i = k.end()
        while rest[i] == " " or rest[i] == "\n":
            i += 1
        depth, start = 0, i
        while True:
            if rest[i] == "(":
                depth += 1
            elif rest[i] == ")":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        params.append(rest[start + 1 : i])
        i += 1
        name = re.match(r"\s*\w+", rest[i:])
        i += name.end() if name else 0
    return selector, sign == "+", ret, params


def declarations(path):
    text = without_comments(open(path, encoding="utf-8").read())
    nonnull_regions = []
    for m in re.finditer(r"NS_ASSUME_NONNULL_BEGIN(.*?)NS_ASSUME_NONNULL_END", text, re.S):
        nonnull_regions.append((m.start(), m.end()))
    enums = []
    for m in re.finditer(r"typedef\s+NS_(?:ENUM|OPTIONS)\(\s*\w+\s*,\s*(\w+)\s*\)\s*\{(.*?)\}\s*([^;]*);", text, re.S):
        enums.append((m.group(1), m.group(2), availability(m.group(3))))
    for m in re.finditer(r"enum\s*:\s*\w+\s*\{(.*?)\}\s*;", text, re.S):
        enums.append((None, m.group(1), None))
    for m in re.finditer(r"typedef\s+enum\s*\{(.*?)\}\s*(\w+)\s*;", text, re.S):
        enums.append((m.group(2), m.group(1), None))
    for m in FUNCTION_RE.finditer(text):
        ret, name, params, avail = m.groups()
        params = [] if params.strip() == "void" else [re.sub(r"\s*\b\w+\s*$", "", p.strip()) for p in params.split(",")]
        yield ("function", "Network", name, {"ret": ret.strip(), "params": params,
                                             "available": availability(avail or "")}, path)
    for m in re.finditer(r"static const (\w+) (\w+) = \w+;", text):
        yield ("enum", m.group(1), m.group(2), {"value": None, "available": None}, path)
    for owner, body, avail in enums:
        for item in body.split(","):
            item = item.strip()
            if not item:
                continue
            im = re.match(r"(\w+)\s*(.*?)\s*=\s*(.+)$", item, re.S)
            name, attrs, value = im.groups()
            yield ("enum", owner, name, {"value": value.strip(), "available": availability(attrs) or avail}, path)
    for m in re.finditer(r"(?:APPKIT_EXPORT|extern)\s+\w+\s*\*?\s*const\s+(\w+);", text):
        yield ("constant", None, "constant " + m.group(1), {}, path)
    for m in re.finditer(r"typedef\s+NSString\s*\*\s*(\w+);", text):
        yield ("constant", None, "typedef " + m.group(1), {}, path)
    for d in DECL_RE.finditer(text):
        kind, owner, category, superclass, protocols, body = d.groups()
        head = text[max(0, d.start() - 200) : d.start()]
        owner_avail = availability(head.splitlines()[-1] if head.splitlines() else "")
        assume_nonnull = any(a <= d.start() < b for a, b in nonnull_regions)
        if not category:  # a category adds members to a class declared elsewhere
            yield ("class" if kind == "interface" else "protocol", owner, "@" + kind,
                   {"superclass": superclass, "protocols": protocols, "available": owner_avail}, path)
        optional = False
        for stmt in re.split(r";", body):
            stmt = stmt.strip()
            while stmt.startswith("@optional") or stmt.startswith("@required"):
                optional = stmt.startswith("@optional")
                stmt = stmt[9:].strip()
            if not stmt:
                continue
            if stmt.startswith("@property"):
                pm = re.match(r"@property\s*(?:\(([^)]*)\))?\s*(.*?)\s*\b(\w+)\s*((?:MIRVOLT_WK_MACOS|API_AVAILABLE)\(.*\))?$", stmt, re.S)
                attrs = [a.strip() for a in (pm.group(1) or "").split(",") if a.strip()]
                yield ("property", owner, "property " + pm.group(3),
                       {"type": pm.group(2), "attrs": attrs, "optional": optional,
                        "available": availability(stmt) or owner_avail, "nonnull": assume_nonnull,
                        "kind": kind}, path)
            elif stmt[0] in "-+":
                if "NS_UNAVAILABLE" in stmt:
                    continue  # declares that the member cannot be used
                parsed = parse_method(stmt)
                if not parsed:
                    problem(path, f"cannot read the declaration {stmt!r}")
                    continue
                selector, is_class, ret, params = parsed
                yield ("method", owner, ("+" if is_class else "") + selector,
                       {"ret": ret, "params": params, "optional": optional,
                        "available": availability(stmt) or owner_avail, "nonnull": assume_nonnull,
                        "kind": kind}, path)


def find_row(rows, owner, member):
    for key in [(o, m) for o in [owner] + CLASS_PROTOCOLS.get(owner, []) for m in (member, member.lstrip("+"))]:
        if key in rows:
            return rows[key]
    if member.startswith("+"):
        # A class property's selector.
        return rows.get((owner, "property " + member[1:]))
    return None


def check_version(where, declared, row):
    stated = leading_version(row["macOS availability"])
    if stated and declared and version_key(stated) != version_key(declared):
        problem(where, f"declared for macOS {declared}, the table says {stated}")
    if stated and not declared and version_key(stated) > version_key("10.13"):
        problem(where, f"no availability declared, the table says macOS {stated}")


def check_declarations(rows):
    for kind, owner, member, facts, path in [d for h in HEADERS for d in declarations(os.path.join(ROOT, h))]:
        where = f"{os.path.relpath(path, ROOT)}: {owner or ''} {member}".replace(" None", "")
        if kind == "constant":
            name = member.split(" ", 1)[1]
            if not any(k[1] in (member, name) or k[1].endswith(" " + name) for k in rows):
                problem(where, "not in the table")
            continue
        if kind == "enum":
            row = next((r for (o, m), r in rows.items() if m == member and (owner is None or o == owner)), None)
            if not row:
                problem(where, "not in the table")
                continue
            value = facts["value"]
            stated = strip_notes(row["signature"])
            if value is not None and looked_up(row) and "not confirmed" not in row["signature"]:
                candidates = {c.replace(" ", "") for c in re.findall(r"-?\d+(?:\s*<<\s*\d+)?|NSUIntegerMax", stated.split(";")[0])}
                if value.replace(" ", "") not in candidates:
                    problem(where, f"value {value}, the table says {stated}")
            continue
        row = find_row(rows, owner, member)
        if row is None:
            problem(where, "not in the table (a misspelt selector or a member nobody looked up)")
            continue
        if kind == "function":
            check_version(where, facts["available"], row)
            fields = [f.strip() for f in row["signature"].split(";")]
            # "void" as the only parameter names none.
            stated = [table_type(f) for f in fields[:1] + [f for f in fields[1:] if f != "void"]]
            declared = [split_type(t, False) for t in [facts["ret"]] + facts["params"]]
            if len(stated) != len(declared):
                problem(where, f"{len(declared) - 1} parameter(s), the table says {row['signature']}")
                continue
            for n, ((typ, null), (t_typ, t_null)) in enumerate(zip(declared, stated)):
                what = "returns" if n == 0 else f"parameter {n} is"
                if typ != t_typ or (t_null and null != t_null):
                    problem(where, f"{what} {typ} {null or ''}, the table says {t_typ} {t_null or ''}".rstrip())
            continue
        if not looked_up(row):
            continue
        if kind in ("class", "protocol"):
            if facts.get("superclass") and ("superclass " + facts["superclass"]) not in row["signature"] \
                    and not row["signature"].startswith(facts["superclass"]):
                problem(where, f"superclass {facts['superclass']}, the table says {row['signature']}")
            if facts["available"]:
                check_version(where, facts["available"], row)
            continue
        if facts.get("kind") == "protocol" and row["optional"] != "-":
            table_optional = row["optional"].startswith("yes")
            if table_optional != facts["optional"]:
                problem(where, f"declared {'optional' if facts['optional'] else 'required'}, the table says {row['optional']}")
        check_version(where, facts["available"], row)
        fields = [f.strip() for f in row["signature"].split(";")]
        if "signature not looked up" in row["signature"]:
            continue
        if kind == "property":
            typ, nullability = split_type(facts["type"], facts["nonnull"])
            attrs = set(facts["attrs"])
            for a in list(attrs):
                if a in NULLABILITY:
                    nullability = NULLABILITY[a]
                    attrs.discard(a)
            t_type, _ = table_type(fields[0])
            t_null = fields[1] if len(fields) > 1 else ""
            if normal_type(t_type) != typ:
                problem(where, f"type {typ}, the table says {t_type}")
            t_null_word = re.match(r"\s*(nonnull|nullable|n/a)", t_null)
            if t_null_word and t_null_word.group(1) != "n/a" and "as written" not in t_null and nullability != t_null_word.group(1):
                problem(where, f"{nullability}, the table says {t_null_word.group(1)}")
            t_attrs = set()
            if len(fields) > 2:
                # The attributes end where the table's note in parentheses begins.
                for a in fields[2].split("(")[0].split(","):
                    a = a.strip()
                    if a and not a.startswith("(") and " " not in a:
                        t_attrs.add(a)
            compare = {"readonly", "copy", "weak", "strong", "class"}
            mine = {a for a in attrs if a in compare or a.startswith("getter=")}
            theirs = {a for a in t_attrs if a in compare or a.startswith("getter=")}
            if t_attrs and mine != theirs:
                problem(where, f"attributes {sorted(mine)}, the table says {sorted(theirs)}")
            continue
        # A method: return type, then one type a parameter.
        ncolons = member.count(":")
        if len(fields) < 1 + ncolons:
            problem(where, f"the table's signature has too few types for the selector: {row['signature']}")
            continue
        ret, rnull = split_type(facts["ret"], facts["nonnull"])
        t_ret, t_rnull = table_type(fields[0])
        if t_ret not in ("instancetype",) or ret != "instancetype":
            if t_ret != ret:
                problem(where, f"returns {ret}, the table says {t_ret}")
            elif t_rnull and rnull and t_rnull != rnull:
                problem(where, f"returns {rnull}, the table says {t_rnull}")
        for n, (declared, stated) in enumerate(zip(facts["params"], fields[1 : 1 + ncolons]), 1):
            typ, nullability = split_type(declared, facts["nonnull"])
            t_typ, t_null = table_type(stated)
            if t_typ != typ:
                problem(where, f"parameter {n} is {typ}, the table says {t_typ}")
            elif t_null and nullability and t_null != nullability:
                problem(where, f"parameter {n} is {nullability}, the table says {t_null}")


# --- implementations -------------------------------------------------------------------------

def protocol_methods(rows):
    methods = {}
    for (owner, member), row in rows.items():
        if row["kind"] == "protocol" and member != "@protocol" and not member.startswith("property "):
            methods.setdefault(owner, set()).add(member)
    return methods


def lead(selector):
    """The word a protocol method begins with, up to its first capital: "webView", "application"."""
    return re.match(r"[a-z]+(?:View)?", selector).group(0)


def check_implementations(rows):
    methods = protocol_methods(rows)
    sources = {}
    for name in sorted(os.listdir(BACKEND)):
        if name.endswith((".mm", ".h")):
            sources[name] = without_comments(open(os.path.join(BACKEND, name), encoding="utf-8").read())
    adopted = {}
    inherited = {}
    for text in sources.values():
        for m in re.finditer(r"@interface\s+(\w+)\s*:\s*(\w+)\s*(?:<([^>]*)>)?", text):
            cls, superclass, protocols = m.groups()
            names = [p.strip() for p in (protocols or "").split(",") if p.strip()]
            adopted[cls] = names + INHERITED_PROTOCOLS.get(superclass, [])
            inherited[cls] = {member for (owner, member), row in rows.items()
                              if row["kind"] == "class" and owner in SUPERCLASS_CHAIN.get(superclass, [])}
    for name, text in sources.items():
        for impl in re.finditer(r"@implementation\s+(\w+)(.*?)@end", text, re.S):
            cls, body = impl.groups()
            protocols = adopted.get(cls, [])
            known = set().union(*(methods.get(p, set()) for p in protocols)) if protocols else set()
            leads = {lead(s) for s in known}
            # Method definitions: a "-" or "+" at the start of a line, up to the body's brace.
            for m in re.finditer(r"^([-+])\s*\([^{]*?\{", body, re.M):
                parsed = parse_method(m.group(0)[:-1].strip().rstrip())
                if not parsed:
                    continue
                selector = parsed[0]
                if selector in known or selector in inherited.get(cls, set()) or lead(selector) not in leads:
                    continue
                undeclared = [p for p in protocols if p not in methods]
                problem(f"src/platform/cocoa/{name}: {cls} {selector}",
                        "reads as a method of " + ", ".join(protocols) +
                        " but is none of theirs (a misspelt selector is never called)" +
                        (f"; no table rows for {', '.join(undeclared)}" if undeclared else ""))


def main():
    rows = load_table()
    check_declarations(rows)
    check_implementations(rows)
    for line in problems:
        print("FAIL  " + line)
    print(f"macOS API check: {len(problems)} disagreement(s) with {os.path.relpath(TABLE, ROOT)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
