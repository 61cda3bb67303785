"""The hand-written declarations against the one list of exports.

include/vesk.h, the README's export table, the VBA module and the guide's
VBA excerpt are written by hand; each must name the exports of
src/interface/vesk.exports in their order, with the right number and kinds
of arguments (and, for VBA, the right DLL for each bitness of Office). The
other host modules and the guide's examples in other languages must give
each export they declare its number of arguments and, where 32-bit Windows
can run them, the stdcall convention.
"""
import re
import sys
from pathlib import Path

ROOT = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]
problems = []


def problem(text):
    problems.append(text)


def export_list():
    exports = []
    for line in (ROOT / "src/interface/vesk.exports").read_text().splitlines():
        if line and not line.startswith("#"):
            name, argument_bytes = line.split()
            exports.append((name, int(argument_bytes)))
    return exports


def header_declarations():
    """(name, result kind, [argument kinds]) in the header's order; a kind is
    'text' (a NUL-ended name), 'address' or 'value'."""
    text = (ROOT / "include/vesk.h").read_text()
    declarations = []
    pattern = r"VESK_API\s+([^;]*?)\s*VESK_CALL\s+(\w+)\s*\(([^)]*)\)\s*;"
    for result, name, arguments in re.findall(pattern, text, re.S):
        kinds = []
        for argument in arguments.split(","):
            argument = " ".join(argument.split())
            if argument in ("", "void"):
                continue
            if "char*" in argument.replace(" *", "*") and "const" in argument:
                kinds.append("text")
            elif "*" in argument:
                kinds.append("address")
            else:
                kinds.append("value")
        declarations.append((name, "address" if "*" in result else "value", kinds))
    return declarations


def check_header(exports, declarations):
    names = [name for name, _, _ in declarations]
    if names != [name for name, _ in exports]:
        problem(f"vesk.h declares {names}, the list has {[name for name, _ in exports]}")
    for (name, argument_bytes), (_, _, kinds) in zip(exports, declarations):
        if 4 * len(kinds) != argument_bytes:
            problem(f"vesk.h: {name} takes {len(kinds)} arguments, the list says "
                    f"{argument_bytes} bytes")


def check_readme(exports):
    rows = re.findall(r"^\| (\d+) \| `(\w+)` \| (\d+) \|", (ROOT / "README.md").read_text(), re.M)
    found = [(int(ordinal), name, int(size)) for ordinal, name, size in rows]
    wanted = [(k + 1, name, size) for k, (name, size) in enumerate(exports)]
    if found != wanted:
        problem(f"README's export table: {found}, the list: {wanted}")


def vba_declarations(text):
    """Every Declare with the branch of #If VBA7 / #If Win64 it stands in."""
    text = re.sub(r" _\n\s*", " ", text)
    branch = []
    declarations = []
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("#If "):
            branch.append([stripped[4:].split()[0], True])
        elif stripped == "#Else":
            branch[-1][1] = False
        elif stripped == "#End If":
            branch.pop()
        elif not stripped.startswith("'") and " Declare " in f" {stripped}":
            vba7 = any(name == "VBA7" and taken for name, taken in branch)
            win64 = any(name == "Win64" and taken for name, taken in branch)
            declarations.append((("VBA7" if vba7 else "VB6") + (" Win64" if win64 else ""),
                                 stripped))
    return declarations


# The Windows functions the VBA module declares for itself: the library,
# the kind of each argument ("address": LongPtr in VBA 7, Long before;
# "value": Long; "reference": ByRef As Long) and of the result.
WINDOWS_FUNCTIONS = {
    "LoadLibraryW": ("kernel32", ["address"], "address"),
    "WideCharToMultiByte": ("kernel32", ["value", "value", "address", "value", "address", "value",
                                         "address", "address"], "value"),
    "RegGetValueW": ("advapi32", ["address", "address", "address", "value", "address", "address",
                                  "reference"], "value"),
}


def check_windows_function(where, branch, name, library, ptr_safe, arguments, result):
    vba7 = branch.startswith("VBA7")
    address_type = "LongPtr" if vba7 else "Long"
    if name not in WINDOWS_FUNCTIONS:
        problem(f"{where} ({branch}): {name} of {library} is no function the check knows")
        return
    wanted_library, kinds, result_kind = WINDOWS_FUNCTIONS[name]
    if library.lower() != wanted_library:
        problem(f"{where} ({branch}): {name} comes from {library}, not {wanted_library}")
    if bool(ptr_safe) != vba7:
        problem(f"{where} ({branch}): {name} must {'' if vba7 else 'not '}be PtrSafe")
    if result != (address_type if result_kind == "address" else "Long"):
        problem(f"{where} ({branch}): {name} returns {result}")
    parameters = [p.strip() for p in arguments.split(",") if p.strip()]
    if len(parameters) != len(kinds):
        problem(f"{where} ({branch}): {name} takes {len(parameters)} arguments, not {len(kinds)}")
        return
    for parameter, kind in zip(parameters, kinds):
        wanted = {"address": rf"ByVal \w+ As {address_type}", "value": r"ByVal \w+ As Long",
                  "reference": r"ByRef \w+ As Long"}[kind]
        if not re.fullmatch(wanted, parameter):
            problem(f"{where} ({branch}): {name}: \"{parameter}\" is not {wanted}")


VBA_PATTERN = re.compile(r"^(Public|Private) Declare (PtrSafe )?Function (\w+) Lib \"([^\"]+)\" "
                         r"(?:Alias \"(\w+)\" )?\(([^)]*)\) As (\w+)$")


def check_vba(where, text, declarations, whole):
    kinds_of = {name: (result, kinds) for name, result, kinds in declarations}
    seen = {}
    for branch, line in vba_declarations(text):
        match = VBA_PATTERN.match(line)
        if not match:
            problem(f"{where}: not a declaration of the expected form: {line}")
            continue
        _, ptr_safe, name, library, alias, arguments, result = match.groups()
        if library.lower() in ("kernel32", "advapi32"):
            # The module's own use of Windows, not an export.
            check_windows_function(where, branch, name, library, ptr_safe, arguments, result)
            continue
        vba7 = branch.startswith("VBA7")
        address_type = "LongPtr" if vba7 else "Long"
        # An alias hands an open its name as bytes (a marked name): the
        # export, its library and the one Byte passed by reference.
        if alias:
            if kinds_of.get(alias, (None, []))[1] != ["text"]:
                problem(f"{where} ({branch}): the alias {name} names {alias}, no open")
            elif not re.fullmatch(r"ByRef \w+ As Byte", arguments.strip()) or result != "Long":
                problem(f"{where} ({branch}): {name} is not ({alias} ByRef ... As Byte) As Long")
            wanted_library = "Vesk64.dll" if branch.endswith("Win64") else "Vesk.dll"
            if library != wanted_library or bool(ptr_safe) != vba7:
                problem(f"{where} ({branch}): {name} is not declared as {alias} is")
            continue
        seen.setdefault(branch, []).append(name)
        if name not in kinds_of:
            problem(f"{where} ({branch}): {name} is no export")
            continue
        wanted_library = "Vesk64.dll" if branch.endswith("Win64") else "Vesk.dll"
        if library != wanted_library:
            problem(f"{where} ({branch}): {name} comes from {library}, not {wanted_library}")
        if bool(ptr_safe) != vba7:
            problem(f"{where} ({branch}): {name} must {'' if vba7 else 'not '}be PtrSafe")
        result_kind, kinds = kinds_of[name]
        if result != (address_type if result_kind == "address" else "Long"):
            problem(f"{where} ({branch}): {name} returns {result}")
        parameters = [p.strip() for p in arguments.split(",") if p.strip()]
        if len(parameters) != len(kinds):
            problem(f"{where} ({branch}): {name} takes {len(parameters)} arguments, "
                    f"vesk.h {len(kinds)}")
            continue
        for parameter, kind in zip(parameters, kinds):
            wanted = {"text": "String", "address": address_type, "value": "Long"}[kind]
            if not re.fullmatch(rf"ByVal \w+ As {wanted}", parameter):
                problem(f"{where} ({branch}): {name}: \"{parameter}\" is not ByVal ... As {wanted}")
    names = [name for name, _, _ in declarations]
    for branch in ("VBA7 Win64", "VBA7", "VB6"):
        found = seen.get(branch, [])
        if not found:
            problem(f"{where}: no declarations for {branch}")
        elif whole and found != names:
            problem(f"{where} ({branch}) declares {found}, not {names}")
        elif len(set(found)) != len(found):
            problem(f"{where} ({branch}) declares an export twice")


def count_arguments(arguments):
    arguments = arguments.strip()
    if arguments in ("", "void"):
        return 0
    depth, count = 0, 1
    for character in arguments:
        depth += character in "([{<"
        depth -= character in ")]}>"
        count += character == "," and depth == 0
    return count


# Each host's declarations: the file, how a declaration reads (the export's
# name and its arguments), and whether each must say stdcall.
FOREIGN_DECLARATIONS = [
    ("hosts/python/vesk.py", r'"(\w+)": \(\[([^\]]*)\]', None),
    ("hosts/dotnet/Vesk.cs", r"public static extern \w+ (\w+)\(([^)]*)\);", None),
    ("hosts/lua/vesk.lua", r"^\w+\*? (__stdcall )?(\w+)\(([^)]*)\);", "__stdcall"),
]
GUIDE_DECLARATIONS = [
    ("js", r"vesk\.func\(\s*'[^']*?(__stdcall )?(\w+)\(([^)]*)\)'", "__stdcall"),
    ("basic", r"^Extern (\w+)\(([^)]*)\)", None),
]


def check_foreign(where, text, pattern, convention, arguments_of, whole):
    found = []
    for match in re.finditer(pattern, text, re.M):
        groups = match.groups()
        if convention:
            said, name, arguments = groups
            if not said:
                problem(f"{where}: {name} is not declared {convention}")
        else:
            name, arguments = groups
        if name not in arguments_of:
            continue
        found.append(name)
        if count_arguments(arguments) != arguments_of[name]:
            problem(f"{where}: {name} takes {count_arguments(arguments)} arguments, "
                    f"vesk.h {arguments_of[name]}")
    if not found:
        problem(f"{where}: no declarations found")
    missing = [name for name in arguments_of if name not in found]
    if whole and missing:
        problem(f"{where} lacks {missing}")


def main():
    exports = export_list()
    declarations = header_declarations()
    check_header(exports, declarations)
    check_readme(exports)
    check_vba("hosts/vba/Vesk.bas", (ROOT / "hosts/vba/Vesk.bas").read_text(), declarations, True)
    guide = (ROOT / "docs/hosts.md").read_text()
    blocks = re.findall(r"```vb\n(.*?)```", guide, re.S)
    check_vba("docs/hosts.md", "\n".join(b for b in blocks if "Declare" in b), declarations,
              False)
    arguments_of = {name: len(kinds) for name, _, kinds in declarations}
    for path, pattern, convention in FOREIGN_DECLARATIONS:
        text = (ROOT / path).read_text()
        if path.endswith(".cs"):
            # Both bitnesses declare every export; the 32-bit one as stdcall.
            for part in ("Native32", "Native64"):
                block = text.split(f"static class {part}")[1].split("\n    }")[0]
                check_foreign(f"{path} ({part})", block, pattern, None, arguments_of, True)
                if part == "Native32" and (block.count("CallingConvention = Convention")
                                           != block.count("[DllImport(")):
                    problem(f"{path}: not every export of Native32 is stdcall")
        else:
            check_foreign(path, text, pattern, convention, arguments_of, True)
    for language, pattern, convention in GUIDE_DECLARATIONS:
        blocks = re.findall(rf"```{language}\n(.*?)```", guide, re.S)
        check_foreign(f"docs/hosts.md ({language})", "\n".join(blocks), pattern, convention,
                      arguments_of, False)
    for text in problems:
        print(text)
    if problems:
        return 1
    print(f"the declarations agree with the {len(exports)} exports of the list")
    return 0


if __name__ == "__main__":
    sys.exit(main())
