// The facts the DOS backend's assembly and its start-up share with the C++ headers: the
// layout of the swap request, the room for the vectors the stub puts back, and the texts of the messages that the backend writes on its
// own.  Compiled with the DOS compiler and its flags to assembly only (never linked), so the
// offsets are the ones g++ -m16 lays out; tools/dos/stub_facts.py turns the marked lines into
// an include for stub.S and a header for start.cpp.
#include <cstddef>

#include "core/messages.h"
#include "platform/dos/swap.h"

#define KOV_FACT(name, value) asm volatile("\n#FACT " #name " %c0" : : "i"(value))
#define KOV_REQUEST_FIELD(name, field) KOV_FACT(name, offsetof(dos::SwapRequest, field))
// The text as written in the list, escapes and all: stringified, it reaches the assembly as
// the same literal.
#define KOV_TEXT(severity, ident, text) asm("\n#TEXT " #ident " \"KOV-" #severity "-" #ident ", \" " #text);

void kov_stub_facts() {
    KOV_REQUEST_FIELD(REQ_PATH, path);
    KOV_REQUEST_FIELD(REQ_ENV, environment);
    KOV_REQUEST_FIELD(REQ_ENV_PARAS, environment_paragraphs);
    KOV_REQUEST_FIELD(REQ_SAVE_PARAS, save_paragraphs);
    KOV_REQUEST_FIELD(REQ_KEEP_PARAS, keep_paragraphs);
    KOV_REQUEST_FIELD(REQ_WANT_PARAS, want_paragraphs);
    KOV_REQUEST_FIELD(REQ_OUTCOME, outcome);
    KOV_REQUEST_FIELD(REQ_STATUS, status);
    KOV_REQUEST_FIELD(REQ_FAILED, failed);
    KOV_REQUEST_FIELD(REQ_SEGMENT, segment);
    KOV_REQUEST_FIELD(REQ_END_PARAS, end_paragraphs);
    KOV_FACT(REQ_SIZE, sizeof(dos::SwapRequest));
    KOV_FACT(VECTORS_ROOM, sizeof(dos::NotedVector) * dos::kVectorsNoted);
    KOV_MESSAGES(KOV_TEXT)
}
