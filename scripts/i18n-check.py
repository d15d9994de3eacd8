#!/usr/bin/env python3
"""Lists the Kurdish interface texts used in the code that the translation catalogues do not hold.

Which texts count: every string literal that contains an Arabic-script letter (U+0600..U+06FF) and
stands inside the arguments of one of these calls in src/:
    tr_(...)  ZeltoI18n::translate(...)  ZeltoI18n::translateFor(...)  ZeltoI18n::translateTo(...)
    Text(...), TranslatedLabel(...), setSourceText(...) (translating labels)  MessageBar::...(...)
    ZELTO_I18N(...)
Adjacent literals ("a" "b") count as one; a literal is looked up trimmed, so a piece of a composed
text ("باڵانسی " + name) needs its trimmed form as a key. ZeltoI18n::pick(...) literals are
per-language texts and do not count.

A text is covered when Arabic, Persian, English and Turkish each have an exact entry for it:
    Arabic   catalog (3rd column), strict_ar, professional_ar, main_ar
    Persian  catalog (4th column), strict_fa, professional_fa, main_fa_base/_extra/_rows
    English  catalog (5th column), shell_en, workspace_en, strict_en, professional_en, main_en, fragment_en
    Turkish  catalog (6th column), tr_core, tr_shell, tr_customer

Data files: resources/i18n/<table>.tsv or <table>.<part>.tsv (parts are read in file-name order, so a
screen can bring its own file, e.g. catalog.sale_screen.tsv and tr_core.sale_screen.tsv). UTF-8,
one row per line, fields separated by one TAB; lines starting with "#" and empty lines are skipped;
"\\t", "\\n" and "\\\\" inside a field stand for a tab, a line break and a backslash; blanks are part of
the field. Tables:
    catalog.*       key, Kurdish, Arabic, Persian, English[, Turkish]
    strict_<lang>, neutral_<lang> (keyed by English texts), main_<lang>, professional_<lang>,
    shell_en, workspace_en, fragment_en, tr_core, tr_shell, tr_customer: key, value
    word_list: Kurdish, English, Persian, Arabic, Turkish ("—" = none); typo_fixes: misspelt, fixed
    qt_standard_ku: context, source text, Kurdish
Every data file must also be listed in resources/i18n.qrc. Exit status 1 when anything is missing.

Per-language picks: a call whose first four arguments are string literals, Kurdish first and English
fourth (ZeltoI18n::pick and the small pickers built on it), and that passes no Turkish literal fifth,
needs a Turkish entry for its Kurdish or its English text; without one Turkish would show English. A
statement just before the call that tests for "tr" (a branch of its own for Turkish) stands for it.

One key, one set of forms: the files of a table are read one after another and a key that comes again
replaces (or, for word_groups, stored words, word_list and typo_fixes, loses to) the earlier row, so a key
written twice with other forms, in two files or in one, shows one screen's wording on another. Such a
key is a problem; a key whose sense differs by screen takes the sense in brackets ("کۆگا [warehouse]",
Kurdish form "کۆگا"). The Turkish forms of a key in the catalogue's sixth column and in tr_core, tr_shell
and tr_customer must agree as well. Repeats with the same forms are allowed.

Service messages: the text of every error that a service in src/services throws with one whole literal,
throw StateError(QStringLiteral("...")) and its kin, reaches the screens, which show it translated. Each
needs an exact entry in Kurdish, Arabic, Persian and Turkish (English texts pass through English); a
message written in Kurdish is its own Kurdish form.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'resources', 'i18n')
QRC = os.path.join(ROOT, 'resources', 'i18n.qrc')
SRC = os.path.join(ROOT, 'src')

ARABIC = re.compile('[\u0600-\u06FF]')
CALL = re.compile(r'(?<![A-Za-z0-9_])(?:tr_|ZeltoI18n::translate|ZeltoI18n::translateFor|ZeltoI18n::translateTo'
                  r'|Text|TranslatedLabel|setSourceText|MessageBar::[A-Za-z_]+|ZELTO_I18N)\s*\(')
FILE_NAME = re.compile(r'^([A-Za-z0-9_]+?)(?:\.[A-Za-z0-9_-]+)?\.tsv$')
COLUMNS = {'catalog': 5, 'word_list': 4, 'qt_standard_ku': 3}

def unescape(field):
    out, i = [], 0
    while i < len(field):
        c = field[i]
        if c == '\\' and i + 1 < len(field):
            n = field[i + 1]
            out.append({'t': '\t', 'n': '\n', '\\': '\\'}.get(n, c + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)

def load_tables(problems):
    tables = {}
    for name in sorted(os.listdir(DATA)):
        m = FILE_NAME.match(name)
        if not m:
            continue
        table = m.group(1)
        path = os.path.join(DATA, name)
        with open(path, encoding='utf-8') as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip('\n').rstrip('\r')
                if not line or line.startswith('#'):
                    continue
                row = [unescape(x) for x in line.split('\t')]
                if len(row) < COLUMNS.get(table, 2) or not row[0]:
                    problems.append('%s:%d: malformed row (%d fields)' % (os.path.relpath(path, ROOT), number, len(row)))
                    continue
                tables.setdefault(table, []).append(row)
    return tables

def coverage(tables):
    def keys(*names):
        found = set()
        for n in names:
            for row in tables.get(n, []):
                if len(row) > 1 and row[1].strip():
                    found.add(row[0])
        return found
    def catalog_column(i):
        return {r[0] for r in tables.get('catalog', []) if len(r) > i and r[i].strip()}
    return {
        'ar': catalog_column(2) | keys('strict_ar', 'professional_ar', 'main_ar'),
        'fa': catalog_column(3) | keys('strict_fa', 'professional_fa', 'main_fa_base', 'main_fa_extra', 'main_fa_rows'),
        'en': catalog_column(4) | keys('shell_en', 'workspace_en', 'strict_en', 'professional_en', 'main_en', 'fragment_en'),
        'tr': catalog_column(5) | keys('tr_core', 'tr_shell', 'tr_customer'),
    }

def skip_string(text, i):
    """Index just past the literal that starts at text[i] (a quote, or R for a raw string)."""
    if text[i] == 'R':
        m = re.match(r'R"([^(\s]*)\(', text[i:])
        end = text.find(')' + m.group(1) + '"', i + m.end())
        return (len(text) if end < 0 else end + len(m.group(1)) + 2), text[i + m.end():end]
    quote = text[i]
    j = i + 1
    while j < len(text) and text[j] != quote:
        j += 2 if text[j] == '\\' else 1
    return j + 1, text[i + 1:j]

def literal_start(text, i):
    """Length of the prefix (u, u8, L, U, R...) when a literal starts at i, else -1."""
    m = re.match(r'(?:u8|u|U|L)?R?"', text[i:])
    if not m or (i > 0 and (text[i - 1].isalnum() or text[i - 1] == '_')):
        return -1
    return len(m.group(0)) - 1

def decode(body):
    return re.sub(r'\\(["\\\'])', r'\1', body)

def literals_in_call(text, start):
    """The (offset, literal) pairs inside the parentheses that open at text[start-1]."""
    depth, i, found = 1, start, []
    pending, pending_at = None, 0
    while i < len(text) and depth > 0:
        prefix = literal_start(text, i)
        if prefix >= 0:
            raw = text[i + prefix] == 'R'
            end, body = skip_string(text, i + prefix)
            value = body if raw else decode(body)
            if pending is None:
                pending, pending_at = value, i
            else:
                pending += value
            i = end
            continue
        c = text[i]
        if c == "'":
            i, _ = skip_string(text, i)
            continue
        if not c.isspace() and pending is not None:
            found.append((pending_at, pending))
            pending = None
        if text.startswith('//', i):
            i = text.find('\n', i)
            i = len(text) if i < 0 else i
            continue
        if text.startswith('/*', i):
            i = text.find('*/', i)
            i = len(text) if i < 0 else i + 2
            continue
        if c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
        i += 1
    if pending is not None:
        found.append((pending_at, pending))
    return found

def arabic_sources():
    """(path, text) of every C++ source under src/ that holds Arabic-script text."""
    for folder, _, files in os.walk(SRC):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8') as f:
                text = f.read()
            if ARABIC.search(text):
                yield path, text

def source_texts():
    for path, text in arabic_sources():
        seen = set()
        for m in CALL.finditer(text):
            for offset, literal in literals_in_call(text, m.end()):
                if offset in seen or not ARABIC.search(literal):
                    continue
                seen.add(offset)
                yield os.path.relpath(path, ROOT), text.count('\n', 0, offset) + 1, literal.strip()

THROW = re.compile(r'throw\s+[A-Za-z_:]*Error\s*\(\s*QStringLiteral\("((?:[^"\\]|\\.)*)"\)\s*\)')

def service_messages():
    for folder, _, files in os.walk(os.path.join(SRC, 'services')):
        for name in sorted(files):
            if not name.endswith('.cpp'):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8') as f:
                text = f.read()
            for m in THROW.finditer(text):
                yield os.path.relpath(path, ROOT), text.count('\n', 0, m.start()) + 1, decode(m.group(1))

def kurdish_coverage(tables):
    found = {r[0] for r in tables.get('catalog', []) if len(r) > 1 and r[1].strip()}
    for n in ('strict_ku', 'neutral_ku'):
        found |= {r[0] for r in tables.get(n, []) if len(r) > 1 and r[1].strip()}
    return found

CALL_OPEN = re.compile(r'(?<![A-Za-z0-9_])[A-Za-z_][A-Za-z0-9_:]*\s*\(')
TURKISH_BRANCH = re.compile(r'==\s*(?:QLatin1String|QStringLiteral|u)\(?\s*"tr"')
LITERAL_ARG = re.compile(r'^(?:QStringLiteral\(\s*)?(?:(?:u8|u|L)?"(?:[^"\\]|\\.)*"\s*)+\)?$')

def call_arguments(text, start):
    """The top-level arguments (stripped source text) of the call whose '(' ends at text[start-1]."""
    args, depth, i, begin = [], 1, start, start
    while i < len(text) and depth > 0:
        c = text[i]
        if c == '"' or (c == "'" and not text[i - 1].isalnum()):
            i, _ = skip_string(text, i)
            continue
        if text.startswith('//', i):
            i = text.find('\n', i)
            i = len(text) if i < 0 else i
            continue
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                args.append(text[begin:i].strip())
                break
        elif c == ',' and depth == 1:
            args.append(text[begin:i].strip())
            begin = i + 1
        i += 1
    return args

def literal_value(arg):
    """The text of an argument made only of string literals, else None."""
    if not LITERAL_ARG.match(arg):
        return None
    return ''.join(decode(m) for m in re.findall(r'"((?:[^"\\]|\\.)*)"', arg))

def previous_statement(text, at):
    """The statement before the one that holds text[at], when it ends with ';'."""
    def boundary(end):
        return max(text.rfind(c, 0, end) for c in ';{}')
    start = boundary(at)
    if start < 0 or text[start] != ';':
        return ''
    return text[boundary(start) + 1:start]

def four_literal_picks():
    """(path, line, Kurdish, English) of every per-language pick call without a Turkish literal."""
    for path, text in arabic_sources():
        for m in CALL_OPEN.finditer(text):
            args = call_arguments(text, m.end())
            if len(args) < 4:
                continue
            values = [literal_value(a) for a in args[:4]]
            if None in values or not ARABIC.search(values[0]) or ARABIC.search(values[3]):
                continue
            if len(args) > 4 and (literal_value(args[4]) or '').strip():
                continue
            # A statement of its own for Turkish just before the call stands for its Turkish form.
            if TURKISH_BRANCH.search(previous_statement(text, m.start())):
                continue
            yield os.path.relpath(path, ROOT), text.count('\n', 0, m.start()) + 1, values[0], values[3]

# Tables whose rows are (group, word, forms...) or (context, source, Kurdish): the key is the first two fields.
TWO_FIELD_KEYS = {'word_groups', 'qt_standard_ku'}
# Turkish forms of one key, wherever they are given.
TURKISH_SOURCES = (('catalog', 5), ('tr_core', 1), ('tr_shell', 1), ('tr_customer', 1))

def definitions():
    """table -> key -> [(file, line, forms)], in the order the program reads them."""
    found = {}
    for name in sorted(os.listdir(DATA)):
        m = FILE_NAME.match(name)
        if not m:
            continue
        table = m.group(1)
        with open(os.path.join(DATA, name), encoding='utf-8') as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip('\n').rstrip('\r')
                if not line or line.startswith('#'):
                    continue
                row = [unescape(x) for x in line.split('\t')]
                width = 2 if table in TWO_FIELD_KEYS else 1
                if not row[0] or len(row) <= width:
                    continue
                key = '\t'.join(row[:width])
                found.setdefault(table, {}).setdefault(key, []).append((name, number, row[width:]))
    return found

def differing_columns(table, rows):
    width = max(len(forms) for _, _, forms in rows)
    columns = []
    for i in range(width):
        values = [forms[i] if i < len(forms) else '' for _, _, forms in rows]
        if table == 'catalog' and i == 4:
            values = [v for v in values if v.strip()]  # a blank Turkish form gives no form
        if len(set(values)) > 1:
            columns.append(LANGUAGE_OF_COLUMN.get(table, {}).get(i, str(i + 2)))
    return columns

LANGUAGE_OF_COLUMN = {'catalog': {0: 'ku', 1: 'ar', 2: 'fa', 3: 'en', 4: 'tr'},
                      'word_groups': {0: 'ku', 1: 'ar', 2: 'fa', 3: 'en', 4: 'tr'},
                      'stored_words': {0: 'ku', 1: 'ar', 2: 'fa', 3: 'en', 4: 'tr'},
                      'word_list': {0: 'en', 1: 'fa', 2: 'ar', 3: 'tr'}}

def repeated_keys():
    """Problems for every key defined more than once with other forms."""
    problems = []
    found = definitions()
    for table in sorted(found):
        for key, rows in found[table].items():
            if len(rows) < 2:
                continue
            columns = differing_columns(table, rows)
            if columns:
                name, number, _ = rows[-1]
                others = ', '.join('%s:%d' % (n, l) for n, l, _ in rows[:-1])
                problems.append('resources/i18n/%s:%d: key "%s" is defined again with other forms (%s) in %s; '
                                'keep one form, or give the narrower sense a bracketed key'
                                % (name, number, key.replace('\t', ' | '), ', '.join(columns), others))
    turkish = {}
    for table, column in TURKISH_SOURCES:
        for key, rows in found.get(table, {}).items():
            for name, number, forms in rows:
                value = forms[column - 1] if len(forms) >= column else ''
                if value.strip():
                    turkish.setdefault(key, {}).setdefault(table, (name, number, value))
    for key, by_table in turkish.items():
        if len(by_table) > 1 and len({value for _, _, value in by_table.values()}) > 1:
            places = ', '.join('%s:%d "%s"' % entry for entry in by_table.values())
            problems.append('resources/i18n: key "%s" has different Turkish forms: %s' % (key, places))
    return problems

def main():
    problems = []
    tables = load_tables(problems)
    listed = set()
    if os.path.exists(QRC):
        with open(QRC, encoding='utf-8') as f:
            listed = set(re.findall(r'<file>i18n/([^<]+)</file>', f.read()))
    for name in sorted(os.listdir(DATA)):
        if name.endswith('.tsv') and name not in listed:
            problems.append('resources/i18n/%s: not listed in resources/i18n.qrc' % name)
    problems += repeated_keys()
    covered = coverage(tables)
    checked = 0
    for path, line, text in source_texts():
        checked += 1
        missing = [lang for lang in ('ar', 'fa', 'en', 'tr') if text not in covered[lang]]
        if missing:
            problems.append('%s:%d: %s  (missing: %s)' % (path, line, text, ', '.join(missing)))
    for path, line, kurdish_text, english in four_literal_picks():
        checked += 1
        if not {kurdish_text, english} & covered['tr']:
            problems.append('%s:%d: "%s" picks among four literals with no Turkish  (missing: tr)'
                            % (path, line, kurdish_text))
    kurdish = kurdish_coverage(tables)
    neutral = {lang: {r[0] for r in tables.get('neutral_' + lang, []) if len(r) > 1 and r[1].strip()}
               for lang in ('ar', 'fa')}
    for path, line, text in service_messages():
        checked += 1
        missing = []
        if text not in kurdish and not ARABIC.search(text):
            missing.append('ku')
        missing += [lang for lang in ('ar', 'fa') if text not in covered[lang] and text not in neutral[lang]]
        if text not in covered['tr']:
            missing.append('tr')
        if missing:
            problems.append('%s:%d: service message "%s"  (missing: %s)' % (path, line, text, ', '.join(missing)))
    for problem in problems:
        print(problem)
    print('i18n-check: %d texts checked, %d problems' % (checked, len(problems)))
    return 1 if problems else 0

if __name__ == '__main__':
    sys.exit(main())
