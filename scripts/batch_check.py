#!/usr/bin/env python3
"""Checks the sources of one batched target before they compile.

A batch compiles several files as one unit, so two things that are harmless in a file alone
break it:
- a name two files declare inside their anonymous namespaces: in one unit both are the same
  namespace, where the second is a redefinition or, worse, an overload that calls may pick
  instead of their own file's helper;
- Xlib, whose macros (KeyPress, None, Status) rewrite every file batched after it: a file that
  includes it must compile alone, and configure time is the only time CMake can take it out.

Usage: batch_check.py [--helper-names] TARGET SOURCES_FILE ALONE_FILE STAMP
SOURCES_FILE lists the target's sources, ALONE_FILE the ones configure took out of the batches.
Writes the Xlib files found now to ALONE_FILE.now, which the configure step watches, so a change
re-runs it; fails while a file in a batch includes Xlib, and with --helper-names while two files
share a name. Writes STAMP when all is well.
"""
import re
import sys

# The same test as the configure step's (CMakeLists.txt, lumora_batched).
XLIB = re.compile(r'#include <(X11/|gdk/gdkx\.h)')
TOKEN = re.compile(r'[A-Za-z_]\w*|::|->|>>|<<|\S')


def strip(text):
    """The code with comments, literals and preprocessor lines blanked (lines kept)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == '#':
            # A directive, with its continued lines.
            while i < n and text[i] != '\n':
                if text[i] == '\\' and i + 1 < n and text[i + 1] == '\n':
                    out.append('\n')
                    i += 2
                    continue
                i += 1
            continue
        if c == '/' and text.startswith('//', i):
            while i < n and text[i] != '\n':
                i += 1
            continue
        if c == '/' and text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append('\n' * text.count('\n', i, end))
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            close = ')' + raw.group(1) + '"'
            end = text.find(close, i + raw.end())
            end = n if end < 0 else end + len(close)
            out.append('""' + '\n' * text.count('\n', i, end))
            i = end
            continue
        if c in '"\'':
            if c == "'" and i > 0 and text[i - 1].isalnum():
                # A digit separator (1'000).
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        line_start = c == '\n' or (line_start and c in ' \t')
        i += 1
    return ''.join(out)


def tokens(code):
    line = 1
    pos = 0
    for m in TOKEN.finditer(code):
        line += code.count('\n', pos, m.start())
        pos = m.start()
        yield m.group(), line


IDENT = re.compile(r'[A-Za-z_]\w*$')
TYPE_KEYS = ('struct', 'class', 'union', 'enum')


def after_template(words):
    """The index of the first word after any "template <...>" prefixes."""
    i = 0
    while i < len(words) and words[i] == 'template':
        i += 1
        depth = 0
        while i < len(words):
            depth += {'<': 1, '>': -1, '>>': -2}.get(words[i], 0)
            i += 1
            if depth <= 0:
                break
    return i


def stopper(words, i):
    """The index of the first '(', '=', '{', '[' or ';' outside angle brackets, from i."""
    angle = 0
    k = i - 1
    while k + 1 < len(words):
        k += 1
        w = words[k]
        if w == 'operator':
            # Its symbol ("==", "()", "<") is no stopper: the parameters' '(' is.
            k += 2 if words[k + 1:k + 3] == ['(', ')'] else 1
            while k < len(words) and words[k] != '(':
                k += 1
            return k
        if w in ('<', '>', '>>'):
            angle = max(0, angle + {'<': 1, '>': -1, '>>': -2}[w])
        elif angle == 0 and w in ('(', '=', '{', '[', ';'):
            return k
    return len(words)


# Names a framework looks up itself, so every file that needs one declares it under that name:
# overloads for different types never meet, and the same type twice is found by its parameter.
HOOKS = ('PrintTo',)


def first_parameter_type(words, open_paren):
    """The first parameter's type, without its name: what tells two overloads of a hook apart."""
    k = open_paren + 1
    depth = 0
    param = []
    while k < len(words):
        w = words[k]
        if depth == 0 and w in (',', ')'):
            break
        depth += {'(': 1, '<': 1, ')': -1, '>': -1, '>>': -2}.get(w, 0)
        param.append(w)
        k += 1
    if len(param) > 1 and IDENT.match(param[-1]) and param[-2] != '::':
        param = param[:-1]
    return ' '.join(param)


def same_as(words, i, k, name):
    """What makes two files' declarations of the name one and the same: an alias declared to
    the same type is a redeclaration the language allows; a hook's overloads differ by type.
    None for every other name, which no two files may share."""
    if words[i] == 'using' or words[i] == 'typedef':
        return ('alias', ' '.join(words[i:]))
    if name in HOOKS and k < len(words) and words[k] == '(':
        return ('hook', first_parameter_type(words, k))
    return None


def declared_name(decl):
    """(name, line, is_function, same) of what a declaration at namespace scope introduces, or
    None: a macro's use, an operator, a using-directive, an assertion. `same` is what
    same_as says of it."""
    words = [t for t, _ in decl]
    i = after_template(words)
    if i >= len(words) or words[i] in ('static_assert', 'extern', 'friend', 'namespace'):
        return None
    if words[i] == 'using':
        if i + 2 < len(words) and words[i + 2] == '=' and IDENT.match(words[i + 1]):
            return (words[i + 1], decl[i + 1][1], False, same_as(words, i, i + 2, words[i + 1]))
        return None
    if words[i] == 'typedef':
        k = stopper(words, i)
        names = [j for j in range(i, k) if IDENT.match(words[j])]
        if not names:
            return None
        name = words[names[-1]]
        return (name, decl[names[-1]][1], False, same_as(words, i, k, name))
    k = stopper(words, i)
    for j in range(i, k):
        if words[j] in TYPE_KEYS:
            n = j + 1
            while n < len(words) and words[n] in ('class', 'struct'):
                n += 1
            if n < len(words) and IDENT.match(words[n]) and \
                    (n + 1 == len(words) or words[n + 1] in ('{', ':', ';', 'final')):
                return (words[n], decl[n][1], False, None)
            break
    if k >= len(words) or k == i:
        return None
    name = words[k - 1]
    if words[k] == '(' and k - 1 == i:
        return None  # a macro's use: a function has a type before its name
    if 'operator' in words[i:k] or not IDENT.match(name) or name in ('const', 'noexcept'):
        return None
    return (name, decl[k - 1][1], words[k] == '(', same_as(words, i, k, name))


def anonymous_names(path):
    """(name, line, same) of each name declared directly inside an anonymous namespace of the
    file, `same` as same_as says."""
    with open(path, encoding='utf-8', errors='replace') as f:
        toks = list(tokens(strip(f.read())))
    found = []
    stack = []  # one entry an open namespace: True for an anonymous one
    decl = []
    done = False  # the declaration's name is taken; its tokens run on to ';'
    i = 0
    while i < len(toks):
        t, line = toks[i]
        if t == 'namespace' and not decl:
            j = i + 1
            while j < len(toks) and toks[j][0] not in ('{', ';', '='):
                j += 1
            if j < len(toks) and toks[j][0] == '{':
                stack.append(j == i + 1)
                i = j + 1
                continue
        if t == '}' and not decl and stack:
            stack.pop()
            i += 1
            continue
        if t == '{':
            named = None if done else declared_name(decl + [(t, line)])
            if named and stack and stack[-1]:
                found.append((named[0], named[1], named[3]))
            # The body or the initialiser: nothing in it is declared at namespace scope.
            depth = 1
            i += 1
            while i < len(toks) and depth:
                depth += {'{': 1, '}': -1}.get(toks[i][0], 0)
                i += 1
            words = [w for w, _ in decl]
            start = after_template(words)
            k = stopper(words, start)
            if not done and k < len(words) and words[k] == '(' and \
                    not any(w in TYPE_KEYS for w in words[start:k]):
                decl, done = [], False  # a function's body (or a macro's) ends it
            else:
                decl.append(('{}', line))
                done = True
            continue
        if t == ';':
            if not done and stack and stack[-1]:
                named = declared_name(decl + [(t, line)])
                if named:
                    found.append((named[0], named[1], named[3]))
            decl, done = [], False
        else:
            decl.append((t, line))
        i += 1
    return found


def shared(places):
    """Whether the declarations of one name, (file, line, same) each, would clash in a batch."""
    files = {p for p, _, _ in places}
    if len(files) < 2:
        return False
    kinds = {same[0] if same else None for _, _, same in places}
    if kinds == {'alias'}:
        return len({same for _, _, same in places}) > 1
    if kinds == {'hook'}:
        owners = {}
        for p, _, same in places:
            owners.setdefault(same, set()).add(p)
        return any(len(o) > 1 for o in owners.values())
    return True


def main():
    args = sys.argv[1:]
    helper_names = args[0] == '--helper-names'
    if helper_names:
        args = args[1:]
    target, sources_file, alone_file, stamp = args
    with open(sources_file, encoding='utf-8') as f:
        sources = [s for s in f.read().split('\n') if s.endswith(('.cpp', '.cc', '.cxx'))]
    with open(alone_file, encoding='utf-8') as f:
        alone = {s for s in f.read().split('\n') if s}
    failures = []

    xlib_now = []
    for s in sources:
        with open(s, encoding='utf-8', errors='replace') as f:
            if XLIB.search(f.read()):
                xlib_now.append(s)
    now_text = ''.join(s + '\n' for s in xlib_now)
    now_file = alone_file + '.now'
    with open(now_file, encoding='utf-8') as f:
        if f.read() != now_text:
            with open(now_file, 'w', encoding='utf-8') as out:
                out.write(now_text)
    for s in xlib_now:
        if s not in alone:
            failures.append(f'{s}: includes Xlib, but compiles in a batch: build again, and the '
                            'configure step takes it out of the batches')

    if helper_names:
        owners = {}
        for s in sources:
            if s in alone:
                continue
            for name, line, same in anonymous_names(s):
                owners.setdefault(name, []).append((s, line, same))
        for name, places in sorted(owners.items()):
            if shared(places):
                where = ', '.join(f'{p}:{l}' for p, l, _ in places)
                failures.append(f'{target}: "{name}" is declared in the anonymous namespaces of '
                                f'more than one file, which a batch makes one namespace: {where}')

    if failures:
        print('\n'.join(failures), file=sys.stderr)
        return 1
    with open(stamp, 'w', encoding='utf-8'):
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
