// Where KOV's image goes while a program runs: extended memory (XMS), expanded memory
// (EMS) or a swap file, chosen when the first program starts.  The resident stub (stub.S)
// does the moving; this side finds the medium, hands the stub its handle and gives it back
// at the end.
#pragma once

#include <cstdint>

namespace dos {

// The request the stub reads and answers.  stub.S takes its offsets from this layout
// (tools/dos/stub_facts.cpp generates them), so a field is added here and nowhere else.
struct [[gnu::packed]] SwapRequest {
    uint16_t path;                    // the program's path, counted from the environment's start
    uint16_t environment;             // offset in our segment, paragraph-aligned
    uint16_t environment_paragraphs;  // the environment with the path behind it
    uint16_t save_paragraphs;         // the image ends there (heap top, rounded up)
    uint16_t keep_paragraphs;         // without swapping: what the block keeps meanwhile
    uint16_t want_paragraphs;         // without swapping: the block wanted afterwards
    uint16_t outcome;                 // 1: the image could not be saved, nothing ran
    uint16_t status;                  // the exit status, or the DOS error of EXEC
    uint16_t failed;                  // 1: EXEC failed
    uint16_t segment;                 // where the image lives afterwards
    uint16_t end_paragraphs;          // our memory ends there; 0: the block is as it was
};

// off: KOVSWAP=NONE asked for no swapping; none: nothing could hold the image.
enum class SwapMedium : uint8_t { none, xms, ems, file, off };

// The medium for the next program: found at the first call (KOVSWAP may say NONE, XMS,
// EMS or FILE), kept afterwards.
SwapMedium swap_medium_for_run();

// The medium failed while saving the image: the next runs go without swapping.
void swap_give_up();

// Issues the run through the stub; afterwards the request holds its results.  The command
// tail goes into the PSP as a blank and its first 125 characters, and the child's two FCBs
// are parsed from it.
void swap_run(SwapRequest& request, const char* command_tail);

// The medium given back: XMS or EMS memory freed, the swap file deleted.
void swap_release();

// The memory of the name tables goes with the image, behind its 64 KiB: in the same XMS
// block, the same EMS handle or the same swap file, so that whatever ends the session gives
// it back too.  Room for that many bytes of names (the block or handle grows; false when the
// medium has no more, or there is no medium).
bool swap_names_room(uint32_t bytes);

// Around the moves of one save or one return: the swap file is opened and closed there.
bool swap_names_open(bool out);
void swap_names_close();

// Paragraphs (at most 0x800) of conventional memory at segment to the names' place offset
// (out) or back from there.
bool swap_names_move(bool out, uint32_t offset, uint16_t segment, uint16_t paragraphs);

// The vectors the stub puts back before it ends KOV when the image cannot be brought back;
// noted at start, before anything moves.  The stub has room for kVectorsNoted of them.
struct [[gnu::packed]] NotedVector {
    uint8_t vector;
    uint32_t old_far_pointer;
};
constexpr uint16_t kVectorsNoted = 4;
void swap_note_vector(uint8_t vector, uint32_t old_far_pointer);

}  // namespace dos
