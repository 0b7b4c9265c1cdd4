"""A pointer for compositors without input devices (headless sway): a
Wayland client, speaking the wire protocol itself, that makes one virtual
pointer (wlroots' zwlr_virtual_pointer_v1) and keeps it while it is open, so
that clients see a pointer before its first event."""

import socket
import struct
import time

BUTTON_RIGHT = 0x111  # BTN_RIGHT, as evdev numbers buttons
MANAGER = "zwlr_virtual_pointer_manager_v1"


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


class VirtualPointer:
    DISPLAY, REGISTRY, SYNC, MANAGER_ID, POINTER = 1, 2, 3, 4, 5

    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self._request(self.DISPLAY, 1, struct.pack("=I", self.REGISTRY))  # get_registry
        self._request(self.DISPLAY, 0, struct.pack("=I", self.SYNC))  # sync
        name = None
        for sender, opcode, body in self._events_until(self.SYNC):
            if sender == self.REGISTRY and opcode == 0:  # global
                length = struct.unpack_from("=I", body, 4)[0]
                if body[8:8 + length - 1].decode() == MANAGER:
                    name = struct.unpack_from("=I", body)[0]
        if name is None:
            self.socket.close()
            raise OSError(f"the compositor offers no {MANAGER}")
        self._request(self.REGISTRY, 0, struct.pack("=I", name) + _string(MANAGER)
                      + struct.pack("=II", 1, self.MANAGER_ID))  # bind
        self._request(self.MANAGER_ID, 0, struct.pack("=II", 0, self.POINTER))  # create_virtual_pointer

    def _request(self, target, opcode, body):
        self.socket.sendall(struct.pack("=II", target, (8 + len(body)) << 16 | opcode) + body)

    def _events_until(self, callback):
        data = b""
        while True:
            data += self.socket.recv(65536)
            while len(data) >= 8:
                sender, word = struct.unpack_from("=II", data)
                size = word >> 16
                if len(data) < size:
                    break
                yield sender, word & 0xFFFF, data[8:size]
                data = data[size:]
                if sender == callback:
                    return

    def _time(self):
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def move_to(self, x, y, width, height):
        """To (x, y) of a width x height output."""
        self._request(self.POINTER, 1, struct.pack("=IIIII", self._time(), x, y, width, height))
        self._request(self.POINTER, 4, b"")  # frame

    def click(self, button):
        for state in (1, 0):  # pressed, released
            self._request(self.POINTER, 2, struct.pack("=III", self._time(), button, state))
            self._request(self.POINTER, 4, b"")

    def close(self):
        self.socket.close()
