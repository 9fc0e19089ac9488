#!/usr/bin/env python3
"""Checks the direction of dependencies between the source folders:
    host -> ui/workspace, ui/entry, booking -> ui/elements -> store -> domain
that store/ and domain/ neither include a widget header, in any spelling, nor link Qt Widgets,
that the shared kit (ui/elements) includes no store operation header (store/*ops.h, the screen
aggregates): its widgets take their loads from the screens, and that domain/ and the booking
service's assistant never reach the cloud client. Prints every violation as "file:line: why"
and exits 1 when there is one.

usage: check_layout.py SOURCE_ROOT QTWIDGETS_INCLUDE_DIR
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = ('.h', '.hpp', '.cpp', '.cc')


def sources(root, folder):
    """The C++ files under a folder, sorted by path."""
    found = []
    for dirpath, _, names in os.walk(os.path.join(root, folder)):
        found.extend(os.path.join(dirpath, n) for n in names if n.endswith(SOURCES))
    return sorted(found)


def includes(path):
    """(line number, quoted, target) of every include line of a file."""
    with open(path, encoding='utf-8', errors='replace') as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield n, m.group(1) == '"', m.group(2)


def resolve(root, file, target, quoted):
    """The absolute path an include names: next to the file for a relative or a quoted include
    found there, else from the root, as the compiler does with the root on the include path."""
    here = os.path.dirname(file)
    if '../' in target or target.startswith('./'):
        return os.path.normpath(os.path.join(here, target))
    if quoted and os.path.exists(os.path.join(here, target)):
        return os.path.join(here, target)
    return os.path.join(root, target)


def relative(root, path):
    """The path from the root, or None for one outside the tree."""
    return path[len(root) + 1:] if path.startswith(root + '/') else None


def module_of(rest):
    """The top folder (module) of a root-relative path: ui/<folder> inside the interface."""
    if rest.startswith('ui/') and rest.count('/') >= 2:
        return 'ui/' + rest[3:].split('/', 1)[0]
    if '/' in rest:
        return rest.split('/', 1)[0]
    return None


def main():
    root = os.path.realpath(sys.argv[1])
    widgets_dir = sys.argv[2]
    if not os.path.isdir(widgets_dir):
        print(f'no QtWidgets include folder at {widgets_dir}', file=sys.stderr)
        return 2
    # Every header Qt Widgets installs, by its file name: <QLabel>, <qlabel.h>, <QtWidgets/QLabel>...
    widget_headers = set(os.listdir(widgets_dir)) | {'QtWidgets'}
    failures = []

    def check_folder(folder, no_widgets, no_operations, *forbidden):
        if not os.path.isdir(os.path.join(root, folder)):
            return
        for file in sources(root, folder):
            for n, quoted, target in includes(file):
                where = f'{relative(root, file)}:{n}'
                if no_widgets and (os.path.basename(target) in widget_headers or target.startswith('QtWidgets/')):
                    failures.append(f'{where}: {folder} includes the widget header {target}')
                # An include without a folder in it names a file beside this one or outside the tree.
                if '/' not in target:
                    continue
                path = relative(root, resolve(root, file, target, quoted))
                if path is None:
                    continue
                if no_operations and (re.fullmatch(r'store/.*ops\.h', path) or path == 'store/aggregates.h'):
                    failures.append(f'{where}: {folder} may not call store operations ({target}): take the load from the screen')
                module = module_of(path)
                if module in forbidden:
                    failures.append(f'{where}: {folder} may not include {module} ({target})')

    above_store = ('ui/elements', 'ui/entry', 'ui/workspace', 'booking', 'host', 'services', 'tour', 'testsupport')
    check_folder('domain', True, False, 'store', *above_store)
    check_folder('store', True, False, *above_store)
    check_folder('ui/elements', False, True, 'ui/entry', 'ui/workspace', 'booking', 'host', 'services', 'tour', 'testsupport')
    check_folder('ui/entry', False, False, 'host', 'tour', 'testsupport')
    check_folder('ui/workspace', False, False, 'host', 'tour', 'testsupport')
    check_folder('booking', False, False, 'host', 'tour', 'testsupport')

    # The pure rules never reach the cloud client: no file under domain/ or the booking service's
    # assistant includes a header of store/cloud/, directly or through any header of the tree.
    chains = {}   # file -> the include chain by which it reaches store/cloud/, or ''

    def cloud_reach(file):
        if file in chains:
            return chains[file]
        chains[file] = ''   # an include cycle ends here
        rel = relative(root, file)
        if rel.startswith('store/cloud/'):
            chains[file] = rel
            return rel
        for _, quoted, target in includes(file):
            resolved = resolve(root, file, target, quoted)
            if relative(root, resolved) is None or not os.path.isfile(resolved):
                continue
            reach = cloud_reach(resolved)
            if reach:
                chains[file] = f'{rel} -> {reach}'
                return chains[file]
        return ''

    for folder in ('domain', 'services/bookingapi/assistant'):
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        for file in sources(root, folder):
            reach = cloud_reach(file)
            if reach:
                failures.append(f'{relative(root, file)}: {folder} reaches the cloud client ({reach})')

    # Linking: the build files of store/ and domain/ never name Qt Widgets (comments aside).
    for folder in ('store', 'domain'):
        builds = []
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            builds.extend(os.path.join(dirpath, n) for n in names if n == 'CMakeLists.txt' or n.endswith('.cmake'))
        for file in sorted(builds):
            with open(file, encoding='utf-8', errors='replace') as f:
                for n, line in enumerate(f, 1):
                    if 'Widgets' in line.split('#', 1)[0]:
                        failures.append(f'{relative(root, file)}:{n}: {folder} links Qt Widgets')

    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        print(f'{len(failures)} dependency rule violation(s)', file=sys.stderr)
        return 1
    print('layout holds')
    return 0


if __name__ == '__main__':
    sys.exit(main())
