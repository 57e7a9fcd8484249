// What a line typed at the prompt is checked for before it runs.
#pragma once

// False when the line would lose text the user typed: on a system whose users write ' as
// shell quoting, a reference to a symbol that is not defined would vanish from it.  With
// say_why the reference is named in a warning.
bool typed_line_keeps_its_text(const char* line, bool say_why);
