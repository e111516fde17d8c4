"""Turns a `.form` file into an HII forms package and a header of ids.

docs/development.md describes the language. The package comes out as C++, in which the names of
texts, constants and fields stay what they are: the C++ compiler works out their values, checks that
each fits, and reports a mistake at its line of the form file.
"""

import ast
import re
import sys
import uuid
from dataclasses import dataclass, field
from pathlib import Path

from string_table import write_if_changed

CLASSES = {
    "platform-setup": "93039971-8545-4b04-b45e-32eb8326040e",
    "front-page": "e58809f8-fbc1-48e2-883a-a30fdc4b441e",
}
EXTENSION_GUID = "0f0b1735-87a0-4193-b266-538c38af48ce"
QUESTION_FLAGS = {
    "read-only": "READ_ONLY",
    "callback": "CALLBACK",
    "reset-required": "RESET_REQUIRED",
}
ALIGNMENTS = ["left", "center", "right"]
NUMBER = re.compile(r"0x[0-9A-Fa-f]+|0|[1-9]\d*")
HEADER_SIZE, PACKAGE_HEADER_SIZE, SCOPE = 2, 4, 0x80


class FormError(Exception):
    def __init__(self, node, message):
        super().__init__(f"{node.line}: error: {message}")


@dataclass
class Node:
    """A keyword, its arguments, and what follows its colon or is indented below it."""

    line: int
    keyword: str
    arguments: list
    children: list = field(default_factory=list)

    def expect(self, *meanings):
        if len(self.arguments) != len(meanings):
            raise FormError(self, f"expected: {self.keyword} {' '.join(meanings)}")
        return self.arguments

    def take_all(self, keyword):
        taken = [child for child in self.children if child.keyword == keyword]
        self.children = [child for child in self.children if child.keyword != keyword]
        return taken

    def take(self, keyword, default=None):
        """The argument of a property, which is required unless it has a default."""
        taken = self.take_all(keyword)
        if len(taken) > 1 or (not taken and default is None):
            raise FormError(self, f"{self.keyword} needs one '{keyword}'")
        return taken[0].expect("value")[0] if taken else default

    def flag(self, keyword):
        return any(child.expect() == [] for child in self.take_all(keyword))

    def text(self, keyword, optional=False):
        name = self.take(keyword, "" if optional else None)
        return f"Msg::{name}" if name else 0

    def range(self, keyword):
        bounds = self.take(keyword).split("..")
        if len(bounds) != 2:
            raise FormError(self, f"expected: {keyword} least..most")
        return bounds

    def finish(self):
        if self.children:
            raise FormError(self.children[0], f"{self.keyword} has no '{self.children[0].keyword}'")


def read_tree(text):
    def nodes(number, items):
        phrases = (item.split() for item in items.split(","))
        return [Node(number, words[0], words[1:]) for words in phrases if words]

    root = Node(1, "a form file", [])
    parents = [(-1, root)]
    for number, line in enumerate(text.splitlines(), 1):
        line = line.split("#")[0].rstrip()
        head, *properties = re.split(r"(?<!:):(?!:)", line, maxsplit=1)
        items = nodes(number, head)
        if not items:
            continue
        indent = len(line) - len(line.lstrip())
        while parents[-1][0] >= indent:
            parents.pop()
        parents[-1][1].children += items
        items[-1].children += nodes(number, "".join(properties))
        parents.append((indent, items[-1]))
    return root


def number(width, value):
    """The bytes of a C++ constant, lowest first."""
    if isinstance(value, int):
        return [str(byte) for byte in value.to_bytes(width, "little")]
    return [f"ByteOf<{width}, uint64_t({value})>({index})" for index in range(width)]


def u8(*values):
    return [byte for value in values for byte in number(1, value)]


def u16(*values):
    return [byte for value in values for byte in number(2, value)]


def guid(text):
    return u8(*uuid.UUID(text).bytes_le)


class Compiler:
    def __init__(self, root):
        self.opcodes = []  # of (line, bytes)
        self.checks = []  # of (line, condition, message)
        self.names = {"Form": {}, "Question": {}, "Section": {}}
        self.store = None
        self.form = None
        self.line = 1
        self.includes = [node.expect('"header"')[0] for node in root.take_all("include")]
        self.form_set(root)

    def emit(self, name, body=(), scope=False):
        length = HEADER_SIZE + len(body) | (SCOPE if scope else 0)
        self.opcodes.append((self.line, [f"EFI_IFR_{name}_OP", str(length), *body]))

    def extension(self, code, body):
        self.emit("GUID", guid(EXTENSION_GUID) + u8(f"IFR_EXTENSION::{code}") + body)

    def declare(self, node, space, value=None):
        name, given = node.expect("Name", "id")
        value = value or (hex(int(given, 0)) if NUMBER.fullmatch(given) else given)
        if name in self.names[space] or value in self.names[space].values():
            raise FormError(node, f"the name or the id of {name} is taken")
        self.names[space][name] = value
        return f"{space}::{name}"

    def form_set(self, root):
        nodes = root.take_all("formset")
        if len(nodes) != 1:
            raise FormError(root, "a form file needs one 'formset'")
        node = nodes[0]
        self.line = node.line
        (self.guid,) = node.expect("guid")
        kind = node.take("class", self.guid)
        texts = u16(node.text("title"), node.text("help"))
        self.emit("FORM_SET", guid(self.guid) + texts + u8(1) + guid(CLASSES.get(kind, kind)), True)
        for keyword, code in ("device-class", "Class"), ("device-subclass", "Subclass"):
            if value := node.take(keyword, ""):
                self.extension(code, u16(value))
        node.finish()
        for default_id in 0, 1:
            self.emit("DEFAULTSTORE", u16(0, default_id))
        for node in root.take_all("store"):
            self.add_store(node)
        for node in root.take_all("form"):
            self.add_form(node)
        root.finish()
        self.emit("END")

    def add_store(self, node):
        if self.store:
            raise FormError(node, "a form set has one store")
        self.line = node.line
        name, store_id = node.expect("Name", "id")
        self.store = {"name": name, "id": store_id, "type": node.take("type", name)}
        sizes = u16(store_id, f"sizeof({self.store['type']})")
        self.emit("VARSTORE", guid(self.guid) + sizes + u8(*name.encode(), 0))
        node.finish()

    def add_form(self, node):
        self.line = node.line
        self.form = self.declare(node, "Form")
        self.emit("FORM", u16(self.form, node.text("title")), True)
        self.add_rows(node)

    def add_rows(self, parent):
        for node in parent.children:
            self.line = node.line
            method = getattr(self, "row_" + node.keyword.replace("-", "_"), None)
            if not method:
                raise FormError(node, f"a form has no '{node.keyword}'")
            method(node)
            node.finish()
        parent.children = []
        self.emit("END")

    def row_subtitle(self, node):
        self.emit("SUBTITLE", u16(f"Msg::{node.expect('Text')[0]}", 0) + u8(0))

    def row_text(self, node):
        prompt = f"Msg::{node.expect('Text')[0]}"
        self.emit("TEXT", u16(prompt, node.text("help", True), node.text("value", True)))

    def row_banner(self, node):
        text, line, alignment = node.expect("Text", "line", "|".join(ALIGNMENTS))
        alignment = f"BANNER_ALIGNMENT::{alignment.title()}"
        self.extension("Banner", u16(f"Msg::{text}", line) + u8(alignment))

    def row_section(self, node):
        labels = node.expect("Name", "start[..end]")[1].split("..")
        self.declare(node, "Section", f"{{{', '.join([self.form, *labels])}}}")
        for label in labels:
            self.extension("Label", u16(label))

    def row_reserve(self, node):
        self.declare(node, "Question")

    def question(self, node, fits=None):
        """The header that all questions share. `fits` says what the field's size must be."""
        name = self.declare(node, "Question")
        flags = [f"EFI_IFR_FLAG_{flag}" for word, flag in QUESTION_FLAGS.items() if node.flag(word)]
        place = 0, 0
        if fits and (member := node.take("field", "")):
            if not self.store:
                raise FormError(node, "a field needs a store")
            place = "kStoreId", f"offsetof({self.store['type']}, {member})"
            condition = f"sizeof({self.store['type']}::{member}) {fits}"
            self.checks.append((node.line, condition, f"{member} does not suit {name}"))
        prompt = node.text("prompt")
        return u16(prompt, node.text("help", True), name, *place) + u8(" | ".join(flags) or 0)

    def row_action(self, node):
        self.emit("ACTION", self.question(node) + u16(0))

    def row_goto(self, node):
        self.emit("REF", self.question(node) + u16(f"Form::{node.take('to')}"))

    def row_checkbox(self, node):
        flags = "EFI_IFR_CHECKBOX_DEFAULT" if node.flag("default") else 0
        self.emit("CHECKBOX", self.question(node, "== 1") + u8(flags))

    def row_string(self, node):
        least, most = node.range("length")
        self.emit("STRING", self.question(node, f">= 2 * ({most})") + u8(least, most, 0))

    def row_password(self, node):
        least, most = node.range("length")
        self.emit("PASSWORD", self.question(node, f">= 2 * ({most})") + u16(least, most))

    @staticmethod
    def number_type(node):
        bits = node.take("bits", "8")
        if bits not in ("8", "16", "32", "64"):
            raise FormError(node, "a number has 8, 16, 32 or 64 bits")
        return int(bits) // 8, f"EFI_IFR_TYPE_NUM_SIZE_{bits}"

    def row_numeric(self, node):
        width, kind = self.number_type(node)
        display = "HEX" if node.flag("hexadecimal") else "DEC"
        limits = [byte for value in (*node.range("range"), 0) for byte in number(width, value)]
        default = node.take("default", "")
        header = self.question(node, f"== {width}") + u8(f"{kind} | EFI_IFR_DISPLAY_UINT_{display}")
        self.emit("NUMERIC", header + limits, bool(default))
        if default:
            self.emit("DEFAULT", u16(0) + u8(kind) + number(width, default))
            self.emit("END")

    def row_one_of(self, node):
        width, kind = self.number_type(node)
        no_limits = number(3 * width, 0)
        self.emit("ONE_OF", self.question(node, f"== {width}") + u8(kind) + no_limits, True)
        for option in node.take_all("option"):
            self.line = option.line
            text, value = option.expect("Text", "value")
            flags = "EFI_IFR_OPTION_DEFAULT" if option.flag("default") else 0
            self.emit("ONE_OF_OPTION", u16(f"Msg::{text}") + u8(flags, kind) + number(width, value))
            option.finish()
        self.emit("END")

    def row_hide(self, node):
        self.conditional(node, "SUPPRESS_IF")

    def row_gray(self, node):
        self.conditional(node, "GRAY_OUT_IF")

    def conditional(self, node, opcode):
        terms = [("TRUE", [])] if node.arguments == ["always"] else condition_terms(node)
        self.emit(opcode, scope=True)
        # An expression of several opcodes is the scope of its first.
        for index, term in enumerate(terms):
            self.emit(*term, scope=index == 0 and len(terms) > 1)
        if len(terms) > 1:
            self.emit("END")
        self.add_rows(node)


def condition_terms(node):
    """The opcodes of `if Mode == kAutomatic or not UseDhcp`, in postfix order."""

    def equals(question, value):
        return [("EQ_ID_VAL", u16(f"Question::{question}", value))]

    def terms(tree):
        match tree:
            case ast.Name(id=question):
                return equals(question, 0) + [("NOT", [])]
            case ast.UnaryOp(op=ast.Not(), operand=ast.Name(id=question)):
                return equals(question, 0)
            case ast.UnaryOp(op=ast.Not(), operand=operand):
                return terms(operand) + [("NOT", [])]
            case ast.Compare(left=ast.Name(id=question), ops=[ast.Eq() | ast.NotEq() as op]):
                test = equals(question, ast.unparse(tree.comparators[0]).replace(".", "::"))
                return test + [("NOT", [])] * isinstance(op, ast.NotEq)
            case ast.BoolOp(op=op, values=[first, *others]):
                join = [("AND" if isinstance(op, ast.And) else "OR", [])]
                return terms(first) + [term for other in others for term in terms(other) + join]
        raise SyntaxError

    try:
        if node.arguments[:1] != ["if"]:
            raise SyntaxError
        return terms(ast.parse(" ".join(node.arguments[1:]).replace("::", "."), mode="eval").body)
    except SyntaxError:
        raise FormError(node, "expected 'always', or 'if' and a condition") from None


def header(form, path, namespace):
    def space(name, kind):
        ids = form.names[name].items()
        lines = "".join(f"constexpr {kind} {key} = {value};\n" for key, value in ids)
        return f"namespace {name} {{\n{lines}}}\n"

    includes = "".join(f"#include {name}\n" for name in form.includes)
    store = f"constexpr EFI_VARSTORE_ID kStoreId = {form.store['id']};\n" if form.store else ""
    return f"""// Generated from {path.name}.
#pragma once

#include "base/hii/form_driver.h"
{includes}
namespace {namespace} {{

inline constexpr EFI_GUID gFormSetGuid = "{form.guid}"_guid;
extern const FORM_SET_DECLARATION gFormSet;
{store}
{space("Form", "EFI_FORM_ID")}
{space("Question", "EFI_QUESTION_ID")}
{space("Section", "FORM_SECTION")}
}} // namespace {namespace}
"""


def source(form, path, namespace, header_name):
    def at(line, text):
        return f'#line {line} "{path}"\n{text}\n'

    length = PACKAGE_HEADER_SIZE + sum(len(opcode) for _, opcode in form.opcodes)
    opcodes = "".join(at(line, ", ".join(opcode) + ",") for line, opcode in form.opcodes)
    checks = "".join(at(line, f'static_assert({ok}, "{why}");') for line, ok, why in form.checks)
    store = 'gFormSetGuid, u"{name}", sizeof({type})'.format_map(form.store) if form.store else ""
    return f"""// Generated from {path.name}.
#include "{header_name}"

namespace {namespace} {{
namespace {{

template <size_t Width, uint64_t Value>
constexpr uint8_t ByteOf(size_t index)
{{
    static_assert(Value == BitField(Value, 0, 8 * Width), "the value is too large for its place");
    return BitField(Value, 8 * index, 8);
}}

constexpr uint8_t kPackage[] = {{
{", ".join(number(3, length))}, EFI_HII_PACKAGE_FORMS,
{opcodes}}};
{checks}
}} // namespace

constinit const FORM_SET_DECLARATION gFormSet = {{gFormSetGuid, kPackage, gStrings, {{{store}}}}};

}} // namespace {namespace}
"""


def main(path, namespace, stem):
    path = Path(path)
    try:
        form = Compiler(read_tree(path.read_text("utf-8")))
    except FormError as error:
        sys.exit(f"{path}:{error}")
    header_path = Path(f"{stem}.h")
    write_if_changed(header_path, header(form, path, namespace))
    write_if_changed(Path(f"{stem}.cpp"), source(form, path, namespace, header_path.name))


if __name__ == "__main__":
    main(*sys.argv[1:])
