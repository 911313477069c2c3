#!/usr/bin/python3
# Prints what a screen reader reads of the application with process id argv[1], through
# AT-SPI on the session bus: one line per accessible object,
# "role|name|description|states|actions|labelled-by" (the names of the labels a reader
# announces with the object).
# Waits (bounded) until the application is registered and shows a frame.
import sys
import time

import pyatspi

pid = int(sys.argv[1])
deadline = time.monotonic() + 60


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(acc, out, depth=0):
    if acc is None or depth > 30:
        return
    states = sorted(pyatspi.stateToString(s) for s in acc.getState().getStates())
    actions = []
    try:
        action = acc.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    labels = []
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            labels += [relation.getTarget(i).name or ""
                       for i in range(relation.getNTargets())]
    out.append("|".join([acc.getRoleName(), acc.name or "", acc.description or "",
                         ",".join(states), ",".join(actions), ",".join(labels)]))
    for child in acc:
        walk(child, out, depth + 1)


while True:
    app = application()
    if app is not None and app.childCount > 0:
        break
    if time.monotonic() > deadline:
        print("no application with process id %d on the accessibility bus" % pid, file=sys.stderr)
        sys.exit(2)
    time.sleep(0.1)

lines = []
walk(app, lines)
print("\n".join(lines))
