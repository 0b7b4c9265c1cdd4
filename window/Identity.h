// Who the window program is to the desktop: the name of its desktop entry
// (Wayland's app_id, so the compositor shows the entry's name and icon) and
// the window icon (X11's _NET_WM_ICON), drawn from the installed icon. The
// designed caption, "Form1", stays as it is.
#pragma once

// After the QApplication exists, before the first window shows.
void SetProgramIdentity();
