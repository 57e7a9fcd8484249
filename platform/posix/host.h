// What the files of the POSIX backend share: the terminal, the screen model beside it, the
// DOS-path mapping and the text conversions.  Nothing outside platform/posix includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_model.h"

namespace host {

// ---- terminal (terminal.cpp)

// The PC screen as kov has drawn it; everything written to the terminal goes into it too.
ScreenModel& screen();

// Puts the terminal into raw mode (no echo, no signals, no output post-processing) and
// clears it; restore_terminal puts it back.  Both are safe to call more than once.
void start_terminal();
void restore_terminal();
// After a child program has had the terminal: scroll region, rendition, cursor shape and
// position again as the model says.
void resume_terminal();
// Before a child program has the terminal: output flushed, pastes no longer marked.
void suspend_terminal();
// The whole model drawn again (after the window changed size).
void repaint();
// The scroll region for the window's present height.
void set_scroll_region();

bool input_is_terminal();
bool output_is_terminal();
bool monochrome();

// Buffered terminal output; flush before every wait.
void emit(const char* bytes, size_t length);
void emit(const std::string& text);
void flush_output();

// Sends the rendition of a PC attribute unless the terminal already has it.
void use_attribute(uint8_t attribute);
// The attribute the terminal's rendition stands for now.
uint8_t terminal_attribute();
void emit_cursor_position(int row, int column);  // 0-based
void emit_cursor_shape();
void emit_glyph(uint8_t character);

// Rows and columns of the real terminal (80x25 when unknown).
void terminal_size(int& rows, int& columns);

// Set by SIGWINCH; take_resize clears it.
bool take_resize();

// ---- texts (encoding.cpp)

// The bytes 01h-1Fh and 7Fh of a command line are glyphs the user saw (a typed heart is 03h)
// and leave as those characters; plain output keeps its line ends and bells as controls.
enum class Controls { as_glyphs, keep };
std::string to_utf8(const char* cp437_text);  // as_glyphs
std::string to_utf8(const char* cp437_text, size_t length, Controls controls);
std::string to_cp437(const std::string& utf8_text);  // unknown characters become "?"

// ---- paths (paths.cpp)

// The host path of a DOS path: drive C: (or no drive) is the host's root, backslashes and
// slashes separate names, each name is matched without regard to case.  A relative path
// stays relative.  False (with a DOS error number) for another drive.
bool host_path(const char* dos_path, std::string& result, int& error);
// "C:\..." for a host path, backslashes, the names' own case.
std::string dos_path(const std::string& absolute_host_path);

// Resolves a command word as DOS resolves a program name (upper-cased on arrival): a path
// maps to the host file, a bare name is found along PATH without regard to case, and a name
// found nowhere is lower-cased.
std::string resolve_command_word(const std::string& word);

// ---- programs (program.cpp)

// The argument vector a program is started with: "/c COMMAND rest" (the command processor's
// form) becomes "-c" and one shell command, the command word resolved as above and the rest
// unchanged; any other tail is split at blanks.
std::vector<std::string> program_arguments(const std::string& program, const char* command_tail);

// ---- errors (errors.cpp)

int dos_error(int errno_value);

// ---- child programs (child_screen.cpp)

class ChildScreen;

}  // namespace host
