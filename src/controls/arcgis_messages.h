// The two message boxes of the system: information and errors, each with an
// OK button only, no icon and no owner window.
#ifndef KO_CONTROLS_ARCGIS_MESSAGES_H
#define KO_CONTROLS_ARCGIS_MESSAGES_H

#include <vcl.h>

// Captions of the two boxes, Windows-1251.
extern const String message_box_caption;
extern const String error_box_caption;

// Show the finished text (ANSI code page) and return when the user closed
// the box.
void show_message(String text);
void show_error(String text);

#endif
