#!/usr/bin/env python3
"""Writes json_golden.json beside this file: the exact texts the record writer and reader
must produce, taken once from Python 3's json module, str(), int(), float() and repr().
The C++ tests read the file; they never run Python. Run again only to add cases."""
import json
import math
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def enc(v):
    """The value as JSON text for the C++ side (ASCII only, NaN allowed)."""
    return json.dumps(v)


RECORD = {
    "schema_version": 2,
    "name": "Cam \u00e9 \U0001F600 \u4e2d",
    "fov": 45.0,
    "pos": [1.5, -0.0, 1e16, 1e-05, 0.0001, 1000000000000000.0, 0.1, 1 / 3],
    "nan": float("nan"),
    "inf": float("inf"),
    "ninf": float("-inf"),
    "ctrl": "\x00\x1f\x7f\"\\\n\r\t\b\f/",
    "nested": {"a": [], "b": {}, "c": [[], {}], "d": [1, [2, {"e": None}]]},
    "t": True,
    "f": False,
    "n": None,
}
KEYS = {"\U0001F600": 1, "\uffff": 2, "a": 3, "B": 4, "\u00e9": 5, "": 6, "\U00010000": 7, "\ufb01": 8}
FLOATS = [0.1, 1 / 3, 2.0 ** 53, 1e22, 5e-324, 1.7976931348623157e308, 123456789.123, 1e15, 9999999999999998.0,
          0.00001234, 1e-4, 1e-5, 1e16, 1.5e16, 123e-20, -2.5, 100.0, 1e100, 2.2250738585072014e-308]
INTS = [0, -1, 9223372036854775807, -9223372036854775808, 18446744073709551615]
STRINGS = ["", "plain", "\u2028\u2029", "tab\there", "\u00e9\u00e8", "\U0001F600", "\ufffd", "\u0080\u00ff\u0100",
           "\x7f", "a/b", "</script>"]

OPTION_SETS = [
    {},
    {"ensure_ascii": False},
    {"indent": 1},
    {"indent": 1, "sort_keys": True, "ensure_ascii": False},
    {"indent": 1, "ensure_ascii": False},
    {"sort_keys": True},
    {"indent": 0},
    {"indent": 2},
    {"separators": [",", ":"]},
    {"indent": 1, "separators": [", ", " = "]},
    {"allow_nan": False},
]

dumps_cases = []


def add_dump(value, opts):
    kw = dict(opts)
    if "separators" in kw:
        kw["separators"] = tuple(kw["separators"])
    case = {"value": enc(value), "opts": opts}
    try:
        case["text"] = json.dumps(value, **kw)
    except ValueError as e:
        case["error"] = str(e)
    dumps_cases.append(case)


for opts in OPTION_SETS:
    add_dump(RECORD, opts)
for opts in [{}, {"sort_keys": True}, {"sort_keys": True, "ensure_ascii": False, "indent": 1}]:
    add_dump(KEYS, opts)
for v in [[], {}, [[]], {"a": {}}, [{}], "x", 0, True, None, 1.0, -0.0]:
    for opts in [{}, {"indent": 1}]:
        add_dump(v, opts)
add_dump(FLOATS, {})
add_dump(INTS, {})
for opts in [{}, {"ensure_ascii": False}]:
    add_dump(STRINGS, opts)
add_dump([1.0, float("nan")], {"allow_nan": False})
add_dump({"k": [float("-inf")]}, {"allow_nan": False})
add_dump([1.0, 2], {"allow_nan": False})

READ_INPUTS = [
    '', ' ', '[', '{', '[1,]', '{"a":1,}', '{"a" 1}', '{"a":}', '[1 2]', '"abc', '"a\\', '"a\\x"', '"\\u12"',
    '"\\u12x4"', '"\\ud800\\u12x4"', '"\\u1234', '"\\ud83d\\ude00"', '"\\uD83D\\uDE00 \\u00E9"', '"\\ud83dx"x',
    '"a\x01"', '"\t"', '1 2', '1.', '1e', '1e+', '1.5e', '-', '-Infinity', '-Inf', 'nul', 'NaN', 'Infinity',
    '[NaN, Infinity, -Infinity]', '1E400', '-1e400', '1e-400', '1e-320', '0.0000000000000000000000001e400',
    '\ufeff1', '"\u00e9" x', '["\u00e9\U0001F600", x]', '\n\n  x', '[1,\n 2,\n x]', '{"a":1 "b":2}', '{1:2}',
    '[ ', '[1', '[1,', '{"a"', '{"a":', '{"a":1', '{"a":1,', '01', '-01', '-0', '-0.0', '1.5e+3', '1E2',
    '0.5e-3', '0x10', '[]]', '{"a":1,"a":2,"b":3}', '{"b":1,"a":2,"b":3}', ' \t\r\n{} \n', '\x0c1', '\u00a01',
    '9223372036854775807', '-9223372036854775808', '18446744073709551615', 'true false', 'tru', '[-]',
    '"\\/\\b\\f\\n\\r\\t\\"\\\\"', '{"k": [true, false, null, {"x": []}]}', '"\\u0000"', '{"":""}', '[1, 2',
    '{"a": 1, }', '["a" "b"]', '123abc', '-x', '"\\', '{"\\u00e9": 1, "e\\u0301": 2}', ' [ 1 , 2 ] ',
    '1.7976931348623157e308', '2.2250738585072014e-308', '5e-324', '0.1', '100', '1e16', '12.50',
]
loads_cases = []
for text in READ_INPUTS:
    case = {"input": text}
    try:
        case["value"] = json.dumps(json.loads(text))
    except json.JSONDecodeError as e:
        case["error"] = str(e)
    loads_cases.append(case)

TEXT_VALUES = [None, True, False, 1, -7, 1.0, 1e16, 0.1, -0.0, "text", "", ["a", 1, 1.5, None, True], {"k": 1, "l": ["x"]},
               ["it's", 'say "hi"', "both ' and \"", "back\\slash"], ["\n\t\r\\", "\x7f\x00\x1b", "\u00e9", "\u200b",
               "\U0001F600", "\u00a0", "\ue000", "\u2028", "\u0085", "\U000E0001", "\u4e2d"],
               {"\u00e9": {"k'": [float("nan"), float("inf"), float("-inf")]}}, [[], {}], 18446744073709551615]
text_cases = [{"value": enc(v), "text": str(v)} for v in TEXT_VALUES]

INT_TEXTS = ['\x1c5', ' 5 ', '\u00a05', '+5', '+ 5', '1_000', '1__0', '_1', '1_', '0_7', '007', '-0', '\u0665',
             '5\u3000', '1.0', '', ' ', '\u00b2', 'True', '\x0b5\x0c', '\x1f5', '-12', '--1', '9223372036854775807',
             '-9223372036854775808', '\t42\n', '4 2', '\uff11\uff12', '1e3', 'x']
int_cases = [{"input": s} for s in INT_TEXTS]
for c in int_cases:
    try:
        c["int"] = int(c["input"])
    except ValueError:
        c["int"] = None

FLOAT_TEXTS = ['\x1c5', ' 5.5 ', '1_0.5', '1._5', '.5', '5.', 'nan', '-INF', 'infinity', '+inf', 'in_f', '1e400',
               '-1e400', '1e-400', '1_e5', '1e_5', '1e5_0', '0x10', ' ', 'nan_', '\u0665.5', '1e+0_1', '.', '-.5e-2',
               '1e', '1.5E+3', '+1', '12', '0.1', '\u00a0-3\u2003', 'Infinity', '-nan', '1,5']
float_cases = []
for s in FLOAT_TEXTS:
    try:
        float_cases.append({"input": s, "repr": repr(float(s))})
    except ValueError:
        float_cases.append({"input": s, "repr": None})

rng = random.Random(20240501)
repr_values = FLOATS + [0.0, -0.0, 1.0, 10.0, 1e-7, 123456.789, 0.3, 2 / 3, 1e21, 1e-300, 4.35, 9.995]
for _ in range(400):
    while True:
        bits = rng.getrandbits(64)
        v = struct.unpack("<d", struct.pack("<Q", bits))[0]
        if math.isfinite(v):
            break
    repr_values.append(v)
for _ in range(200):
    repr_values.append(round(rng.uniform(-1e6, 1e6), rng.randint(0, 8)))
for _ in range(100):
    repr_values.append(rng.uniform(0, 1) * 10.0 ** rng.randint(-8, 20))
repr_cases = [{"bits": "%016x" % struct.unpack("<Q", struct.pack("<d", v))[0], "repr": repr(v)} for v in repr_values]

out = {
    "dumps": dumps_cases,
    "loads": loads_cases,
    "text_of": text_cases,
    "py_int": int_cases,
    "py_float": float_cases,
    "float_repr": repr_cases,
}
with open(os.path.join(HERE, "json_golden.json"), "w", encoding="ascii") as f:
    json.dump(out, f, indent=1)
    f.write("\n")
