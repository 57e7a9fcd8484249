// The error number the last failed open or program start left behind, the same for every
// backend: each maps its own failures (DOS codes, errno values) to it.
#include "platform/platform.h"

namespace {
int last_error = 0;
}  // namespace

namespace platform {

int error_number() { return last_error; }
void set_error_number(int number) { last_error = number; }

}  // namespace platform
