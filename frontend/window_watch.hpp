#ifndef WINDOW_WATCH_HPP
#define WINDOW_WATCH_HPP

// The program's window on an X11 display can be destroyed by another client (a window
// manager's "close", xdotool windowclose) without the close request SDL turns into a
// quit event. The next drawing then fails with an X error, which Xlib's default handler
// answers by ending the process (status 1) before anything is saved. Once watched, such
// an error about the window asks the program to end in order instead
// (frontend_request_exit(0)); the screens return, the core shuts down and global.cfg is
// written. Nothing happens on other video drivers.
void watch_window_destruction();
// The number of X errors about a vanished window seen since the watch began.
int window_errors_seen();

#endif
