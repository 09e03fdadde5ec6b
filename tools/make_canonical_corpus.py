#!/usr/bin/env python3
"""Writes the golden corpus of the updater's strict manifest reader and canonical form.

Usage: make_canonical_corpus.py OUT.json

Each case is [input text, verdict]: the verdict is the canonical text of the value read, or
"!float", "!duplicate_key" for the strict reader's refusals, or "!value" for any other reading
error. The reference is Python's own json reader with the same hooks (a repeated key fails
when its object closes, fractions, exponents and NaN/Infinity fail where they stand) and a
writer of the canonical form: no blanks, "," and ":", keys by code point, ASCII only with
lower-case \\u escapes (surrogate pairs above U+FFFF), whole numbers in their digits.
Run once; the output is committed. Cases nest at most 200 levels (the reader's limit is 256).
"""
import json
import random
import sys


class Refused(ValueError):
    pass


def no_duplicates(pairs):
    seen = set()
    for k, _ in pairs:
        if k in seen:
            raise Refused("duplicate_key")
        seen.add(k)
    return dict(pairs)


def no_float(_text):
    raise Refused("float")


SHORT = {'"': '\\"', "\\": "\\\\", "\n": "\\n", "\r": "\\r", "\t": "\\t", "\b": "\\b", "\f": "\\f"}


def text(s):
    out = ['"']
    for ch in s:
        o = ord(ch)
        if ch in SHORT:
            out.append(SHORT[ch])
        elif 0x20 <= o <= 0x7E:
            out.append(ch)
        elif o <= 0xFFFF:
            out.append("\\u%04x" % o)
        else:
            v = o - 0x10000
            out.append("\\u%04x\\u%04x" % (0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF)))
    out.append('"')
    return "".join(out)


def canonical(v):
    if v is None:
        return "null"
    if v is True:
        return "true"
    if v is False:
        return "false"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, str):
        return text(v)
    if isinstance(v, list):
        return "[" + ",".join(canonical(x) for x in v) + "]"
    if isinstance(v, dict):
        return "{" + ",".join(text(k) + ":" + canonical(v[k]) for k in sorted(v)) + "}"
    raise TypeError(type(v))


def verdict(doc):
    try:
        value = json.loads(doc, object_pairs_hook=no_duplicates, parse_float=no_float, parse_constant=no_float)
    except Refused as e:
        return "!" + str(e)
    except ValueError:
        return "!value"
    return canonical(value)


FIXED = [
    '{}', '[]', '{"a":1}', ' { "b" : 2 , "a" : [ 1 , 2 ] } ', '\t\n\r{"x":null}\n',
    '{"k":"\\u00e9"}', '{"k":"é"}', '{"k":"\\ud83d\\ude00"}', '{"k":"😀"}', '{"k":"\\ud800"}',
    '{"k":"\\udc00x"}', '{"k":"\\ud800\\u0041"}', '{"\\uff5e":1,"😀":2,"a":3,"":4}',
    '{"k":"\\u007f\\u0000\\u001f / \\/ \\" \\\\ \\b\\f\\n\\r\\t"}', '{"k":"\x7f"}',
    '{"n":-0}', '{"n":0}', '{"n":-12}', '{"n":12345678901234567890123456789}',
    '{"n":-98765432109876543210}', '{"n":1.0}', '{"n":1e3}', '{"n":-0.5}', '{"n":1E+2}', '{"n":0e0}',
    '{"n":NaN}', '{"n":Infinity}', '{"n":-Infinity}', '{"n":nan}', '{"n":01}', '{"n":1.}', '{"n":.5}',
    '{"n":-}', '{"n":+1}', '{"a":1,"a":2}', '{"a":{"b":1,"b":2}}', '{"a":1,"b":1.5,"a":2}',
    '{"a":{"x":1,"x":2},"b":}', '{"a":1,"a":2', '[1,2,]', '{"a":1,}', '{"a" 1}', "{'a':1}",
    '{"a":true,"b":false,"c":null}', '{"a":tru}', '"text"', '12', 'null', '', ' ', '{} {}',
    '{"a":"x\ny"}', '{"a":"\\x"}', '{"a":"\\u12"}', '{"a":"\\u12G4"}', '["a",{"sig":"nested"}]',
    '{"sig":"x","inner":{"sig":"y"}}', '[[[[[[[[[[]]]]]]]]]]', '{"a":[{"b":[{"c":{}}]}]}',
    '{"z":1,"y":2,"x":3,"Z":4,"_":5,"~":6}', '{"é":1,"e":2,"f":3}', '[1e400]', '[1,2,3]x',
]


def rand_text(r):
    pool = ["a", "Z", "0", " ", "/", "\\", '"', "\n", "\t", "\x01", "\x7f", "é", "ß", "Ω", "中", "\uffff",
            "\U0001F600", "\U0010FFFF", "\u2028", "~"]
    return "".join(r.choice(pool) for _ in range(r.randint(0, 6)))


def rand_value(r, depth):
    kind = r.randint(0, 9 if depth < 6 else 5)
    if kind == 0:
        return None
    if kind == 1:
        return r.choice([True, False])
    if kind in (2, 3):
        return r.choice([0, 1, -1, 7, 2 ** 31, -(2 ** 63), 2 ** 64, 10 ** 30, -(10 ** 25)])
    if kind in (4, 5):
        return rand_text(r)
    if kind in (6, 7):
        return [rand_value(r, depth + 1) for _ in range(r.randint(0, 4))]
    return {rand_text(r): rand_value(r, depth + 1) for _ in range(r.randint(0, 4))}


def spaced(r, v):
    gaps = [" ", "", "\n", "\t ", "\r\n"]
    if isinstance(v, dict):
        items = list(v.items())
        r.shuffle(items)
        inner = ",".join(r.choice(gaps) + json.dumps(k, ensure_ascii=r.random() < 0.5) + r.choice(gaps) + ":" +
                         spaced(r, x) for k, x in items)
        return "{" + inner + r.choice(gaps) + "}"
    if isinstance(v, list):
        return "[" + ",".join(r.choice(gaps) + spaced(r, x) for x in v) + r.choice(gaps) + "]"
    return json.dumps(v, ensure_ascii=r.random() < 0.5)


def main():
    r = random.Random(68102)
    cases = list(FIXED)
    cases.append("[" * 200 + "]" * 200)
    cases.append('{"a":' * 150 + "1" + "}" * 150)
    for _ in range(400):
        cases.append(spaced(r, {"m": rand_value(r, 0), "k": rand_value(r, 0)}))
    for _ in range(100):
        doc = spaced(r, rand_value(r, 0))
        if doc and r.random() < 0.5:
            pos = r.randrange(len(doc))
            doc = doc[:pos] + r.choice(["1.5", "e2", '"a":1,"a":2', ",", "NaN", "]", "}"]) + doc[pos:]
        cases.append(doc)
    out = [[doc, verdict(doc)] for doc in cases]
    with open(sys.argv[1], "w", encoding="ascii") as f:
        json.dump(out, f, ensure_ascii=True, indent=0)
        f.write("\n")


if __name__ == "__main__":
    main()
