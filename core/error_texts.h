// The texts shown after a failed program start or command-file open.
#pragma once

// The text for an error number, followed by its line feed.
const char* error_text(int number);
