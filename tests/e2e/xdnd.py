"""Drops files onto a window the way a file manager does, through the X drag-and-drop protocol
(XDND, version 5), as a client of its own."""

import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

XDND_VERSION = 5


class DropRefused(AssertionError):
    pass


def drop_files(display_name, target, root_x, root_y, paths, timeout=10.0):
    """Drags the files over the target window at the root position (root_x, root_y) and drops
    them there; returns once the target says it has finished with the drop."""
    d = display.Display(display_name)
    try:
        return _drop(d, target, root_x, root_y, paths, time.monotonic() + timeout)
    finally:
        d.close()


def _drop(d, target_id, root_x, root_y, paths, deadline):
    atom = d.intern_atom
    uri_list = atom("text/uri-list")
    selection = atom("XdndSelection")
    source = d.screen().root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent,
                                           event_mask=X.PropertyChangeMask)
    target = d.create_resource_object("window", target_id)
    aware = target.get_full_property(atom("XdndAware"), Xatom.ATOM)
    if not aware:
        raise DropRefused(f"window {target_id:#x} does not take drops (no XdndAware)")
    # A server time for the selection: that of a change to the source's own property.
    source.change_property(atom("WM_NAME"), Xatom.STRING, 8, b"drop source")
    stamp = _next(d, deadline, lambda e: e.type == X.PropertyNotify, b"").time
    source.set_selection_owner(selection, stamp)
    version = min(XDND_VERSION, aware.value[0])

    def send(name, data):
        message = event.ClientMessage(window=target, client_type=atom(name),
                                      data=(32, (source.id,) + tuple(data)))
        target.send_event(message, event_mask=0)
        d.flush()

    def message(name):
        return lambda e: e.type == X.ClientMessage and e.client_type == atom(name)

    # The target may ask for the data at any time from the first position on.
    data = "".join(f"file://{p}\r\n" for p in paths).encode()
    send("XdndEnter", (version << 24, uri_list, 0, 0))
    send("XdndPosition", (0, (root_x << 16) | root_y, stamp, atom("XdndActionCopy")))
    status = _next(d, deadline, message("XdndStatus"), data)
    if not status.data[1][1] & 1:
        send("XdndLeave", (0, 0, 0, 0))
        raise DropRefused(f"window {target_id:#x} refuses the drop at {(root_x, root_y)}")
    send("XdndDrop", (0, stamp, 0, 0))
    finished = _next(d, deadline, message("XdndFinished"), data)
    return bool(finished.data[1][1] & 1)


def _next(d, deadline, wanted, data):
    """The next event that wanted() picks, answering requests for the selection meanwhile."""
    while True:
        while d.pending_events():
            e = d.next_event()
            if e.type == X.SelectionRequest:
                _answer(d, e, data)
            elif wanted(e):
                return e
        if time.monotonic() > deadline:
            raise AssertionError("the drop target stopped answering")
        time.sleep(0.01)


def _answer(d, request, data):
    # Only the URI list is on offer; any other target is refused with no property.
    uri_list = d.intern_atom("text/uri-list")
    prop = request.property if request.target == uri_list else X.NONE
    if prop:
        request.requestor.change_property(prop, uri_list, 8, data)
    notify = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                   selection=request.selection, target=request.target,
                                   property=prop)
    request.requestor.send_event(notify, event_mask=0)
    d.flush()
