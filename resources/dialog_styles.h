// Style bits of the program's dialog templates, with the values the dialog
// reader of the host layer (host/dialog_template.h) expects.
#pragma once
#define WS_POPUP 0x80000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
