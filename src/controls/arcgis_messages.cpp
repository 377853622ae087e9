/*
 * Defines the two captions and shows each box through MessageBoxA, so texts go out as ANSI bytes.
 */
#include "controls/arcgis_messages.h"

#include <windows.h>

const String message_box_caption = "Сообщение";
const String error_box_caption = "Ошибка!";

void show_message(String text) {
    MessageBoxA(nullptr, text.c_str(), message_box_caption.c_str(), MB_OK);
}

void show_error(String text) {
    MessageBoxA(nullptr, text.c_str(), error_box_caption.c_str(), MB_OK);
}
