// A child program's output, read into the screen model: a libvterm terminal the size of the
// child's pseudo-terminal, started with the model's cells, cursor and rendition, whose
// changes are copied back cell by cell.
#pragma once

#include <cstddef>

#include <vterm.h>

namespace host {

class ChildScreen {
public:
    ChildScreen(int rows, int columns);
    ~ChildScreen();
    ChildScreen(const ChildScreen&) = delete;
    ChildScreen& operator=(const ChildScreen&) = delete;

    void feed(const char* bytes, size_t length);
    void resize(int rows, int columns);
    // Copies what is still pending into the model and leaves the model's cursor where the
    // child's output left it.
    void finish();

private:
    static int on_damage(VTermRect rect, void* user);
    static int on_move(VTermRect destination, VTermRect source, void* user);
    static int on_cursor(VTermPos position, VTermPos old_position, int visible, void* user);
    void copy(VTermRect rect);

    VTerm* terminal_;
    VTermScreen* screen_;
    int rows_;
    int columns_;
};

}  // namespace host
