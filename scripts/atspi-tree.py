#!/usr/bin/python3
"""Prints the accessibility tree of a running Vellacor as a screen reader reads it over AT-SPI.

Each object shows as one indented line: its role, its name in quotes, its description after a
dash, then its states in brackets. The canvas's list ("画布") shows every region it holds.

    scripts/atspi-tree.py                  # the whole tree
    scripts/atspi-tree.py --do "曲库 library"   # does that object's default action, then prints

Run it in the same session bus as the program, with the program's accessibility on (for example
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1). Its packages: scripts/install-atspi-tools.sh.
"""

import argparse
import sys
import time

import pyatspi

SHOWN_STATES = {
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_SENSITIVE: "sensitive",
    pyatspi.STATE_SHOWING: "showing",
    pyatspi.STATE_EDITABLE: "editable",
}


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and name.lower() in (app.name or "").lower():
            return app
    return None


def states_of(obj):
    try:
        states = obj.getState()
    except Exception:
        return []
    return [text for state, text in SHOWN_STATES.items() if states.contains(state)]


def line_for(obj):
    try:
        role = obj.getRoleName()
        name = obj.name or ""
        description = obj.description or ""
    except Exception as error:  # an object that went away while it was read
        return "<gone: %s>" % error
    text = '%s "%s"' % (role, name)
    if description:
        text += " - " + description
    extra = states_of(obj)
    if extra:
        text += " [" + ", ".join(extra) + "]"
    try:
        value = obj.queryValue()
        text += " = %g" % value.currentValue
    except NotImplementedError:
        pass
    except Exception:
        pass
    return text


def walk(obj, depth, out, limit):
    out.append("  " * depth + line_for(obj))
    if depth >= limit:
        return
    try:
        count = obj.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = obj.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            walk(child, depth + 1, out, limit)


def find_by_name(obj, name):
    try:
        if obj.name == name:
            return obj
        count = obj.childCount
    except Exception:
        return None
    for i in range(count):
        try:
            child = obj.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            found = find_by_name(child, name)
            if found is not None:
                return found
    return None


def do_default_action(app, name):
    target = find_by_name(app, name)
    if target is None:
        print("no object named %r" % name, file=sys.stderr)
        return False
    try:
        action = target.queryAction()
    except NotImplementedError:
        print("%r has no actions" % name, file=sys.stderr)
        return False
    if action.nActions == 0:
        print("%r has no actions" % name, file=sys.stderr)
        return False
    print("doing %r on %s" % (action.getName(0), line_for(target)))
    action.doAction(0)
    time.sleep(0.5)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", default="vellacor", help="the application's name (part of it)")
    parser.add_argument("--do", metavar="NAME", help="do the default action of the object named so")
    parser.add_argument("--depth", type=int, default=40, help="how deep to read")
    args = parser.parse_args()

    app = find_application(args.app)
    if app is None:
        names = [a.name for a in pyatspi.Registry.getDesktop(0) if a is not None]
        print("no application matching %r; found: %s" % (args.app, names), file=sys.stderr)
        return 1
    if args.do and not do_default_action(app, args.do):
        return 1
    out = []
    walk(app, 0, out, args.depth)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
