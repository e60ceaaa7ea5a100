#pragma once
// The game's native share function: builds and presents the system activity sheet. Strings arrive as
// UTF-8 copies that the caller frees after the call: `files` holds count paths and a null after them.
extern "C" void ShareSheetNative(const char* const* files, int count, const char* subject, const char* text);
