#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# usage: check_schema.py TSC SCHEMA_DIR DASHBOARD.json...
# Type-checks each dashboard against Grafana's published dashboard schema
# (the TypeScript types of npm's @grafana/schema, kept in SCHEMA_DIR): the
# dashboard as a Dashboard, each panel's options and field defaults as its
# plugin's Options and FieldConfig. tsc's strict object-literal checks refuse
# an unknown key, a wrong type or a value outside an enumeration.
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

PANEL_TYPES = {'timeseries': 'timeseries', 'stat': 'stat', 'state-timeline': 'statetimeline'}
FIELD_CONFIGS = {'timeseries', 'statetimeline'}  # the plugins with custom field settings


def plain_types(text):
    """The schema's enums as unions of their values: a JSON file holds the
    values themselves ("thresholds"), which TypeScript takes for an enum's
    member only through its name."""
    members = {}

    def union(match):
        name, body = match.group(1), match.group(2)
        values = []
        for member in re.finditer(r'(\w+)\s*=\s*("[^"]*"|\'[^\']*\'|-?\d+)', body):
            members[name + '.' + member.group(1)] = member.group(2)
            values.append(member.group(2))
        return 'export type %s = %s;' % (name, ' | '.join(values))

    text = re.sub(r'export declare enum (\w+) \{([^}]*)\}', union, text)
    for qualified, value in members.items():
        text = re.sub(r'\b%s\b' % re.escape(qualified), value, text)
    return text


def main(tsc, schema, dashboards):
    work = tempfile.mkdtemp()
    try:
        for name in os.listdir(schema):
            if name.endswith('.d.ts'):
                with open(os.path.join(schema, name), encoding='utf-8') as f:
                    text = plain_types(f.read())
                with open(os.path.join(work, name), 'w', encoding='utf-8') as f:
                    f.write(text)
        files = []
        for i, path in enumerate(dashboards):
            with open(path, encoding='utf-8') as f:
                dashboard = json.load(f)
            lines = ['import type * as dashboard from "./dashboard.gen";']
            lines += ['import type * as %s from "./%s.gen";' % (m, m) for m in sorted(set(PANEL_TYPES.values()))]
            lines.append('// %s' % path)
            lines.append('export const whole: dashboard.Dashboard = %s;' % json.dumps(dashboard))
            for panel in dashboard.get('panels', []):
                plugin = PANEL_TYPES.get(panel['type'])
                if panel['type'] == 'row':
                    continue
                if plugin is None:
                    print('%s: panel %r of a type without its schema here: %s' % (path, panel['title'], panel['type']))
                    return 1
                lines.append('// panel %d, %s' % (panel['id'], panel['title']))
                lines.append('export const options%d: %s.Options = %s;' % (panel['id'], plugin, json.dumps(panel.get('options', {}))))
                custom = panel.get('fieldConfig', {}).get('defaults', {}).get('custom')
                if plugin in FIELD_CONFIGS:
                    lines.append('export const custom%d: %s.FieldConfig = %s;' % (panel['id'], plugin, json.dumps(custom or {})))
                elif custom:
                    print('%s: panel %r: a %s panel has no custom field settings' % (path, panel['title'], panel['type']))
                    return 1
            name = 'check%d.ts' % i
            with open(os.path.join(work, name), 'w', encoding='utf-8') as f:
                f.write('\n'.join(lines) + '\n')
            files.append(name)
        config = {'compilerOptions': {'strict': True, 'noEmit': True, 'baseUrl': '.', 'moduleResolution': 'node',
                                      'paths': {'@grafana/schema': ['./common.gen']}},
                  'files': files}
        with open(os.path.join(work, 'tsconfig.json'), 'w') as f:
            json.dump(config, f)
        result = subprocess.run([tsc, '-p', work], capture_output=True, text=True)
        sys.stdout.write(result.stdout + result.stderr)
        if result.returncode == 0:
            print('%d dashboard(s) match the schema' % len(dashboards))
        return result.returncode
    finally:
        shutil.rmtree(work)


if __name__ == '__main__':
    if len(sys.argv) < 4:
        print(__doc__ or 'usage: check_schema.py TSC SCHEMA_DIR DASHBOARD.json...', file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
