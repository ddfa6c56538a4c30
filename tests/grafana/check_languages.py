#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# usage: check_languages.py FRENCH ENGLISH
# The French file and its English twin (a Grafana dashboard, JSON, or
# Prometheus rules, YAML) are the same but for what a person reads: every
# query, threshold, colour and setting equal, each text translated, nothing
# French left in the English one.
import json
import re
import sys

TEXT_KEYS = {'title', 'description', 'text', 'label', 'legendFormat', 'axisLabel', 'tags'}
# Texts the two languages share.
SAME = {'Circuit', 'Prometheus', 'tpg300', 'cycles', 'All', 'A1', 'A2', 'B1', 'B2'}
FRENCH = re.compile(r"[éèêàâçôùœÉÈÀÇ]|\b(de|du|des|le|la|les|et|une?|pas|depuis|mesures?|plus)\b")
problems = []


def compare_json(fr, en, where):
    if isinstance(fr, dict) and isinstance(en, dict):
        if sorted(fr) != sorted(en):
            problems.append('%s: keys %s / %s' % (where, sorted(fr), sorted(en)))
            return
        for key in fr:
            if key == 'uid' and where == '$':
                if fr[key] == en[key]:
                    problems.append('$.uid: the same in both (Grafana would load only one)')
                continue
            compare_json(fr[key], en[key], where + '.' + key)
    elif isinstance(fr, list) and isinstance(en, list):
        if len(fr) != len(en):
            problems.append('%s: %d items / %d' % (where, len(fr), len(en)))
            return
        for i, (a, b) in enumerate(zip(fr, en)):
            compare_json(a, b, '%s[%d]' % (where, i))
    elif isinstance(fr, str) and isinstance(en, str) and text_key(where):
        if FRENCH.search(en):
            problems.append('%s: French in the English text: %r' % (where, en))
        elif fr == en and fr not in SAME and re.search(r'[A-Za-z]', re.sub(r'\{\{[^}]*\}\}|\$\w+', '', fr)):
            problems.append('%s: not translated: %r' % (where, fr))
    elif fr != en:
        problems.append('%s: %r / %r' % (where, fr, en))


def text_key(where):
    # The last key of the path, past any index: $.panels[2].title -> title.
    return re.sub(r'\[\d+\]', '', where).rsplit('.', 1)[-1] in TEXT_KEYS


def compare_yaml(fr_lines, en_lines):
    if len(fr_lines) != len(en_lines):
        problems.append('%d lines / %d' % (len(fr_lines), len(en_lines)))
        return
    for n, (a, b) in enumerate(zip(fr_lines, en_lines), 1):
        if re.match(r'\s*(summary|description):', a):
            key_fr, key_en = a.split(':', 1)[0], b.split(':', 1)[0]
            if key_fr != key_en:
                problems.append('line %d: %s / %s' % (n, key_fr.strip(), key_en.strip()))
            elif a == b and FRENCH.search(a):
                problems.append('line %d: not translated: %s' % (n, a.strip()))
            elif FRENCH.search(b.split(':', 1)[1]):
                problems.append('line %d: French in the English text: %s' % (n, b.strip()))
        elif a != b:
            problems.append('line %d differs:\n  %s\n  %s' % (n, a.rstrip(), b.rstrip()))


def main(french, english):
    with open(french, encoding='utf-8') as f:
        fr = f.read()
    with open(english, encoding='utf-8') as f:
        en = f.read()
    if french.endswith('.json'):
        compare_json(json.loads(fr), json.loads(en), '$')
    else:
        compare_yaml(fr.splitlines(), en.splitlines())
    for p in problems:
        print('%s / %s: %s' % (french, english, p))
    if not problems:
        print('%s and %s: the same but for the texts, which are translated' % (french, english))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
